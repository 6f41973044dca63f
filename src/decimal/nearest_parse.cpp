// The fast path of decimal-to-binary conversion, in the manner of Eisel and
// Lemire.  A value w * 10^q with q < 0 whose w is divisible by 5^-q is the
// integer w / 5^-q times 2^q and is rounded exactly.  Otherwise the
// significand w, normalised to 64 bits, is multiplied by the 128-bit
// truncated power of ten 10^e10.  The upper 128 bits L of the exact 192-bit
// product bracket the value: it is L exactly (an exact power and a zero low
// word), or lies strictly between L and L + 1 (an exact power), L + 2 (a
// truncated one), or, when digits were dropped, the bound of the same
// product for w + 1.  The value's rounding is decided when both ends of the
// bracket fall in the same unit of the result's last place and, for the
// nearest modes, on the same side of its middle; an exact value is rounded
// directly, halfway cases included.  Only integer arithmetic is used, so the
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

// 5^0 to 5^27, the powers of five below 2^64.
constexpr int32_t kLastPowerOfFive = 27;
constexpr std::array<uint64_t, kLastPowerOfFive + 1> kPowersOfFive = [] {
    std::array<uint64_t, kLastPowerOfFive + 1> p{};
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
    return p;
}();

enum class direction : uint8_t { nearest_even, nearest_away, toward_zero, away_from_zero };

constexpr direction direction_of(binary_rounding mode, bool negative) {
    switch (mode) {
    case binary_rounding::nearest_even: return direction::nearest_even;
    case binary_rounding::nearest_away: return direction::nearest_away;
    case binary_rounding::up: return negative ? direction::toward_zero : direction::away_from_zero;
    case binary_rounding::down: return negative ? direction::away_from_zero : direction::toward_zero;
    case binary_rounding::zero: break;
    }
    return direction::toward_zero;
}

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
    return from_bits<Float>(d == direction::toward_zero ? infinity - 1 : infinity, negative);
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

template <typename Float>
bool fast_to(uint64_t w, int64_t e10, bool dropped, bool negative, binary_rounding mode, Float *out) {
    using format = binary_format<Float>;
    using bits = typename format::bits;
    const direction d = direction_of(mode, negative);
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
        *out = from_bits<Float>(d == direction::away_from_zero ? 1 : 0, negative);
        return true;
    }
    const int32_t q = static_cast<int32_t>(e10);
    const int lz = std::countl_zero(w);
    // The value is l * 2^t exactly, or lies strictly inside (l, u).
    u128 l, u;
    int32_t t;
    bool exact;
    if (q < 0 && q >= -kLastPowerOfFive && !dropped && w % kPowersOfFive[static_cast<size_t>(-q)] == 0) {
        // w * 10^q = (w / 5^-q) * 2^q, known exactly.
        const uint64_t m = w / kPowersOfFive[static_cast<size_t>(-q)];
        const int mz = std::countl_zero(m);
        l = u = static_cast<u128>(m << mz) << 64;
        t = q - mz - 64;
        exact = true;
    } else {
        const pow10_wide &p = pow10_significand(q);
        const upper_product lower = multiply(w << lz, p);
        t = pow10_exponent(q) - lz + 64;
        l = u = lower.upper;
        const bool exact_power = q >= 0 && q <= kPow10LastExact;
        exact = exact_power && !dropped && lower.low_zero;
        if (dropped) {
            const uint64_t next = w + 1;
            if (std::countl_zero(next) < lz) return false;  // w + 1 reaches the next power of two
            u = multiply(next << lz, p).upper;
        }
        if (!exact) {
            const u128 slack = exact_power ? 1 : 2;
            if (u > ~u128{0} - slack) return false;
            u += slack;
        }
    }
    // l >= 2^126: both factors of the product have their top bit set.
    const int32_t length = 128 - std::countl_zero(static_cast<uint64_t>(l >> 64));
    int32_t ulp = t + length - format::kSignificand;
    if (ulp < format::kLeastUlp) ulp = format::kLeastUlp;
    const int32_t k = ulp - t;  // bits of l below the last place, at least 126 - 53
    uint64_t h;
    bool up;
    const bool nearest = d == direction::nearest_even || d == direction::nearest_away;
    if (k >= 128) {
        // Below one unit in the last place of the subnormals; below half of
        // one unless k = 128 and the bracket reaches 2^127.
        h = 0;
        if (!nearest) {
            up = d == direction::away_from_zero;
        } else if (k > 128) {
            up = false;
        } else {
            const u128 half = u128{1} << 127;
            if (exact) {
                up = l > half || (l == half && d == direction::nearest_away);
            } else if (u <= half) {
                up = false;
            } else if (l >= half) {
                up = true;
            } else {
                return false;
            }
        }
    } else {
        h = static_cast<uint64_t>(l >> k);
        const u128 rest = l & ((u128{1} << k) - 1);
        const u128 half = u128{1} << (k - 1);
        if (exact) {
            if (rest == 0)
                up = false;
            else if (!nearest)
                up = d == direction::away_from_zero;
            else
                up = rest > half || (rest == half && (d == direction::nearest_away || (h & 1) != 0));
        } else {
            if (static_cast<uint64_t>(u >> k) != h) return false;  // the bracket spans a last place
            if (!nearest) {
                up = d == direction::away_from_zero;
            } else {
                const u128 middle = (static_cast<u128>(h) << k) + half;
                if (u <= middle)
                    up = false;
                else if (l >= middle)
                    up = true;
                else
                    return false;
            }
        }
    }
    uint64_t r = h + (up ? 1 : 0);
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

}  // namespace

bool fast_to_double(uint64_t w, int64_t e10, bool dropped, bool negative, binary_rounding mode, double *out) {
    return fast_to(w, e10, dropped, negative, mode, out);
}

bool fast_to_float(uint64_t w, int64_t e10, bool dropped, bool negative, binary_rounding mode, float *out) {
    return fast_to(w, e10, dropped, negative, mode, out);
}

}  // namespace korvo::decimal
