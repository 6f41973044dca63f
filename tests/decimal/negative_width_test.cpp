// A negative width on the formatters: E, D and EN fields write nothing, into
// a caller's buffer or through a sink, for every value; an F field takes no
// fixed width; both targets agree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "korvo/decimal.h"

namespace {

struct collected {
    char_sink sink{};
    std::string text;
};

int32_t collect(char_sink *sink, char c) {
    reinterpret_cast<collected *>(sink)->text.push_back(c);
    return 0;
}

struct outcome {
    int32_t rc;
    std::string text;
};

// Into a buffer of 400 characters: what changed from the '#' fill.
outcome into_buffer(char letter, const edit_operands &ops, double x) {
    char buffer[400];
    std::memset(buffer, '#', sizeof buffer);
    const real_mode mode{4, 1, '.'};
    const int32_t rc = letter == 'F' ? __TAVf2003_dd_format_F(buffer, nullptr, &ops, &mode, sizeof buffer, x, 0)
                                     : __TAVf2003_dd_format_E(buffer, nullptr, &ops, &mode, letter, sizeof buffer, x, 0);
    std::string s(buffer, sizeof buffer);
    s.erase(s.find_last_not_of('#') == std::string::npos ? 0 : s.find_last_not_of('#') + 1);
    return {rc, s};
}

outcome through_sink(char letter, const edit_operands &ops, double x) {
    collected c;
    c.sink.put = collect;
    const real_mode mode{4, 1, '.'};
    const int32_t rc = letter == 'F' ? __TAVf2003_dd_format_F(nullptr, &c.sink, &ops, &mode, 0, x, 0)
                                     : __TAVf2003_dd_format_E(nullptr, &c.sink, &ops, &mode, letter, 0, x, 0);
    return {rc, c.text};
}

const double kValues[] = {0.0, -0.0, 1.5, -123.456, 1e300, 5e-324, std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
const int32_t kWidths[] = {-1, -2, -40, std::numeric_limits<int32_t>::min()};

class NegativeWidth : public ::testing::TestWithParam<char> {};

TEST_P(NegativeWidth, ExponentFormsWriteNothingOnEitherTarget) {
    const char letter = GetParam();
    for (int32_t w : kWidths)
        for (double x : kValues) {
            SCOPED_TRACE(std::to_string(w) + " " + std::to_string(x));
            const edit_operands ops{w, 3, -1, 1};
            const outcome buffer = into_buffer(letter, ops, x);
            const outcome sink = through_sink(letter, ops, x);
            EXPECT_EQ(buffer.rc, 0);
            EXPECT_EQ(buffer.text, "");
            EXPECT_EQ(sink.rc, 0);
            EXPECT_EQ(sink.text, "");
        }
}

INSTANTIATE_TEST_SUITE_P(Letters, NegativeWidth, ::testing::Values('E', 'D', 'N'),
                         [](const auto &info) { return std::string(1, info.param); });

// F takes a negative width as no fixed width at all: the minimal field
// without padding or asterisks, the same on both targets.
TEST(NegativeWidthF, NoFixedWidthOnBothTargets) {
    for (int32_t w : kWidths)
        for (double x : kValues) {
            if (!std::isfinite(x)) continue;
            SCOPED_TRACE(std::to_string(w) + " " + std::to_string(x));
            const edit_operands ops{w, 2, -1, 0};
            const outcome buffer = into_buffer('F', ops, x);
            const outcome sink = through_sink('F', ops, x);
            EXPECT_EQ(buffer.rc, 0);
            EXPECT_EQ(sink.rc, 0);
            EXPECT_EQ(buffer.text, sink.text);
            EXPECT_EQ(buffer.text.find_first_of(" *"), std::string::npos) << buffer.text;
        }
    EXPECT_EQ(into_buffer('F', {-1, 2, -1, 0}, -123.456).text, "-123.46");
    EXPECT_EQ(into_buffer('F', {-1, 2, -1, 0}, 0.5).text, "0.50");
}

}  // namespace
