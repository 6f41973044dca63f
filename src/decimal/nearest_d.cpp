// The neighbour of a double or a float in the direction of a second
// argument's sign, worked on the bit pattern.
#include <cmath>

#include "decimal/nearest_bits.h"
#include "korvo/decimal.h"
#include "korvo/diag.h"

namespace {

using namespace korvo::decimal;

// Message 188: "Argument $C to intrinsic $C is zero".
[[noreturn]] void zero_direction() { __TAVf2003_rtcrash(188, "S", "NEAREST"); }

} // namespace

extern "C" double __TAVf2003_nearest_d(double x, double s) {
    // Tested before x, so a zero s of either sign ends the run even when x is a NaN; a NaN s
    // passes and only its sign bit counts.
    if (s == 0.0) zero_direction();
    if (std::isnan(x)) return x + 1.0;
    const uint64_t b = bits_of(x);
    const bool x_negative = (b & double_sign_bit) != 0;
    const bool s_negative = std::signbit(s);
    if (std::isinf(x)) {
        // Stepping back from infinity gives the largest finite value: 0x7FF0000000000000 - 1 is
        // 0x7FEFFFFFFFFFFFFF.
        if (x_negative != s_negative) return double_of(b - 1);
        return x - x;
    }
    // Zeros go apart because b - 1 would borrow through the sign bit; the least subnormal takes
    // its sign from s.
    if ((b & ~double_sign_bit) == 0) return double_of(s_negative ? double_sign_bit | 1 : 1);
    // The pattern orders magnitudes, so + 1 moves away from zero for either sign.
    const uint64_t next = x_negative != s_negative ? b - 1 : b + 1;
    // Only the largest finite magnitude gets here; x + x overflows to raise the flag, and the sum
    // stays infinite.
    if ((next & double_exponent_mask) == double_exponent_mask) return double_of(next) + (x + x);
    return double_of(next);
}

extern "C" float __TAVf2003_nearest_f(float x, float s) {
    if (s == 0.0f) zero_direction();
    if (std::isnan(x)) return x + 1.0f;
    const uint32_t b = bits_of(x);
    const bool x_negative = (b & float_sign_bit) != 0;
    const bool s_negative = std::signbit(s);
    if (std::isinf(x)) {
        if (x_negative != s_negative) return float_of(b - 1);
        return x - x;
    }
    if ((b & ~float_sign_bit) == 0) return float_of(s_negative ? float_sign_bit | 1 : 1);
    // For 1.0f and a negative s, 0x3F800000 becomes 0x3F7FFFFF, just below one.
    const uint32_t next = x_negative != s_negative ? b - 1 : b + 1;
    if ((next & float_exponent_mask) == float_exponent_mask) return float_of(next) + (x + x);
    return float_of(next);
}
