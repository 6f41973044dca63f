// The significant digits of a decimal number as the conversion holds them:
// a chain of blocks of up to 18 decimal digits, each an unsigned 64-bit
// integer, the first four blocks in the caller's frame and every further
// one a 16-byte node of the ordinary allocation category.
#ifndef KORVO_DECIMAL_ATODD_DIGITS_H
#define KORVO_DECIMAL_ATODD_DIGITS_H

#include <cstdint>

namespace korvo::decimal {

constexpr int block_digits = 18;

struct digit_block {
    uint64_t value;
    digit_block *next;
};
static_assert(sizeof(digit_block) == 16);

// The digits d1 d2 ... dn of a nonzero significand with its last digit
// nonzero: `blocks` blocks from `first`, all of 18 digits except the last,
// which has `last_digits`.  The value is d1...dn * 10^exponent.
struct digit_string {
    const digit_block *first;
    int64_t blocks;
    int last_digits;
    int64_t count;    // n
    int64_t exponent; // decimal exponent of the last digit
};

// The rounding of a positive decimal value x to a double-double, decided
// exactly: hi = x rounded to nearest (ties to even), lo = x - hi rounded to
// nearest, and the sign of x - hi - lo.
struct nearest_pair {
    uint64_t hi;     // bit pattern
    uint64_t lo;     // bit pattern
    int rest_sign;   // sign of x - hi - lo
    bool tie_below;  // x - hi is exactly half a unit of hi (x lies above hi)
    bool overflow;   // x rounds to 2^1024 or more
    int ulp_exponent; // hi's unit in the last place is 2^ulp_exponent
};

// Fast route on the first (up to 36) significant digits, the last of them at
// 10^exponent, with `truncated` when nonzero digits follow: false when 128
// bits of the value cannot decide the pair (the exact route then does).
// The leading digit lies between 10^-324 and 10^308.
bool fast_nearest_pair(unsigned __int128 significand, int exponent, bool truncated, nearest_pair &out);

// Exact route for every digit string with a leading digit at 10^-324 or
// above.  With check_limit, returns false (and nothing else) when x exceeds
// the largest double times 78125, the bound past which the conversion
// reports overflow.
bool exact_nearest_pair(const digit_string &digits, bool check_limit, nearest_pair &out);

// The bit pattern of hi = H * 2^ulp for 0 <= H <= 2^53 and ulp >= -1074
// (subnormal when ulp = -1074 and H < 2^52).
inline uint64_t pattern_of(uint64_t h, int ulp) { return (static_cast<uint64_t>(ulp + 1074) << 52) + h; }

} // namespace korvo::decimal

#endif
