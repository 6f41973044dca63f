// __TAVf2003_atodd on arbitrary text, from a string and through a reader,
// under every ROUND mode, BLANK mode, decimal symbol, implied digits and
// scale factor, and under every floating-point rounding mode of the caller:
// the result must never depend on the caller's mode, a converted pair must
// be normalised, and the string and reader forms must agree.
//
// Input: round mode, blank and decimal flags, digits, scale, then the text.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "korvo/decimal.h"

namespace {

using korvo::fuzz::bytes;

struct field {
    const std::string *text;
    size_t at;
};

int32_t next_character(dd_reader *reader) {
    auto *f = static_cast<field *>(reader->context);
    reader->character = f->at < f->text->size() ? static_cast<unsigned char>((*f->text)[f->at]) : 0;
    if (f->at <= f->text->size()) ++f->at;
    return 0;
}

struct result {
    int32_t code;
    double pair[2];
    bool operator==(const result &o) const {
        return code == o.code && std::memcmp(pair, o.pair, sizeof pair) == 0;
    }
};

result through_reader(const std::string &text, int32_t round, int32_t blank_zero, char decimal, int32_t digits,
                      int32_t scale) {
    field f{&text, 0};
    dd_reader reader{};
    reader.context = &f;
    reader.next = next_character;
    reader.remaining = static_cast<int32_t>(text.size());
    reader.digits = digits;
    reader.scale = scale;
    reader.blank_zero = blank_zero;
    reader.round = round;
    reader.decimal = decimal;
    result r{};
    r.code = __TAVf2003_atodd(nullptr, &reader, r.pair);
    return r;
}

result from_string(const std::string &text) {
    result r{};
    r.code = __TAVf2003_atodd(text.c_str(), nullptr, r.pair);
    return r;
}

// hi is lo's value rounded to nearest: |lo| at most half an ulp of hi.
bool normalised(const double pair[2]) {
    const double hi = pair[0], lo = pair[1];
    if (!std::isfinite(hi)) return true;
    if (hi == 0) return lo == 0;
    const double ulp = std::nextafter(std::fabs(hi), INFINITY) - std::fabs(hi);
    return std::fabs(lo) <= ulp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    bytes in(data, size);
    const uint8_t flags = in.u8();
    const int32_t round = flags % 6;
    const int32_t blank_zero = (flags >> 3) & 1;
    const char decimal = (flags & 0x10) ? ',' : '.';
    const int32_t digits = static_cast<int8_t>(in.u8()) % 40;
    const int32_t scale = static_cast<int8_t>(in.u8()) % 40;
    std::string text = in.rest();
    text = text.substr(0, text.find('\0'));
    if (text.size() > 4000) return 0;

    static const int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const result plain = from_string(text);
    const result read = through_reader(text, round, blank_zero, decimal, digits, scale);
    const result read_plain = through_reader(text, 0, 0, '.', 0, 0);
    bool ok = plain == read_plain;
    if (plain.code == 0 && !normalised(plain.pair)) ok = false;
    for (int mode : modes) {
        std::fesetround(mode);
        if (!(from_string(text) == plain)) ok = false;
        if (!(through_reader(text, round, blank_zero, decimal, digits, scale) == read)) ok = false;
    }
    std::fesetround(saved);
    if (!ok) std::abort();
    return 0;
}
