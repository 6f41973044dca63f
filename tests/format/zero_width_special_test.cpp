// Infinities and NaNs in exponent fields without a width: a whole spelling
// under every ROUND mode (the short one under NEAREST and PROCESSOR_DEFINED,
// the long one under the others), never a cut one or bytes that were never
// written (found by fuzzing: D0.0 under RU gave "-Infini" and "NaN" followed
// by stray bytes).  The E formatter treats them as it treats numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "korvo/decimal.h"
#include "korvo/format.h"
#include "write_statement.h"

namespace {

using korvo::test::test_record;

std::string written(const std::string &format, double x) {
    test_record r(8);
    std::memset(r.ctx.record, '#', 8);
    r.ctx.tidemark = 0;
    EXPECT_EQ(__TAVf2003_establish_format(&r.ctx, format.data(), static_cast<int64_t>(format.size()), 2), 0);
    EXPECT_EQ(__TAVf2003_fmt_write_d(&r.ctx, x), 0) << format;
    return r.text();
}

TEST(ZeroWidthSpecials, WholeSpellingUnderEveryRoundMode) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const char *round : {"RU", "RD", "RZ", "RN", "RC", "RP"})
        for (const char *edit : {"D0.0", "D0.3"}) {
            const std::string format = std::string("(") + round + "," + edit + ")";
            const bool short_form = round[1] == 'N' || round[1] == 'P';
            const std::string spelling = short_form ? "Inf" : "Infinity";
            EXPECT_EQ(written(format, inf), spelling) << format;
            EXPECT_EQ(written(format, -inf), "-" + spelling) << format;
            EXPECT_EQ(written(format, std::nan("")), "NaN") << format;
            EXPECT_EQ(written("(SP," + format.substr(1), inf), "+" + spelling) << format;
        }
}

// Into a caller's buffer: the rest blank without a width, and a buffer too
// short for the spelling refused as for a number.
TEST(ZeroWidthSpecials, TheEFormatterFillsOrRefusesTheBuffer) {
    const real_mode mode{1, 1, '.'};
    const edit_operands no_width{0, 2, -1, 1};
    char buffer[12];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(__TAVf2003_dd_format_E(buffer, nullptr, &no_width, &mode, 'E', 12, -HUGE_VAL, 0), 0);
    EXPECT_EQ(std::string(buffer, 12), "-Infinity   ");
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(__TAVf2003_dd_format_E(buffer, nullptr, &no_width, &mode, 'E', 5, -HUGE_VAL, 0), 100);
    const edit_operands width{6, 2, -1, 1};
    EXPECT_EQ(__TAVf2003_dd_format_E(buffer, nullptr, &width, &mode, 'E', 12, -HUGE_VAL, 0), 0);
    EXPECT_EQ(std::string(buffer, 6), "  -Inf");
}

}  // namespace
