// The fast path of decimal-to-binary conversion, in the manner of Eisel and
// Lemire: the significand w, normalised to 64 bits, is multiplied by the 128-bit
// truncated power of ten 10^e10.  The upper 128 bits L of the exact 192-bit
// product bracket the value: it is L exactly (an exact power and a zero low
// word), or lies strictly between L and L + 1 (an exact power), L + 2 (a
// truncated one), or, when digits were dropped, the bound of the same
// product for w + 1.  The value's rounding is decided when both ends of the
// bracket fall in the same unit of the result's last place and, for the
// nearest modes, on the same side of its middle; an exact value is rounded
// directly, halfway cases included.  When the bracket does not decide, a
// value w * 10^q with q < 0 and w divisible by 5^-q is the integer w / 5^-q
// times 2^q, and is rounded exactly.  Only integer arithmetic is used, so the
// caller's floating-point environment plays no part.
#include "decimal/nearest_parse.h"

#include <array>
#include <bit>
#include <cstring>

#include "decimal/nearest_pow10.h"

namespace korvo::decimal {
namespace {

using u128 = unsigned __int128;

template <typename Float>
struct binary_format;

template <>
struct binary_format<double> {
    using bits = uint64_t;
    static constexpr int32_t kSignificand = 53;     // bits, the hidden one included
    static constexpr int32_t kLeastUlp = -1074;      // exponent of the last place of subnormals
    static constexpr uint32_t kInfiniteField = 2047;  // biased exponent of the infinities
};

template <>
struct binary_format<float> {
    using bits = uint32_t;
    static constexpr int32_t kSignificand = 24;
    static constexpr int32_t kLeastUlp = -149;
    static constexpr uint32_t kInfiniteField = 255;
};

// 10^311 exceeds every finite value; 10^-361 * (10^19 - 1) is below a quarter
// of the least subnormal double.
constexpr int64_t kOverflowExponent = 311;
constexpr int64_t kUnderflowExponent = -361;

// Exact division by 5^n, n = 0..27 (the powers of five below 2^64): w is a
// multiple of 5^n exactly when w * inverse (mod 2^64) is at most
// (2^64 - 1) / 5^n, and then that product is the quotient.
struct five_divisor {
    uint64_t inverse;           // of 5^n modulo 2^64
    uint64_t largest_quotient;  // (2^64 - 1) / 5^n
};

constexpr int32_t kLastPowerOfFive = 27;
constexpr std::array<five_divisor, kLastPowerOfFive + 1> kFiveDivisors = [] {
    std::array<five_divisor, kLastPowerOfFive + 1> t{};
    uint64_t power = 1;
    for (auto &entry : t) {
        uint64_t inverse = power;  // Newton's iteration doubles the correct low bits
        for (int i = 0; i < 6; ++i) inverse *= 2 - power * inverse;
        entry = {inverse, ~uint64_t{0} / power};
        power *= 5;
    }
    return t;
}();
static_assert(kFiveDivisors[27].inverse * 7450580596923828125u == 1);

// The rounding of a magnitude: to nearest (ties to even or away from zero),
// or directed, up or down in magnitude according to the mode and the sign.
// Flags rather than a switch, as the sign follows the data.
struct direction {
    bool nearest;
    bool ties_away;
    bool magnitude_up;  // directed away from zero
};

constexpr direction direction_of(binary_rounding mode, bool negative) {
    const bool nearest = (mode == binary_rounding::nearest_even) | (mode == binary_rounding::nearest_away);
    const bool up = ((mode == binary_rounding::up) & !negative) | ((mode == binary_rounding::down) & negative);
    return {nearest, mode == binary_rounding::nearest_away, up};
}

// The directions of every mode and sign, looked up rather than computed.
constexpr std::array<direction, 10> kDirections = [] {
    std::array<direction, 10> t{};
    for (int m = 0; m < 5; ++m)
        for (int negative = 0; negative < 2; ++negative)
            t[static_cast<size_t>(m * 2 + negative)] = direction_of(static_cast<binary_rounding>(m), negative != 0);
    return t;
}();
static_assert(kDirections[2 * static_cast<int>(binary_rounding::down) + 1].magnitude_up &&
              !kDirections[2 * static_cast<int>(binary_rounding::up) + 1].magnitude_up &&
              kDirections[2 * static_cast<int>(binary_rounding::nearest_away)].ties_away);

template <typename Float>
Float from_bits(typename binary_format<Float>::bits magnitude, bool negative) {
    using format = binary_format<Float>;
    const auto sign = static_cast<typename format::bits>(negative ? 1 : 0) << (8 * sizeof(Float) - 1);
    return std::bit_cast<Float>(static_cast<typename format::bits>(magnitude | sign));
}

// The result beyond the largest finite value: an infinity, or the largest
// finite value when rounding toward zero.
template <typename Float>
Float overflowed(direction d, bool negative) {
    using format = binary_format<Float>;
    using bits = typename format::bits;
    const bits infinity = static_cast<bits>(format::kInfiniteField) << (format::kSignificand - 1);
    return from_bits<Float>(!d.nearest && !d.magnitude_up ? infinity - 1 : infinity, negative);
}

// The upper 128 bits of the 192-bit product m * 10^q, and whether the low
// 64 bits are zero.
struct upper_product {
    u128 upper;
    bool low_zero;
};

[[gnu::always_inline]] inline upper_product multiply(uint64_t m, const pow10_wide &p) {
    const u128 low = static_cast<u128>(m) * p.low;
    const u128 high = static_cast<u128>(m) * p.high;
    return {high + static_cast<uint64_t>(low >> 64), static_cast<uint64_t>(low) == 0};
}

// The rounded magnitude r * 2^ulp (r at most 2^kSignificand, where the
// rounding carried into a new bit; ulp at least kLeastUlp) as a zero, a
// subnormal, a normal value or the overflow of the mode.
template <typename Float>
[[gnu::always_inline]] inline bool assemble(uint64_t r, int32_t ulp, direction d, bool negative, Float *out) {
    using format = binary_format<Float>;
    using bits = typename format::bits;
    if (r == uint64_t{1} << format::kSignificand) {
        r >>= 1;
        ++ulp;
    }
    constexpr uint64_t hidden = uint64_t{1} << (format::kSignificand - 1);
    if (r < hidden) {  // a subnormal, or zero
        *out = from_bits<Float>(static_cast<bits>(r), negative);
        return true;
    }
    const int32_t field = ulp - format::kLeastUlp + 1;
    if (field >= static_cast<int32_t>(format::kInfiniteField)) {
        *out = overflowed<Float>(d, negative);
        return true;
    }
    const bits magnitude =
        static_cast<bits>(static_cast<uint64_t>(field) << (format::kSignificand - 1) | (r - hidden));
    *out = from_bits<Float>(magnitude, negative);
    return true;
}

// Rounds a value known to be l * 2^t exactly (`exact`), or to lie strictly
// inside (l, u) * 2^t, with l >= 2^126; false when the bracket does not
// decide the result.
template <typename Float>
[[gnu::always_inline]] inline bool round_bracket(u128 l, u128 u, int32_t t, bool exact, direction d, bool negative,
                                                Float *out) {
    using format = binary_format<Float>;
    const int32_t length = 128 - std::countl_zero(static_cast<uint64_t>(l >> 64));
    int32_t ulp = t + length - format::kSignificand;
    if (ulp < format::kLeastUlp) ulp = format::kLeastUlp;
    const int32_t k = ulp - t;  // bits of l below the last place, at least 126 - 53
    uint64_t h;
    bool up;
    const bool nearest = d.nearest;
    if (k >= 128) {
        // Below one unit in the last place of the subnormals; below half of
        // one unless k = 128 and the bracket reaches 2^127.
        h = 0;
        if (!nearest) {
            up = d.magnitude_up;
        } else if (k > 128) {
            up = false;
        } else {
            const u128 half = u128{1} << 127;
            if (exact) {
                up = l > half || (l == half && d.ties_away);
            } else if (u <= half) {
                up = false;
            } else if (l >= half) {
                up = true;
            } else {
                return false;
            }
        }
    } else {
        // 64 < k < 128: the last place and the middle lie in the high words.
        const int kh = k - 64;
        const uint64_t lh = static_cast<uint64_t>(l >> 64), ll = static_cast<uint64_t>(l);
        const uint64_t half = uint64_t{1} << (kh - 1);
        h = lh >> kh;
        if (exact) {
            const uint64_t rest = lh & ((uint64_t{1} << kh) - 1);
            if ((rest | ll) == 0)
                up = false;
            else if (!nearest)
                up = d.magnitude_up;
            else
                up = rest > half ||
                     (rest == half && (ll != 0 || d.ties_away || (h & 1) != 0));
        } else {
            const uint64_t uh = static_cast<uint64_t>(u >> 64), ul = static_cast<uint64_t>(u);
            if ((uh >> kh) != h) return false;  // the bracket spans a last place
            if (!nearest) {
                up = d.magnitude_up;
            } else {
                // Both ends on one side of the middle (whose low word is zero);
                // `up` as a value, not a branch, since it follows the data.
                const uint64_t middle = (h << kh) | half;
                up = lh >= middle;
                const bool below = (uh < middle) | ((uh == middle) & (ul == 0));
                if ((!up) & (!below)) return false;
            }
        }
    }
    return assemble(h + (up ? 1 : 0), ulp, d, negative, out);
}

// The common case, decided from the high product alone.  With m = w << lz
// and 10^q = (P_high * 2^64 + P_low + f) * 2^e (0 <= f < 1), the value is
// (A + (m * P_low + m * f) / 2^64) * 2^t with A = m * P_high and
// t = e - lz + 64, and the added term lies in [0, 2^64 - 1): in units of
// A's high word a, the value lies in [a, a + 2).  Its last place and, in
// the nearest modes, its rounding are decided when the bits r of a below
// the last place keep that whole interval strictly inside one unit and
// strictly on one side of its middle: 1 <= r <= 2^kh - 2, and r > half or
// r + 2 <= half.  No tie and no exactly representable value lies in it
// then, whether the power is exact or not.  False when undecided, or when
// the last place lies below the high word (deep subnormals).
template <typename Float>
[[gnu::always_inline]] inline bool round_high_product(uint64_t m, const pow10_wide &p, int32_t t, direction d,
                                                     bool negative, Float *out) {
    using format = binary_format<Float>;
    const u128 a = static_cast<u128>(m) * p.high;
    const auto ah = static_cast<uint64_t>(a >> 64);
    // a >= 2^126: both factors have their top bit set.
    const int32_t length = 128 - std::countl_zero(ah);
    int32_t ulp = t + length - format::kSignificand;
    if (ulp < format::kLeastUlp) ulp = format::kLeastUlp;
    const int32_t kh = ulp - t - 64;  // bits of a's high word below the last place, at least 126 - 53 - 64
    if (kh >= 64) return false;
    const uint64_t mask = (uint64_t{1} << kh) - 1, half = uint64_t{1} << (kh - 1);
    const uint64_t r = ah & mask;
    if (r - 1 > mask - 2) return false;  // r = 0 or r + 2 > 2^kh
    bool up = d.magnitude_up;
    if (d.nearest) {
        if (r - (half - 1) <= 1) return false;  // r + 2 > half and r <= half
        up = r > half;
    }
    return assemble((ah >> kh) + (up ? 1 : 0), ulp, d, negative, out);
}

// w * 10^q with -27 <= q < 0 is (w / 5^-q) * 2^q when 5^-q divides w: then
// rounded exactly.  False when it does not divide.
template <typename Float>
[[gnu::noinline]] bool round_quotient(uint64_t w, int32_t q, direction d, bool negative, Float *out) {
    const five_divisor &f = kFiveDivisors[static_cast<size_t>(-q)];
    const uint64_t m = w * f.inverse;  // w / 5^-q when the division is exact
    if (m > f.largest_quotient) return false;
    const int mz = std::countl_zero(m);
    const u128 value = static_cast<u128>(m << mz) << 64;
    return round_bracket(value, value, q - mz - 64, true, d, negative, out);
}

template <typename Float>
[[gnu::noinline]] bool round_full_product(uint64_t w, int32_t q, int lz, int32_t t, bool dropped, direction d,
                                          bool negative, Float *out);

template <typename Float>
bool fast_to(uint64_t w, int64_t e10, bool dropped, bool negative, binary_rounding mode, Float *out) {
    const direction d = kDirections[static_cast<size_t>(mode) * 2 + (negative ? 1 : 0)];
    if (w == 0) {
        if (dropped) return false;
        *out = from_bits<Float>(0, negative);
        return true;
    }
    if (e10 >= kOverflowExponent) {
        *out = overflowed<Float>(d, negative);
        return true;
    }
    if (e10 < kUnderflowExponent) {  // nonzero, below a quarter of the least subnormal
        *out = from_bits<Float>(d.magnitude_up ? 1 : 0, negative);
        return true;
    }
    const int32_t q = static_cast<int32_t>(e10);
    const int lz = std::countl_zero(w);
    const pow10_wide &p = pow10_significand(q);
    const int32_t t = pow10_exponent(q) - lz + 64;
    if (!dropped && round_high_product(w << lz, p, t, d, negative, out)) return true;
    return round_full_product(w, q, lz, t, dropped, d, negative, out);
}

// The values the high product leaves undecided, and those with dropped
// digits: the full product's bracket, then the exact quotient.  Apart, so
// that the common case keeps a light frame.
template <typename Float>
[[gnu::noinline]] bool round_full_product(uint64_t w, int32_t q, int lz, int32_t t, bool dropped, direction d,
                                          bool negative, Float *out) {
    const pow10_wide &p = pow10_significand(q);
    const upper_product lower = multiply(w << lz, p);
    // l >= 2^126: both factors of the product have their top bit set.
    const u128 l = lower.upper;
    u128 u = l;
    const bool exact_power = static_cast<uint32_t>(q) <= static_cast<uint32_t>(kPow10LastExact);
    const bool exact = exact_power & !dropped & lower.low_zero;
    if (dropped) {
        const uint64_t next = w + 1;
        if (next == 0 || std::countl_zero(next) < lz) return false;  // w + 1 reaches the next power of two
        u = multiply(next << lz, p).upper;
    }
    if (!exact) {
        const u128 slack = 2 - static_cast<unsigned>(exact_power);
        if (u > ~u128{0} - slack) return false;
        u += slack;
    }
    if (round_bracket(l, u, t, exact, d, negative, out)) return true;
    // A value on a boundary of the bracket's rounding may be exact.
    if (q >= 0 || q < -kLastPowerOfFive || dropped) return false;
    return round_quotient(w, q, d, negative, out);
}

}  // namespace

bool fast_to_double(uint64_t w, int64_t e10, bool dropped, bool negative, binary_rounding mode, double *out) {
    return fast_to(w, e10, dropped, negative, mode, out);
}

bool fast_to_float(uint64_t w, int64_t e10, bool dropped, bool negative, binary_rounding mode, float *out) {
    return fast_to(w, e10, dropped, negative, mode, out);
}

}  // namespace korvo::decimal
