// Correctly rounded digits against the standard library's conversions with
// a precision, and the power table of the short products against an
// independent computation.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decimal/nearest_digits.h"
#include "decimal/nearest_pow10.h"

namespace {

using korvo::decimal::nearest_fixed;
using korvo::decimal::nearest_scientific;

// ---- a small unsigned big integer, 32-bit limbs, least significant first
struct big {
    // An empty vector stands for zero. High limbs may be zero, since compare trims its copies
    // first.
    std::vector<uint32_t> limb;
};

big from_u128(unsigned __int128 v) {
    big b;
    while (v != 0) {
        b.limb.push_back(static_cast<uint32_t>(v));
        v >>= 32;
    }
    return b;
}

// The sum cannot overflow: (2^32 - 1)^2 + (2^32 - 1) = 2^32 * (2^32 - 1), which is below 2^64, and
// the carry again fits in 32 bits.
void multiply(big &b, uint32_t m) {
    uint64_t carry = 0;
    for (uint32_t &l : b.limb) {
        const uint64_t t = uint64_t{l} * m + carry;
        l = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
    if (carry != 0) b.limb.push_back(static_cast<uint32_t>(carry));
}

// Needs n >= 0. Whole limbs go in as zeros at the low end and the remaining 0 to 31 bits are
// shifted across limbs, so n = 40 inserts one limb and then shifts by 8.
void shift_left(big &b, int n) {
    for (; n >= 32; n -= 32) b.limb.insert(b.limb.begin(), 0);
    // Without this return the loop below would shift a 32-bit limb by 32, which is undefined.
    if (n == 0) return;
    uint32_t carry = 0;
    for (uint32_t &l : b.limb) {
        const uint32_t next = l >> (32 - n);
        l = l << n | carry;
        carry = next;
    }
    if (carry != 0) b.limb.push_back(carry);
}

void trim(big &b) {
    while (!b.limb.empty() && b.limb.back() == 0) b.limb.pop_back();
}

// Takes copies so that trimming leaves the caller's numbers alone. Once high zero limbs are gone
// the longer number is the larger, and equal lengths are settled from the top limb down.
int compare(big a, big b) {
    trim(a);
    trim(b);
    if (a.limb.size() != b.limb.size()) return a.limb.size() < b.limb.size() ? -1 : 1;
    for (size_t i = a.limb.size(); i-- > 0;)
        if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
    return 0;
}

big power_of_five(int n) {
    big b = from_u128(1);
    for (int i = 0; i < n; ++i) multiply(b, 5);
    return b;
}

// The sign of P * 2^p - 10^q.
int compare_with_power(unsigned __int128 p_significand, int32_t p, int32_t q) {
    big left = from_u128(p_significand);
    if (q >= 0) {  // P * 2^(p-q) against 5^q
        // Both sides are divided by 2^q to stay integers, and a negative shift moves to the other
        // side. For 10^1 held as P = 10 * 2^124 with p = -124, p - q is -125, so 5 * 2^125 is
        // compared with P and they are equal.
        big right = power_of_five(q);
        if (p - q >= 0)
            shift_left(left, p - q);
        else
            shift_left(right, q - p);
        return compare(left, right);
    }
    // 10^q = 1 / (5^n * 2^n) with n = -q: P * 5^n against 2^(-p-n).
    const int n = -q;
    // For q = -1 with p = -131 this compares P * 5 with 2^130. Since 5 does not divide a power of
    // two, a truncated P leaves the left side smaller and the result is -1.
    for (int i = 0; i < n; ++i) multiply(left, 5);
    big right = from_u128(1);
    shift_left(right, -p - n);
    return compare(left, right);
}

// Two comparisons pin each entry: P * 2^x must not exceed 10^q, and (P + 1) * 2^x must exceed it.
// Together with the set top bit this leaves one possible P.
TEST(NearestPow10, EntriesAreTheTruncatedPowers) {
    using namespace korvo::decimal;
    for (int32_t q = kPow10Least; q <= kPow10Most; ++q) {
        SCOPED_TRACE(q);
        const pow10_wide &e = pow10_significand(q);
        ASSERT_NE(e.high >> 63, 0u);
        const unsigned __int128 p = static_cast<unsigned __int128>(e.high) << 64 | e.low;
        const int32_t x = pow10_exponent(q);
        const int below = compare_with_power(p, x, q);
        EXPECT_LE(below, 0);
        // Equality must hold exactly for q from 0 to kPow10LastExact. A negative power of ten has
        // a factor of 5 in its denominator, so no binary significand holds it exactly.
        EXPECT_EQ(below == 0, q >= 0 && q <= kPow10LastExact);
        // For an all-ones P, p + 1 would wrap to zero and the upper comparison would mean nothing.
        if (p != ~static_cast<unsigned __int128>(0)) {
            EXPECT_GT(compare_with_power(p + 1, x, q), 0);
        }
    }
}

// ---- the oracles
struct scientific {
    std::string digits;
    int32_t exponent;
};

scientific oracle_scientific(double x, int32_t count) {
    std::vector<char> text(static_cast<size_t>(count) + 16);
    // The precision of to_chars counts digits after the point, hence count - 1. The absolute value
    // is used because the digits under test carry no sign.
    auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), std::fabs(x),
                                   std::chars_format::scientific, count - 1);
    EXPECT_EQ(ec, std::errc{});
    scientific r{};
    const char *p = text.data();
    for (; *p != 'e'; ++p)
        if (*p != '.') r.digits += *p;
    // from_chars rejects a leading plus, so it is skipped, while a minus is kept: "e-07" is read
    // from "-07" and gives -7.
    std::from_chars(p + (p[1] == '+' ? 2 : 1), end, r.exponent);
    return r;
}

std::string oracle_fixed(double x, int32_t fraction) {
    // DBL_MAX has 309 integer digits, so 320 leaves room for them and the point.
    std::vector<char> text(static_cast<size_t>(fraction) + 320);
    auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), std::fabs(x),
                                   std::chars_format::fixed, fraction);
    EXPECT_EQ(ec, std::errc{});
    std::string r;
    // Zeros are dropped until the first nonzero digit, so 0.05 to 3 places, "0.050", becomes "50",
    // and a value that rounds to zero becomes the empty string.
    for (const char *p = text.data(); p < end; ++p)
        if (*p != '.' && (!r.empty() || *p != '0')) r += *p;
    return r;
}

std::string describe(double x) {
    char text[40];
    auto end = std::to_chars(text, text + sizeof text, x).ptr;
    return std::string(text, end);
}

// One conversion of x against its oracle, and no digit written beyond the result.
void check_scientific(double x, int32_t count) {
    // The extra last element keeps its '?' unless the conversion writes more than count digits.
    std::vector<char> digits(static_cast<size_t>(count) + 1, '?');
    const int32_t e = nearest_scientific(x, count, digits.data());
    const scientific want = oracle_scientific(x, count);
    ASSERT_EQ(std::string(digits.data(), static_cast<size_t>(count)), want.digits)
        << describe(x) << " to " << count << " digits";
    ASSERT_EQ(e, want.exponent) << describe(x) << " to " << count << " digits";
    ASSERT_EQ(digits[static_cast<size_t>(count)], '?') << "wrote past the digits";
}

void check_fixed(double x, int32_t fraction) {
    // Room for 309 integer digits, the fraction and a '?' after the longest result.
    std::vector<char> digits(static_cast<size_t>(fraction) + 311, '?');
    const int32_t n = nearest_fixed(x, fraction, digits.data());
    ASSERT_GE(n, 0);
    ASSERT_EQ(std::string(digits.data(), static_cast<size_t>(n)), oracle_fixed(x, fraction))
        << describe(x) << " to " << fraction << " places";
    ASSERT_EQ(digits[static_cast<size_t>(n)], '?') << "wrote past the digits";
}

// Collects nonnegative finite values. Zero is among them, as the lower neighbour of DBL_TRUE_MIN,
// so a caller that needs nonzero input must skip it.
std::vector<double> hard_values() {
    std::vector<double> v;
    auto add_with_neighbours = [&v](double x) {
        for (double y : {x, std::nextafter(x, 0.0), std::nextafter(x, INFINITY)})
            if (std::isfinite(y)) v.push_back(y);
    };
    for (int k = -323; k <= 308; ++k) add_with_neighbours(std::strtod(("1e" + std::to_string(k)).c_str(), nullptr));
    for (int k = -1074; k <= 1023; k += 7) add_with_neighbours(std::ldexp(1.0, k));
    add_with_neighbours(DBL_MAX);
    add_with_neighbours(DBL_MIN);
    add_with_neighbours(DBL_TRUE_MIN);
    add_with_neighbours(std::nextafter(DBL_MIN, 0.0));  // the largest subnormal
    // Exact halfway cases at some digit: dyadic fractions and integers ending in 5.
    for (double x : {0.5, 1.5, 2.5, 0.125, 0.375, 12.5, 125.0, 1.25, 0.0625, 9.5, 99.5, 999.5, 0.05, 0.15,
                     0.25, 0.35, 2.675, 1.005, 9.995, 9.9999999999999995, 5e-324, 1e23, 8.41e21,
                     5.0e22, 9007199254740993.0, 4503599627370497.5, 123456789012345678.0})
        add_with_neighbours(x);
    std::mt19937_64 rng(1234);
    for (int i = 0; i < 400; ++i) {
        // n + 1/2 scaled by a power of two: decimal expansions ending in 5.
        const double n = static_cast<double>(rng() >> (11 + rng() % 40));
        v.push_back(std::ldexp(n + 0.5, -static_cast<int>(rng() % 30)));
        // Integers ending in 5 or 50...0.
        const uint64_t m = (rng() >> (12 + rng() % 40)) * 10 + 5;
        v.push_back(static_cast<double>(m) * std::pow(10.0, static_cast<double>(rng() % 5)));
        // Shifting by 12 leaves the sign and exponent fields zero and fills just the 52 fraction
        // bits.
        v.push_back(std::bit_cast<double>(rng() >> 12));  // subnormal
    }
    return v;
}

TEST(NearestScientific, HardValuesAtEveryCount) {
    for (double x : hard_values()) {
        if (x == 0) continue;  // the digits of a nonzero value only
        for (int32_t count = 1; count <= 40; ++count) {
            check_scientific(x, count);
            check_scientific(-x, count);
            // An ASSERT inside the helper returns from the helper alone, so the test has to stop
            // itself here.
            if (HasFatalFailure()) return;
        }
    }
}

TEST(NearestScientific, LongCounts) {
    // No double has more than 767 significant decimal digits, so 768 and 800 also check the zeros
    // that follow the exact expansion.
    for (double x : {DBL_TRUE_MIN, DBL_MIN, DBL_MAX, 0.1, 1.0 / 3, 1e23, 2.0 / 3e300})
        for (int32_t count : {50, 100, 400, 766, 767, 768, 800}) {
            check_scientific(x, count);
            if (HasFatalFailure()) return;
        }
}

TEST(NearestScientific, RoundsUpIntoTheNextDecade) {
    char d[4];
    // 9.96 to two digits rounds to 10, so the digits turn into "10" and the exponent goes from 0
    // to 1.
    EXPECT_EQ(nearest_scientific(9.96, 2, d), 1);
    EXPECT_EQ(std::string(d, 2), "10");
    EXPECT_EQ(nearest_scientific(-0.0999, 1, d), -1);
    EXPECT_EQ(std::string(d, 1), "1");
    EXPECT_EQ(nearest_scientific(0.25, 1, d), -1);  // tie to even
    EXPECT_EQ(std::string(d, 1), "2");
    EXPECT_EQ(nearest_scientific(0.35, 1, d), -1);  // 0.34999999999999997779...
    EXPECT_EQ(std::string(d, 1), "3");
}

TEST(NearestFixed, HardValuesAtManyFractions) {
    // Zero stays in here, because a fixed conversion of it has a defined result: no digits.
    for (double x : hard_values()) {
        for (int32_t fraction = 0; fraction <= 20; ++fraction) {
            check_fixed(x, fraction);
            check_fixed(-x, fraction);
            if (HasFatalFailure()) return;
        }
        for (int32_t fraction : {25, 30, 40, 100, 340, 347, 348, 349}) {
            check_fixed(x, fraction);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(NearestFixed, LongFractionsAndZero) {
    char d[311 + korvo::decimal::kMaxFixedFraction];
    EXPECT_EQ(nearest_fixed(0.0, 6, d), 0);
    EXPECT_EQ(nearest_fixed(-0.0, 0, d), 0);
    EXPECT_EQ(nearest_fixed(0.5, 0, d), 0);  // tie to even
    EXPECT_EQ(nearest_fixed(1.5, 0, d), 1);
    EXPECT_EQ(std::string(d, 1), "2");
    // 4.9e-7 is under half of the last place, 1e-6, and leaves no digits; 5.1e-7 is over half and
    // becomes the single digit 1.
    EXPECT_EQ(nearest_fixed(4.9e-7, 6, d), 0);
    EXPECT_EQ(nearest_fixed(5.1e-7, 6, d), 1);
    EXPECT_EQ(std::string(d, 1), "1");
    for (double x : {DBL_TRUE_MIN, DBL_MIN, 0.1, 1e-300, DBL_MAX, 1e22})
        for (int32_t fraction : {500, 1074, 1075, 1100}) {
            check_fixed(x, fraction);
            if (HasFatalFailure()) return;
        }
}

// The caller's rounding mode plays no part, on the short route or the exact
// one (long digit strings, wide fixed results).
TEST(NearestDigits, IgnoreTheCallersRoundingMode) {
    std::mt19937_64 rng(77);
    std::vector<double> values = {0.1, 2.5, 1.0 / 3, 9.995, 1e23, DBL_MAX, DBL_TRUE_MIN, 123456789.125};
    // The mask clears the sign and the lowest exponent bit, so the exponent field is never all
    // ones and each value is finite.
    for (int i = 0; i < 300; ++i) values.push_back(std::bit_cast<double>(rng() & 0x7fefffffffffffffu));
    for (double x : values) {
        if (x == 0) continue;
        // The first 57 characters hold the 17-digit and 40-digit results, and in got the fixed
        // digits follow. DBL_MAX to 6 places needs 315 of them, ending at 372 of 400.
        char want_e[64], want_f[400], got[400];
        const int32_t e17 = nearest_scientific(x, 17, want_e), e40 = nearest_scientific(x, 40, want_e + 17);
        const int32_t f6 = nearest_fixed(x, 6, want_f);
        for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
            std::fesetround(mode);
            const int32_t g17 = nearest_scientific(x, 17, got), g40 = nearest_scientific(x, 40, got + 17);
            const int32_t g6 = nearest_fixed(x, 6, got + 57);
            // Restored before the checks, so a fatal return cannot leave a changed mode behind and
            // the messages are formatted under the default one.
            std::fesetround(FE_TONEAREST);
            EXPECT_EQ(g17, e17);
            EXPECT_EQ(g40, e40);
            EXPECT_EQ(std::string(got, 57), std::string(want_e, 57)) << describe(x);
            // Fatal because the lengths must agree before the strings built from them are worth
            // comparing.
            ASSERT_EQ(g6, f6);
            EXPECT_EQ(std::string(got + 57, static_cast<size_t>(g6)), std::string(want_f, static_cast<size_t>(f6)))
                << describe(x);
        }
    }
}

// Fixed-seed random values: bit patterns (every binary exponent equally
// likely) for scientific digits, everyday magnitudes for fixed places.
TEST(NearestScientific, RandomBitPatterns) {
    std::mt19937_64 rng(20261225);
    for (int i = 0; i < 1000000; ++i) {
        const double x = std::bit_cast<double>(rng());
        if (!std::isfinite(x) || x == 0) continue;
        check_scientific(x, static_cast<int32_t>(1 + rng() % 17));
        if (HasFatalFailure()) return;
    }
}

TEST(NearestFixed, RandomEverydayMagnitudes) {
    std::mt19937_64 rng(20261226);
    std::uniform_real_distribution<double> decade(-12, 20);
    for (int i = 0; i < 500000; ++i) {
        // The exponent is uniform, so small and large magnitudes are equally frequent. The factor
        // adds at most 999e-16, which shifts a value by a few hundred units in the last place at
        // most.
        const double x = std::pow(10.0, decade(rng)) * (1 + static_cast<double>(rng() % 1000) * 1e-16);
        // With 0 to 20 places, a value near 1e-12 often rounds to nothing, so empty results are
        // exercised too.
        check_fixed(x, static_cast<int32_t>(rng() % 21));
        if (HasFatalFailure()) return;
    }
}

}  // namespace
