// NEAREST of a single-precision value with a double-precision direction.
#include "korvo/decimal.h"

extern "C" float __TAVf2003_nearest_r(float x, double s) { return __TAVf2003_nearest_f(x, static_cast<float>(s)); }
