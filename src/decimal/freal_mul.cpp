// Products of extended reals with words and word sequences, shifts, and the
// digit-peeling helpers (fraction times a word, integer part by a word).
#include <cstring>

#include "decimal/freal_words.h"

namespace korvo::decimal {
namespace {

// x := the product a * b of two spans, with every word of x outside
// [x.lowest, x.highest] zero on entry.  Product words below index 0 are
// dropped (the exact product truncated at 2^-1088); sign +1.
void multiply_spans(freal *x, word_span a, word_span b) {
    const int32_t na = a.to - a.from + 1;
    const int32_t nb = b.to - b.from + 1;
    // A word at index i weighs 2^(64(i - 17)), so words at i and j multiply into index i + j - 17
    // and the one above. Two words at index 16 give base 15.
    const int32_t base = a.from + b.from - kUnitsWord;  // index of r[0]
    if (base + na + nb - 1 < 0) {                      // all below 2^-1088
        if (x->highest >= 0) std::memset(x->word + x->lowest, 0, sizeof(uint64_t) * (x->highest - x->lowest + 1));
        fr_clear_indices(x);
        return;
    }
    // With nonzero end words the product fills at least na + nb - 1 words. The possible extra word
    // is checked once its value is known.
    if (base + na + nb - 2 >= kWords) fr_fail();  // the top word cannot fit
    uint64_t r[2 * kWords] = {};
    for (int32_t i = 0; i < na; ++i) {
        const uint64_t m = a.w[i];
        if (m == 0) continue;
        uint64_t carry = 0;
        for (int32_t j = 0; j < nb; ++j) {
            // This cannot overflow: (2^64 - 1)^2 + 2(2^64 - 1) is exactly 2^128 - 1.
            const u128 t = u128{m} * b.w[j] + r[i + j] + carry;
            r[i + j] = static_cast<uint64_t>(t);
            carry = static_cast<uint64_t>(t >> 64);
        }
        // Earlier rows reach only r[i + nb - 1], so this word is still zero and is assigned, not
        // added to. That also lets a zero m skip its row.
        r[i + nb] = carry;
    }
    int32_t top = na + nb - 1;
    while (top >= 0 && r[top] == 0) --top;
    if (base + top >= kWords) fr_fail();
    // Words that would land below index 0 are skipped. Two words at index 8 give base -1, so only
    // r[1] can survive, at index 0; if it is zero, bottom passes top and the result is zero.
    int32_t bottom = base < 0 ? -base : 0;
    while (bottom <= top && r[bottom] == 0) ++bottom;
    if (x->highest >= 0) std::memset(x->word + x->lowest, 0, sizeof(uint64_t) * (x->highest - x->lowest + 1));
    if (bottom > top) {
        fr_clear_indices(x);
        return;
    }
    std::memcpy(x->word + base + bottom, r + bottom, sizeof(uint64_t) * (top - bottom + 1));
    x->lowest = base + bottom;
    x->highest = base + top;
    x->sign = 1;
}

}  // namespace

// Only the indices and sign change. Callers must zero the words themselves, because later
// additions read words outside the recorded range.
void fr_clear_indices(freal *x) {
    x->sign = 0;
    x->lowest = kNoWord;
    x->highest = -1;
}

void multiply_fr_by_word(freal *a, uint64_t m) {
    if (fr_is_zero(a)) return;
    if (m == 0) {
        std::memset(a->word + a->lowest, 0, sizeof(uint64_t) * (a->highest - a->lowest + 1));
        a->sign = 0;
        a->lowest = 0;
        a->highest = -1;
        return;
    }
    uint64_t carry = 0;
    for (int32_t k = a->lowest; k <= a->highest; ++k) {
        const u128 t = u128{a->word[k]} * m + carry;
        a->word[k] = static_cast<uint64_t>(t);
        carry = static_cast<uint64_t>(t >> 64);
    }
    // The new top word must be stored before lowest is advanced: 2^63 times 2 leaves 0 in a single
    // word, and the carry 1 above it is where the search stops.
    if (carry != 0) {
        if (a->highest + 1 >= kWords) fr_fail();
        a->word[++a->highest] = carry;
    }
    while (a->word[a->lowest] == 0) ++a->lowest;
}

void wordsequence_multiply_once(uint64_t m, int32_t i, const uint64_t *w, int32_t from, int32_t to, freal *out) {
    // Clearing every word meets the entry condition of multiply_spans whatever out held before. It
    // also means w must not point into out.
    fr_clear(out, 0);
    if (m == 0 || to < from) return;
    const word_span single{&m, i, i};
    multiply_spans(out, single, word_span{w, from, to});
}

// The result is the product of the magnitudes: the signs of x and p are not used, and a nonzero
// product gets sign +1.
void multiply_fr_by_packed(freal *x, const packed_freal *p) {
    if (fr_is_zero(x) || p->highest < p->lowest) {
        if (x->highest >= 0) std::memset(x->word + x->lowest, 0, sizeof(uint64_t) * (x->highest - x->lowest + 1));
        fr_clear_indices(x);
        return;
    }
    // A factor in the units word moves no index, so the product can be formed in place.
    if (p->lowest == kUnitsWord && p->highest == kUnitsWord) {  // an integer below 2^64
        multiply_fr_by_word(x, p->words[0]);
        x->sign = 1;
        return;
    }
    if (x->lowest == x->highest) {  // one word: no copy of x needed
        const uint64_t m = x->word[x->lowest];
        multiply_spans(x, word_span{&m, x->lowest, x->lowest}, span_of(p));
        return;
    }
    uint64_t copy[kWords];
    const int32_t n = x->highest - x->lowest + 1;
    std::memcpy(copy, x->word + x->lowest, sizeof(uint64_t) * n);
    multiply_spans(x, word_span{copy, x->lowest, x->highest}, span_of(p));
}

void shift_freal_up(freal *x, int32_t s) {
    if (s < 0 || s > 63) fr_fail();
    // A shift of 0 must leave here, because the code below would shift a 64-bit word right by 64.
    if (s == 0 || fr_is_zero(x)) return;
    const uint64_t over = x->word[x->highest] >> (64 - s);
    if (over != 0 && x->highest + 1 >= kWords) fr_fail();
    // Going from the top down lets each word read its lower neighbour before that one is shifted.
    for (int32_t k = x->highest; k > x->lowest; --k) x->word[k] = (x->word[k] << s) | (x->word[k - 1] >> (64 - s));
    x->word[x->lowest] <<= s;
    if (over != 0) x->word[++x->highest] = over;
    // One step is enough: if the lowest word became zero, its set bits all moved into the word
    // above.
    if (x->word[x->lowest] == 0) ++x->lowest;
}

// Drops the integer part, multiplies the fraction by m and returns the integer part of that
// product, leaving the new fraction in x. For 2.5 and m = 10, word 17 is cleared, word 16 holds
// 2^63, the product is 5 * 2^64, so 5 is returned and x becomes zero.
uint64_t multiply_fraction_by_word(freal *x, uint64_t m) {
    if (fr_is_zero(x)) return 0;
    if (x->highest >= kUnitsWord) {
        const int32_t lo = x->lowest > kUnitsWord ? x->lowest : kUnitsWord;
        std::memset(x->word + lo, 0, sizeof(uint64_t) * (x->highest - lo + 1));
        if (x->lowest >= kUnitsWord) {
            x->sign = 0;
            x->lowest = 0;
            x->highest = -1;
            return 0;
        }
        // This word may itself be zero; fr_settle corrects highest after the multiplication.
        x->highest = kUnitsWord - 1;
    }
    uint64_t carry = 0;
    for (int32_t k = x->lowest; k <= x->highest; ++k) {
        const u128 t = u128{x->word[k]} * m + carry;
        x->word[k] = static_cast<uint64_t>(t);
        carry = static_cast<uint64_t>(t >> 64);
    }
    if (x->highest < kUnitsWord - 1) {  // the carry stays in the fraction
        if (carry != 0) x->word[++x->highest] = carry;
        carry = 0;
    }
    fr_settle(x, x->lowest, x->highest);
    return carry;
}

// Replaces the integer part by its quotient and returns the remainder; fraction words stay as they
// are. For 123.5 and d = 10, x becomes 12.5 and 3 is returned.
uint64_t divide_integer_by_word(freal *x, uint64_t d) {
    if (d == 0) fr_fail();
    if (fr_is_zero(x) || x->highest < kUnitsWord) return 0;
    // Undoing the shift recovers the plain divisor for the comparison, and a match saves computing
    // a reciprocal.
    const word_reciprocal r = d == kTen19Reciprocal.d >> kTen19Reciprocal.shift ? kTen19Reciprocal : make_reciprocal(d);
    const uint64_t rem = divide_words(x->word, kUnitsWord, x->highest, x->word, r);
    // The quotient can reach below the old lowest: 2^64 has only word 18 set, but divided by 10 it
    // leaves word 18 zero and its digits in word 17. The scan therefore starts no higher than the
    // units word.
    fr_settle(x, x->lowest < kUnitsWord ? x->lowest : kUnitsWord, x->highest);
    return rem;
}

}  // namespace korvo::decimal

using namespace korvo::decimal;

extern "C" {

void __TAVf2003_multiply_fr_by_i32(freal *a, int32_t m) {
    if (fr_is_zero(a)) return;  // a zero, of either sign, stays as it is
    // Widening first makes the negation of -2^31 representable.
    const int64_t wide = m;
    if (wide < 0) a->sign = -a->sign;
    multiply_fr_by_word(a, static_cast<uint64_t>(wide < 0 ? -wide : wide));
}
}
