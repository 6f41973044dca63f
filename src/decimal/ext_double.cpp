// Extended doubles (a 64-bit significand and a binary exponent): the 64-bit
// arithmetic of the fast real input path.
#include <bit>

#include "decimal/nearest_rounding.h"
#include "korvo/decimal.h"

extern "C" ext_double __TAVf2003_i4_to_ed(int64_t v) {
    const uint64_t u = static_cast<uint64_t>(v);
    if (u == 0) return ext_double{0, 0};
    const int shift = std::countl_zero(u);
    return ext_double{u << shift, -shift};
}

extern "C" void __TAVf2003_reduce_exponent_by_7(ext_double *p) { p->exponent -= 7; }

extern "C" double __TAVf2003_ed_to_d(ext_double x) {
    // One rounding to nearest, whatever mode the caller has set.
    const korvo::decimal::nearest_rounding hardware_rounding;
    double d;
    if (x.significand >> 63) {
        // Halve with the lowest bit kept as a sticky bit so that the
        // conversion rounds once.
        d = static_cast<double>((x.significand >> 1) | (x.significand & 1)) * 2.0;
    } else {
        d = static_cast<double>(x.significand);
    }
    return __TAVf2003_scale_d(x.exponent, d);
}

extern "C" void __TAVf2003_multiply_ed(ext_double *p, uint64_t m, int32_t e) {
    const unsigned __int128 product = static_cast<unsigned __int128>(p->significand) * m;
    uint64_t high = static_cast<uint64_t>(product >> 64);
    // Only bits 32 to 63 of the low half are kept, at the top of `below`.
    uint64_t below = static_cast<uint64_t>(product) & 0xFFFFFFFF00000000u;
    int32_t exponent = p->exponent + e + 64;
    if (high == 0) {
        p->significand = 0;
        p->exponent = exponent;
        return;
    }
    while ((high >> 63) == 0) {
        high = high << 1 | below >> 63;
        below <<= 1;
        --exponent;
    }
    if ((below >> 63) != 0 && high != ~uint64_t{0}) ++high;
    p->significand = high;
    p->exponent = exponent;
}
