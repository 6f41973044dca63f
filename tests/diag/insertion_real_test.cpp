// The `$F` and `$G` insertions: the fast F and E texts for a double, the
// exact formatters for a double-double, written where the output stands
// without padding, whatever rounding mode the program has set.
#include "diag/insertion_real.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using korvo::diag::f_or_string_putdd;
using korvo::diag::write_real_insertion;

struct real_case {
    const char *name;
    double x;
    const char *text;
};

const real_case kCases[] = {
    {"tie_to_even", 0.25, ".2"},
    {"below_the_tie", 0.35, ".3"},
    {"above_the_tie", 0.45, ".5"},
    {"tiny", 1.0e-5, ".0"},
    {"negative_tiny", -1.0e-5, "-.0"},
    {"integer", 12345.0, "12345.0"},
    {"just_below_the_limit", 9.0e19, "90000000000000000000.0"},
    {"E_form", 1.0e20, "1.000000E+020"},
    {"small_negative", -2.5e-20, "-.0"},
    {"E_form_huge", -1.7976931348623157e308, "-1.797693E+308"},
    {"NaN", std::nan(""), "NaN"},
    {"minus_infinity", -HUGE_VAL, "-Inf"},
};

class RealInsertion : public ::testing::TestWithParam<real_case> {};

// Into a message sink: at its position, no padding, the position after it.
TEST_P(RealInsertion, AtTheSinkPosition) {
    const real_case &c = GetParam();
    std::vector<char> buffer(40, '#');
    message_sink sink{buffer.data(), 40, 3};
    write_real_insertion(nullptr, &sink, c.x);
    const std::string text = c.text;
    EXPECT_EQ(std::string(buffer.data(), 3 + text.size()), "###" + text);
    EXPECT_EQ(buffer[3 + text.size()], '#');
    EXPECT_EQ(sink.position, 3 + static_cast<int64_t>(text.size()));
}

// The text does not follow the program's floating-point rounding mode.
TEST_P(RealInsertion, OnAStreamInEveryRoundingMode) {
    const real_case &c = GetParam();
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        char *data = nullptr;
        size_t size = 0;
        FILE *stream = open_memstream(&data, &size);
        std::fputc('>', stream);
        std::fesetround(mode);
        write_real_insertion(stream, nullptr, c.x);
        std::fesetround(FE_TONEAREST);
        std::fclose(stream);
        EXPECT_EQ(std::string(data, size), std::string(">") + c.text) << mode;
        std::free(data);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, RealInsertion, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DoubleDoubleInsertion, AtTheSinkPositionWithoutPadding) {
    std::vector<char> buffer(40, '#');
    message_sink sink{buffer.data(), 40, 2};
    f_or_string_putdd(nullptr, &sink, 2.0, 0.375);
    EXPECT_EQ(std::string(buffer.data(), 6), "##2.4#");
    EXPECT_EQ(sink.position, 5);
}

}  // namespace
