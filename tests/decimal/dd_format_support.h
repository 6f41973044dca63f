// Helpers of the formatter tests: a sink that collects text, and one-line
// calls of the formatters in sink and buffer mode.
#ifndef KORVO_TESTS_DD_FORMAT_SUPPORT_H
#define KORVO_TESTS_DD_FORMAT_SUPPORT_H

#include <string>

#include "korvo/decimal.h"

namespace dd_format_test {

// "#" and the result code of a formatter that failed.
inline std::string failure_text(int32_t rc) {
    std::string text(1, '#');
    text += std::to_string(rc);
    return text;
}

enum round_mode : uint32_t { PROC = 0, UP = 1, DOWN = 2, ZERO = 3, NEAREST = 4, COMPAT = 5 };
enum sign_mode : uint32_t { PLUS = 0, SUPPRESS = 1, PROC_SIGN = 2 };

struct string_sink {
    char_sink sink{nullptr, &string_sink::put, 0};
    std::string text;
    int fail_after = -1;  // put fails (returning 7) once this many characters are in

    static int32_t put(char_sink *s, char c) {
        auto *self = reinterpret_cast<string_sink *>(s);
        if (self->fail_after >= 0 && static_cast<int>(self->text.size()) >= self->fail_after) return 7;
        self->text.push_back(c);
        return 0;
    }
};

struct spec {
    int32_t w, d, e = -1, k = 0;
    uint32_t round = NEAREST, sign = PROC_SIGN;
    char decimal = '.';
};

inline edit_operands operands(const spec &s) { return {s.w, s.d, s.e, s.k}; }
inline real_mode mode_of(const spec &s) { return {s.round, s.sign, s.decimal}; }

// Through a sink; a nonzero result is shown as "#<code>".
inline std::string sink_F(const spec &s, double hi, double lo = 0) {
    string_sink out;
    const edit_operands ops = operands(s);
    const real_mode mode = mode_of(s);
    if (int32_t rc = __TAVf2003_dd_format_F(nullptr, &out.sink, &ops, &mode, 0, hi, lo))
        return failure_text(rc);
    return out.text;
}

inline std::string sink_E(const spec &s, char letter, double hi, double lo = 0) {
    string_sink out;
    const edit_operands ops = operands(s);
    const real_mode mode = mode_of(s);
    if (int32_t rc = __TAVf2003_dd_format_E(nullptr, &out.sink, &ops, &mode, letter, 0, hi, lo))
        return failure_text(rc);
    return out.text;
}

// Into a caller's buffer of `size` characters (filled with '~' first).
inline std::string buffer_F(const spec &s, int64_t size, double hi, double lo = 0) {
    std::string buf(static_cast<size_t>(size), '~');
    const edit_operands ops = operands(s);
    const real_mode mode = mode_of(s);
    if (int32_t rc = __TAVf2003_dd_format_F(buf.data(), nullptr, &ops, &mode, size, hi, lo))
        return failure_text(rc);
    return buf;
}

inline std::string buffer_E(const spec &s, char letter, int64_t size, double hi, double lo = 0) {
    std::string buf(static_cast<size_t>(size), '~');
    const edit_operands ops = operands(s);
    const real_mode mode = mode_of(s);
    if (int32_t rc = __TAVf2003_dd_format_E(buf.data(), nullptr, &ops, &mode, letter, size, hi, lo))
        return failure_text(rc);
    return buf;
}

}  // namespace dd_format_test

#endif
