// x * 2^n with a single rounding, on the bit pattern; the exponent sum is
// formed in 64 bits so that no n can wrap it.
#include <bit>
#include <cfloat>
#include <cmath>

#include "decimal/nearest_bits.h"
#include "korvo/decimal.h"

using namespace korvo::decimal;

extern "C" double __TAVf2003_scale_d(int32_t n, double x) {
    uint64_t b = bits_of(x);
    const uint64_t sign = b & double_sign_bit;
    if ((b & ~double_sign_bit) == 0) return x;
    if ((b & double_exponent_mask) == double_exponent_mask) return x + x;
    int64_t e = static_cast<int64_t>((b & double_exponent_mask) >> 52);
    uint64_t fraction = b & double_fraction_mask;
    if (e == 0) {
        // Normalise a subnormal: bring its top bit to bit 52.
        const int shift = std::countl_zero(fraction) - 11;
        fraction <<= shift;
        e = 1 - shift;
        fraction &= double_fraction_mask;
    }
    const int64_t scaled = e + n;
    // Out of range whatever the size of x: the infinity or the zero of its
    // sign, through an operation that raises overflow or underflow.
    if (scaled >= 2047) return std::copysign(DBL_MAX, x) * 2.0;
    if (scaled < -53) return std::copysign(DBL_MIN, x) * DBL_MIN;
    if (scaled >= 1) return double_of(sign | static_cast<uint64_t>(scaled) << 52 | fraction);
    // The single hardware rounding of the product lands on the subnormal grid.
    const double raised = double_of(sign | static_cast<uint64_t>(scaled + 64) << 52 | fraction);
    return raised * 5.421010862427522e-20;
}
