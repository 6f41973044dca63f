// The fast F and E texts as the exported conversions give them: into the
// caller's buffer of the size it names, with the owed zeros, the statuses,
// and the process ending when the buffer is too small.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "korvo/decimal.h"

namespace {

constexpr real_mode kNearest{4, 1, '.'};

struct text {
    int32_t length;
    int32_t owed_or_status;
    std::string chars;
};

// The conversion into a heap buffer of exactly `size` bytes, so that a
// store past it is caught.
text fixed(edit_operands ops, double x, int64_t size = 656, bool with_owed = true,
           real_mode mode = kNearest) {
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(size)]);
    int32_t owed = -1;
    const int32_t n = __TAVf2003_d_format_F(&ops, &mode, buffer.get(), size, with_owed ? &owed : nullptr, x);
    return {n, owed, std::string(buffer.get(), static_cast<size_t>(n))};
}

text exponent(edit_operands ops, double x, int64_t size, char letter = 'E', real_mode mode = kNearest) {
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(size)]);
    int32_t status = -1;
    const int32_t n = __TAVf2003_d_format_E(&ops, &mode, letter, buffer.get(), size, &status, x);
    return {n, status, std::string(buffer.get(), static_cast<size_t>(n))};
}

TEST(FastF, SizeIsTheBufferNotTheWidth) {
    // Narrow and minimal fields in a buffer of 656 characters.
    EXPECT_EQ(fixed({2, 1, -1, 0}, 0.25).chars, ".2");
    EXPECT_EQ(fixed({0, 2, -1, 0}, 0.5).chars, ".50");
    EXPECT_EQ(fixed({0, 0, -1, 0}, 2.5).chars, "2.");
    EXPECT_EQ(fixed({8, 3, -1, 0}, -1.0).chars, "-1.000");
    EXPECT_EQ(fixed({0, 1, 0, 0}, 1.0e19, 99, false).chars, "10000000000000000000.0");
}

TEST(FastF, OwedZerosBeyondTheConvertedDigits) {
    const text t = fixed({400, 380, -1, 0}, 0.5);
    EXPECT_EQ(t.length, 346);
    EXPECT_EQ(t.owed_or_status, 36);
    EXPECT_EQ(t.chars, std::string("0.5").append(343, '0'));
    // Without the out-parameter every digit is in the text.
    const text all = fixed({400, 380, -1, 0}, 0.5, 656, false);
    EXPECT_EQ(all.length, 382);
    // The optional zero goes when the text and the owed zeros are one
    // character too wide.
    const text drop = fixed({346, 345, -1, 0}, 0.5);
    EXPECT_EQ(drop.chars, std::string(".5").append(343, '0'));
    EXPECT_EQ(drop.owed_or_status, 1);
}

TEST(FastF, InfinitiesAndNaNsRightJustified) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(fixed({10, 0, -1, 0}, inf).chars, "  Infinity");
    EXPECT_EQ(fixed({5, 0, -1, 0}, -inf).chars, " -Inf");
    EXPECT_EQ(fixed({0, 1, -1, 0}, inf).chars, "Inf");
    EXPECT_EQ(fixed({2, 1, -1, 0}, std::nan("")).chars, "**");
    EXPECT_EQ(fixed({3, 1, -1, 0}, -inf).chars, "***");
    // No fixed width at all is the minimal text, never a negative length.
    EXPECT_EQ(fixed({-1, 1, -1, 0}, inf).chars, "Inf");
}

TEST(FastF, OtherModesTakeTheExactText) {
    const real_mode up{1, 1, ','};
    EXPECT_EQ(fixed({8, 2, -1, 0}, 1.001, 656, true, up).chars, "1,01");
    EXPECT_EQ(fixed({0, 1, -1, 0}, 9.96, 656, true, up).chars, "10,0");
    const real_mode plus{4, 0, '.'};
    EXPECT_EQ(fixed({0, 2, -1, 0}, 0.125, 656, true, plus).chars, "+.12");
}

TEST(FastF, ScaledBeyondTheDoubleRange) {
    EXPECT_EQ(fixed({0, 0, -1, 300}, 1.0e10).chars, std::string("1").append(310, '0').append("."));
    EXPECT_EQ(fixed({20, 2, -1, 10}, 1.0e300).chars, std::string(20, '*'));
}

TEST(FastE, ExactSizeBuffers) {
    // 1PE31.25 of 1e-100: all 31 characters, nothing past them.
    EXPECT_EQ(exponent({31, 25, -1, 1}, 1.0e-100, 31).chars, "1.0000000000000000199918998-100");
    EXPECT_EQ(exponent({10, 3, -1, 0}, 1234.5, 10).chars, " 0.123E+04");
    EXPECT_EQ(exponent({13, 6, 3, 1}, 1.0e25, 13).chars, "1.000000E+025");
    EXPECT_EQ(exponent({0, 3, -1, 0}, -1234.5, 10).chars, "-0.123E+04");
    EXPECT_EQ(exponent({10, 3, -1, 0}, 1.0e150, 10, 'D').chars, " 0.100+151");
}

TEST(FastE, MoreThanFortyOneSignificantDigits) {
    EXPECT_EQ(exponent({60, 50, -1, 45}, 1.0 / 3.0, 60).chars,
              "    333333333333333314829616256247390992939470000.000000E-45");
    const text k0 = exponent({60, 50, -1, 0}, 1.0 / 3.0, 60);
    EXPECT_EQ(k0.chars, "    0.33333333333333331482961625624739099293947000000000E+00");
}

TEST(FastE, Statuses) {
    const text scale = exponent({10, 3, -1, 5}, 1.0, 10);
    EXPECT_EQ(scale.length, 0);
    EXPECT_EQ(scale.owed_or_status, 102);
    const text wide = exponent({1010, 1000, -1, 1000}, 1.0e-300, 1010);
    EXPECT_EQ(wide.length, 0);
    EXPECT_EQ(wide.owed_or_status, 103);
    // The same exponent with Ee fits.
    EXPECT_EQ(exponent({1012, 1000, 4, 1000}, 1.0e-300, 1012).owed_or_status, 0);
    // Other modes report the exact formatter's result.
    const real_mode down{2, 1, '.'};
    EXPECT_EQ(exponent({10, 3, -1, 5}, 1.0, 10, 'E', down).owed_or_status, 102);
    EXPECT_EQ(exponent({10, 3, -1, 0}, -1.0001, 10, 'E', down).chars, "-0.101E+01");
}

TEST(FastTextDeath, BufferTooSmall) {
    const edit_operands wide{20, 2, -1, 0};
    char buffer[16];
    EXPECT_DEATH(__TAVf2003_d_format_F(&wide, &kNearest, buffer, sizeof buffer, nullptr, 1.0),
                 "d_format_F buffer too small");
    const edit_operands minimal{0, 2, -1, 0};
    EXPECT_DEATH(__TAVf2003_d_format_F(&minimal, &kNearest, buffer, sizeof buffer, nullptr, 1.0e300),
                 "d_format_F buffer too small");
    int32_t status = 0;
    EXPECT_DEATH(__TAVf2003_d_format_E(&wide, &kNearest, 'E', buffer, sizeof buffer, &status, 1.0),
                 "d_format_E buffer too small");
}

}  // namespace
