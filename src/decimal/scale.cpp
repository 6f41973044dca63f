// Exact scaling of extended reals by powers of ten and the exact decimal
// exponent.
#include "decimal/freal_words.h"

using namespace korvo::decimal;

extern "C" {

// Scales extended reals through the ten_power table, splitting large exponents into steps of
// kLargestScale, and finds a decimal exponent by comparing a value with neighbouring table
// entries.
void __TAVf2003_decimal_scale_fr(freal *x, int32_t k) {
    if (k < 0) fr_fail();
    if (fr_is_zero(x)) {
        fr_clear(x, 0);
        return;
    }
    x->sign = 1;
    for (; k > kLargestScale; k -= kLargestScale) multiply_fr_by_packed(x, &ten_power[kLargestScale]);
    if (k > 0) multiply_fr_by_packed(x, &ten_power[k]);
}

int32_t __TAVf2003_decimal_scale_fr_down(freal *x, int32_t k) {
    if (k < 0) fr_fail();
    if (k > kLargestScale) {
        divide_fr_by_packed(x, x, &ten_power[kLargestScale]);
        k -= kLargestScale;
        // At most two divisions are made, so a k beyond twice kLargestScale divides as exactly
        // twice that.
        if (k > kLargestScale) k = kLargestScale;
    }
    if (k == 0) return 1;  // division by 1 changes nothing
    return divide_fr_by_packed(x, x, &ten_power[k]);
}

int32_t __TAVf2003_freal_exponent10(const freal *x, int32_t e) {
    if (fr_is_zero(x) || __TAVf2003_fr_eq_zero(x)) return -666666;
    if (e < -1) fr_fail();
    // The estimate e only sets the starting point: for x = 2500 and e = 5 the second loop walks
    // down to 3.
    int32_t k = e < 0 ? 0 : e > kLargestScale ? kLargestScale : e;
    while (!__TAVf2003_fr_lt_pfr(x, &ten_power[k + 1])) {
        if (k + 1 == kTenPowerCount - 1) fr_fail();  // x >= 10^309
        ++k;
    }
    while (__TAVf2003_fr_lt_pfr(x, &ten_power[k])) {
        if (k == 0) fr_fail();  // x < 1
        --k;
    }
    return k;
}
}
