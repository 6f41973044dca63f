// The binary exponent of a double in the EXPONENT convention: x = f * 2^e
// with 0.5 <= |f| < 1.
#include <bit>

#include "decimal/nearest_bits.h"
#include "korvo/decimal.h"

using namespace korvo::decimal;

extern "C" int32_t __TAVf2003_exponent_d(const double *p) {
    const uint64_t b = bits_of(*p);
    const int32_t biased = static_cast<int32_t>((b & double_exponent_mask) >> 52);
    if (biased == 2047) return 2147483647;
    if (biased != 0) return biased - 1022;
    const uint64_t fraction = b & double_fraction_mask;
    if (fraction == 0) return 0;
    const int32_t top = 63 - std::countl_zero(fraction);
    return top - 1073;
}
