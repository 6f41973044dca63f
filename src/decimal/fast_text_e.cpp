// The E (and D) text of a double on the fast route, and
// __TAVf2003_d_format_E.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "decimal/dd_format_field.h"
#include "decimal/directed_digits.h"
#include "decimal/fast_text.h"
#include "decimal/nearest_digits.h"
#include "korvo/decimal.h"
#include "korvo/diag.h"

namespace korvo::decimal {
namespace {

// Places of the exponent after the significand: the letter (or, for a
// three-digit exponent without Ee, nothing), the sign and the digits.
// Returns the number of characters, 0 when the exponent does not fit, or -1
// when it needs four or more digits without Ee.
int64_t exponent_text(char *out, int64_t exponent, int64_t ew, bool ee_given, char letter) {
    uint64_t magnitude = exponent < 0 ? 0 - static_cast<uint64_t>(exponent) : static_cast<uint64_t>(exponent);
    const char sign = exponent < 0 ? '-' : '+';
    if (magnitude < 100 && ew == 2) {
        // The common field: the letter, the sign and two digits.
        out[0] = letter;
        out[1] = sign;
        out[2] = static_cast<char>('0' + magnitude / 10);
        out[3] = static_cast<char>('0' + magnitude % 10);
        return 4;
    }
    char reversed[24];
    int64_t n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    // At least two digits, as the exponent of a C conversion has.
    if (n < 2) reversed[n++] = '0';

    int64_t shown;  // exponent digits written
    bool with_letter = true;
    if (ew < 2) {
        if (reversed[1] != '0' || n > 2) return 0;
        shown = 1;
    } else if (n == 2) {
        shown = ew;
    } else if (n == 3 && !ee_given) {
        with_letter = false;
        shown = 3;
    } else if (!ee_given) {
        return -1;
    } else if (ew < n) {
        return 0;
    } else {
        shown = ew;
    }
    char *p = out;
    if (with_letter) *p++ = letter;
    *p++ = sign;
    for (int64_t i = shown - 1; i >= 0; --i) *p++ = i < n ? reversed[i] : '0';
    return p - out;
}

}  // namespace

int32_t fast_format_E(const edit_operands *ops, const real_mode *mode, char letter, char *buffer,
                      int64_t size, int32_t *status, double x) {
    *status = 0;
    const int64_t w = ops->w, d = std::max<int32_t>(ops->d, 0), k = ops->k;
    if (w > size) __TAVf2003_crash("d_format_E buffer too small");
    const bool nearest = fast_rounding(mode->round);
    auto exact = [&]() -> int32_t {
        if (int32_t rc = __TAVf2003_dd_format_E(buffer, nullptr, ops, mode, letter, size, x, 0)) {
            *status = rc;
            return 0;
        }
        if (w != 0) return static_cast<int32_t>(w);
        int64_t len = size;
        while (len > 0 && buffer[len - 1] == ' ') --len;
        return static_cast<int32_t>(len);
    };
    // Under a directed mode an infinity or NaN is spelt by the exact
    // formatter, as every other value is.
    if (!std::isfinite(x)) {
        if (!nearest) return exact();
        char text[16];
        const int64_t len = spell_inf_nan(text, std::min<int64_t>(w, 9), x, mode->sign, false);
        if (len > size) __TAVf2003_crash("d_format_E buffer too small");
        std::memcpy(buffer, text, static_cast<size_t>(len));
        return static_cast<int32_t>(right_justify(buffer, len, w));
    }
    // Significant digits: d + k for k <= 0, d + 1 otherwise; beyond the
    // converted ones they are zeros.
    const int64_t significant = k <= 0 ? d + k : d + 1;
    // The other modes round the digits of the nearest conversion at three
    // more places, when those decide them.
    if (!nearest && significant > kFastSignificantDigits) return exact();
    if (!(-d < k && k <= d + 1)) {
        *status = kStatusScaleFactor;
        return 0;
    }

    // A zero Ee is taken as a one-digit exponent field.
    const int64_t ew = ops->e > 0 ? ops->e : ops->e == 0 ? 1 : 2;
    // The sign without a branch on it: values of either sign come mixed.
    const bool negative = std::signbit(x);
    const bool has_sign = negative || mode->sign == kSignPlus;
    const char sign = negative ? '-' : '+';
    const int64_t width = ew + d + 4 + has_sign;
    int64_t pad = 0;
    bool lead_zero = k <= 0;
    if (w != 0) {
        pad = w - width;
        if (k <= 0 && pad < 0) lead_zero = false, ++pad;
    }
    const int64_t length = w != 0 ? w : width;
    if (length > size) __TAVf2003_crash("d_format_E buffer too small");
    auto stars = [&] {
        std::memset(buffer, '*', static_cast<size_t>(length));
        return static_cast<int32_t>(length);
    };
    if (pad < 0) return stars();

    const int64_t converted = std::min<int64_t>(significant, kFastSignificantDigits);
    char digits[kFastSignificantDigits];
    int64_t exponent = 0;
    if (x == 0) {
        std::memset(digits, '0', static_cast<size_t>(converted));
    } else if (nearest) {
        exponent = nearest_scientific(x, static_cast<int32_t>(converted), digits) + 1 - k;
    } else {
        int32_t e = 0;
        if (!directed_scientific(x, static_cast<int32_t>(converted), mode->round, digits, &e)) return exact();
        exponent = e + 1 - k;
    }

    // The exponent goes at the end of the field; its length is known first.
    // Exponent fields wider than the text kept here take the exact route,
    // which writes them in place.
    char tail[32];
    if (ew + 2 > static_cast<int64_t>(sizeof tail)) return exact();
    const int64_t tail_len = exponent_text(tail, exponent, ew, ops->e >= 0, letter);
    if (tail_len < 0) {
        // The exact route writes asterisks there.
        if (!nearest) return stars();
        *status = kStatusExponentTooLarge;
        return 0;
    }
    if (tail_len == 0) return stars();

    char *p = buffer;
    std::memset(p, ' ', static_cast<size_t>(pad));
    p += pad;
    *p = sign;
    p += has_sign;
    // The digit string (converted digits, then zeros) split at the integer
    // digits.
    const int64_t int_digits = k <= 0 ? 0 : k;
    auto put_digits = [&](int64_t from, int64_t to) {
        const int64_t copied = std::max<int64_t>(std::min(to, converted) - from, 0);
        if (copied > 0) std::memcpy(p, digits + from, static_cast<size_t>(copied));
        std::memset(p + copied, '0', static_cast<size_t>(to - from - copied));
        p += to - from;
    };
    if (lead_zero) *p++ = '0';
    put_digits(0, int_digits);
    *p++ = mode->decimal;
    if (k < 0) {
        std::memset(p, '0', static_cast<size_t>(-k));
        p += -k;
    }
    put_digits(int_digits, significant);
    std::memcpy(p, tail, static_cast<size_t>(tail_len));
    return static_cast<int32_t>(length);
}

}  // namespace korvo::decimal

extern "C" int32_t __TAVf2003_d_format_E(const edit_operands *ops, const real_mode *mode, char letter,
                                         char *buffer, int64_t size, int32_t *status, double x) {
    return korvo::decimal::fast_format_E(ops, mode, letter, buffer, size, status, x);
}
