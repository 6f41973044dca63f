// The constant power tables against powers computed here with a schoolbook
// big integer.
#include "decimal/freal.h"
#include "freal_support.h"

using namespace freal_test;
namespace kd = korvo::decimal;

namespace {

// Checks the constant tables of powers of ten against powers built by exact big-integer
// multiplication. Packed rows are expanded into a freal and then a Big, where word 17 holds the
// units and the value is thus scaled by 2^1088. Extended-double rows are compared as fractions by
// cross-multiplication, so no rounding enters the checks.
Big value_of(const packed_freal &p) {
    freal x{};
    x.sign = p.sign;
    x.lowest = p.lowest;
    x.highest = p.highest;
    for (int k = p.lowest; k <= p.highest; ++k) x.word[k] = p.words[k - p.lowest];
    return from_freal(x);
}

// Needs a nonzero top limb, since __builtin_clz is undefined for 0; zero has no limbs and returns
// early.
int bit_length(const Big &b) {
    if (b.mag.empty()) return 0;
    return 32 * static_cast<int>(b.mag.size()) - __builtin_clz(b.mag.back());
}

}  // namespace

TEST(PowerTable, TellingRows) {
    struct Row {
        int k, lowest, highest;
    };
    // 10^19 still fits in 64 bits, 10^20 does not. 10^64 is divisible by 2^64, so its word 17 is
    // zero and the row starts at 18.
    const Row rows[] = {{0, 17, 17},  {1, 17, 17},  {19, 17, 17},  {20, 17, 18},
                        {64, 18, 20}, {256, 21, 30}, {308, 21, 32}, {309, 21, 33}};
    for (const Row &r : rows) {
        const packed_freal &p = kd::ten_power[r.k];
        EXPECT_EQ(p.sign, 1) << r.k;
        EXPECT_EQ(p.lowest, r.lowest) << r.k;
        EXPECT_EQ(p.highest, r.highest) << r.k;
    }
    EXPECT_EQ(kd::ten_power[19].words[0], 10000000000000000000u);
    EXPECT_EQ(kd::ten_power[308].highest - kd::ten_power[308].lowest + 1, 12);
    EXPECT_EQ(kd::ten_power[309].highest - kd::ten_power[309].lowest + 1, 13);
}

TEST(PowerTable, EveryPowerIsExactAndTight) {
    Big expected = from_u64(1);
    for (int k = 0; k < kd::kTenPowerCount; ++k) {
        const packed_freal &p = kd::ten_power[k];
        SCOPED_TRACE(k);
        ASSERT_EQ(p.sign, 1);
        // 10^k has exactly k trailing zero bits, so k / 64 whole words drop out at the bottom.
        ASSERT_EQ(p.lowest, 17 + k / 64);
        ASSERT_EQ(p.highest, 17 + (bit_length(expected) - 1) / 64);
        ASSERT_NE(p.words[0], 0u);
        ASSERT_NE(p.words[p.highest - p.lowest], 0u);
        ASSERT_EQ(compare(value_of(p), shl(expected, 1088)), 0);
        expected = mul(expected, from_u64(10));
    }
}

namespace {

// sig * 2^e compared with num / den (positive integers): -1, 0, +1.
int compare_scaled(uint64_t sig, int e, const Big &num, const Big &den) {
    // Multiplying both sides by den, and moving a negative exponent to the right side, keeps
    // everything an integer.
    Big left = mul(from_u64(sig), den), right = num;
    if (e >= 0) {
        left = shl(left, e);
    } else {
        right = shl(right, -e);
    }
    return compare(left, right);
}

}  // namespace

TEST(PowerTable, ExtendedDoublesTellingRows) {
    struct Row {
        const ext_double *table;
        int i;
        uint64_t significand;
        int exponent;
    };
    // Entry i stands for 10^(2^i) or its reciprocal. The 0.1 row ends in C, not D, because the
    // tables truncate.
    const Row rows[] = {
        {__TAVf2003_tenpow, 0, 0xA000000000000000, -60},     {__TAVf2003_tenpow, 4, 0x8E1BC9BF04000000, -10},
        {__TAVf2003_tenpow, 8, 0xAA7EEBFB9DF9DE8D, 787},     {__TAVf2003_negtenpow, 0, 0xCCCCCCCCCCCCCCCC, -67},
        {__TAVf2003_negtenpow, 8, 0xC0314325637A1939, -914},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.table[r.i].significand, r.significand) << r.i;
        EXPECT_EQ(r.table[r.i].exponent, r.exponent) << r.i;
    }
}

TEST(PowerTable, ExtendedDoublesAreTruncatedPowers) {
    const Big one = from_u64(1);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const Big p = power_of_ten(1 << i);
        const ext_double up = __TAVf2003_tenpow[i], down = __TAVf2003_negtenpow[i];
        ASSERT_NE(up.significand >> 63, 0u);
        ASSERT_NE(down.significand >> 63, 0u);
        // sig * 2^e <= value < (sig + 1) * 2^e
        ASSERT_LE(compare_scaled(up.significand, up.exponent, p, one), 0);
        // Keeps significand + 1 in the next line from wrapping to 0.
        ASSERT_NE(up.significand, ~uint64_t{0});
        ASSERT_GT(compare_scaled(up.significand + 1, up.exponent, p, one), 0);
        // 10^16 is 5^16 * 2^16 and 5^16 takes 38 bits; 5^32 takes 75 and no longer fits.
        if (i <= 4) {
            ASSERT_EQ(compare_scaled(up.significand, up.exponent, p, one), 0);  // exact
        }
        ASSERT_LT(compare_scaled(down.significand, down.exponent, one, p), 0);        // 10^-n is not a binary fraction
        ASSERT_GT(compare_scaled(down.significand + 1, down.exponent, one, p), 0);
    }
}
