// Rounding extended reals back to double and double-double, to nearest
// with ties to even, on the double's own grid (subnormal results included:
// they are rounded once, at their own precision).
#include <bit>
#include <cmath>

#include "decimal/freal_words.h"

namespace korvo::decimal {
namespace {

// Absolute bit position p weighs 2^(p - 1088); word k holds 64k..64k+63.
uint64_t word_at(const freal *x, int32_t k) {
    return k >= x->lowest && k <= x->highest ? x->word[k] : 0;
}

// The bits at positions lo..lo+n-1 (n <= 64) as an integer.
uint64_t bits_at(const freal *x, int32_t lo, int32_t n) {
    const int32_t k = lo >> 6;
    const u128 window = (u128{word_at(x, k + 1)} << 64) | word_at(x, k);
    const uint64_t v = static_cast<uint64_t>(window >> (lo & 63));
    return n == 64 ? v : v & ((uint64_t{1} << n) - 1);
}

// Whether any bit below position p is set (p >= 1).
bool any_bit_below(const freal *x, int32_t p) {
    const int32_t k = p >> 6;
    if (x->lowest < k) return true;  // word[lowest] is nonzero
    const uint64_t mask = (uint64_t{1} << (p & 63)) - 1;
    return (word_at(x, k) & mask) != 0;
}

}  // namespace

double fr_round_to_double(const freal *x) {
    const bool negative = x->sign < 0;
    if (fr_is_zero(x)) return negative ? -0.0 : 0.0;
    const int32_t top = 64 * x->highest + top_bit(x->word[x->highest]);
    const int32_t biased = top - 65;  // exponent field of a normal result
    const uint64_t sign_bit = negative ? uint64_t{1} << 63 : 0;
    if (biased >= 2047) return std::bit_cast<double>(sign_bit | 0x7FF0000000000000);
    // Lowest kept position: 53 bits, or down to 2^-1074 (position 14).
    const int32_t keep = top - 52 > 14 ? top - 52 : 14;
    uint64_t m = top >= keep ? bits_at(x, keep, top - keep + 1) : 0;
    const int32_t round_pos = keep - 1;
    if (top >= round_pos && bits_at(x, round_pos, 1) && ((m & 1) || any_bit_below(x, round_pos))) ++m;
    // A carry out of the significand steps the exponent (possibly to infinity).
    const uint64_t pattern = (static_cast<uint64_t>(biased > 1 ? biased - 1 : 0) << 52) + m;
    return std::bit_cast<double>(sign_bit | pattern);
}

}  // namespace korvo::decimal

using namespace korvo::decimal;

extern "C" {

void __TAVf2003_freal_to_d(const freal *x, double *d) { *d = fr_round_to_double(x); }

void __TAVf2003_freal_to_dd(const freal *x, double out[2]) {
    const double hi = fr_round_to_double(x);
    out[0] = hi;
    out[1] = 0.0;
    if (std::isinf(hi) || fr_is_zero(x)) return;
    freal t;
    __TAVf2003_d_to_freal(&t, hi);
    reverse_sub_fr_to_fr(&t, x);  // t := x - hi
    out[1] = fr_round_to_double(&t);
}

void __TAVf2003_freal_to_dd_and_remainder(const freal *x, double out[2], double *rem) {
    const double hi = fr_round_to_double(x);
    out[0] = hi;
    out[1] = 0.0;
    *rem = 0.0;
    if (std::isinf(hi) || fr_is_zero(x)) return;
    freal t;
    __TAVf2003_d_to_freal(&t, hi);
    reverse_sub_fr_to_fr(&t, x);  // t := x - hi
    const double lo = fr_round_to_double(&t);
    out[1] = lo;
    freal u;
    __TAVf2003_d_to_freal(&u, lo);
    reverse_sub_fr_to_fr(&u, &t);  // u := x - hi - lo
    *rem = fr_round_to_double(&u);
}
}
