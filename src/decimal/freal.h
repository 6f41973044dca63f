// Private routines of the extended real arithmetic and of decimal scaling,
// shared by the digit generator and the decimal reader.
//
// A freal is nonzero when sign is +-1 and 0 <= lowest <= highest <= 33 with
// word[lowest] and word[highest] nonzero and every word outside that span
// zero.  A cleared freal has every word zero, lowest = 35 (no word yet) and
// highest = -1; the canonical zero has lowest = 0, highest = -1, sign 0.
// Every routine below keeps those invariants and touches only the words of
// the span it works on.
#ifndef KORVO_DECIMAL_FREAL_H
#define KORVO_DECIMAL_FREAL_H

#include <array>
#include <cstdint>

#include "korvo/decimal.h"

namespace korvo::decimal {

inline constexpr int32_t kWords = FREAL_WORDS;        // 34
inline constexpr int32_t kUnitsWord = FREAL_UNITS_WORD; // 17: weight 2^0
inline constexpr int32_t kNoWord = 35;                 // lowest of a cleared freal
inline constexpr int32_t kTenPowerCount = 310;         // 10^0 .. 10^309
inline constexpr int32_t kLargestScale = 308;          // largest power applied at once

// ten_power[k] is 10^k exactly (sign +1, words without the zero ones):
// lowest = 17 + k / 64, highest the word of its top bit.
extern const std::array<packed_freal, kTenPowerCount> ten_power;

// All words zero, lowest 35, highest -1, the given sign.
void fr_clear(freal *x, int32_t sign);
// The canonical zero.
void fr_set_zero(freal *x);
// Only the indices of a cleared zero (sign 0, lowest 35, highest -1), for a
// record whose words are already all zero.
void fr_clear_indices(freal *x);

// ORs the binary digits of a double (11-bit biased exponent e, 52-bit
// fraction f) into x; see __TAVf2003_d_to_freal.
void fr_load_d(freal *x, int32_t e, uint64_t f);

// |a| -= w, with w[0] the word at index from and w[to - from] the one at to.
// The sequence must not exceed |a|; a zero result is the canonical zero.
void subtract_wordsequence_from_fr(freal *a, const uint64_t *w, int32_t from, int32_t to);

// out := (m standing at index i) * (w standing at indices from..to), sign +1.
// Product words below index 0 are dropped with their carries computed;
// a product word above index 33 aborts.
void wordsequence_multiply_once(uint64_t m, int32_t i, const uint64_t *w, int32_t from, int32_t to,
                                freal *out);

// x := x * 2^s, 0 <= s <= 63; aborts if a bit would leave word 33.
void shift_freal_up(freal *x, int32_t s);

// ---- Fast helpers for digit generation and decimal reading ----

// |a| := |a| * m for a 64-bit m (sign kept; a zero stays untouched, m = 0
// gives the canonical zero).  One pass over lowest..highest.  The product
// must stay below 2^1088 (aborts otherwise).
void multiply_fr_by_word(freal *a, uint64_t m);

// Peels 19 (or fewer) digits off the top of a fraction at once:
// x := frac(|x|) * m and returns the integer part of that product (which
// does not stay in x).  Any integer words of x are ignored and cleared.
// With m = 10^19 the result is the next 19 decimal digits of the fraction
// and x keeps the exact rest; x's sign is kept unless the rest is zero
// (then x is the canonical zero).
uint64_t multiply_fraction_by_word(freal *x, uint64_t m);

// Splits the integer part: with I = floor(|x|), I := I / d (d != 0) and the
// return value is I mod d; the fraction words are left alone.  Repeated
// calls with d = 10^19 give the integer's decimal digits in groups of 19
// from the bottom up.  A zero result keeps the invariants (canonical zero
// when nothing remains).
uint64_t divide_integer_by_word(freal *x, uint64_t d);

// x := |x| * p exactly, sign +1 (the cleared zero, sign 0, when either
// factor has no words).  Aborts when the product reaches 2^1088.
void multiply_fr_by_packed(freal *x, const packed_freal *p);

// q := a / p truncated toward zero at 2^-1088, sign a.sign * p.sign;
// returns 1, or 0 for a zero divisor or a quotient too large.  q may be a.
int32_t divide_fr_by_packed(freal *q, const freal *a, const packed_freal *p);

// x rounded to the nearest double, ties to even, on the subnormal grid too.
double fr_round_to_double(const freal *x);

// Index of the top set bit of a nonzero word (0..63).
inline int32_t top_bit(uint64_t w) { return 63 - __builtin_clzll(w); }

}  // namespace korvo::decimal

#endif  // KORVO_DECIMAL_FREAL_H
