// Removal of the leading decimal digit of an extended real.
#include <cstdlib>

#include "korvo/decimal.h"

namespace {

// p := 10^j in extended-real words (words[17] is the units word); false when
// 10^j does not fit below 2^1088.
bool power_of_ten(int32_t j, uint64_t (&p)[FREAL_WORDS]) {
    if (j > 327) return false;
    for (uint64_t &v : p) v = 0;
    p[FREAL_UNITS_WORD] = 1;
    int32_t top = FREAL_UNITS_WORD;
    while (j > 0) {
        uint64_t m = 1;
        for (int32_t n = 0; n < 19 && j > 0; ++n, --j) m *= 10;
        unsigned __int128 carry = 0;
        for (int32_t i = FREAL_UNITS_WORD; i <= top; ++i) {
            carry += static_cast<unsigned __int128>(p[i]) * m;
            p[i] = static_cast<uint64_t>(carry);
            carry >>= 64;
        }
        if (carry != 0) {
            if (top + 1 >= FREAL_WORDS) return false;
            p[++top] = static_cast<uint64_t>(carry);
        }
    }
    return true;
}

// |x| >= p, comparing the words from the top.
bool at_least(const freal &x, const uint64_t (&p)[FREAL_WORDS]) {
    for (int32_t i = FREAL_WORDS - 1; i >= FREAL_UNITS_WORD; --i)
        if (x.word[i] != p[i]) return x.word[i] > p[i];
    return true;  // equal integer parts; the fraction only adds
}

}  // namespace

extern "C" int32_t __TAVf2003_significant_digit_removed(freal *x, int32_t j) {
    if (j < 0) std::abort();
    x->sign = 1;
    uint64_t p[FREAL_WORDS];
    if (x->highest < 0 || !power_of_ten(j, p)) return 0;
    int32_t count = 0;
    while (at_least(*x, p)) {
        uint64_t borrow = 0;
        for (int32_t i = FREAL_UNITS_WORD; i < FREAL_WORDS; ++i) {
            const uint64_t a = x->word[i], b = p[i];
            x->word[i] = a - b - borrow;
            borrow = a < b || (a == b && borrow);
        }
        ++count;
    }
    if (count == 0) return 0;
    int32_t hi = FREAL_WORDS - 1, lo = 0;
    while (hi >= 0 && x->word[hi] == 0) --hi;
    if (hi < 0) {  // the canonical zero
        x->sign = 0;
        x->lowest = 0;
        x->highest = -1;
        return count;
    }
    while (x->word[lo] == 0) ++lo;
    x->highest = hi;
    x->lowest = lo;
    return count;
}
