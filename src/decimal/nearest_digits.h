// Correctly rounded decimal digits of a double, to nearest with ties to even:
// the digits the fast route of real output lays out under F and E editing.
// Only the digits and the decimal exponent come back; the field's layout
// (sign, point, exponent letter, padding) belongs to the callers.
//
// Both take a short route, one product of the significand with a 128-bit
// power of ten, for up to 17 significant digits and for fixed results below
// 2^61 (and any integer below 2^64), and the standard library's exact
// conversion otherwise or when the product does not decide the rounding.
// Integer arithmetic only: the caller's rounding mode plays no part.
#ifndef KORVO_SRC_DECIMAL_NEAREST_DIGITS_H
#define KORVO_SRC_DECIMAL_NEAREST_DIGITS_H

#include <cstdint>

namespace korvo::decimal {

// The most significant digits nearest_scientific gives, and the most fraction
// digits nearest_fixed gives.
inline constexpr int32_t kMaxScientificDigits = 800;
inline constexpr int32_t kMaxFixedFraction = 1100;

// The first `count` significant digits of |x| (x finite and nonzero,
// 1 <= count <= kMaxScientificDigits), rounded to nearest with ties to even,
// as `count` ASCII digits at digits[0..count).  Returns the decimal exponent
// e of the rounded value: |x| ~ d1.d2...dcount * 10^e (9.96 to two digits
// gives "10" and e = 1).
int32_t nearest_scientific(double x, int32_t count, char *digits);

// |x| (x finite) rounded to `fraction` places after the decimal point
// (0 <= fraction <= kMaxFixedFraction), to nearest with ties to even: the
// integer round(|x| * 10^fraction) as ASCII digits without leading zeros at
// digits[0..n), n returned; 0 digits when the rounded value is zero.  The
// buffer needs room for 309 + fraction digits.
int32_t nearest_fixed(double x, int32_t fraction, char *digits);

}  // namespace korvo::decimal

#endif  // KORVO_SRC_DECIMAL_NEAREST_DIGITS_H
