// The fast route of the decimal-to-binary conversion: up to 19 significant
// digits times a 128-bit power of ten.  The product brackets the value
// between two 127-bit numbers two units apart; when both ends round to the
// same double-double with the same sign of the rest, so does the value.
// A value known exactly (an exact power, or a significand divisible by the
// power of five of a negative exponent) is rounded directly.
#include <algorithm>
#include <array>
#include <bit>

#include "decimal/atodd_digits.h"
#include "decimal/atodd_pow10.h"

namespace korvo::decimal {
namespace {

using u128 = unsigned __int128;
using i128 = __int128;

constexpr std::array<uint64_t, 28> powers_of_five = [] {
    std::array<uint64_t, 28> p{};
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
    return p;
}();

int bit_length(u128 v) {
    const uint64_t high = static_cast<uint64_t>(v >> 64);
    if (high != 0) return 128 - std::countl_zero(high);
    return 64 - std::countl_zero(static_cast<uint64_t>(v));
}

// v * 2^e rounded to nearest: h * 2^ulp, and v - h * 2^(ulp - e).
struct rounding {
    uint64_t h;
    int ulp;
    i128 rest;
    bool tie;
    bool up;
};

constexpr int widest_shift = 120;

// False when the rounding would drop more than widest_shift bits.
bool round_nearest(u128 v, int e, rounding &r) {
    const int t = e + bit_length(v) - 1;
    r.ulp = std::max(t - 52, -1074);
    const int k = r.ulp - e;
    r.tie = r.up = false;
    if (k <= 0) {
        r.h = static_cast<uint64_t>(v << -k);
        r.rest = 0;
        return true;
    }
    if (k > widest_shift) return false;
    const u128 unit = u128{1} << k;
    const u128 below = v & (unit - 1);
    const u128 half = unit >> 1;
    r.h = static_cast<uint64_t>(v >> k);
    r.tie = below == half;
    r.up = below > half || (r.tie && (r.h & 1) != 0);
    r.rest = static_cast<i128>(below);
    if (r.up) {
        ++r.h;
        r.rest -= static_cast<i128>(unit);
    }
    return true;
}

// The nearest pair of v * 2^e exactly; false on overflow or a shift too wide.
bool evaluate(u128 v, int e, nearest_pair &out) {
    rounding hi;
    if (!round_nearest(v, e, hi)) return false;
    out.hi = pattern_of(hi.h, hi.ulp);
    if (out.hi >= 0x7FF0000000000000u) return false;
    out.ulp_exponent = hi.ulp;
    out.tie_below = hi.tie && !hi.up;
    out.overflow = false;
    if (hi.rest == 0) {
        out.lo = 0;
        out.rest_sign = 0;
        return true;
    }
    const bool negative = hi.rest < 0;
    rounding lo;
    if (!round_nearest(static_cast<u128>(negative ? -hi.rest : hi.rest), e, lo)) return false;
    out.lo = pattern_of(lo.h, lo.ulp) | (negative ? 0x8000000000000000u : 0);
    const int rest = lo.rest > 0 ? 1 : lo.rest < 0 ? -1 : 0;
    out.rest_sign = negative ? -rest : rest;
    return true;
}

} // namespace

bool fast_nearest_pair(uint64_t significand, int exponent, nearest_pair &out) {
    if (exponent < 0 && exponent >= -27 && significand % powers_of_five[-exponent] == 0)
        return evaluate(significand / powers_of_five[-exponent], exponent, out);
    const pow10_128 &power = pow10_entry(exponent);
    const int shift = std::countl_zero(significand);
    const uint64_t w = significand << shift;
    const u128 low = static_cast<u128>(w) * power.low;
    const u128 high = static_cast<u128>(w) * power.high;
    const uint64_t l0 = static_cast<uint64_t>(low);
    const u128 middle = (low >> 64) + static_cast<uint64_t>(high);
    const uint64_t l1 = static_cast<uint64_t>(middle);
    const uint64_t l2 = static_cast<uint64_t>(high >> 64) + static_cast<uint64_t>(middle >> 64);
    u128 m;
    uint64_t dropped;
    int e = power.exponent - shift;
    if (l2 >> 63) {
        m = static_cast<u128>(l2) << 63 | l1 >> 1;
        dropped = l0 | (l1 & 1);
        e += 65;
    } else {
        m = static_cast<u128>(l2) << 64 | l1;
        dropped = l0;
        e += 64;
    }
    if (power.exact && dropped == 0) return evaluate(m, e, out);
    // The value lies in [m, m + 2) units of 2^e.
    nearest_pair upper;
    if (!evaluate(m, e, out) || !evaluate(m + 2, e, upper)) return false;
    return out.hi == upper.hi && out.lo == upper.lo && out.rest_sign == upper.rest_sign && out.rest_sign != 0;
}

} // namespace korvo::decimal
