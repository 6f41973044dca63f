// E fields with exponent fields of many digits: every digit written in
// place under every ROUND mode (found by fuzzing: E112.4E32 overran the
// fast route's exponent text on the stack).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "korvo/format.h"
#include "write_statement.h"

namespace {

using korvo::test::test_record;

std::string written(const std::string &format, double x) {
    test_record r(8);
    r.ctx.tidemark = 0;
    EXPECT_EQ(__TAVf2003_establish_format(&r.ctx, format.data(), static_cast<int64_t>(format.size()), 2), 0);
    EXPECT_EQ(__TAVf2003_fmt_write_d(&r.ctx, x), 0) << format;
    return r.text();
}

class WideExponent : public ::testing::TestWithParam<int> {};

TEST_P(WideExponent, EveryDigitInPlace) {
    const int ew = GetParam();
    for (const char *round : {"RN", "RP", "RC", "RU", "RD", "RZ"}) {
        char format[40];
        std::snprintf(format, sizeof format, "(%s,E%d.4E%d)", round, ew + 12, ew);
        std::string expected(static_cast<size_t>(ew + 12), '0');
        std::memcpy(expected.data(), "   -0.1250E+", 12);
        expected.back() = '1';
        // -1.25 is exact, so that every mode gives the same digits.
        EXPECT_EQ(written(format, -1.25), expected) << format;
    }
}

INSTANTIATE_TEST_SUITE_P(Digits, WideExponent, ::testing::Values(2, 20, 29, 30, 31, 32, 40, 100),
                         [](const auto &info) { return std::string("E").append(std::to_string(info.param)); });

}  // namespace
