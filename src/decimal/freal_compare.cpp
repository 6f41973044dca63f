// Ordering of extended reals: signs first (every zero counts as 0, so any
// two zeros are equal), then magnitudes word by word from the top.
#include "decimal/freal_words.h"

namespace korvo::decimal {
namespace {

int32_t sign_of(const freal *x) { return fr_is_zero(x) ? 0 : x->sign; }
int32_t sign_of(const packed_freal *p) { return p->highest < p->lowest ? 0 : p->sign; }

// -1, 0, +1 as a <, =, > b.
template <typename Right>
int compare(const freal *a, const Right *b) {
    const int32_t sa = sign_of(a);
    const int32_t sb = sign_of(b);
    if (sa != sb) return sa < sb ? -1 : 1;
    if (sa == 0) return 0;
    const int c = mag_compare(a, span_of(b));
    return sa > 0 ? c : -c;
}

}  // namespace
}  // namespace korvo::decimal

using namespace korvo::decimal;

extern "C" {

int32_t __TAVf2003_fr_le_fr(const freal *a, const freal *b) { return compare(a, b) <= 0; }
int32_t __TAVf2003_fr_le_pfr(const freal *a, const packed_freal *p) { return compare(a, p) <= 0; }
int32_t __TAVf2003_fr_lt_pfr(const freal *a, const packed_freal *p) { return compare(a, p) < 0; }
}
