/*
 * Checks the comparison of a counted value with a keyword: letter case and trailing blanks make no
 * difference, while leading blanks, tabs and missing or extra letters do.
 */
#include <gtest/gtest.h>

#include <string>

#include "korvo/format.h"

namespace {

TEST(KeywordComparison, CaseAndTrailingBlanks) {
    struct row {
        std::string value;
        const char *keyword;
        int32_t equal;
    };
    const row rows[] = {
        {"COMMA", "COMMA", 1},
        {"comma", "COMMA", 1},
        {"CoMmA   ", "COMMA", 1},
        {" COMMA", "COMMA", 0},
        {"COMM", "COMMA", 0},
        {"COMMAS", "COMMA", 0},
        {"COMMA x", "COMMA", 0},
        {"", "NO", 0},
        {"no\t", "NO", 0},
        {"YES", "YES", 1},
        {"", "", 1},
        {"   ", "", 1},
        {"PROCESSOR_defined", "PROCESSOR_DEFINED", 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.value);
        EXPECT_EQ(__TAVf2003_str_eq_keyw(r.value.data(), static_cast<int64_t>(r.value.size()), r.keyword),
                  r.equal);
    }
}

TEST(KeywordComparison, LengthBoundsTheValue) {
    const char text[] = "NOPE";
    // The text goes on with PE, but a length of 2 leaves just NO to compare. With length 0 nothing
    // is left to match the keyword.
    EXPECT_EQ(__TAVf2003_str_eq_keyw(text, 2, "NO"), 1);
    EXPECT_EQ(__TAVf2003_str_eq_keyw(text, 0, "NO"), 0);
}

}  // namespace
