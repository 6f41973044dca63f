// Division of extended reals, truncated toward zero at 2^-1088.  The
// quotient is the exact floor of |a| * 2^1088 / |b| in units of 2^-1088,
// found by long division over 64-bit words.
#include <cstring>

#include "decimal/freal_words.h"

namespace korvo::decimal {
namespace {

// Numerator positions: the dividend's words moved by up to 17 places.
constexpr int32_t kNumeratorWords = 2 * kWords;

// q := a / b, with b a nonzero span (end words nonzero) of sign bsign.
int32_t divide(freal *q, const freal *a, word_span b, int32_t bsign) {
    if (bsign == 0 || b.to < b.from) {
        fr_set_zero(q);
        return 0;
    }
    if (fr_is_zero(a)) {
        fr_set_zero(q);
        return 1;
    }
    const int32_t sign = a->sign * bsign;
    const int32_t d = a->highest - b.to;
    if (d + kUnitsWord > kWords - 1) {  // the quotient's top word would lie above 33
        q->sign = sign;
        return 0;
    }
    if (d + kUnitsWord < 0) {  // below 2^-1088
        fr_set_zero(q);
        return 1;
    }
    // Quotient word j is word j of floor(N / B), with N the dividend moved
    // up by s = 17 - b.from words (words falling below 0 are dropped, which
    // the floor allows) and B the divisor's words from b.from.
    const int32_t s = kUnitsWord - b.from;
    const int32_t n = b.to - b.from + 1;
    const int32_t utop = a->highest + s;
    uint64_t u[kNumeratorWords + 1] = {};
    for (int32_t k = a->lowest; k <= a->highest; ++k)
        if (k + s >= 0) u[k + s] = a->word[k];
    uint64_t qw[kWords] = {};
    if (n == 1) {
        // Quotient words above 33 are zero (the top fits, checked above).
        divide_words(u, 0, utop, u, make_reciprocal(b.w[0]));
        std::memcpy(qw, u, sizeof qw);
    } else {
        // Normalize so that the divisor's top bit is set.
        const int shift = __builtin_clzll(b.w[n - 1]);
        uint64_t v[kWords];
        for (int32_t i = n - 1; i > 0; --i)
            v[i] = shift ? (b.w[i] << shift) | (b.w[i - 1] >> (64 - shift)) : b.w[i];
        v[0] = b.w[0] << shift;
        if (shift) {
            u[utop + 1] = u[utop] >> (64 - shift);
            for (int32_t k = utop; k > 0; --k) u[k] = (u[k] << shift) | (u[k - 1] >> (64 - shift));
            u[0] <<= shift;
        }
        const uint64_t vtop = v[n - 1];
        const uint64_t vnext = v[n - 2];
        const word_reciprocal top_reciprocal = make_reciprocal(vtop);  // vtop is normalized
        for (int32_t j = utop + 1 - n; j >= 0; --j) {
            // Estimate the quotient word from the top two words; the
            // remainder's top word never exceeds vtop.
            u128 qhat;
            u128 rhat;
            if (u[j + n] >= vtop) {
                qhat = ~uint64_t{0};
                rhat = u128{u[j + n - 1]} + vtop;
            } else {
                uint64_t r;
                qhat = divide_step(top_reciprocal, u[j + n], u[j + n - 1], &r);
                rhat = r;
            }
            while ((rhat >> 64) == 0 && qhat * vnext > ((rhat << 64) | u[j + n - 2])) {
                --qhat;
                rhat += vtop;
            }
            uint64_t carry = 0;
            uint64_t borrow = 0;
            for (int32_t i = 0; i < n; ++i) {
                const u128 p = qhat * v[i] + carry;
                carry = static_cast<uint64_t>(p >> 64);
                const uint64_t pl = static_cast<uint64_t>(p);
                const uint64_t uw = u[i + j];
                const uint64_t t = uw - pl;
                const uint64_t next = (uw < pl) | (t < borrow);
                u[i + j] = t - borrow;
                borrow = next;
            }
            const uint64_t uw = u[j + n];
            const uint64_t t = uw - carry;
            const uint64_t next = (uw < carry) | (t < borrow);
            u[j + n] = t - borrow;
            if (next) {  // qhat was one too large: add the divisor back
                --qhat;
                uint64_t c = 0;
                for (int32_t i = 0; i < n; ++i) {
                    const u128 sum = u128{u[i + j]} + v[i] + c;
                    u[i + j] = static_cast<uint64_t>(sum);
                    c = static_cast<uint64_t>(sum >> 64);
                }
                u[j + n] += c;
            }
            if (j < kWords) qw[j] = static_cast<uint64_t>(qhat);
        }
    }
    std::memcpy(q->word, qw, sizeof qw);
    q->sign = sign;
    fr_settle(q, 0, d + kUnitsWord);
    return 1;
}

}  // namespace

int32_t divide_fr_by_packed(freal *q, const freal *a, const packed_freal *p) {
    return divide(q, a, span_of(p), p->sign);
}

}  // namespace korvo::decimal

using namespace korvo::decimal;

extern "C" {

int32_t __TAVf2003_fr_div_fr(freal *q, const freal *a, const freal *b) {
    if (fr_is_zero(b)) return divide(q, a, word_span{nullptr, 0, -1}, 0);
    return divide(q, a, span_of(b), b->sign);
}

// The operands are read into local work areas before q is written, so the
// destructive form needs no more room than the plain one.
int32_t __TAVf2003_fr_div_fr_destructive(freal *q, freal *a, freal *b) { return __TAVf2003_fr_div_fr(q, a, b); }
}
