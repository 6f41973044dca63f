// `$F` and `$G` insertions.
//
// `$F` is edited by the fast F and E texts of real output into a local
// buffer; `$G` by the exact double-double formatters, which deliver the
// characters one at a time: to a stream through `put_character`, to a message
// sink through `put_message_character`.  Both write at the current end of the
// output (for a message sink, at its position) without padding.
#include "diag/insertion_real.h"

#include <cmath>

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
    // 99 characters hold either form (F0.1 of a value below 1e20 has at
    // most 23).
    char text[real_text_size - 1];
    const real_form form = form_of(x, 1e20);
    const edit_operands ops = operands_of(form, x);
    int32_t length;
    if (form == real_form::fixed) {
        length = __TAVf2003_d_format_F(&ops, &insertion_mode, text, sizeof text, nullptr, x);
    } else {
        int32_t status = 0;
        length = __TAVf2003_d_format_E(&ops, &insertion_mode, 'E', text, sizeof text, &status, x);
    }
    message_target{stream, sink}.write(text, static_cast<size_t>(length));
}

void f_or_string_putdd(FILE *stream, message_sink *sink, double high, double low) {
    if (stream == nullptr && sink == nullptr) return;
    const real_form form = form_of(high, 1e30);
    const edit_operands ops = operands_of(form, high);
    char_sink out =
        stream != nullptr ? char_sink{stream, put_character, 0} : char_sink{sink, put_message_character, 0};
    if (form == real_form::fixed)
        __TAVf2003_dd_format_F(nullptr, &out, &ops, &insertion_mode, 0, high, low);
    else
        __TAVf2003_dd_format_E(nullptr, &out, &ops, &insertion_mode, 'E', 0, high, low);
}

}  // namespace korvo::diag
