// Item input on arbitrary fields through an internal file: integers,
// logicals, characters (A editing of an item's bytes), reals, double-doubles
// and complex items under every data edit, every ROUND and BLANK mode, both
// decimal symbols, and both forms of the format.  The internal file is never
// written, both forms give the same values and codes, and the caller's
// floating-point rounding mode changes nothing.
//
// Input: item kind, edit, width, digits, exponent digits, ROUND, BLANK and
// DECIMAL choices, then the record.
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "korvo/format.h"
#include "korvo/io.h"

namespace {

using namespace korvo::fuzz;

// Everything one read statement yields, kept so that two runs can be compared. All fields start at
// zero, so items that were never reached, and the bytes past a short item, compare equal. Values
// are compared as bytes, which tells 0.0 from -0.0 and lets identical NaNs match. Sixteen bytes
// hold the largest item, a double-double.
struct outcome {
    int32_t established = 0;
    int32_t rc[2] = {0, 0};
    alignas(16) unsigned char value[2][16] = {};
    bool operator==(const outcome &o) const {
        return established == o.established && std::memcmp(rc, o.rc, sizeof rc) == 0 &&
               std::memcmp(value, o.value, sizeof value) == 0;
    }
};

// Kinds 0 to 11 go to the dusty family, 12 and the default to the standard one. A new kind must
// also change the `% 14` and the `kind >= 12` test in the target.
int32_t read_item(io_context *ctx, int kind, unsigned char *v) {
    switch (kind) {
        case 0: return __TAVf2003_dusty_fmt_read_i1(ctx, reinterpret_cast<int8_t *>(v));
        case 1: return __TAVf2003_dusty_fmt_read_i2(ctx, reinterpret_cast<int16_t *>(v));
        case 2: return __TAVf2003_dusty_fmt_read_i(ctx, reinterpret_cast<int32_t *>(v));
        case 3: return __TAVf2003_dusty_fmt_read_i4(ctx, reinterpret_cast<int64_t *>(v));
        case 4: return __TAVf2003_dusty_fmt_read_l1(ctx, reinterpret_cast<int8_t *>(v));
        case 5: return __TAVf2003_dusty_fmt_read_l2(ctx, reinterpret_cast<int16_t *>(v));
        case 6: return __TAVf2003_dusty_fmt_read_l(ctx, reinterpret_cast<int32_t *>(v));
        case 7: return __TAVf2003_dusty_fmt_read_l4(ctx, reinterpret_cast<int64_t *>(v));
        case 8: return __TAVf2003_dusty_fmt_read_r(ctx, reinterpret_cast<float *>(v));
        case 9: return __TAVf2003_dusty_fmt_read_d(ctx, reinterpret_cast<double *>(v));
        case 10: return __TAVf2003_dusty_fmt_read_dd(ctx, reinterpret_cast<double *>(v));
        case 11: return __TAVf2003_dusty_fmt_read_c(ctx, reinterpret_cast<float *>(v));
        case 12: return __TAVf2003_fmt_read_d(ctx, reinterpret_cast<double *>(v));
        default: return __TAVf2003_fmt_read_i(ctx, reinterpret_cast<int32_t *>(v));
    }
}

// Runs one complete read statement of two items on a private copy of the record. The format has a
// single data edit, so the second item needs the format to be used again from its start.
outcome read_all(const std::string &format, const std::string &record, int kind, bool compiled) {
    // The record in a block of exactly its size, checked afterwards.
    char *var = static_cast<char *>(std::malloc(record.size() + 1));
    std::memcpy(var, record.data(), record.size());
    alignas(ifile_desc) unsigned char raw[sizeof(ifile_desc)]{};
    auto *file = reinterpret_cast<ifile_desc *>(raw);
    __TAVf2003_scalar_ifilex(file, var, static_cast<int64_t>(record.size()), 10);
    io_context ctx{};
    outcome o;
    const uint32_t flags = KORVO_COND_ERR | KORVO_COND_END | KORVO_COND_EOR;
    // `established` first takes the code of opening the file, then that of the format; when
    // opening fails, neither the format nor the end call is reached.
    if ((o.established = __TAVf2003_read_internal_file(&ctx, file, nullptr, 0, flags)) == 0) {
        const auto len = static_cast<int64_t>(format.size());
        o.established = compiled ? __TAVf2003_establish_format_internal(&ctx, format.data(), len, 1)
                                 : __TAVf2003_establish_format(&ctx, format.data(), len, 1);
        if (o.established == 0)
            for (int i = 0; i < 2; ++i)
                if ((o.rc[i] = read_item(&ctx, kind, o.value[i])) != 0) break;
        // Runs after a failed format or item too, because the statement was opened.
        __TAVf2003_end_read_internal(&ctx);
    }
    // Does nothing unless the context holds a compiled list, so both forms can share it.
    release_edit_list(ctx);
    if (std::memcmp(var, record.data(), record.size()) != 0) std::abort();  // input never writes its file
    std::free(var);
    return o;
}

// Prints both outcomes before aborting. Values appear in memory order: a 32-bit 1 shows as
// 01000000 followed by 24 zeros.
[[noreturn]] void fail(const char *what, const char *format, const outcome &a, const outcome &b) {
    std::fprintf(stderr, "%s: %s\n", what, format);
    for (const outcome *o : {&a, &b}) {
        std::fprintf(stderr, "  established %d, codes %d %d, values", o->established, o->rc[0], o->rc[1]);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 16; ++j) std::fprintf(stderr, j == 0 ? " %02x" : "%02x", o->value[i][j]);
        std::fprintf(stderr, "\n");
    }
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    bytes in(data, size);
    const int kind = in.u8() % 14;
    static const char *const edits[] = {"I", "B", "O", "Z", "F", "E", "EN", "ES", "D", "G", "L", "A"};
    const char *edit = edits[in.u8() % 12];
    const int w = in.u8() % 40, d = in.u8() % 20, e = in.u8() % 5;
    const uint8_t modes = in.u8();
    static const char *const rounds[] = {"RU", "RD", "RZ", "RN", "RC", "RP"};
    // One byte picks all three modes, and all 24 combinations can occur: 29 gives RP (29 % 6 = 5),
    // BZ (bit 8) and DC (bit 16).
    const char *round = rounds[modes % 6];
    const char *blank = (modes & 8) ? "BZ" : "BN";
    const char *decimal = (modes & 16) ? "DC" : "DP";
    const std::string record = in.take_string(80);

    char format[64];
    // The test on 'E' also takes in EN and ES.
    const bool real = edit[0] == 'F' || edit[0] == 'E' || edit[0] == 'D' || edit[0] == 'G';
    // A zero width leaves the bare letter, as in "(BN,RU,DP,I)". Otherwise ES with w 12, d 4, e 3
    // gives "ES12.4E3", while F and D drop the exponent digits: "F12.4".
    if (w == 0)
        std::snprintf(format, sizeof format, "(%s,%s,%s,%s)", blank, round, decimal, edit);
    else if (real && e != 0 && edit[0] != 'F' && edit[0] != 'D')
        std::snprintf(format, sizeof format, "(%s,%s,%s,%s%d.%dE%d)", blank, round, decimal, edit, w, d, e);
    else if (real)
        std::snprintf(format, sizeof format, "(%s,%s,%s,%s%d.%d)", blank, round, decimal, edit, w, d);
    else
        std::snprintf(format, sizeof format, "(%s,%s,%s,%s%d)", blank, round, decimal, edit, w);

    // This text run is the baseline for every comparison below.
    const outcome text = read_all(format, record, kind, false);
    const outcome list = read_all(format, record, kind, true);

    // The standard family walks text formats only.
    const bool standard = kind >= 12;
    if (!standard && !(text == list)) fail("the text and edit-list forms differ", format, text, list);
    static const int fe_modes[] = {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    for (int fe : fe_modes) {
        std::fesetround(fe);
        const outcome again = read_all(format, record, kind, false);
        // Restored before the comparison, so that the next input's baseline also runs in
        // round-to-nearest.
        std::fesetround(FE_TONEAREST);
        if (!(again == text)) fail("the caller's rounding mode changes the result", format, text, again);
    }
    return 0;
}
