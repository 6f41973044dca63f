// Infinities and NaNs in a real output field.
#include <cmath>
#include <cstring>

#include "decimal/dd_format_field.h"
#include "korvo/decimal.h"

using namespace korvo::decimal;

extern "C" int32_t __TAVf2003_format_inf_or_nan(char_sink *sink, buffer_cursor *cursor,
                                                const edit_operands *ops, const real_mode *mode, double x) {
    // A negative width asks for no fixed width, like zero.
    int64_t w = ops->w > 0 ? ops->w : 0;
    if (sink == nullptr) {
        const int64_t room = cursor->capacity - cursor->position;
        if (room <= 0) return 8;
        w = std::min(w, room);
    }
    // The long spelling for no fixed width or when it fits, else the short
    // one when that fits, else asterisks.
    const char *long_form, *short_form;
    if (std::isnan(x))
        long_form = short_form = "NaN";
    else if (std::signbit(x))
        long_form = "-Infinity", short_form = "-Inf";
    else if (mode->sign == kSignPlus)
        long_form = "+Infinity", short_form = "+Inf";
    else
        long_form = "Infinity", short_form = "Inf";
    const int64_t long_len = std::strlen(long_form), short_len = std::strlen(short_form);
    const char *text = w == 0 || w >= long_len ? long_form : w >= short_len ? short_form : nullptr;
    const int64_t len = text != nullptr ? (text == long_form ? long_len : short_len) : w;
    const int64_t blanks = w > len ? w - len : 0;
    auto at = [&](int64_t i) { return i < blanks ? ' ' : text != nullptr ? text[i - blanks] : '*'; };

    if (sink != nullptr) {
        if (int32_t rc = deliver_fill(sink, ' ', blanks)) return rc;
        return text != nullptr ? deliver(sink, text, len) : deliver_fill(sink, '*', len);
    }
    for (int64_t i = 0; i < blanks + len; ++i) {
        if (cursor->position < cursor->capacity)
            cursor->text[cursor->position++] = at(i);
        else
            cursor->position = cursor->capacity + 1;
    }
    return 0;
}
