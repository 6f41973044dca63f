// `$F` and `$G` insertions.
//
// `$G` is edited by the exact double-double formatters, which deliver the
// characters one at a time: to a stream through `put_character`, to a message
// sink through `put_message_character`.  `$F` is still edited by
// `edit_real`, a printf rendering of the same forms (round to nearest, no
// plus sign, decimal point), until the fast real formatters exist.
#include "diag/insertion_real.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "diag/message_target.h"
#include "korvo/decimal.h"

namespace korvo::diag {
namespace {

// Text buffers of the real insertions: 99 characters and the NUL.
constexpr size_t real_text_size = 100;

enum class real_form { fixed, exponent };

// The form of a value: F0.1 while -limit < x < limit, or x is infinite or
// NaN; 1PE13.6E3 (1PE14.6E3 when x is not positive) otherwise.
real_form form_of(double x, double limit) {
    if ((-limit < x && x < limit) || std::isinf(x) || std::isnan(x)) return real_form::fixed;
    return real_form::exponent;
}

// Edit operands of the two forms: F0.1, and 1PE13.6E3 (1PE14.6E3 when the
// value is not positive); the real mode rounds to nearest and writes no plus.
edit_operands operands_of(real_form form, double x) {
    if (form == real_form::fixed) return {0, 1, 0, 0};
    return {x > 0 ? 13 : 14, 6, 3, 1};
}
constexpr real_mode insertion_mode{0, 1, '.'};

// Stand-in editor of both forms; returns the length of the text.  F0.1 is a
// field of width 0: infinities take their short form, the sign follows the
// sign bit (a negative zero keeps it), and the zero before the decimal point
// is left out.
size_t edit_real(char (&text)[real_text_size], double x, real_form form) {
    if (std::isnan(x)) return static_cast<size_t>(std::snprintf(text, sizeof text, "NaN"));
    if (std::isinf(x)) return static_cast<size_t>(std::snprintf(text, sizeof text, x < 0 ? "-Inf" : "Inf"));
    if (form == real_form::fixed) {
        char digits[real_text_size];
        int n = std::snprintf(digits, sizeof digits, "%.1f", std::fabs(x));
        if (n < 0) return 0;
        const char *start = digits[0] == '0' ? digits + 1 : digits;
        n = std::snprintf(text, sizeof text, "%s%s", std::signbit(x) ? "-" : "", start);
        return n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof text - 1);
    }
    // printf gives at least two exponent digits; the form wants three.
    char raw[real_text_size];
    std::snprintf(raw, sizeof raw, "%.6E", x);
    const char *e = std::strchr(raw, 'E');
    if (!e) return 0;
    long exponent = std::strtol(e + 1, nullptr, 10);
    int n = std::snprintf(text, sizeof text, "%.*sE%c%03ld", static_cast<int>(e - raw), raw,
                          exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    return n < 0 ? 0 : static_cast<size_t>(n);
}

// Writes one character of a double-double's text to the stream that the
// character sink names.  Private to this file: the record writer of the
// format layer has the same name and a different target.
int32_t put_character(char_sink *out, char c) {
    std::fputc(static_cast<unsigned char>(c), static_cast<FILE *>(out->context));
    return 0;
}

// The same for a message sink, which drops what does not fit.
int32_t put_message_character(char_sink *out, char c) {
    message_target{nullptr, static_cast<message_sink *>(out->context)}.write(&c, 1);
    return 0;
}

}  // namespace

void write_real_insertion(FILE *stream, message_sink *sink, double x) {
    char text[real_text_size];
    size_t length = edit_real(text, x, form_of(x, 1e20));
    message_target{stream, sink}.write(text, length);
}

void f_or_string_putdd(FILE *stream, message_sink *sink, double high, double low) {
    if (stream == nullptr && sink == nullptr) return;
    const real_form form = form_of(high, 1e30);
    const edit_operands ops = operands_of(form, high);
    char_sink out = stream != nullptr ? char_sink{stream, put_character, 0}
                                      : char_sink{sink, put_message_character, 0};
    if (form == real_form::fixed)
        __TAVf2003_dd_format_F(nullptr, &out, &ops, &insertion_mode, 0, high, low);
    else
        __TAVf2003_dd_format_E(nullptr, &out, &ops, &insertion_mode, 'E', 0, high, low);
}

}  // namespace korvo::diag
