// The logarithm tables against quadruple-precision logarithms, and log10d
// against the C library.
#include <quadmath.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "korvo/decimal.h"

// Compares two lookup tables and the function log10d with reference values. Entry j of the tables
// splits ln(1 + j/64) into a short lead part and a small tail; the tests pin both ends of the
// range, then recompute each entry in quadruple precision. log10d is tried on zeros, infinities,
// NaN and negative input, then on fixed-seed random values, so a failing run can be repeated.
TEST(LogTables, TellingEntries) {
    EXPECT_EQ(__TAVf2003_ln_lead_table[0], 0.0);
    EXPECT_EQ(__TAVf2003_ln_tail_table[0], 0.0);
    // Entry 64 is ln 2: this lead plus the tail 5.7699990475432854e-8 gives about
    // 0.69314718055994.
    EXPECT_EQ(__TAVf2003_ln_lead_table[64], 0.6931471228599548);
    EXPECT_EQ(__TAVf2003_ln_tail_table[64], 5.7699990475432854e-8);
}

TEST(LogTables, LeadIsTruncatedAndTailIsTheRoundedRest) {
    for (int j = 0; j <= 64; ++j) {
        SCOPED_TRACE(j);
        const __float128 l = log1pq(static_cast<__float128>(j) / 64);
        const double lead = __TAVf2003_ln_lead_table[j];
        const double scaled = lead * 0x1p24;
        EXPECT_EQ(scaled, std::floor(scaled));  // a multiple of 2^-24
        EXPECT_EQ(static_cast<__float128>(lead), floorq(l * static_cast<__float128>(0x1p24)) / static_cast<__float128>(0x1p24));
        // The subtraction runs in quadruple precision, so the cast is the one rounding to double.
        EXPECT_EQ(__TAVf2003_ln_tail_table[j], static_cast<double>(l - lead));
    }
}

TEST(Log10d, SpecialValues) {
    struct Case {
        double x, expected;
    };
    const Case cases[] = {
        {1000.0, 3.0}, {1.0, 0.0}, {10.0, 1.0}, {0.1, -1.0},
    };
    // The tolerance scales with the expected value, so for x = 1 it is zero and the result must be
    // exactly 0.
    for (const Case &c : cases) EXPECT_NEAR(__TAVf2003_log10d(c.x), c.expected, 4e-16 * std::fabs(c.expected)) << c.x;
    EXPECT_EQ(__TAVf2003_log10d(INFINITY), INFINITY);
    EXPECT_EQ(__TAVf2003_log10d(0.0), -INFINITY);
    EXPECT_EQ(__TAVf2003_log10d(-0.0), -INFINITY);
    EXPECT_TRUE(std::isnan(__TAVf2003_log10d(-1.0)));
    EXPECT_TRUE(std::isnan(__TAVf2003_log10d(-INFINITY)));
    EXPECT_TRUE(std::isnan(__TAVf2003_log10d(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_NEAR(__TAVf2003_log10d(0x1p-1074), -323.3062153431158, 1e-12);
    EXPECT_NEAR(__TAVf2003_log10d(DBL_MAX), 308.25471555991675, 1e-12);
}

TEST(Log10d, FewUlpsOverTheWholeRange) {
    std::mt19937_64 rng(20261223);
    auto check = [](double x) {
        const double got = __TAVf2003_log10d(x);
        const double want = static_cast<double>(log10q(static_cast<__float128>(x)));
        const double ulp = std::fabs(std::nextafter(want, INFINITY) - want);
        // ASSERT_LE returns from the lambda alone, so the loops go on after a failure.
        ASSERT_LE(std::fabs(got - want), 4 * ulp + 1e-300) << std::hexfloat << x << " " << got << " " << want;
    };
    for (int i = 0; i < 20000; ++i) {
        const double x = std::bit_cast<double>(rng() >> 1);  // positive
        if (!std::isfinite(x) || x == 0.0) continue;
        check(x);
    }
    std::uniform_real_distribution<double> near_one(0.9, 1.1);
    for (int i = 0; i < 20000; ++i) check(near_one(rng));
    for (int k = -307; k <= 308; ++k) {  // the normal powers of ten
        const double p = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
        EXPECT_NEAR(__TAVf2003_log10d(p), k, 1e-12 * (1 + std::abs(k))) << k;
    }
}
