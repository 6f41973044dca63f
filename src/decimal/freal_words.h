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

// |a| += span.  A zero a (highest < 0) starts from no words.
void mag_add(freal *a, word_span b);
// |a| := span - |a|, the span larger than |a|.
void mag_reverse_sub(freal *a, word_span b);
// a := a + (span with sign bsign), exactly, every sign combination.
void signed_accumulate(freal *a, word_span b, int32_t bsign);

}  // namespace korvo::decimal

#endif  // KORVO_DECIMAL_FREAL_WORDS_H
