// `$F` and `$G` insertions.
//
// The choice between the two forms and the delivery of the text are final;
// `edit_real` is the stand-in editor: it renders F0.1 and 1PE13.6E3 with
// printf (round to nearest, no plus sign, decimal point) and writes only the
// high part of a double-double.  The library's F and E formatters replace it
// (for `$G` the double-double formatters, which on a stream deliver the
// characters through `put_character` instead of a text buffer).
#include "diag/insertion_real.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "diag/message_target.h"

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

// Stand-in editor of both forms; returns the length of the text.
size_t edit_real(char (&text)[real_text_size], double x, real_form form) {
    if (std::isnan(x)) return static_cast<size_t>(std::snprintf(text, sizeof text, "NaN"));
    if (std::isinf(x))
        return static_cast<size_t>(std::snprintf(text, sizeof text, x < 0 ? "-Infinity" : "Infinity"));
    if (form == real_form::fixed) {
        int n = std::snprintf(text, sizeof text, "%.1f", x);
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

}  // namespace

void write_real_insertion(FILE *stream, message_sink *sink, double x) {
    char text[real_text_size];
    size_t length = edit_real(text, x, form_of(x, 1e20));
    message_target{stream, sink}.write(text, length);
}

void f_or_string_putdd(FILE *stream, message_sink *sink, double high, double low) {
    (void)low;  // the stand-in editor writes the high part only
    char text[real_text_size];
    size_t length = edit_real(text, high, form_of(high, 1e30));
    if (!stream) {
        message_target{nullptr, sink}.write(text, length);
        return;
    }
    char_sink out{stream, put_character, 0};
    for (size_t i = 0; i < length; ++i) out.put(&out, text[i]);
}

}  // namespace korvo::diag
