// Loading doubles, double-doubles and words into extended reals, and the
// zero test.
#include <bit>
#include <cmath>
#include <cstring>

#include "decimal/freal_words.h"

namespace korvo::decimal {

void fr_clear(freal *x, int32_t sign) {
    std::memset(x->word, 0, sizeof x->word);
    x->sign = sign;
    x->lowest = kNoWord;
    x->highest = -1;
}

void fr_set_zero(freal *x) {
    std::memset(x->word, 0, sizeof x->word);
    x->sign = 0;
    x->lowest = 0;
    x->highest = -1;
}

void fr_load_d(freal *x, int32_t e, uint64_t f) {
    // Bit j of the significand goes to absolute position base + j, where
    // position p weighs 2^(p - 1088): 2^-1074 (e = 0, j = 0) sits at 14.
    uint64_t m = f;
    int32_t base = 14;
    if (e != 0) {
        m |= uint64_t{1} << 52;
        base = e + 13;
    }
    if (m == 0) {
        fr_set_zero(x);
        return;
    }
    const int32_t index = base / 64;
    const int32_t shift = base % 64;
    x->word[index] |= m << shift;
    if (shift > 11) x->word[index + 1] |= m >> (64 - shift);
    const int32_t low = (base + std::countr_zero(m)) / 64;
    const int32_t high = (base + 63 - std::countl_zero(m)) / 64;
    if (low < x->lowest) x->lowest = low;
    if (high > x->highest) x->highest = high;
}

namespace {

void load_double(freal *x, double d) {
    const uint64_t bits = std::bit_cast<uint64_t>(d);
    fr_load_d(x, static_cast<int32_t>((bits >> 52) & 0x7FF), bits & ((uint64_t{1} << 52) - 1));
}

}  // namespace
}  // namespace korvo::decimal

using namespace korvo::decimal;

extern "C" {

void __TAVf2003_d_to_freal(freal *x, double d) {
    fr_clear(x, std::signbit(d) ? -1 : 1);
    load_double(x, d);
}

void __TAVf2003_word_to_freal(uint64_t w, freal *x) {
    fr_clear(x, 0);
    if (w == 0) return;
    x->word[kUnitsWord] = w;
    x->lowest = x->highest = kUnitsWord;
    x->sign = 1;
}

void __TAVf2003_dd_to_freal(freal *x, double hi, double lo) {
    const bool negative = std::signbit(hi);
    fr_clear(x, negative ? -1 : 1);
    if (hi == 0.0) {
        // -0.0 stays a negative zero so that it can print its sign.
        if (!negative) x->sign = 0;
        return;
    }
    load_double(x, hi);
    if (lo == 0.0) return;  // a NaN lo is not equal to zero and loads
    if (std::signbit(lo) != negative) {
        freal t;
        __TAVf2003_d_to_freal(&t, lo);
        t.sign = 1;
        x->sign = 1;
        __TAVf2003_sub_fr_from_fr(x, &t);
        x->sign = negative ? -1 : 1;
        return;
    }
    // The digits of a normalized pair do not overlap: OR-ing them adds.
    load_double(x, lo);
}

int32_t __TAVf2003_fr_eq_zero(const freal *x) {
    if (x->lowest == -1 || x->lowest > x->highest) return 1;
    if (x->lowest == x->highest && x->lowest >= 0 && x->lowest < kWords) return x->word[x->lowest] == 0;
    return 0;
}
}
