// F fields of a double-double with every digit exact and the last one
// rounded in the requested mode.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "decimal/dd_format_field.h"
#include "decimal/digits.h"
#include "decimal/nearest_rounding.h"
#include "korvo/decimal.h"

using namespace korvo::decimal;

extern "C" int32_t __TAVf2003_dd_format_F(char *buffer, char_sink *sink, const edit_operands *ops,
                                          const real_mode *mode, int64_t size, double hi, double lo) {
    const nearest_rounding hardware_rounding;
    if (is_inf_or_nan(hi)) {
        // Into the caller's buffer when there is one; the sink only reports.
        buffer_cursor cursor{buffer, 0, size};
        return __TAVf2003_format_inf_or_nan(buffer != nullptr ? nullptr : sink, &cursor, ops, mode, hi);
    }
    const char decimal = mode->decimal;
    digit_stream digits;
    const auto [negative, sign, zero, E] = start_digits(hi, lo, mode, digits);
    const int64_t w = ops->w, d = std::max<int64_t>(ops->d, 0), k = ops->k;

    // Integer digits of the value times 10^k, and the optional zero before
    // the decimal symbol when there are none.
    const int64_t int_digits = zero || k + E < 0 ? 0 : k + E + 1;
    int64_t width = int_digits + 1 + (sign ? 1 : 0) + d;
    const bool lead_zero = int_digits == 0 && (w != 0 || d == 0) && (d == 0 || width < w || w == -1);
    if (lead_zero) ++width;

    int64_t pad = 0, capacity;
    char *out;
    work_area area;
    if (buffer != nullptr) {
        if (w > 0) {
            if (size < w) return 100;
            if (width > w) {
                std::memset(buffer, '*', w);
                return 0;
            }
            pad = w - width;
        } else if (w == 0) {
            // Right-justified in the whole buffer.
            if (width > size) {
                if (size > 0) std::memset(buffer, '*', size);
                return 0;
            }
            pad = size - width;
        } else if (width > size) {
            return 100;
        }
        out = buffer;
        capacity = size;
    } else {
        if (w > 0) {
            if (width > w) return deliver_fill(sink, '*', w);
            pad = w - width;
        }
        // Room for the whole field and for the digit a carry may add.
        capacity = std::max(w, width) + 1;
        out = area.reserve(capacity);
    }

    int64_t i = pad;
    std::memset(out, ' ', pad);
    int64_t sign_at = -1;
    if (sign) sign_at = i, out[i++] = sign;
    if (lead_zero) out[i++] = '0';
    digits.take(out + i, int_digits);
    i += int_digits;
    out[i++] = decimal;
    int64_t owed = 0;
    if (zero) {
        std::memset(out + i, '0', d);
        i += d;
    } else {
        // Zeros between the decimal symbol and the first digit of a value
        // below 10^-k, then the digits.
        const int64_t zeros = int_digits > 0 ? 0 : -(E + 1 + k);
        const int64_t shown = std::min(zeros, d);
        std::memset(out + i, '0', shown);
        i += shown;
        digits.take(out + i, d - shown);
        i += d - shown;
        owed = zeros - shown;
    }

    if (!zero && wants_round_up(mode->round, negative, digits, owed, out, i, decimal)) {
        int64_t j = i - 1;
        for (; j >= 0; --j) {
            const char c = out[j];
            if (c == decimal) continue;
            if (c == '9') {
                out[j] = '0';
                continue;
            }
            if (c >= '0' && c <= '8') {
                ++out[j];
                break;
            }
            if (c == ' ') {
                out[j] = '1';
                break;
            }
            if (j > 0) {  // the sign, with a blank before it
                out[j - 1] = c;
                out[j] = '1';
                break;
            }
            j = -1;
            break;
        }
        if (j < 0) {  // the field has grown by one digit
            if (w >= 1) {
                if (buffer != nullptr) {
                    std::memset(buffer, '*', w);
                    return 0;
                }
                return deliver_fill(sink, '*', w);
            }
            if (i + 1 > capacity) return 100;
            const int64_t at = sign ? sign_at + 1 : 0;
            std::memmove(out + at + 1, out + at, i - at);
            out[at] = '1';
            ++i;
        }
    }
    if (buffer != nullptr) return 0;
    return deliver(sink, out, i);
}
