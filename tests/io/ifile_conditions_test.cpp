// Conditions raised on internal files: the messages a handled condition
// leaves in IOMSG=, and the report and termination of an unhandled one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "ifile_harness.h"
#include "iwrite_statement.h"
#include "korvo/conditions.h"

namespace {

using namespace korvo_ifile_test;

// Drives single reads and writes on internal files into five conditions and checks both ways each
// can end. A table pairs every statement with its code and message, and run() carries the
// statement out with the flags and message variable it is given. One test sets just the flag that
// handles the code and looks at the result, __TAVf2003_iostat and the message. The other sets the
// remaining two flags and expects the process to end with a report.
enum class stmt { write_overflow, write_past_last, read_past_last, read_empty, read_short };

struct condition_case {
    stmt what;
    int32_t code;
    const char *message;
};

// Runs one statement that meets the condition, with the given condition
// flags and IOMSG variable; returns its result.
int32_t run(stmt what, uint32_t flags, char *iomsg, int64_t iomsg_len) {
    static char var[5];
    // Refilled on each call because the variable is static and the write cases can change it.
    std::memcpy(var, "12345", 5);
    descriptor d;
    context k;
    switch (what) {
        case stmt::write_overflow:
        case stmt::write_past_last: {
            __TAVf2003_scalar_ifilex(d.get(), var, 5, 10);
            if (int32_t rc =
                    __TAVf2003_write_ifile_line("prog.f90", 12, k.get(), d.get(), iomsg, iomsg_len, flags))
                return rc;
            // Six characters meet a record of five and give 100. In the other case each item fits,
            // but the slash asks for a second record and a scalar has just one, which gives 101.
            return what == stmt::write_overflow ? write_body(k.get(), "(A)", form::text, {A("ABCDEF")})
                                                : write_body(k.get(), "(A/A)", form::text, {A("x"), A("y")});
        }
        case stmt::read_past_last:
        case stmt::read_short: {
            __TAVf2003_scalar_ifilex(d.get(), var, 5, 10);
            if (int32_t rc = __TAVf2003_read_internal_file_line("prog.f90", 12, k.get(), d.get(), iomsg,
                                                                iomsg_len, flags))
                return rc;
            // The slash steps past the sole record and gives -1; T9 moves to offset 8 in a record
            // of 5 characters and gives -2.
            const char *fmt = what == stmt::read_past_last ? "(/)" : "(T9,A1)";
            if (int32_t rc =
                    __TAVf2003_establish_format(k.get(), fmt, static_cast<int64_t>(std::strlen(fmt)), 1))
                return rc;
            // PAD is NO because an internal file pads by default, and a padding statement passes
            // over a move beyond the record end without a condition.
            if (int32_t rc = __TAVf2003_set_ioctx(k.get(), nullptr, 0, nullptr, 0, "NO", 2, nullptr, 0,
                                                  nullptr, 0, nullptr, 0))
                return rc;
            if (int32_t rc = korvo::format::next_data_edit(k.get(), korvo::format::MODE_INPUT)) return rc;
            return korvo::format::catch_up(k.get(), korvo::format::MODE_INPUT);
        }
        case stmt::read_empty: {
            // Extents 3 and 0 make no element, so the start of the statement already returns -1
            // and no format is needed.
            const auto words = array_words(var, 5, {3, 0}, {5, 15});
            __TAVf2003_array_ifilex(d.get(), 2, words.data(), 10);
            return __TAVf2003_read_internal_file_line("prog.f90", 12, k.get(), d.get(), iomsg, iomsg_len,
                                                      flags);
        }
    }
    return -99;
}

const condition_case kConditions[] = {
    {stmt::write_overflow, 100, "Buffer overflow on output"},
    {stmt::write_past_last, 101, "Internal file overflow"},
    {stmt::read_past_last, -1, "End of internal file"},
    {stmt::read_empty, -1, "End of internal file"},
    {stmt::read_short, -2, "End of record on internal file"},
};

uint32_t flag_for(int32_t code) {
    return code == -1 ? KORVO_COND_END : code == -2 ? KORVO_COND_EOR : KORVO_COND_ERR;
}

TEST(IfileConditions, HandledConditionFillsIomsg) {
    for (const auto &c : kConditions) {
        char iomsg[30];
        std::memset(iomsg, '?', sizeof iomsg);
        // Cleared each time, since two neighbouring cases both expect -1 and a value left by the
        // first would satisfy the second.
        __TAVf2003_iostat = 0;
        EXPECT_EQ(run(c.what, flag_for(c.code), iomsg, sizeof iomsg), c.code) << c.message;
        EXPECT_EQ(__TAVf2003_iostat, c.code);
        std::string want = c.message;
        // A message is blank-padded to the variable: 25 characters plus 5 blanks for code 100,
        // while the text for -2 fills all 30.
        want.resize(sizeof iomsg, ' ');
        EXPECT_EQ(std::string(iomsg, sizeof iomsg), want);
    }
}

TEST(IfileConditionsDeathTest, UnhandledConditionReportsAndTerminates) {
    for (const auto &c : kConditions) {
        const std::string expected = std::string("^Runtime Error: prog\\.f90, line 12: ") + c.message +
                                     "\nProgram terminated by I/O error on internal file\n$";
        // The other two flags stay set, which shows that handling one class of condition does not
        // catch another.
        EXPECT_DEATH(run(c.what, kHandleAll & ~flag_for(c.code), nullptr, 0), expected) << c.message;
    }
}

}  // namespace
