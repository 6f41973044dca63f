// Conditions of item output that the statement does not handle end the
// program with the catalogue message.
#include <gtest/gtest.h>

#include <string>

#include "korvo/format.h"
#include "write_statement.h"

namespace {

using korvo::test::form;
using korvo::test::statement;

// The message is a piece of a regular expression, so a literal dot in it has to be escaped, as in
// G0\.d.
struct fatal_case {
    const char *format;
    bool logical;
    const char *message;
};

class UnhandledItemCondition : public ::testing::TestWithParam<fatal_case> {};

TEST_P(UnhandledItemCondition, ReportsTheCatalogueMessageAndAborts) {
    const fatal_case &c = GetParam();
    statement s(c.format, form::text);
    ASSERT_EQ(s.established, 0);
    // With no condition flag set, the error ends the program instead of coming back as a result
    // code.
    s.ctx.cond_flags = 0;
    // The statement runs in a child process, so the parent's context is not changed. The anchors
    // at both ends demand that nothing else is printed around the message.
    EXPECT_DEATH(c.logical ? __TAVf2003_fmt_write_l(&s.ctx, 1) : __TAVf2003_fmt_write_i(&s.ctx, 1),
                 std::string("^Runtime Error: ") + c.message + "\nProgram terminated by fatal I/O error\n$");
}

// Establishing accepts all of these formats, even I4.6 with more digits than columns. The mismatch
// is found only when the item arrives.
INSTANTIATE_TEST_SUITE_P(
    Items, UnhandledItemCondition,
    ::testing::Values(
        fatal_case{"(L2)", false, "Invalid edit descriptor for integer i/o-list item"},
        fatal_case{"(I4.6)", false, "Invalid edit descriptor for integer i/o-list item"},
        fatal_case{"(I3)", true, "Invalid edit descriptor for logical i/o-list item"},
        fatal_case{"(G0.2)", false, "Invalid edit descriptor G0\\.d for INTEGER input/output item"},
        fatal_case{"(G0.2)", true, "Invalid edit descriptor G0\\.d for LOGICAL input/output item"}));

}  // namespace
