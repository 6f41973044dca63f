// Correctly rounded digits through the standard library's conversions with
// a precision, which round the exact binary value to nearest, ties to even.
#include "decimal/nearest_digits.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace korvo::decimal {

int32_t nearest_scientific(double x, int32_t count, char *digits) {
    // "d.ddd...e+XXX": count digits, a point, and at most five exponent characters.
    char text[kMaxScientificDigits + 16];
    auto [end, ec] = std::to_chars(text, text + sizeof text, std::fabs(x), std::chars_format::scientific,
                                   count - 1);
    (void)ec;
    digits[0] = text[0];
    const char *p = text + 1;
    if (count > 1) {
        std::memcpy(digits + 1, p + 1, static_cast<size_t>(count - 1));
        p += count;
    }
    int32_t e = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), end, e);
    return e;
}

int32_t nearest_fixed(double x, int32_t fraction, char *digits) {
    char text[310 + kMaxFixedFraction + 2];
    auto [end, ec] =
        std::to_chars(text, text + sizeof text, std::fabs(x), std::chars_format::fixed, fraction);
    (void)ec;
    int32_t n = 0;
    for (const char *p = text; p < end; ++p)
        if (*p != '.' && (n > 0 || *p != '0')) digits[n++] = *p;
    return n;
}

}  // namespace korvo::decimal
