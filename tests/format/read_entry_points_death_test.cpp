// Conditions of item input that the statement does not handle end the
// program with the catalogue message at the statement's position.
#include <gtest/gtest.h>

#include <string>

#include "korvo/format.h"
#include "read_statement.h"

namespace {

using namespace korvo::read_test;

struct fatal_case {
    const char *name;
    const char *record;
    const char *fmt;
    bool nonadvancing;
    const char *message;
};

void PrintTo(const fatal_case &c, std::ostream *os) { *os << c.name; }

// The numeric overflow rows fit their fields but not their items: 3000000000 fills I10 yet exceeds
// 2147483647, and 1E999 exceeds the largest double, about 1.8E308.
const fatal_case kFatalCases[] = {
    {"invalid_integer", "12x", "(I3)", false, "Invalid character in integer input field"},
    {"integer_overflow", "3000000000", "(I10)", false, "Input value too large for default INTEGER type"},
    {"real_sign_alone", "-  ", "(F3.0)", false, "Sign in a numeric input field not followed by any digits"},
    {"real_overflow", "1E999", "(F5.0)", false, "Floating overflow on real number input"},
    {"wrong_edit", "1", "(L1)", false, "Invalid edit descriptor for real i/o-list item"},
    // A nonadvancing READ that runs past its record without EOR= stops.
    {"end_of_record", "12", "(F5.0)", true, "End of record on internal file"},
};

class UnhandledInputCondition : public ::testing::TestWithParam<fatal_case> {};

TEST_P(UnhandledInputCondition, ReportsTheMessageAndAborts) {
    const fatal_case &c = GetParam();
    // The 0 takes the place where other tests pass kHandleAll, so no condition is handled and none
    // comes back as a return code.
    read_statement s({c.record}, c.fmt, form::text, 0);
    ASSERT_EQ(s.established, 0);
    if (c.nonadvancing) s->advance = 0;
    // The letter after the parenthesis picks the reader, so (L1) goes to the real one. A format
    // starting with a repeat count would go there too.
    const bool integer = c.fmt[1] == 'I';
    double d = 0;
    int32_t i = 0;
    // The read runs in a child process, so its abort does not end the test. The message enters the
    // pattern unescaped; one with regex characters would need escaping.
    EXPECT_DEATH(integer ? __TAVf2003_fmt_read_i(s.get(), &i) : __TAVf2003_fmt_read_d(s.get(), &d),
                 std::string("^Runtime Error: t\\.f90, line 7: ") + c.message +
                     "\nProgram terminated by I/O error on internal file\n$");
}

INSTANTIATE_TEST_SUITE_P(Items, UnhandledInputCondition, ::testing::ValuesIn(kFatalCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
