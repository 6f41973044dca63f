// A malformed format in a statement that does not handle errors ends the
// program with the catalogue message at the statement's source position.
#include <gtest/gtest.h>

#include <string>

#include "walk_harness.h"

using korvo_test::exact_copy;
using korvo_test::statement;

namespace {

// The exact report as a regular expression.
std::string exactly(const std::string &text) {
    // EXPECT_DEATH accepts a match anywhere in the error output, so the anchors are needed to
    // reject additional text before or after the report.
    std::string re = "^";
    for (char c : text) {
        // The messages contain parentheses and dots, which would otherwise act as operators. For
        // example, prog.f90 becomes prog\.f90.
        if (std::string("\\.^$|()[]{}*+?").find(c) != std::string::npos) re += '\\';
        re += c;
    }
    return re + "$";
}

// The position text must bring its own trailing colon and blank, so that an empty one leaves no
// gap.
std::string report(const std::string &where, const std::string &message) {
    return exactly("Runtime Error: " + where + message + "\nProgram terminated by fatal I/O error\n");
}

enum form { text, edit_list };

// Establishes fmt in a statement without ERR= or IOSTAT= and writes items.
void run(const char *fmt, form how, int items, const char *file = "prog.f90") {
    // The second argument selects a statement that does not handle errors, which makes a failure
    // terminate the process.
    statement s(8, false);
    s.ctx.source_file = file;
    s.ctx.source_line = 12;
    exact_copy f(fmt);
    int32_t rc = how == text ? __TAVf2003_establish_format(&s.ctx, f.p, f.len, 2)
                             : __TAVf2003_establish_format_internal(&s.ctx, f.p, f.len, 2);
    // Some defects lie behind the first data edit and surface only when an item moves the walk
    // onward.
    for (int i = 0; i < items && rc == 0; ++i) rc = korvo_test::write_item(&s.ctx, "1");
}

struct fatal_case {
    const char *format;
    // Number of items to write before the defect is met; 0 means that opening the format already
    // fails.
    int items;
    const char *message;
};

// In (I5 the opening stops at I5 and succeeds, so one item is needed to reach the missing
// parenthesis. 2147483648 is one more than the largest 32-bit signed integer.
const fatal_case fatal_cases[] = {
    {"I5)", 0, "Format specification begins with 'I' instead of left parenthesis"},
    {"(I5", 1, "Format specification does not end with a right parenthesis"},
    {"(Q)", 0, "Invalid edit descriptor beginning with 'Q'"},
    {"(3,I5)", 0, "No edit descriptor following repeat factor"},
    {"(2(*(X)))", 0, "No data edit descriptor in unlimited format item"},
    {"(F10)", 0, "Expected decimal point in format specification"},
    {"(I5,'ab)", 1, "Character string edit descriptor does not terminate before format end"},
    {"(X)", 1, "No data edit descriptor in tail of format specification after reversion"},
    {"(I2147483648)", 0, "Expected integer literal constant in format specification"},
};

TEST(MalformedDeath, TextForm) {
    for (const fatal_case &c : fatal_cases) {
        SCOPED_TRACE(c.format);
        // The statement runs in a child process, so the loop carries on after each termination.
        EXPECT_DEATH(run(c.format, text, c.items), report("prog.f90, line 12: ", c.message));
    }
}

TEST(MalformedDeath, EditListForm) {
    for (const fatal_case &c : fatal_cases) {
        SCOPED_TRACE(c.format);
        EXPECT_DEATH(run(c.format, edit_list, c.items), report("prog.f90, line 12: ", c.message));
    }
}

TEST(MalformedDeath, WithoutASourcePosition) {
    EXPECT_DEATH(run("(G0.3E2)", text, 0, nullptr), report("", "Unexpected exponent for G0 edit descriptor"));
}

}  // namespace
