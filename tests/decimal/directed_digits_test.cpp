// The digits of ROUND=UP, DOWN, ZERO and COMPATIBLE taken from a short
// product or from the nearest conversion at three more places agree with
// the exact formatters on every value, also where those leave them
// undecided (exact values, ties, values far below the field) and the exact
// route answers instead.
#include "decimal/directed_digits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "korvo/decimal.h"

namespace {

std::vector<double> values() {
    std::mt19937_64 random(8);
    std::vector<double> v = {0.5, 1.25, 0.125,  2.5,  1234.5, 999.96, 9.9996,      0.1,   1.0e-300, 1.0e300,
                             1.0, 9.5,  0.0625, 99.5, 1.0e22, 1.0e23, 123456789.0, 0.001, 7.0e-5,   4.9e-324};
    for (int j = 1; j <= 20; ++j) v.push_back(std::ldexp(static_cast<double>(2 * j + 1), -j));
    for (int p = -30; p <= 30; ++p) {
        const double t = std::pow(10.0, p);
        v.insert(v.end(), {t, std::nextafter(t, 0.0), std::nextafter(t, 1e308)});
    }
    for (int i = 0; i < 400; ++i) {
        const uint64_t exponent = 900 + random() % 250;
        v.push_back(std::bit_cast<double>((exponent << 52) | (random() & ((uint64_t{1} << 52) - 1))));
    }
    for (int i = 0; i < 100; ++i) v.push_back(static_cast<double>(random() % 100000) / 64.0);
    // Every binary exponent, subnormals, and integers near 2^64.
    for (int i = 0; i < 300; ++i) {
        const uint64_t exponent = random() % 2047;
        v.push_back(std::bit_cast<double>((exponent << 52) | (random() & ((uint64_t{1} << 52) - 1))));
    }
    for (int i = 0; i < 20; ++i) v.push_back(std::bit_cast<double>(random() & ((uint64_t{1} << 52) - 1)));
    for (int i = -3; i <= 3; ++i) v.push_back(std::ldexp(1.0, 64) + i * 4096.0);
    for (int p = 0; p <= 22; ++p) v.push_back(std::pow(10.0, p) * 3.0);
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) v.push_back(-v[i]);
    return v;
}

std::string exact_F(const edit_operands &ops, const real_mode &mode, double x) {
    char buffer[1400];
    std::memset(buffer, ' ', sizeof buffer);
    EXPECT_EQ(__TAVf2003_dd_format_F(buffer, nullptr, &ops, &mode, ops.w > 0 ? ops.w : sizeof buffer, x, 0),
              0);
    std::string s(buffer, ops.w > 0 ? static_cast<size_t>(ops.w) : sizeof buffer);
    const size_t first = s.find_first_not_of(' '), last = s.find_last_not_of(' ');
    return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

std::string exact_E(const edit_operands &ops, const real_mode &mode, double x) {
    char buffer[100];
    if (__TAVf2003_dd_format_E(buffer, nullptr, &ops, &mode, 'E', ops.w, x, 0) != 0) return "error";
    return std::string(buffer, static_cast<size_t>(ops.w));
}

class DirectedAgrees : public ::testing::TestWithParam<uint32_t> {};

TEST_P(DirectedAgrees, FTextsEqualTheExactFormatter) {
    const real_mode mode{GetParam(), 1, '.'};
    const edit_operands edits[] = {{8, 3, -1, 0},   {20, 6, -1, 0},  {5, 2, -1, 0},
                                   {3, 1, -1, 0},   {30, 20, -1, 0}, {12, 0, -1, 0},
                                   {40, 30, -1, 0}, {0, 3, -1, 0},   {0, 0, -1, 0}};
    for (double x : values())
        for (const edit_operands &ops : edits) {
            char buffer[1400];
            const int32_t n = __TAVf2003_d_format_F(&ops, &mode, buffer, sizeof buffer, nullptr, x);
            // d_format_F gives the text without padding: the field is the
            // text right-justified, or asterisks when it is too wide.
            std::string fast(buffer, static_cast<size_t>(n));
            if (ops.w > 0 && n > ops.w) fast.assign(static_cast<size_t>(ops.w), '*');
            EXPECT_EQ(fast, exact_F(ops, mode, x)) << std::hexfloat << x << " F" << ops.w << "." << ops.d;
        }
}

TEST_P(DirectedAgrees, ETextsEqualTheExactFormatter) {
    const real_mode mode{GetParam(), 0, '.'};
    const edit_operands edits[] = {{24, 16, -1, 1}, {12, 4, -1, 0},  {14, 5, -1, -2}, {14, 5, -1, 3},
                                   {10, 3, 1, 0},   {50, 39, -1, 1}, {12, 4, 3, 1},   {9, 2, -1, 0}};
    for (double x : values())
        for (const edit_operands &ops : edits) {
            char buffer[100];
            int32_t status = 0;
            const int32_t n = __TAVf2003_d_format_E(&ops, &mode, 'E', buffer, ops.w, &status, x);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), exact_E(ops, mode, x))
                << std::hexfloat << x << " E" << ops.w << "." << ops.d << " k " << ops.k;
        }
}

std::string mode_name(const ::testing::TestParamInfo<uint32_t> &info) {
    const char *names[] = {"", "up", "down", "zero", "", "compatible"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Modes, DirectedAgrees, ::testing::Values(1u, 2u, 3u, 5u), mode_name);

// Up to 17 digits (and integer parts below 2^64) the short product decides
// exact values and ties; beyond, three more places of the nearest digits
// decide, or leave the digits to the exact route.
TEST(DirectedDigits, ShortProductAndThreeMorePlaces) {
    char digits[64];
    int32_t e = 0, n = 0;
    ASSERT_TRUE(korvo::decimal::directed_scientific(0.5, 4, 1, digits, &e));
    EXPECT_EQ(std::string(digits, 4), "5000");
    EXPECT_EQ(e, -1);
    ASSERT_TRUE(korvo::decimal::directed_fixed(-1.25, 2, 2, digits, &n));
    EXPECT_EQ(std::string(digits, static_cast<size_t>(n)), "125");
    ASSERT_TRUE(korvo::decimal::directed_fixed(0.125, 2, 5, digits, &n));
    EXPECT_EQ(std::string(digits, static_cast<size_t>(n)), "13");
    ASSERT_TRUE(korvo::decimal::directed_scientific(0.1, 3, 1, digits, &e));
    EXPECT_EQ(std::string(digits, 3), "101");
    ASSERT_TRUE(korvo::decimal::directed_scientific(0.1, 3, 3, digits, &e));
    EXPECT_EQ(std::string(digits, 3), "100");
    // Exact values past 17 digits: the three places are 000.
    EXPECT_FALSE(korvo::decimal::directed_scientific(0.5, 20, 1, digits, &e));
    // A value far below the field.
    EXPECT_FALSE(korvo::decimal::directed_fixed(1.0e-30, 3, 1, digits, &n));
    // Three places of 0.1 after 18 digits are 055: decided.
    ASSERT_TRUE(korvo::decimal::directed_scientific(0.1, 18, 1, digits, &e));
    EXPECT_EQ(std::string(digits, 18), "100000000000000006");
    EXPECT_EQ(e, -1);
    ASSERT_TRUE(korvo::decimal::directed_scientific(-0.1, 18, 3, digits, &e));
    EXPECT_EQ(std::string(digits, 18), "100000000000000005");
    // The carry into a new power of ten.
    ASSERT_TRUE(korvo::decimal::directed_scientific(9.9996, 3, 1, digits, &e));
    EXPECT_EQ(std::string(digits, 3), "100");
    EXPECT_EQ(e, 1);
    ASSERT_TRUE(korvo::decimal::directed_fixed(9.9996, 2, 1, digits, &n));
    EXPECT_EQ(std::string(digits, static_cast<size_t>(n)), "1000");
    ASSERT_TRUE(korvo::decimal::directed_scientific(9.9996, 20, 1, digits, &e));
    EXPECT_EQ(e, 0);
}

}  // namespace
