// Decimal digits of a double rounded up, down, toward zero or half away
// from zero (ROUND=UP, DOWN, ZERO, COMPATIBLE), from the correctly rounded
// nearest digits at three more places.
//
// Let T be |x| rounded to nearest at three places beyond the ones wanted,
// and t its last three digits.  When t is neither 000 nor (for COMPATIBLE)
// 500, the exact value lies strictly between the two neighbours of T at the
// wanted places that T's leading digits and one unit more give, less than
// half a unit of the third extra place from T: so the leading digits of T
// are the truncated digits of |x|, the rest of |x| is not zero, and it is
// below one half exactly when t < 500.  For t = 000 (the value may be
// exact, or just below or above) the digits cannot be decided here and the
// caller takes the exact route; COMPATIBLE decides t = 000 as the leading
// digits (a value just below them rounds up to them) and leaves t = 500 to
// the exact route.
#ifndef KORVO_SRC_DECIMAL_DIRECTED_DIGITS_H
#define KORVO_SRC_DECIMAL_DIRECTED_DIGITS_H

#include <cstdint>

namespace korvo::decimal {

// Whether |x| (negative when `negative`) rounds away from zero in the
// magnitude under `round` (1 UP, 2 DOWN, 3 ZERO, 5 COMPATIBLE), given the
// three extra digits t of its nearest digits; -1 when that cannot be
// decided from them.
inline int rounds_away(uint32_t round, bool negative, int t) {
    if (round == 5) return t == 500 ? -1 : t > 500;
    if (t == 0) return -1;
    return (round == 1 && !negative) || (round == 2 && negative);
}

// The first `count` significant digits (1 <= count <= 41) of |x| (finite,
// nonzero) rounded under `round`, at digits[0..count); *exponent receives
// the decimal exponent of the rounded value.  False when they cannot be
// decided without the exact route.
bool directed_scientific(double x, int32_t count, uint32_t round, char *digits, int32_t *exponent);

// |x| (finite) rounded under `round` to `fraction` places (0 <= fraction <=
// 344), as the digits of the integer |x| * 10^fraction without leading
// zeros at digits[0..*n) (none for zero); the buffer needs room for 313 +
// fraction digits.  False when they cannot be decided without the exact
// route.
bool directed_fixed(double x, int32_t fraction, uint32_t round, char *digits, int32_t *n);

}  // namespace korvo::decimal

#endif  // KORVO_SRC_DECIMAL_DIRECTED_DIGITS_H
