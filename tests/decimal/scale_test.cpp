// Scaling by powers of ten and the decimal exponent, against exact
// big-integer products, quotients and comparisons.
#include <cfloat>
#include <cmath>
#include <vector>

#include "decimal/freal.h"
#include "freal_support.h"

using namespace freal_test;
namespace kd = korvo::decimal;

namespace {

// 10^k times 2^1088, for k = 0..616, computed once.
const Big &ten_to(int k) {
    // Built on the first call and kept for the whole run; at() throws for a k outside 0..616
    // instead of reading past the end.
    static const std::vector<Big> table = [] {
        std::vector<Big> t;
        // The factor 2^1088 matches the layout of a freal, whose word 17 holds the units, so
        // entries compare directly with from_freal.
        Big p = shl(from_u64(1), 1088);
        for (int i = 0; i <= 616; ++i) {
            t.push_back(p);
            p = mul(p, from_u64(10));
        }
        return t;
    }();
    return table.at(k);
}
Big magnitude(Big b) {
    // An empty magnitude must carry sign 0, the form the comparisons use for zero.
    b.sign = b.mag.empty() ? 0 : 1;
    return b;
}
int bit_length(const Big &b) { return b.mag.empty() ? 0 : 32 * int(b.mag.size()) - __builtin_clz(b.mag.back()); }
// A zero freal has highest = -1 and no words to read, so it is turned into an empty Big here.
Big value(const freal &x) { return x.highest < 0 ? Big{} : from_freal(x); }

freal load(double d) {
    freal x;
    __TAVf2003_d_to_freal(&x, d);
    return x;
}

}  // namespace

TEST(DecimalScale, EdgeCases) {
    freal x = load(1.0);
    __TAVf2003_decimal_scale_fr(&x, 0);
    EXPECT_EQ(compare(from_freal(x), ten_to(0)), 0);

    x = load(1.0);
    __TAVf2003_decimal_scale_fr(&x, 19);
    EXPECT_EQ(x.lowest, 17);
    EXPECT_EQ(x.highest, 17);
    EXPECT_EQ(x.word[17], 10000000000000000000u);

    x = load(1.0);
    // 10^20 exceeds 2^64, so the product carries from word 17 into word 18.
    __TAVf2003_decimal_scale_fr(&x, 20);
    EXPECT_EQ(x.lowest, 17);
    EXPECT_EQ(x.highest, 18);
    EXPECT_EQ(compare(from_freal(x), ten_to(20)), 0);

    x = load(-2.5);
    __TAVf2003_decimal_scale_fr(&x, 1);
    // Scaling up leaves the magnitude: -2.5 becomes +25. Scaling down keeps the sign instead.
    EXPECT_EQ(x.sign, 1);
    EXPECT_EQ(compare(from_freal(x), mul(from_u64(25), ten_to(0))), 0);

    x = load(0x1p-1074);  // by 10^308 and then 10^32
    __TAVf2003_decimal_scale_fr(&x, 340);
    EXPECT_TRUE(well_formed(x));
    EXPECT_EQ(compare(from_freal(x), mul(from_double(0x1p-1074), power_of_ten(340))), 0);
    double d;
    __TAVf2003_freal_to_d(&x, &d);
    // Doubles near 4.9e16 are 8 apart, so the tolerance allows about a dozen units; exactness was
    // already checked on the freal.
    EXPECT_NEAR(d, 4.94065645841246544e16, 1e2);

    freal z;
    __TAVf2003_dd_to_freal(&z, -0.0, 0.0);
    __TAVf2003_decimal_scale_fr(&z, 5);
    // Zero comes out as an empty range, highest below lowest, with sign 0 even from -0.0. Its
    // lowest is 35 here but 0 after a scale down to zero, so zero is recognised by highest.
    EXPECT_EQ(z.sign, 0);
    EXPECT_EQ(z.lowest, 35);
    EXPECT_EQ(z.highest, -1);
}

TEST(DecimalScale, RandomProductsAreExact) {
    RandomFreal r;
    for (int i = 0; i < 1500; ++i) {
        const double d = r.finite_double();
        // log10(0) is minus infinity, which cannot be converted to the int needed below.
        if (d == 0.0) continue;
        // keep |d| * 10^k below 2^1088 (about 3.3e327)
        const int room = 326 - static_cast<int>(std::ceil(std::log10(std::fabs(d))));
        // Near DBL_MAX the ceiling is 309, so room is 17 and k runs from 0 to 17; for tiny values
        // k goes past 308 and needs more than one multiplication.
        const int k = static_cast<int>(r.rng() % (room + 1));
        freal x = load(d);
        __TAVf2003_decimal_scale_fr(&x, k);
        ASSERT_TRUE(well_formed(x));
        ASSERT_EQ(compare(from_freal(x), mul(magnitude(from_double(d)), power_of_ten(k))), 0) << d << " " << k;
    }
}

TEST(DecimalScaleDown, EdgeCases) {
    freal x = load(1.0);
    __TAVf2003_decimal_scale_fr(&x, 300);
    // 10^300 was produced exactly, so the division leaves no remainder and 1 returns unchanged.
    EXPECT_EQ(__TAVf2003_decimal_scale_fr_down(&x, 300), 1);
    EXPECT_EQ(compare(from_freal(x), ten_to(0)), 0);
    EXPECT_TRUE(well_formed(x));

    x = load(1.0);
    __TAVf2003_decimal_scale_fr(&x, 300);
    EXPECT_EQ(__TAVf2003_decimal_scale_fr_down(&x, 700), 1);  // by 10^616 only
    const Big q = value(x);
    // ten_to(616) carries a factor 2^1088 of its own, so the dividend is shifted by another 1088
    // bits to match. The two checks then say q <= n / 10^616 < q + 1, which only the floor
    // satisfies.
    const Big n = shl(ten_to(300), 1088);  // floor(n / 10^616 units) is the quotient
    EXPECT_LE(compare(mul(q, ten_to(616)), n), 0);
    EXPECT_GT(compare(mul(add(q, from_u64(1)), ten_to(616)), n), 0);

    x = load(-7.0);
    EXPECT_EQ(__TAVf2003_decimal_scale_fr_down(&x, 1), 1);
    EXPECT_EQ(x.sign, -1);  // the sign stays
    const Big seven_tenths = magnitude(value(x));  // 0.7 truncated at 2^-1088
    EXPECT_LE(compare(mul(seven_tenths, from_u64(10)), mul(from_u64(7), ten_to(0))), 0);
    EXPECT_GT(compare(mul(add(seven_tenths, from_u64(1)), from_u64(10)), mul(from_u64(7), ten_to(0))), 0);
}

TEST(DecimalScaleDown, ReadingOneEMinus328GivesZero) {
    // 1 / 10^308 / 10^20 lies below 2^-1088: the quotient is the canonical
    // zero, and nothing is written outside the record.
    freal x = load(1.0);
    EXPECT_EQ(__TAVf2003_decimal_scale_fr_down(&x, 328), 1);
    EXPECT_EQ(x.sign, 0);
    EXPECT_EQ(x.lowest, 0);
    EXPECT_EQ(x.highest, -1);
    EXPECT_TRUE(well_formed(x));
    // Around the limit of 2^-1088, about 3.02e-328: 10^-327 is still three units, while 10^-400 is
    // zero. 616 is the largest power applied and 1000 lies beyond it.
    for (int k : {325, 326, 327, 400, 616, 1000}) {
        x = load(1.0);
        EXPECT_EQ(__TAVf2003_decimal_scale_fr_down(&x, k), 1) << k;
        EXPECT_TRUE(well_formed(x)) << k;
    }
}

TEST(DecimalScaleDown, RandomQuotientsAreTruncatedExactly) {
    RandomFreal r;
    for (int i = 0; i < 400; ++i) {
        const freal a = r.any();
        const int k = static_cast<int>(r.rng() % 720);
        freal x = a;
        ASSERT_EQ(__TAVf2003_decimal_scale_fr_down(&x, k), 1);
        ASSERT_TRUE(well_formed(x));
        // Larger requests are applied as 10^616, so the expected quotient must use the same cap.
        const int applied = k > 616 ? 616 : k;
        const Big q = magnitude(value(x));
        const Big n = shl(magnitude(from_freal(a)), 1088);
        const Big den = ten_to(applied);
        ASSERT_LE(compare(mul(q, den), n), 0) << k;
        ASSERT_GT(compare(mul(add(q, from_u64(1)), den), n), 0) << k;
        // A quotient truncated to zero has sign 0, whatever the sign of a.
        if (q.sign != 0) {
            ASSERT_EQ(x.sign, a.sign);
        }
    }
}

TEST(DecimalExponent, EdgeCasesForEveryEstimate) {
    const freal one = load(1.0), below_ten = load(std::nextafter(10.0, 0.0)), ten = load(10.0),
                max = load(DBL_MAX), zero = load(0.0);
    const freal just_below_ten = [] {
        freal x = load(10.0);
        const freal tiny = [] {
            freal t{};
            // Word 0 has weight 2^-1088, the smallest unit, so just_below_ten is the closest value
            // under 10 that a freal can hold.
            t.word[0] = 1;
            t.sign = 1;
            t.lowest = t.highest = 0;
            return t;
        }();
        __TAVf2003_sub_fr_from_fr(&x, &tiny);
        return x;
    }();
    for (int e = -1; e <= 320; ++e) {  // an estimate above 308 starts the search from 308
        ASSERT_EQ(__TAVf2003_freal_exponent10(&one, e), 0) << e;
        ASSERT_EQ(__TAVf2003_freal_exponent10(&below_ten, e), 0) << e;
        ASSERT_EQ(__TAVf2003_freal_exponent10(&just_below_ten, e), 0) << e;
        ASSERT_EQ(__TAVf2003_freal_exponent10(&ten, e), 1) << e;
        ASSERT_EQ(__TAVf2003_freal_exponent10(&max, e), 308) << e;
        // Zero has no decimal exponent and gives this fixed marker for each estimate tried.
        ASSERT_EQ(__TAVf2003_freal_exponent10(&zero, e), -666666) << e;
    }
}

TEST(DecimalExponent, RandomValues) {
    RandomFreal r;
    for (int i = 0; i < 1500; ++i) {
        freal x = r.span(17, 17 + static_cast<int>(r.rng() % 16), 1);
        if (r.rng() % 2) {
            const int k = static_cast<int>(r.rng() % 309);
            x = to_freal(ten_to(k));
            if (r.rng() % 2) x = to_freal(sub(ten_to(k), from_u64(1)));  // one unit below the power
        }
        const Big v = from_freal(x);
        // With k = 0 the value one unit below the power lies under 1, where freal_exponent10
        // aborts, so such values are skipped.
        if (compare(v, ten_to(0)) < 0) continue;
        // Starts one too low on purpose and lets the exact loop climb. For 1000 the bit length is
        // 1098, 9 * 0.30103 gives 2, less one is 1, and the loop raises it to 3. This way rounding
        // in the floating-point product cannot push the start above the answer.
        int expected = static_cast<int>(std::floor((bit_length(v) - 1089) * 0.30102999566398120)) - 1;
        if (expected < 0) expected = 0;
        while (expected < 308 && compare(v, ten_to(expected + 1)) >= 0) ++expected;
        // Drawn independently of the value, from -1 to 308: the result must not depend on how good
        // the guess is.
        const int estimate = -1 + static_cast<int>(r.rng() % 310);
        ASSERT_EQ(__TAVf2003_freal_exponent10(&x, estimate), expected) << estimate;
    }
}

TEST(DecimalScaleDeathTest, InternalErrorsAbort) {
    freal x = load(2.0);
    // The pattern matches only an empty stderr, so these aborts must be silent.
    EXPECT_DEATH(__TAVf2003_decimal_scale_fr(&x, -1), "^$");
    EXPECT_DEATH(__TAVf2003_decimal_scale_fr_down(&x, -1), "^$");
    EXPECT_DEATH(__TAVf2003_freal_exponent10(&x, -2), "^$");
    const freal half = load(0.5);
    EXPECT_DEATH(__TAVf2003_freal_exponent10(&half, 3), "^$");
    freal huge = load(1.0);
    // 10^309 fits in a freal but lies above 10^308, the top of the search.
    __TAVf2003_decimal_scale_fr(&huge, 309);
    EXPECT_DEATH(__TAVf2003_freal_exponent10(&huge, 300), "^$");
}
