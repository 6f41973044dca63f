// Magnitude operations on the words of extended reals, shared by the
// addition, comparison, product and quotient routines.  A word_span names a
// run of words standing at indices from..to (w[0] at from); both end words
// of a span taken from a nonzero value are nonzero.
#ifndef KORVO_DECIMAL_FREAL_WORDS_H
#define KORVO_DECIMAL_FREAL_WORDS_H

#include <cstdint>
#include <cstdlib>

#include "decimal/freal.h"

namespace korvo::decimal {

using u128 = unsigned __int128;

struct word_span {
    const uint64_t *w;
    int32_t from;
    int32_t to;
};

inline bool fr_is_zero(const freal *x) { return x->sign == 0 || x->highest < 0; }

inline word_span span_of(const freal *x) { return {x->word + x->lowest, x->lowest, x->highest}; }
inline word_span span_of(const packed_freal *p) { return {p->words, p->lowest, p->highest}; }

// Internal contradiction: no message, no clean-up.
[[noreturn]] inline void fr_fail() { std::abort(); }

// Re-establishes lowest and highest after words in [lo, hi] changed, with
// every word outside [lo, hi] known to be zero; the canonical zero (sign 0)
// when no word is left.
inline void fr_settle(freal *x, int32_t lo, int32_t hi) {
    while (hi >= lo && x->word[hi] == 0) --hi;
    if (hi < lo) {
        fr_set_zero(x);
        return;
    }
    while (x->word[lo] == 0) ++lo;
    x->lowest = lo;
    x->highest = hi;
}

// -1, 0, +1 as |a| <, =, > the span (a nonzero).
inline int mag_compare(const freal *a, word_span b) {
    if (a->highest != b.to) return a->highest > b.to ? 1 : -1;
    const int32_t stop = a->lowest > b.from ? a->lowest : b.from;
    for (int32_t k = a->highest; k >= stop; --k) {
        const uint64_t bw = b.w[k - b.from];
        if (a->word[k] != bw) return a->word[k] > bw ? 1 : -1;
    }
    if (a->lowest == b.from) return 0;
    return a->lowest < b.from ? 1 : -1;
}

// Division of a run of words by one word through a precomputed reciprocal
// (two products and a correction per word instead of a hardware divide).
struct word_reciprocal {
    uint64_t d;  // the divisor shifted so that its top bit is set
    uint64_t v;  // floor((2^128 - 1) / d) - 2^64
    int shift;   // the shift applied to d
};

constexpr word_reciprocal make_reciprocal(uint64_t divisor) {
    const int shift = __builtin_clzll(divisor);
    const uint64_t d = divisor << shift;
    const uint64_t v = static_cast<uint64_t>(((u128{~d} << 64) | ~uint64_t{0}) / d);
    return {d, v, shift};
}

inline constexpr word_reciprocal kTen19Reciprocal = make_reciprocal(10000000000000000000u);

// (u1, u0) / d for u1 < d: the quotient word, *rem the remainder.
inline uint64_t divide_step(const word_reciprocal &r, uint64_t u1, uint64_t u0, uint64_t *rem) {
    const u128 p = u128{r.v} * u1 + ((u128{u1 + 1} << 64) | u0);
    uint64_t q = static_cast<uint64_t>(p >> 64);
    uint64_t rr = u0 - q * r.d;
    if (rr > static_cast<uint64_t>(p)) {
        --q;
        rr += r.d;
    }
    if (rr >= r.d) {
        ++q;
        rr -= r.d;
    }
    *rem = rr;
    return q;
}

// out[k] := word k of floor(W / divisor) for k = bottom..top, with W the
// words in[bottom..top] (nothing below bottom); returns W mod divisor.
// out may be in.
inline uint64_t divide_words(const uint64_t *in, int32_t bottom, int32_t top, uint64_t *out,
                             const word_reciprocal &r) {
    const int s = r.shift;
    uint64_t rem = s ? in[top] >> (64 - s) : 0;
    for (int32_t k = top; k >= bottom; --k) {
        const uint64_t below = s && k > bottom ? in[k - 1] >> (64 - s) : 0;
        out[k] = divide_step(r, rem, (in[k] << s) | below, &rem);
    }
    return rem >> s;
}

// |a| += span.  A zero a (highest < 0) starts from no words.
void mag_add(freal *a, word_span b);
// |a| := span - |a|, the span larger than |a|.
void mag_reverse_sub(freal *a, word_span b);
// a := a + (span with sign bsign), exactly, every sign combination.
void signed_accumulate(freal *a, word_span b, int32_t bsign);

}  // namespace korvo::decimal

#endif  // KORVO_DECIMAL_FREAL_WORDS_H
