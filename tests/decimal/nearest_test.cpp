// NEAREST on doubles, floats and double-doubles, the binary exponent, the
// power-of-two scaling and the extended-double helpers.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>

#include "korvo/decimal.h"

namespace {

// Checks floating-point helpers against tables of inputs and expected results, mostly bit for bit.
// The two bits overloads turn a value into its integer pattern, so that -0.0 and 0.0 count as
// different, which == on doubles would miss. NaN results go through std::isnan instead, so their
// sign and payload are left open. The tests share no mutable state and depend on no order among
// themselves.
uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }
uint32_t bits(float x) { return std::bit_cast<uint32_t>(x); }

// 2^-1074, one unit in the last place for subnormal doubles; expected values such as 2 *
// min_subnormal are therefore exact.
constexpr double min_subnormal = 4.9406564584124654e-324;

TEST(NearestD, StepsToTheNeighbourInTheDirectionOfTheSign) {
    struct step {
        double x, s, want;
    };
    // Only the sign of s matters, down to a subnormal s as in the last row. The step below 1.0 is
    // 2^-53, half the step above it, because the spacing changes at a power of two. Stepping onto
    // zero keeps the sign of x, so -min_subnormal goes up to -0.0.
    const step cases[] = {
        {1.0, 1.0, 1.0000000000000002},
        {1.0, -1.0, 0.9999999999999999},
        {0.0, -5.0, -min_subnormal},
        {-0.0, 3.0, min_subnormal},
        {0.0, 1e-300, min_subnormal},
        {DBL_MAX, 1.0, INFINITY},
        {-DBL_MAX, -1.0, -INFINITY},
        {INFINITY, -1.0, DBL_MAX},
        {-INFINITY, 1.0, -DBL_MAX},
        {min_subnormal, -1.0, 0.0},
        {-min_subnormal, 1.0, -0.0},
        {DBL_MIN, -1.0, std::nextafter(DBL_MIN, 0.0)},
        {-2.0, 1.0, std::nextafter(-2.0, 0.0)},
        {-2.0, -1.0, std::nextafter(-2.0, -3.0)},
        {1.0, -0.0 - 1e-308, 0.9999999999999999},
    };
    for (const step &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.s));
        EXPECT_EQ(bits(__TAVf2003_nearest_d(c.x, c.s)), bits(c.want));
    }
    // An infinity has a neighbour only on the finite side; a step outwards yields NaN.
    EXPECT_TRUE(std::isnan(__TAVf2003_nearest_d(INFINITY, 1.0)));
    EXPECT_TRUE(std::isnan(__TAVf2003_nearest_d(-INFINITY, -1.0)));
    EXPECT_TRUE(std::isnan(__TAVf2003_nearest_d(NAN, 1.0)));
}

TEST(NearestF, StepsSinglePrecisionValues) {
    struct step {
        float x, s, want;
    };
    // The long literal is FLT_MAX written out, so an infinity steps back to the largest finite
    // float.
    const step cases[] = {
        {1.0f, 1.0f, std::nextafter(1.0f, 2.0f)},
        {1.0f, -1.0f, std::nextafter(1.0f, 0.0f)},
        {0.0f, -1.0f, -FLT_TRUE_MIN},
        {FLT_MAX, 1.0f, INFINITY},
        {INFINITY, -1.0f, 3.4028234663852886e+38f},
        {-FLT_TRUE_MIN, 1.0f, -0.0f},
    };
    for (const step &c : cases) EXPECT_EQ(bits(__TAVf2003_nearest_f(c.x, c.s)), bits(c.want));
    EXPECT_TRUE(std::isnan(__TAVf2003_nearest_f(INFINITY, 2.0f)));
    // The direction of nearest_r is rounded to single precision first.
    EXPECT_EQ(bits(__TAVf2003_nearest_r(1.0f, -0.5)), bits(std::nextafter(1.0f, 0.0f)));
    // 1e-30 is still a normal float, so the direction stays positive after rounding; compare 1e-60
    // in the death test, which rounds to zero.
    EXPECT_EQ(bits(__TAVf2003_nearest_r(0.0f, 1e-30)), bits(FLT_TRUE_MIN));
}

TEST(NearestDeathTest, AZeroDirectionStopsTheProgram) {
    // The anchors make the pattern cover the whole of stderr: the report and the termination line,
    // with nothing before or after.
    const char *report =
        "^Runtime Error: Argument S to intrinsic NEAREST is zero\nProgram terminated by fatal error\n$";
    EXPECT_DEATH(__TAVf2003_nearest_d(1.0, 0.0), report);
    EXPECT_DEATH(__TAVf2003_nearest_d(1.0, -0.0), report);
    EXPECT_DEATH(__TAVf2003_nearest_f(1.0f, 0.0f), report);
    // Nonzero as a double, but below half of the smallest float subnormal, so it becomes 0.0f and
    // counts as a zero direction.
    EXPECT_DEATH(__TAVf2003_nearest_r(1.0f, 1e-60), report);
    EXPECT_DEATH(__TAVf2003_nearest_dd(1.0, 0.0, 0.0), report);
}

TEST(NearestDd, StepsTheLowPartOrATinyHighPart) {
    struct step {
        double hi, lo, s, want_hi, want_lo;
    };
    // An ordinary pair steps in lo, so 1.0 moves by only min_subnormal. When hi is zero, subnormal
    // or DBL_MIN, hi itself steps and lo comes back as +0.0. In the last row lo steps up to 2^-53,
    // a tie for hi = 1 + 2^-52; the even neighbour is 1 + 2^-51, which leaves lo = -2^-53.
    const step cases[] = {
        {1.0, 0.0, 1.0, 1.0, min_subnormal},
        {1.0, 0.0, -1.0, 1.0, -min_subnormal},
        {0.0, 0.0, 1.0, min_subnormal, 0.0},
        {-0.0, -0.0, -1.0, -min_subnormal, 0.0},
        {min_subnormal, 0.0, 1.0, 2 * min_subnormal, 0.0},
        {DBL_MIN, 0.0, 1.0, std::nextafter(DBL_MIN, 1.0), 0.0},
        {std::nextafter(DBL_MIN, 0.0), 0.0, 1.0, DBL_MIN, 0.0},
        {0.1, -5.551115123125783e-18, 1.0, 0.1, std::nextafter(-5.551115123125783e-18, 1.0)},
        // lo reaching half a unit of hi where the tie goes to the even neighbour
        {1.0 + 0x1p-52, 0x1p-53 - 0x1p-106, 1.0, 1.0 + 0x1p-51, -0x1p-53},
    };
    for (const step &c : cases) {
        SCOPED_TRACE(std::to_string(c.hi) + " " + std::to_string(c.lo));
        const dd r = __TAVf2003_nearest_dd(c.hi, c.lo, c.s);
        EXPECT_EQ(bits(r.hi), bits(c.want_hi));
        EXPECT_EQ(bits(r.lo), bits(c.want_lo));
    }
    const dd from_nan = __TAVf2003_nearest_dd(NAN, 0.0, 1.0);
    EXPECT_TRUE(std::isnan(from_nan.hi) && std::isnan(from_nan.lo));
    // Unlike nearest_d, which steps an infinity back to DBL_MAX, the pair form gives NaN in both
    // parts even for an inward step.
    const dd from_inf = __TAVf2003_nearest_dd(INFINITY, 0.0, -1.0);
    EXPECT_TRUE(std::isnan(from_inf.hi) && std::isnan(from_inf.lo));
}

TEST(ExponentD, FollowsTheExponentConvention) {
    struct exponent_case {
        double x;
        int32_t want;
    };
    // The exponent e satisfies |x| = f * 2^e with 0.5 <= f < 1: 3.0 is 0.75 * 2^2, hence 2.
    // Subnormals count by their true magnitude, so 2^-1074 = 0.5 * 2^-1073 gives -1073. Zero gives
    // 0, and infinities and NaN give the largest int32.
    const exponent_case cases[] = {
        {1.0, 1},
        {0.5, 0},
        {0.0, 0},
        {-0.0, 0},
        {-3.0, 2},
        {min_subnormal, -1073},
        {DBL_MIN, -1021},
        {std::nextafter(DBL_MIN, 0.0), -1022},
        {DBL_MAX, 1024},
        {INFINITY, 2147483647},
        {-INFINITY, 2147483647},
        {NAN, 2147483647},
    };
    for (const exponent_case &c : cases) EXPECT_EQ(__TAVf2003_exponent_d(&c.x), c.want) << c.x;
}

TEST(ScaleD, MultipliesByAPowerOfTwoWithOneRounding) {
    struct scale_case {
        int32_t n;
        double x, want;
    };
    // Ties go to even: 1.0 * 2^-1075 is half a subnormal unit and becomes 0, while 3.0 * 2^-1075
    // is one and a half units and becomes two. The extreme n values check that adding n to the
    // exponent does not wrap.
    const scale_case cases[] = {
        {3, 1.5, 12.0},
        {-1074, 1.0, min_subnormal},
        {-1075, 1.0, 0.0},
        {-1075, 1.5, min_subnormal},
        {-1075, 3.0, 2 * min_subnormal},
        {1, 0x1.8p1023, INFINITY},
        {-1, -0x1.8p1023, -0x1.8p1022},
        {1074, min_subnormal, 1.0},
        {52, 3 * min_subnormal, 3 * 0x1p-1022},
        {0, 2.5, 2.5},
        {2147483647, 1.0, INFINITY},
        {-2147483647 - 1, -1.0, -0.0},
        {2147483647, min_subnormal, INFINITY},
        {-2147483647 - 1, DBL_MAX, 0.0},
        {5, 0.0, 0.0},
        {5, -0.0, -0.0},
        {-3, INFINITY, INFINITY},
    };
    for (const scale_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(c.x));
        EXPECT_EQ(bits(__TAVf2003_scale_d(c.n, c.x)), bits(c.want));
    }
    EXPECT_TRUE(std::isnan(__TAVf2003_scale_d(1, NAN)));
}

TEST(ExtendedDouble, ConvertsMultipliesAndRounds) {
    const ext_double one = __TAVf2003_i4_to_ed(1);
    EXPECT_EQ(one.significand, uint64_t{1} << 63);
    EXPECT_EQ(one.exponent, -63);
    const ext_double zero = __TAVf2003_i4_to_ed(0);
    EXPECT_EQ(zero.significand, 0u);
    EXPECT_EQ(zero.exponent, 0);
    // Widened to 64 bits with its sign, -1 becomes 2^64 - 1, not 2^32 - 1, and needs no
    // normalising shift.
    const ext_double top = __TAVf2003_i4_to_ed(-1);  // taken as unsigned
    EXPECT_EQ(top.significand, ~uint64_t{0});
    EXPECT_EQ(top.exponent, 0);

    ext_double x = one;
    // The factor is 10 * 2^60 * 2^-60, that is 10. The upper half of the 128-bit product lacks its
    // top bit, so it shifts left once and the exponent is -63 - 60 + 64 - 1 = -60.
    __TAVf2003_multiply_ed(&x, 0xA000000000000000u, -60);
    EXPECT_EQ(x.significand, 0xA000000000000000u);
    EXPECT_EQ(x.exponent, -60);
    EXPECT_EQ(__TAVf2003_ed_to_d(x), 10.0);

    // Half up on the first dropped bit, no sticky bits.
    ext_double y{0xC000000000000000u, 0};
    __TAVf2003_multiply_ed(&y, 0x8000000000000001u, 0);  // 2^126 + 2^125 + 2^63 + 2^62
    EXPECT_EQ(y.significand, 0xC000000000000002u);
    EXPECT_EQ(y.exponent, 63);
    ext_double z{~uint64_t{0}, 0};
    // The product is 2^128 - 2^65 + 1: its upper half already has the top bit set, and the first
    // dropped bit is 0, so nothing is added.
    __TAVf2003_multiply_ed(&z, ~uint64_t{0}, 0);
    EXPECT_EQ(z.significand, ~uint64_t{0} - 1);
    EXPECT_EQ(z.exponent, 64);
    ext_double w{0, 5};
    // A zero product is not normalised, so the exponent is just 5 + 3 + 64.
    __TAVf2003_multiply_ed(&w, 0x8000000000000000u, 3);
    EXPECT_EQ(w.significand, 0u);
    EXPECT_EQ(w.exponent, 72);

    ext_double r{0x8000000000000000u, 10};
    __TAVf2003_reduce_exponent_by_7(&r);
    EXPECT_EQ(r.exponent, 3);

    // One rounding of a 64-bit significand: the halving keeps a sticky bit.
    EXPECT_EQ(__TAVf2003_ed_to_d(ext_double{0x8000000000000401u, -63}), 1.0 + 0x1p-52);
    // A double drops 11 of the 64 bits, so 0x400 is exactly half a unit and the tie goes to the
    // even 1.0. The 0x401 above lies just past half; losing its last bit in the halving would make
    // it look like this tie.
    EXPECT_EQ(__TAVf2003_ed_to_d(ext_double{0x8000000000000400u, -63}), 1.0);
    EXPECT_EQ(__TAVf2003_ed_to_d(ext_double{0x8000000000000000u, -1137}), min_subnormal);
    // 0.75 of min_subnormal, which rounds up to it.
    EXPECT_EQ(__TAVf2003_ed_to_d(ext_double{0xC000000000000000u, -1138}), min_subnormal);
}

}  // namespace
