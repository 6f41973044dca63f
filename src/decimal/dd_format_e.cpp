// E and D fields, and the engineering form of EN editing, of a double-double
// with every digit exact and the last one rounded in the requested mode.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "decimal/dd_format_field.h"
#include "decimal/digits.h"
#include "decimal/nearest_rounding.h"
#include "korvo/conditions.h"
#include "korvo/decimal.h"
#include "korvo/diag.h"

using namespace korvo::decimal;

namespace {

// The largest multiple of 3 not above e.
int64_t floor3(int64_t e) { return e >= 0 ? e / 3 * 3 : -((-e + 2) / 3 * 3); }

// Writes the letter, sign and digits of the exponent x into the ew + 2
// places at out; false when they do not fit.
bool put_exponent(char *out, int64_t x, int64_t ew, bool ee_given, char letter) {
    char text[12];
    int64_t n = 0;
    for (uint64_t a = x < 0 ? -static_cast<uint64_t>(x) : x; n == 0 || a != 0; a /= 10)
        text[n++] = static_cast<char>('0' + a % 10);
    const char sign = x < 0 ? '-' : '+';
    int64_t i = 0;
    if (n <= ew) {
        out[i++] = letter;
        out[i++] = sign;
        for (int64_t z = n; z < ew; ++z) out[i++] = '0';
    } else if (!ee_given && n == ew + 1) {
        out[i++] = sign;  // three digits take the place of the letter
    } else {
        return false;
    }
    while (n > 0) out[i++] = text[--n];
    return true;
}

}  // namespace

extern "C" int32_t __TAVf2003_dd_format_E(char *buffer, char_sink *sink, const edit_operands *ops,
                                          const real_mode *mode, char letter, int64_t size, double hi,
                                          double lo) {
    // A negative width leaves no room for a field: nothing is written, into a
    // buffer or through a sink.
    if (ops->w < 0) return 0;
    const nearest_rounding hardware_rounding;
    if (is_inf_or_nan(hi)) {
        buffer_cursor cursor{buffer, 0, size};
        const int32_t rc = __TAVf2003_format_inf_or_nan(buffer != nullptr ? nullptr : sink, &cursor, ops, mode, hi);
        if (buffer == nullptr || rc != 0) return rc;
        // As for a number: a buffer too short for the spelling is the
        // caller's fault, and without a width the rest of it is blank.
        if (cursor.position > size) return 100;
        if (ops->w == 0) std::memset(buffer + cursor.position, ' ', static_cast<size_t>(size - cursor.position));
        return 0;
    }
    const bool engineering = letter == 'N';
    const int64_t w = ops->w, d = std::max<int64_t>(ops->d, 0), k = ops->k;
    if (!engineering && !(-d < k && k <= d + 1)) {
        if (sink != nullptr && sink->context != nullptr)
            return __TAVf2003_ioerr(static_cast<io_context *>(sink->context), 102, ops->k, ops->d);
        return 102;
    }
    const char decimal = mode->decimal;
    digit_stream digits;
    // Plain names rather than a structured binding: the lambdas below use them.
    const field_value value = start_digits(hi, lo, mode, digits);
    const bool negative = value.negative, zero = value.zero;
    const char sign = value.sign;
    const int64_t E = value.exponent;

    // A zero Ee is taken as a one-digit exponent field.
    const int64_t ew = ops->e > 0 ? ops->e : ops->e == 0 ? 1 : 2;
    const int64_t width = ew + d + (sign ? 5 : 4);
    int64_t pad = w != 0 ? w - width : 0;
    const int64_t field_width = w != 0 ? w : width;

    // Shape of the significand.
    int64_t int_digits, zeros_after = 0, significant, exponent;
    bool lead_zero = false;
    if (engineering) {
        exponent = zero ? 0 : floor3(E);
        int_digits = zero ? 1 : E - exponent + 1;
        pad -= int_digits - 1;
        significant = int_digits + d;
    } else if (k <= 0) {
        int_digits = 0;
        zeros_after = -k;
        significant = d + k;
        if (pad >= 0)
            lead_zero = true;
        else
            ++pad;
        exponent = zero ? 0 : E + 1 - k;
    } else {
        int_digits = k;
        significant = d + 1;
        exponent = zero ? 0 : E + 1 - k;
    }

    if (buffer != nullptr && size < field_width) return 100;
    auto stars = [&]() -> int32_t {
        if (buffer == nullptr) return deliver_fill(sink, '*', w);
        std::memset(buffer, '*', w);
        if (w == 0) std::memset(buffer, ' ', size);
        return 0;
    };
    if (pad < 0) return stars();

    char *out = buffer;
    work_area area;
    if (buffer == nullptr) out = area.reserve(std::max(w, width) + 1);
    int64_t i = pad;
    std::memset(out, ' ', pad);
    int64_t sign_at = -1;
    if (sign) sign_at = i, out[i++] = sign;
    const int64_t int_at = i;
    // A zero prints zeros without consulting the digits.
    auto put_digits = [&](int64_t n) {
        if (zero)
            std::memset(out + i, '0', n);
        else
            digits.take(out + i, n);
        i += n;
    };
    if (lead_zero) out[i++] = '0';
    put_digits(int_digits);
    out[i++] = decimal;
    std::memset(out + i, '0', zeros_after);
    i += zeros_after;
    const int64_t first_significant = int_digits > 0 ? int_at : i;
    put_digits(significant - int_digits);

    if (!zero && wants_round_up(mode->round, negative, digits, 0, out, i, decimal)) {
        int64_t turned = 0;
        bool all_nines = false;
        for (int64_t j = i - 1;; --j) {
            const char c = j >= 0 ? out[j] : '\0';
            if (j >= 0 && c == decimal) continue;
            if (c == '9') {
                out[j] = '0';
                if (++turned == significant) {
                    all_nines = true;
                    break;
                }
                continue;
            }
            if (c >= '0' && c <= '8') {
                ++out[j];
                break;
            }
            __TAVf2003_crash("Impossible underflow in rounding");
        }
        if (all_nines && !engineering) {
            // The next power of ten.
            out[first_significant] = '1';
            ++exponent;
        } else if (all_nines && int_digits == 3) {
            // 999.9 becomes 1.000 with the exponent three higher.
            exponent += 3;
            if (int_at > 0) out[int_at - 1] = ' ';
            out[int_at] = ' ';
            out[int_at + 1] = sign ? sign : ' ';
            out[int_at + 2] = '1';
        } else if (all_nines) {
            // One more integer digit, in the blank before the number.
            const int64_t start = sign ? sign_at : int_at;
            if (start == 0) return stars();
            if (sign) {
                out[sign_at - 1] = sign;
                out[sign_at] = '1';
            } else {
                out[int_at - 1] = '1';
            }
        }
    }

    if (!put_exponent(out + i, exponent, ew, ops->e >= 0, engineering ? 'E' : letter)) return stars();
    i += ew + 2;
    if (buffer != nullptr) {
        if (w == 0) std::memset(buffer + i, ' ', size - i);
        return 0;
    }
    return deliver(sink, out, i);
}
