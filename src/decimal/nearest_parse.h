// The fast path of decimal-to-binary conversion: a decimal value given as
// its leading significant digits and a decimal exponent, rounded once to a
// double or a single in one of the binary rounding directions, where that can
// be proved from a short product.  When it cannot, the caller converts
// exactly.
#ifndef KORVO_SRC_DECIMAL_NEAREST_PARSE_H
#define KORVO_SRC_DECIMAL_NEAREST_PARSE_H

#include <cstdint>

namespace korvo::decimal {

enum class binary_rounding : uint8_t {
    nearest_even,  // NEAREST and PROCESSOR_DEFINED
    up,            // toward +infinity
    down,          // toward -infinity
    zero,          // toward zero
    nearest_away,  // COMPATIBLE: halfway cases away from zero
};

// The value (negative ? -1 : 1) * w * 10^e10, where w holds the first (at
// most 19) significant digits of the decimal text and `dropped` says that
// nonzero digits followed them.  Returns true and stores the correctly
// rounded result in `mode` (an overflow gives what IEEE arithmetic gives in
// that direction: an infinity, or the largest finite value when the mode
// rounds toward zero there); false when the short product cannot decide the
// result, and the caller must take the exact conversion.  The caller's
// floating-point environment plays no part.
bool fast_to_double(uint64_t w, int64_t e10, bool dropped, bool negative, binary_rounding mode, double *out);
bool fast_to_float(uint64_t w, int64_t e10, bool dropped, bool negative, binary_rounding mode, float *out);

}  // namespace korvo::decimal

#endif  // KORVO_SRC_DECIMAL_NEAREST_PARSE_H
