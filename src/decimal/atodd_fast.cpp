// The fast route of the decimal-to-binary conversion: the first 36
// significant digits times a 128-bit power of ten.  The product brackets the value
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
[[gnu::always_inline]] inline bool round_nearest(u128 v, int e, rounding &r) {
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
// lo_shift receives the number of bits of the rest below lo's last place
// (0 when lo is the whole rest).
[[gnu::always_inline]] inline bool evaluate(u128 v, int e, nearest_pair &out, int &lo_shift) {
    lo_shift = 0;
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
    lo_shift = lo.ulp - e;
    return true;
}

} // namespace

namespace {

// The pair of a value in [m, m + width] units of 2^e, m being the pair
// found so far in out.  Every point where hi, lo or the sign of the rest
// changes is a multiple of 2^(lo_shift - 1) units (half a unit of lo, and
// the midpoints and binade edges of hi above it); with none in the interval
// the pair of m is the pair of the value.  Otherwise the pair of the far
// end must agree.
bool decided(u128 m, int e, u128 width, int lo_shift, nearest_pair &out) {
    if (lo_shift >= 3) {
        const u128 step = u128{1} << (lo_shift - 1);
        const u128 offset = m & (step - 1);
        if (offset != 0 && offset + width < step) return true;
    }
    nearest_pair upper;
    if (!evaluate(m + width, e, upper, lo_shift)) return false;
    return out.hi == upper.hi && out.lo == upper.lo && out.rest_sign == upper.rest_sign && out.rest_sign != 0;
}

bool fast_pair_64(uint64_t significand, int exponent, nearest_pair &out) {
    int lo_shift;
    if (exponent < 0 && exponent >= -27 && significand % 5 == 0 &&
        significand % powers_of_five[-exponent] == 0)
        return evaluate(significand / powers_of_five[-exponent], exponent, out, lo_shift);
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
    const bool exact = power.exact && dropped == 0;
    if (!evaluate(m, e, out, lo_shift)) return false;
    // The product lies within two units below the value.
    return exact || decided(m, e, 2, lo_shift, out);
}

} // namespace

bool fast_nearest_pair(unsigned __int128 significand, int exponent, bool truncated, nearest_pair &out) {
    if (!truncated && (significand >> 64) == 0) return fast_pair_64(static_cast<uint64_t>(significand), exponent, out);
    const pow10_128 &power = pow10_entry(exponent);
    const int bits = bit_length(significand);
    const int shift = 128 - bits;
    const u128 w = significand << shift;
    const uint64_t a1 = static_cast<uint64_t>(w >> 64), a0 = static_cast<uint64_t>(w);
    const u128 p00 = static_cast<u128>(a0) * power.low, p01 = static_cast<u128>(a0) * power.high;
    const u128 p10 = static_cast<u128>(a1) * power.low, p11 = static_cast<u128>(a1) * power.high;
    const u128 mid = (p00 >> 64) + static_cast<uint64_t>(p01) + static_cast<uint64_t>(p10);
    const u128 mid2 = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + static_cast<uint64_t>(p11);
    const uint64_t p0 = static_cast<uint64_t>(p00), p1 = static_cast<uint64_t>(mid), p2 = static_cast<uint64_t>(mid2);
    const uint64_t p3 = static_cast<uint64_t>((mid2 >> 64) + (p11 >> 64));
    u128 m;
    bool dropped;
    int e = power.exponent - shift;
    if (p3 >> 63) {
        m = static_cast<u128>(p3) << 63 | p2 >> 1;
        dropped = (p0 | p1 | (p2 & 1)) != 0;
        e += 129;
    } else {
        m = static_cast<u128>(p3) << 64 | p2;
        dropped = (p0 | p1) != 0;
        e += 128;
    }
    int lo_shift;
    if (!evaluate(m, e, out, lo_shift)) return false;
    if (power.exact && !dropped && !truncated) return true;
    // Within two units below the product of the significand, and for
    // dropped digits below (significand + 1) * 10^exponent, which adds at
    // most m / significand < 2^(128 - bits) units.
    const u128 width = 2 + (truncated ? u128{1} << (128 - bits) : 0);
    return decided(m, e, width, lo_shift, out);
}

} // namespace korvo::decimal
