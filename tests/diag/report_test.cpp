// Run-time error reports: prefix, positions, the messages without prefix,
// messages into character variables, the reporting gate, and the exact text
// of every terminating report.
#include "diag/report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <string>

#include "diag/message.h"
#include "diag/terminate.h"
#include "korvo/conditions.h"
#include "korvo/diag.h"
#include "report_support.h"

namespace {

using korvo::test::captured_reports;
using korvo::test::exactly;

// The bytes are written as hex escapes so that the comparison does not depend on how this source
// file is encoded. A hex escape swallows every hex digit after it, so plain text added behind one
// has to start a new literal.
const std::string japanese_prefix = "\x8E\xC0\x8D\x73\x8E\x9E\x83\x47\x83\x89\x81\x5B\x3A\x20";
// "致命的なエラーでプログラムが終了しました" and a newline, in Shift_JIS.
const std::string japanese_closing_line =
    "\x92\x76\x96\xBD\x93\x49\x82\xC8\x83\x47\x83\x89\x81\x5B\x82\xC5\x83\x76\x83\x8D\x83\x4F\x83\x89\x83\x80"
    "\x82\xAA\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n";
// Terminating reports write this line after their message. A test that expects a report without it
// shows that termination stopped before reaching that point.
const std::string closing_line = "Program terminated by fatal error\n";

class Reports : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test starts as the first report of a run: no pause.
        korvo::diag::threadlock = 0;
        // With a line number of 0 no traceback is written, so the terminating reports tested here
        // end at the closing line.
        __TAVf2003_lineno = 0;
    }
    // The language is process-wide state. Without the reset, a test that selected Japanese would
    // change the prefix expected by the tests after it.
    void TearDown() override { __TAVf2003_rt_set_language(0); }
};

// Packs loose arguments into a va_list, so that the list form of the report can be called with the
// same arguments as the variadic one. Arguments pass through the ellipsis unconverted, so the
// caller must give each one the width that its message expects.
void report_with_list(const char *file, int32_t line, int32_t number, ...) {
    va_list args;
    va_start(args, number);
    __TAVf2003_rterr1v(file, line, number, args);
    va_end(args);
}

// Does the same for messages into a character variable. The length counts the characters of the
// variable, with no extra place for a terminating null.
void string_with_list(char *buffer, int64_t length, int32_t number, ...) {
    va_list args;
    va_start(args, number);
    __TAVf2003_rtstringv(buffer, length, number, args);
    va_end(args);
}

// The expected text is the whole output, newline included, so stray characters before or after the
// message also fail the test.
struct position_case {
    const char *file;
    int32_t line;
    const char *expected;
};

TEST_F(Reports, PositionFormsBeforeTheMessage) {
    const position_case cases[] = {
        {"prog.f90", 12, "Runtime Error: prog.f90, line 12: Attempt to DEALLOCATE an undefined pointer\n"},
        {"prog.f90", -3, "Runtime Error: prog.f90, line -3: Attempt to DEALLOCATE an undefined pointer\n"},
        {"prog.f90", 0, "Runtime Error: prog.f90:Attempt to DEALLOCATE an undefined pointer\n"},
        {nullptr, 12, "Runtime Error: Attempt to DEALLOCATE an undefined pointer\n"},
    };
    for (const auto &c : cases) {
        for (bool with_list : {false, true}) {
            // A new capture for each pass keeps the text down to one report. With a shared one,
            // the second form would be compared against both outputs.
            captured_reports reports;
            if (with_list)
                report_with_list(c.file, c.line, 49);
            else
                __TAVf2003_rterr1(c.file, c.line, 49);
            EXPECT_EQ(reports.text(), c.expected) << (c.file ? c.file : "(null)") << " line " << c.line;
        }
    }
}

TEST_F(Reports, InsertionsReachTheMessageFromBothArgumentForms) {
    const char *expected =
        "Runtime Error: a.f90, line 3: Vector subscript for rank 2 of A has extent 5 instead of 7\n";
    captured_reports first;
    // The arguments fill the message in order: 2 is the rank, A the name, 5 the extent found and 7
    // the one wanted. The braces fix the extents at 64 bits, since a plain 5 would go through the
    // ellipsis as an int.
    __TAVf2003_rterr1("a.f90", 3, 48, 2, "A", int64_t{5}, int64_t{7});
    EXPECT_EQ(first.text(), expected);
    captured_reports second;
    report_with_list("a.f90", 3, 48, 2, "A", int64_t{5}, int64_t{7});
    EXPECT_EQ(second.text(), expected);
}

TEST_F(Reports, WithoutAnErrorFileReportsGoToStandardError) {
    FILE *saved = __TAVf2003_runtime_error_file;
    // A null error file selects standard error. The pointer is global, so the old value is put
    // back before the comparison.
    __TAVf2003_runtime_error_file = nullptr;
    ::testing::internal::CaptureStderr();
    __TAVf2003_rterr1("prog.f90", 12, 49);
    __TAVf2003_rtmsg(155);
    const std::string text = ::testing::internal::GetCapturedStderr();
    __TAVf2003_runtime_error_file = saved;
    EXPECT_EQ(
        text,
        "Runtime Error: prog.f90, line 12: Attempt to DEALLOCATE an undefined pointer\nOut of memory\n");
}

TEST_F(Reports, MessagesWithoutPrefix) {
    captured_reports reports;
    // Writes the prefix alone. The two calls that follow add their messages without a newline, and
    // the message numbered 321 ends the line, so four calls make one line. Message 49 then starts
    // a new line and gets no prefix of its own.
    __TAVf2003_rtmsg_start();
    __TAVf2003_rtmsg_nocrlf(320, 5);
    __TAVf2003_rtmsg_nocrlf(155);
    __TAVf2003_rtmsg(321);
    __TAVf2003_rtmsg(49);
    const std::string expected =
        "Runtime Error: End of file on unit 5Out of memoryEnd of internal file\n"
        "Attempt to DEALLOCATE an undefined pointer\n";
    EXPECT_EQ(reports.text(), expected);

    captured_reports other;
    // The stream passed in receives the text. The first capture is compared again afterwards,
    // because its text is cumulative and would show an extra message.
    __TAVf2003_rtmsg_file_nocrlf(other.stream(), 322, 6);
    EXPECT_EQ(other.text(), "End of record on unit 6");
    EXPECT_EQ(reports.text(), expected) << "nothing more went to the error file";
}

TEST_F(Reports, OnlyReportsWithAPrefixPassTheGate) {
    captured_reports reports;
    __TAVf2003_rtmsg(155);
    __TAVf2003_rtmsg_nocrlf(155);
    __TAVf2003_rtmsg_file_nocrlf(reports.stream(), 155);
    // Eight characters are fewer than "Out of memory" needs. The contents do not matter here, only
    // that writing into a variable leaves the gate count at 0.
    char buffer[8];
    __TAVf2003_rtstring(buffer, sizeof buffer, 155);
    EXPECT_EQ(korvo::diag::threadlock.load(), 0u);
    // Writing the prefix alone counts as a report, as do the variadic form and the list form,
    // which brings the count from 0 to 3.
    __TAVf2003_rtmsg_start();
    __TAVf2003_rterr1(nullptr, 0, 155);
    report_with_list(nullptr, 0, 155);
    EXPECT_EQ(korvo::diag::threadlock.load(), 3u);
}

// The result tells whether the caller has to pause: false when the count was 0, true afterwards.
// Each call adds one to the count, so three calls leave 3.
TEST_F(Reports, TheFirstReportPassesTheGateAndEveryLaterOnePauses) {
    EXPECT_FALSE(korvo::diag::pass_gate());
    EXPECT_TRUE(korvo::diag::pass_gate());
    EXPECT_TRUE(korvo::diag::pass_gate());
    EXPECT_EQ(korvo::diag::threadlock.load(), 3u);
}

// The expected text has exactly as many characters as the variable: cut when the message is too
// long, filled with blanks when it is too short.
struct string_case {
    int32_t unit;
    int64_t length;
    std::string expected;
};

TEST_F(Reports, MessageIntoACharacterVariable) {
    // "End of file on unit 5" is 21 characters: 9 blanks follow in 30.
    const string_case cases[] = {
        {5, 10, "End of fil"},
        {5, 30, "End of file on unit 5" + std::string(9, ' ')},
        {10, 30, "End of file on unit 10" + std::string(8, ' ')},
        {10, 22, "End of file on unit 10"},
        {10, 1, "E"},
    };
    for (const auto &c : cases) {
        for (bool with_list : {false, true}) {
            // Four guard characters follow the variable. They must survive, which also proves that
            // no terminating null is written: with length 10 the buffer ends up as "End of
            // fil####".
            std::string buffer(c.length + 4, '#');
            if (with_list)
                string_with_list(buffer.data(), c.length, 320, c.unit);
            else
                __TAVf2003_rtstring(buffer.data(), c.length, 320, c.unit);
            EXPECT_EQ(buffer, c.expected + "####") << "unit " << c.unit << " into " << c.length;
        }
    }
}

// Length 0 leaves no room even for a blank or a terminating null, so all four characters must
// stay.
TEST_F(Reports, AVariableOfNoCharactersIsLeftAlone) {
    char buffer[4] = {'a', 'b', 'c', 'd'};
    __TAVf2003_rtstring(buffer, 0, 320, 5);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
}

TEST_F(Reports, JapanesePrefixFollowsTheLanguage) {
    // The order switches to Japanese, back, and to it again, so a prefix remembered from the first
    // use would be noticed. Language 2 gets the English prefix.
    for (int32_t language : {1, 0, 1, 2}) {
        __TAVf2003_rt_set_language(language);
        captured_reports reports;
        __TAVf2003_rterr1("prog.f90", 12, 155);
        // The message text is fetched after the switch and so follows the language in force. Only
        // the prefix and the position are compared with fixed text.
        const std::string expected = (language == 1 ? japanese_prefix : "Runtime Error: ") +
                                     "prog.f90, line 12: " + korvo::diag::message_text(155) + "\n";
        EXPECT_EQ(reports.text(), expected) << "language " << language;
    }
}

// ---- Terminating reports ---------------------------------------------------

using ReportsDeathTest = Reports;

// EXPECT_DEATH runs each statement in a child process, matches what it wrote to standard error,
// and also requires an unsuccessful exit. State changed inside the statement does not reach this
// process.
TEST_F(ReportsDeathTest, FatalReportAtAPosition) {
    EXPECT_DEATH(__TAVf2003_rterr("prog.f90", 12, 49),
                 exactly("Runtime Error: prog.f90, line 12: Attempt to DEALLOCATE an undefined pointer\n" +
                         closing_line));
    EXPECT_DEATH(
        __TAVf2003_rterr("prog.f90", 0, 49),
        exactly("Runtime Error: prog.f90:Attempt to DEALLOCATE an undefined pointer\n" + closing_line));
    EXPECT_DEATH(__TAVf2003_rterr(nullptr, 12, 49),
                 exactly("Runtime Error: Attempt to DEALLOCATE an undefined pointer\n" + closing_line));
}

TEST_F(ReportsDeathTest, FatalReportWithoutPosition) {
    // The first form writes the prefix but no position, the second leaves out the prefix as well.
    // Both go on to the closing line.
    EXPECT_DEATH(__TAVf2003_rtcrash(155), exactly("Runtime Error: Out of memory\n" + closing_line));
    EXPECT_DEATH(__TAVf2003_rtcrash2(155), exactly("Out of memory\n" + closing_line));
    EXPECT_DEATH(__TAVf2003_rtcrash(320, 7),
                 exactly("Runtime Error: End of file on unit 7\n" + closing_line));
}

// The arguments are formatted as printf would do it, and the result is then reported with the
// prefix and the closing line.
TEST_F(ReportsDeathTest, InternalImpossibility) {
    EXPECT_DEATH(__TAVf2003_crash("Impossible failure from %s (%d)", "freemem", 3),
                 exactly("Runtime Error: Impossible failure from freemem (3)\n" + closing_line));
    // The text is taken as it stands: insertion marks in it are not expanded.
    EXPECT_DEATH(__TAVf2003_crash("cost $I"), exactly("Runtime Error: cost $I\n" + closing_line));
}

TEST_F(ReportsDeathTest, InternalImpossibilityIsCutTo9999Characters) {
    // The text has 20000 characters, and the x's stop exactly at the limit. One y in the output
    // means the cut came too late, a missing x that it came too early.
    const std::string text = std::string(9999, 'x') + std::string(10001, 'y');
    EXPECT_DEATH(__TAVf2003_crash("%s", text.c_str()),
                 "^Runtime Error: x{9999}\nProgram terminated by fatal error\n$");
}

TEST_F(ReportsDeathTest, JapaneseFatalReport) {
    // Set outside the statement because both sides need it: the child process starts with this
    // language, and the expected message text is built in this process.
    __TAVf2003_rt_set_language(1);
    EXPECT_DEATH(__TAVf2003_rterr("prog.f90", 12, 155),
                 exactly(japanese_prefix + "prog.f90, line 12: " + korvo::diag::message_text(155) + "\n" +
                         japanese_closing_line));
}

// The new stream writes to a duplicate of descriptor 2, so the death test still sees its output.
// Full buffering holds the report in memory until a flush, so ending the process without one would
// lose the text.
TEST_F(ReportsDeathTest, ReportsGoToTheErrorFileSet) {
    // A stream of the program's own: the report is flushed before the end.
    EXPECT_DEATH(
        {
            __TAVf2003_runtime_error_file = fdopen(dup(2), "w");
            setvbuf(__TAVf2003_runtime_error_file, nullptr, _IOFBF, 4096);
            __TAVf2003_rterr("prog.f90", 12, 49);
        },
        exactly("Runtime Error: prog.f90, line 12: Attempt to DEALLOCATE an undefined pointer\n" +
                closing_line));
}

// A termination begun while another is under way (as an error raised during
// the I/O shutdown would) aborts at once: run-time and I/O terminations share
// the one flag.
TEST_F(ReportsDeathTest, ASecondTerminationAbortsAtOnce) {
    // The report itself still comes out in full. Only the closing line is missing, because the
    // flag was already set when termination was tried.
    EXPECT_DEATH(
        {
            korvo::diag::begin_termination();
            __TAVf2003_rterr("prog.f90", 12, 49);
        },
        exactly("Runtime Error: prog.f90, line 12: Attempt to DEALLOCATE an undefined pointer\n"));
    EXPECT_DEATH(
        {
            korvo::diag::begin_termination();
            __TAVf2003_rtcrash2(155);
        },
        exactly("Out of memory\n"));
    // An I/O abort has no report of its own to write first, so with the flag already set nothing
    // appears at all.
    EXPECT_DEATH(
        {
            korvo::diag::begin_termination();
            io_context ctx{};
            __TAVf2003_io_abort(&ctx);
        },
        exactly(""));
    // The position comes from the context here, not from arguments. As with the run-time errors,
    // the message is written before the flag stops the rest.
    EXPECT_DEATH(
        {
            korvo::diag::begin_termination();
            io_context ctx{};
            ctx.source_file = "prog.f90";
            ctx.source_line = 4;
            __TAVf2003_ioerr(&ctx, -1);
        },
        exactly("Runtime Error: prog.f90, line 4: End of internal file\n"));
}

}  // namespace
