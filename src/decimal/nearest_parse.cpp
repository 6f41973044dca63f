// The fast path of decimal-to-binary conversion.  This first form decides
// nothing, so every conversion takes the exact route.
#include "decimal/nearest_parse.h"

namespace korvo::decimal {

bool fast_to_double(uint64_t, int64_t, bool, bool, binary_rounding, double *) { return false; }
bool fast_to_float(uint64_t, int64_t, bool, bool, binary_rounding, float *) { return false; }

}  // namespace korvo::decimal
