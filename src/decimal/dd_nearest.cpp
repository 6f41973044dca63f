// One step of a double-double toward the sign of a direction: the low part
// moves by one unit of its own precision, the high part only when it is so
// small that its own spacing is the smallest subnormal.
#include <cmath>

#include "decimal/nearest_rounding.h"
#include "korvo/decimal.h"
#include "korvo/diag.h"

extern "C" dd __TAVf2003_nearest_dd(double x_hi, double x_lo, double s) {
    // The sums below round to nearest whatever mode the caller has set.
    const korvo::decimal::nearest_rounding hardware_rounding;
    // Message 188: "Argument $C to intrinsic $C is zero".
    if (s == 0.0) __TAVf2003_rtcrash(188, "S", "NEAREST");
    if (__TAVf2003_exponent_d(&x_hi) == 2147483647) {
        if (std::isnan(x_hi)) return dd{x_hi, x_hi};
        const double nan = x_hi - x_hi;
        return dd{nan, nan};
    }
    if (x_hi == 0.0) return dd{__TAVf2003_nearest_d(x_hi, s), 0.0};
    if (x_lo != 0.0) {
        double l = __TAVf2003_nearest_d(x_lo, s);
        const double h = l + x_hi;
        const double t = h - x_hi;
        if (t != 0.0) l = l - t;
        return dd{h, l};
    }
    const double z = __TAVf2003_nearest_d(0.0, s);
    const double g = __TAVf2003_nearest_d(x_hi, s);
    if (g + z == g) return dd{x_hi, z};
    return dd{g, 0.0};
}
