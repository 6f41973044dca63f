// Exact signed addition and subtraction of extended reals and of packed
// constants.  Every loop runs over the span of the operand that drives it;
// carries and borrows continue only as far as they reach.
#include <cstring>

#include "decimal/freal_words.h"

namespace korvo::decimal {

// Each word of a from b.from to b.to is read even where a holds no digits, so words outside a's
// range must be zero on entry. The sign is left to the caller.
void mag_add(freal *a, word_span b) {
    if (a->highest < 0) a->lowest = kNoWord;  // no words yet
    uint64_t carry = 0;
    for (int32_t k = b.from; k <= b.to; ++k) {
        const u128 s = u128{a->word[k]} + b.w[k - b.from] + carry;
        a->word[k] = static_cast<uint64_t>(s);
        carry = static_cast<uint64_t>(s >> 64);
    }
    int32_t last = b.to;
    // A word becomes zero here only if it was all ones, and just then the carry moves on. A carry
    // leaving the top word aborts.
    for (int32_t k = b.to + 1; carry != 0; ++k) {
        if (k >= kWords) fr_fail();
        carry = ++a->word[k] == 0;
        last = k;
    }
    if (last > a->highest) a->highest = last;
    int32_t lo = a->lowest < b.from ? a->lowest : b.from;
    while (a->word[lo] == 0) ++lo;  // the sum word at a shared lowest can wrap
    a->lowest = lo;
}

void mag_reverse_sub(freal *a, word_span b) {
    // Starting at the lower of the two ends matters: words of a below b.from are subtracted from
    // zero and borrow from the span. With a = 1 at index 16 and the span = 1 at index 17, word 16
    // becomes 2^64 - 1, word 17 becomes 0, and fr_settle lowers highest to 16.
    const int32_t lo = a->highest >= 0 && a->lowest < b.from ? a->lowest : b.from;
    uint64_t borrow = 0;
    for (int32_t k = lo; k <= b.to; ++k) {
        const uint64_t bw = k >= b.from ? b.w[k - b.from] : 0;
        const uint64_t aw = a->word[k];
        const uint64_t t = bw - aw;
        // The second test catches t == 0 with a borrow pending; it cannot coincide with the first,
        // which makes t at least 1.
        const uint64_t next = (bw < aw) | (t < borrow);
        a->word[k] = t - borrow;
        borrow = next;
    }
    fr_settle(a, lo, b.to);
}

void signed_accumulate(freal *a, word_span b, int32_t bsign) {
    if (bsign == 0 || b.to < b.from) return;
    if (fr_is_zero(a)) {
        // Words of a zero with highest below 0 are taken to be clear already; a sign of 0 alone
        // may leave old digits behind.
        if (a->highest >= 0) std::memset(a->word, 0, sizeof a->word);
        std::memcpy(a->word + b.from, b.w, sizeof(uint64_t) * (b.to - b.from + 1));
        a->lowest = b.from;
        a->highest = b.to;
        a->sign = bsign;
        return;
    }
    if (a->sign == bsign) {
        mag_add(a, b);
        return;
    }
    // The comparison picks the order of subtraction, so that the smaller magnitude is taken from
    // the larger and no borrow is left over.
    const int c = mag_compare(a, b);
    if (c > 0) {
        subtract_wordsequence_from_fr(a, b.w, b.from, b.to);
    } else if (c == 0) {
        std::memset(a->word + a->lowest, 0, sizeof(uint64_t) * (a->highest - a->lowest + 1));
        a->sign = 0;
        a->lowest = 0;
        a->highest = -1;
    } else {
        mag_reverse_sub(a, b);
        a->sign = bsign;
    }
}

void subtract_wordsequence_from_fr(freal *a, const uint64_t *w, int32_t from, int32_t to) {
    uint64_t borrow = 0;
    for (int32_t k = from; k <= to; ++k) {
        const uint64_t aw = a->word[k];
        const uint64_t bw = w[k - from];
        const uint64_t t = aw - bw;
        const uint64_t next = (aw < bw) | (t < borrow);
        a->word[k] = t - borrow;
        borrow = next;
    }
    int32_t last = to;
    for (int32_t k = to + 1; borrow != 0; ++k) {
        if (k >= kWords) fr_fail();  // the sequence exceeded the value
        borrow = a->word[k]-- == 0;
        last = k;
    }
    if (last > a->highest) a->highest = last;
    // When the sequence starts above a->lowest, that nonzero word is untouched, so the result
    // cannot be zero and lowest stands. Otherwise low words may have cancelled and the search must
    // run before highest is trimmed, since that loop needs a nonzero word to stop at.
    if (from <= a->lowest) {
        int32_t lo = from;
        while (lo <= a->highest && a->word[lo] == 0) ++lo;
        if (lo > a->highest) {
            a->sign = 0;
            a->lowest = 0;
            a->highest = -1;
            return;
        }
        a->lowest = lo;
    }
    while (a->word[a->highest] == 0) --a->highest;
}

}  // namespace korvo::decimal

using namespace korvo::decimal;

extern "C" {

void __TAVf2003_add_fr_to_fr(freal *a, const freal *b) {
    // A zero may carry kNoWord as its lowest, so no span is taken from it.
    if (fr_is_zero(b)) return;
    signed_accumulate(a, span_of(b), b->sign);
}

void __TAVf2003_sub_fr_from_fr(freal *a, const freal *b) {
    if (fr_is_zero(b)) return;
    signed_accumulate(a, span_of(b), -b->sign);
}

void reverse_sub_fr_to_fr(freal *a, const freal *b) {
    if (fr_is_zero(a)) {
        *a = *b;
    } else if (fr_is_zero(b)) {
        a->sign = -a->sign;
    } else {
        signed_accumulate(a, span_of(b), -b->sign);  // a - b, then negated
        a->sign = -a->sign;
    }
}

void __TAVf2003_fr_plus_fr(const freal *a, const freal *b, freal *r) {
    if (r == a) {
        __TAVf2003_add_fr_to_fr(r, b);
    } else if (r == b) {
        // Copying a into r first would destroy b; addition commutes, so b's storage serves as the
        // accumulator.
        __TAVf2003_add_fr_to_fr(r, a);
    } else {
        *r = *a;
        __TAVf2003_add_fr_to_fr(r, b);
    }
}

void __TAVf2003_add_packed_fr_to_fr(freal *a, const packed_freal *p) {
    if (p->highest < p->lowest) return;
    signed_accumulate(a, span_of(p), p->sign);
}

void __TAVf2003_sub_packed_fr_from_fr(freal *a, const packed_freal *p) {
    if (p->highest < p->lowest) return;
    signed_accumulate(a, span_of(p), -p->sign);
}
}
