// The F, E, D and EN formatters on arbitrary double-doubles and operands,
// into caller's buffers of every size and through sinks: nothing is written
// outside the buffer, a buffer field and a sink field agree, and the caller's
// floating-point rounding mode changes nothing.
//
// Input: the letter, the operands w, d, e, k, the real mode, the buffer
// size, and the 16 bytes of hi and lo.
#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "korvo/decimal.h"

namespace {

using korvo::fuzz::bytes;

struct collected {
    char_sink sink{};
    std::string text;
    size_t limit = 0;
};

int32_t collect(char_sink *sink, char c) {
    auto *c_ = reinterpret_cast<collected *>(sink);
    if (c_->text.size() >= c_->limit) return 100;
    c_->text.push_back(c);
    return 0;
}

struct field {
    int32_t rc;
    std::string text;
    bool operator==(const field &o) const { return rc == o.rc && text == o.text; }
};

constexpr size_t kGuard = 16;

field into_buffer(char letter, const edit_operands &ops, const real_mode &mode, int64_t size, double hi, double lo) {
    std::vector<char> block(static_cast<size_t>(size) + 2 * kGuard, '\x5a');
    char *buffer = block.data() + kGuard;
    const int32_t rc = letter == 'F' ? __TAVf2003_dd_format_F(buffer, nullptr, &ops, &mode, size, hi, lo)
                                     : __TAVf2003_dd_format_E(buffer, nullptr, &ops, &mode, letter, size, hi, lo);
    for (size_t i = 0; i < kGuard; ++i)
        if (block[i] != '\x5a' || block[kGuard + static_cast<size_t>(size) + i] != '\x5a') std::abort();
    return {rc, std::string(buffer, static_cast<size_t>(size))};
}

field through_sink(char letter, const edit_operands &ops, const real_mode &mode, double hi, double lo) {
    collected c;
    c.sink.put = collect;
    c.limit = 1 << 16;
    const int32_t rc = letter == 'F' ? __TAVf2003_dd_format_F(nullptr, &c.sink, &ops, &mode, 0, hi, lo)
                                     : __TAVf2003_dd_format_E(nullptr, &c.sink, &ops, &mode, letter, 0, hi, lo);
    return {rc, c.text};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    bytes in(data, size);
    static const char letters[] = {'F', 'E', 'D', 'N'};
    const char letter = letters[in.u8() % 4];
    edit_operands ops{};
    // Widths and digit counts run over their whole range in sign and reach
    // a few hundred characters; wider fields only take longer.
    ops.w = static_cast<int16_t>(in.take<uint16_t>()) % 400;
    ops.d = static_cast<int16_t>(in.take<uint16_t>()) % 400;
    ops.e = static_cast<int8_t>(in.u8()) % 12;
    ops.k = static_cast<int16_t>(in.take<uint16_t>()) % 400;
    const uint8_t m = in.u8();
    const real_mode mode{static_cast<uint32_t>(m % 6), static_cast<uint32_t>((m >> 3) % 3), (m & 0x80) ? ',' : '.'};
    const int64_t buffer_size = in.take<uint16_t>() % 1000;
    const double hi = in.take<double>();
    const double lo = in.take<double>();

    const field buffer = into_buffer(letter, ops, mode, buffer_size, hi, lo);
    const field sink = through_sink(letter, ops, mode, hi, lo);
    static const int fe_modes[] = {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    for (int fe : fe_modes) {
        std::fesetround(fe);
        const bool same = into_buffer(letter, ops, mode, buffer_size, hi, lo) == buffer &&
                          through_sink(letter, ops, mode, hi, lo) == sink;
        std::fesetround(FE_TONEAREST);
        if (!same) std::abort();
    }
    // A field of positive width that fits the buffer is the same text as
    // the one the sink receives.
    if (ops.w > 0 && buffer.rc == 0 && sink.rc == 0 && buffer_size >= ops.w &&
        buffer.text.substr(0, static_cast<size_t>(ops.w)) != sink.text)
        std::abort();
    return 0;
}
