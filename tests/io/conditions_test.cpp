// Raising I/O conditions: who handles each code, what goes into IOSTAT= and
// IOMSG=, how the statement is finished, and the exact text of the reports
// that end the program.
#include "korvo/conditions.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "../diag/report_support.h"
#include "diag/report.h"
#include "diag/terminate.h"
#include "korvo/diag.h"

namespace {

using korvo::test::exactly;

// These flags say which conditions the statement handles itself. They are independent bits and can
// be combined; a condition whose bit is missing ends the program.
constexpr uint32_t end_flag = KORVO_COND_END;
constexpr uint32_t eor_flag = KORVO_COND_EOR;
constexpr uint32_t err_flag = KORVO_COND_ERR;

// Conditions only ask whether a statement is on an internal file.
ifile_desc internal_file{};

// A statement on unit 10, or on an internal file, at line 7 of prog.f90.
class Conditions : public ::testing::Test {
  protected:
    // Fills in the unit record but does not attach it to the statement. A test that calls none of
    // the on_ helpers therefore runs with neither a unit nor an internal file.
    void SetUp() override {
        korvo::diag::threadlock = 0;
        __TAVf2003_lineno = 0;
        ctx.source_file = "prog.f90";
        ctx.source_line = 7;
        unit.unit = 10;
        unit.access = 1;  // SEQUENTIAL
        unit.form = 0;    // FORMATTED
        // Points into the fixture, so nobody has to free it.
        unit.name = name;
    }
    // Closes only the stream opened by on_connected_unit. A test that puts stdin into the unit
    // leaves this pointer alone, and stdin stays open.
    void TearDown() override {
        if (file != nullptr) std::fclose(file);
    }
    // The record has no stream yet, so it counts as a unit that is not connected, which changes
    // both the 251 cases and the last line of a report.
    void on_unit() { ctx.unit = &unit; }
    // Any real stream will do, as nothing is read from it. Calling this twice in one test would
    // lose the first stream, so callers that loop check the pointer first.
    void on_connected_unit() {
        on_unit();
        file = std::fopen("/dev/null", "r");
        unit.stream = file;
    }
    void on_internal_file() { ctx.ifile = &internal_file; }
    void with_iomsg(int64_t length) {
        // Four extra '#' characters follow the variable and show a write past its end. The pointer
        // is taken after the assignment, because assign may move the string's storage. A length of
        // 0 leaves only the guard.
        iomsg.assign(length + 4, '#');
        ctx.iomsg = iomsg.data();
        ctx.iomsg_len = length;
    }
    // The IOMSG= variable, without the guard bytes after it.
    std::string message() const { return iomsg.substr(0, ctx.iomsg_len); }
    // Has to read "####" after every condition, whatever the length of the message.
    std::string guard() const { return iomsg.substr(ctx.iomsg_len); }

    io_context ctx{};
    unit_record unit{};
    char name[9] = "data.txt";
    FILE *file = nullptr;
    std::string iomsg;
};

// A Fortran character variable is filled with blanks and has no terminator. The 22 characters of
// "End of file on unit 10" padded to 80 get 58 blanks; a text longer than the length would be cut.
std::string padded(std::string text, size_t length) {
    text.resize(length, ' ');
    return text;
}

using ConditionsDeathTest = Conditions;

// ---- Handled conditions --------------------------------------------------------

enum class on { unit, connected_unit, internal_file, nothing };

// One condition that the statement handles. The result and the text are those expected with IOMSG=
// present; without it, the returned value is compared with the code instead.
struct handled_case {
    // Also the source of the test's name, so two entries must still differ once everything but
    // letters and digits is dropped.
    const char *what;
    int32_t code;
    on statement;
    uint32_t flags;
    // Set just before the raise. Only the 251 cases on a unit without a stream are expected to use
    // it.
    int errno_at_raise;
    int32_t result;
    std::string iomsg;
};

// The errno cases mark the border at 99. For 251 on a unit without a stream, EACCES replaces the
// code, while 0 and 122 supply only their text and the result stays 251. Code 207 shares its text
// with -2 but is handled through the error flag.
const handled_case handled_cases[] = {
    {"end of file on a unit", -1, on::unit, end_flag, 0, -1, "End of file on unit 10"},
    {"end of file on an internal file", -1, on::internal_file, end_flag, 0, -1, "End of internal file"},
    {"end of record on a unit", -2, on::unit, eor_flag, 0, -2, "End of record on unit 10"},
    {"end of record on an internal file", -2, on::internal_file, eor_flag, 0, -2,
     "End of record on internal file"},
    {"short record under PAD='NO', through the error flag", 207, on::unit, err_flag, 0, 207,
     "End of record on unit 10"},
    {"short record on an internal file", 207, on::internal_file, err_flag, 0, 207,
     "End of record on internal file"},
    // The text of the code itself, whatever errno holds by the time of the message.
    {"system error number", ENOENT, on::connected_unit, err_flag, EACCES, ENOENT,
     "I/O error on unit 10: No such file or directory"},
    {"largest system error number", 99, on::connected_unit, err_flag, 0, 99,
     std::string("I/O error on unit 10: ") + std::strerror(99)},
    // 251 on a unit without a stream: the saved errno's text, and its number
    // instead of 251 when it is a system error number.
    {"system failure on a unit without stream", 251, on::unit, err_flag, EACCES, EACCES,
     "I/O error on unit 10: Permission denied"},
    {"system failure with errno 0", 251, on::unit, err_flag, 0, 251,
     std::string("I/O error on unit 10: ") + std::strerror(0)},
    {"system failure with errno past 99", 251, on::unit, err_flag, 122, 251,
     std::string("I/O error on unit 10: ") + std::strerror(122)},
    {"system failure on a unit with a stream", 251, on::connected_unit, err_flag, EACCES, 251,
     "Operating System reported error"},
    {"system failure on an internal file", 251, on::internal_file, err_flag, EACCES, 251,
     "Operating System reported error"},
    // Codes whose unit number comes from the statement.
    {"truncation failed", 209, on::connected_unit, err_flag, 0, 209, "File truncation on unit 10 failed"},
    {"PENDING= without asynchronous I/O", 227, on::connected_unit, err_flag, 0, 227,
     "PENDING= specifier but unit 10 is not open for ASYNCHRONOUS i/o"},
    {"POS= without stream I/O", 228, on::connected_unit, err_flag, 0, 228,
     "POS= specifier but unit 10 is not open for STREAM i/o"},
    // The library's own errors, with no insertion.
    {"first library code", 100, on::internal_file, err_flag, 0, 100, "Buffer overflow on output"},
    {"last library code", 266, on::connected_unit, err_flag, 0, 266, "REWIND of defined input/output unit"},
};

// Lets GoogleTest print the description instead of the raw bytes of the struct.
void PrintTo(const handled_case &c, std::ostream *os) { *os << c.what; }

class HandledConditions : public Conditions, public ::testing::WithParamInterface<handled_case> {};

TEST_P(HandledConditions, ReturnTheCodeAndFillIomsg) {
    const handled_case &c = GetParam();
    // Both passes run in one test, since IOMSG= can change the returned code: 251 with errno
    // EACCES comes back as EACCES with the variable and as 251 without it.
    for (bool with_variable : {false, true}) {
        // Raising a condition changes the context, so the second pass starts from a cleared one
        // that keeps only the source position.
        io_context fresh{};
        fresh.source_file = ctx.source_file;
        fresh.source_line = ctx.source_line;
        ctx = fresh;
        if (c.statement == on::unit) on_unit();
        // The stream is opened in the first pass only. In the second, the next line attaches the
        // same unit again to the fresh context.
        if (c.statement == on::connected_unit && file == nullptr) on_connected_unit();
        if (c.statement == on::connected_unit) on_unit();
        if (c.statement == on::internal_file) on_internal_file();
        ctx.cond_flags = c.flags;
        if (with_variable) with_iomsg(80);
        // A value no case expects, so an IOSTAT= that was never stored is noticed.
        __TAVf2003_iostat = 12345;
        // Comes last before the raise, because opening the stream or allocating the message buffer
        // could change errno.
        errno = c.errno_at_raise;
        const int32_t result = __TAVf2003_ioerr(&ctx, c.code);
        if (with_variable) {
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(message(), padded(c.iomsg, 80));
            EXPECT_EQ(guard(), "####");
        } else {
            EXPECT_EQ(result, c.code) << "without IOMSG= the code is returned unchanged";
        }
        // The stored status has to agree with the returned one, including where errno has taken
        // the place of 251.
        EXPECT_EQ(__TAVf2003_iostat, result);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCodeFamily, HandledConditions, ::testing::ValuesIn(handled_cases),
                         [](const auto &info) {
                             std::string name;
                             // Test names allow no blanks or punctuation, so "end of file on a
                             // unit" becomes "endoffileonaunit". The cast is needed because
                             // isalnum is undefined for negative char values.
                             for (char c : std::string(info.param.what))
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

// The insertions travel as variable arguments, which are not converted to the type the callee
// reads. The unit number must therefore be passed as int64_t; a plain -5 would arrive as an int.
TEST_F(Conditions, LibraryErrorsTakeTheRaisersInsertions) {
    ctx.cond_flags = err_flag;
    with_iomsg(40);
    EXPECT_EQ(__TAVf2003_ioerr(&ctx, 147, int64_t{-5}), 147);
    EXPECT_EQ(message(), padded("Unit number -5 out of range", 40));
    // Starts again with a buffer of '#', so nothing of the first message can pass for the second.
    // The new text has 44 characters and would not fit in the 40 used above.
    with_iomsg(80);
    EXPECT_EQ(__TAVf2003_ioerr(&ctx, 186, "IN", "OUT"), 186);
    EXPECT_EQ(message(), padded("Expected NAMELIST group /IN/ but found /OUT/", 80));
    EXPECT_EQ(__TAVf2003_iostat, 186);
}

TEST_F(Conditions, EndOfFileInto30Characters) {
    on_unit();
    ctx.cond_flags = end_flag;
    with_iomsg(30);
    EXPECT_EQ(__TAVf2003_ioerr(&ctx, -1), -1);
    // The text takes 22 of the 30 characters, and blanks, not a zero byte, fill the other 8.
    EXPECT_EQ(message(), "End of file on unit 10" + std::string(8, ' '));
    EXPECT_EQ(__TAVf2003_iostat, -1);
}

// A variable of 10 characters takes the first 10 of the message with no terminator, and the guard
// stays whole. With length 0 the pointer is not null, yet nothing may be stored through it.
TEST_F(Conditions, ShortIomsgIsCutAndEmptyOneUntouched) {
    on_unit();
    ctx.cond_flags = end_flag;
    with_iomsg(10);
    EXPECT_EQ(__TAVf2003_ioerr(&ctx, -1), -1);
    EXPECT_EQ(message(), "End of fil");
    EXPECT_EQ(guard(), "####");
    with_iomsg(0);
    EXPECT_EQ(__TAVf2003_ioerr(&ctx, -1), -1);
    EXPECT_EQ(iomsg, "####");
}

TEST_F(Conditions, IomsgWithoutTheSystemNumberFor251) {
    // Without IOMSG= a system failure stays 251 for IOSTAT=.
    on_unit();
    // The unit has no stream and errno is EACCES, the same setting that gives EACCES as the result
    // when IOMSG= is present.
    ctx.cond_flags = err_flag;
    errno = EACCES;
    EXPECT_EQ(__TAVf2003_ioerr(&ctx, 251), 251);
    EXPECT_EQ(__TAVf2003_iostat, 251);
}

// A code raised under a set of flags, together with the message expected if those flags do not
// cover it.
struct flag_case {
    int32_t code;
    uint32_t flags;
    const char *unhandled_report;  // null: the flags handle the code
};

TEST_F(ConditionsDeathTest, EachConditionHasItsOwnFlag) {
    const char *end_of_file = "End of file on unit 10";
    const char *end_of_record = "End of record on unit 10";
    const char *out_of_range = "Unit number 1 out of range";
    // Apart from 5, each code is tried with its own flag alone and then with the two others
    // together, which must not handle it. 207 belongs to the error flag although its text is that
    // of an end of record.
    const flag_case cases[] = {
        {-1, end_flag, nullptr},  {-1, eor_flag | err_flag, end_of_file},
        {-2, eor_flag, nullptr},  {-2, end_flag | err_flag, end_of_record},
        {207, err_flag, nullptr}, {207, eor_flag | end_flag, end_of_record},
        {147, err_flag, nullptr}, {147, end_flag | eor_flag, out_of_range},
        {5, err_flag, nullptr},
    };
    // The unit must be connected for the last line of the report to describe it.
    on_connected_unit();
    for (const auto &c : cases) {
        ctx.cond_flags = c.flags;
        if (c.unhandled_report == nullptr) {
            // Every code gets the number 1 as an argument, but only 147 has a place for it in its
            // text. The other codes leave it unread.
            EXPECT_EQ(__TAVf2003_ioerr(&ctx, c.code, int64_t{1}), c.code);
        } else {
            // The fatal call happens in a child process, so the context in this loop is intact for
            // the next case.
            EXPECT_DEATH(__TAVf2003_ioerr(&ctx, c.code, int64_t{1}),
                         exactly(std::string("Runtime Error: prog.f90, line 7: ") + c.unhandled_report +
                                 "\nProgram terminated by I/O error on unit 10 "
                                 "(File=\"data.txt\",Formatted,Sequential)\n"))
                << "code " << c.code << " flags " << c.flags;
        }
    }
}

// ---- Finishing the statement ----------------------------------------------------

TEST_F(Conditions, AConditionReleasesTheUnit) {
    // The context's state is left at 0, so no READ is under way: the unit stops being busy, but
    // its record and the statement's position must not change.
    on_connected_unit();
    unit.busy = 1;
    unit.record_end = 40;
    ctx.cond_flags = err_flag;
    ctx.pos = 5;
    EXPECT_EQ(__TAVf2003_ioerr(&ctx, 147, int64_t{3}), 147);
    EXPECT_EQ(unit.busy, 0);
    EXPECT_EQ(unit.record_end, 40) << "no READ was in progress";
    EXPECT_EQ(ctx.pos, 5);
}

TEST_F(Conditions, AConditionDuringAReadAbandonsTheRecord) {
    on_connected_unit();
    int64_t size = -1;
    unit.busy = 1;
    unit.record_end = 40;
    // Two state bits are set, and only the one for the READ may be cleared; the format bit has to
    // survive.
    ctx.state = KORVO_STATE_SEQ_READ | KORVO_STATE_FORMAT;
    ctx.pos = 7;
    // Three characters were counted before and the position adds 7, so both the base and the SIZE=
    // variable end at 3 + 7 = 10. The position then returns to 0, which keeps the 7 from being
    // counted twice.
    ctx.size_base = 3;
    ctx.size_var = &size;
    ctx.cond_flags = eor_flag;
    EXPECT_EQ(__TAVf2003_ioerr(&ctx, -2), -2);
    EXPECT_EQ(ctx.pos, 0);
    EXPECT_EQ(ctx.size_base, 10);
    EXPECT_EQ(size, 10) << "SIZE= counts the characters read";
    EXPECT_EQ(unit.record_end, -1) << "the next READ starts on a new record";
    EXPECT_EQ(ctx.state, KORVO_STATE_FORMAT);
    EXPECT_EQ(unit.busy, 0);
}

// ---- Unhandled conditions ---------------------------------------------------------

TEST_F(ConditionsDeathTest, EndOfFileOnAConnectedUnit) {
    // No condition flags are set, so nothing handles the end of file. The report gives the source
    // position first and then describes the connection.
    on_connected_unit();
    EXPECT_DEATH(
        __TAVf2003_ioerr(&ctx, -1),
        exactly("Runtime Error: prog.f90, line 7: End of file on unit 10\n"
                "Program terminated by I/O error on unit 10 (File=\"data.txt\",Formatted,Sequential)\n"));
}

// Both codes for a short record lead to the same report. Without a unit there is no connection to
// describe, so the last line names only the internal file.
TEST_F(ConditionsDeathTest, EndOfRecordOnAnInternalFile) {
    on_internal_file();
    EXPECT_DEATH(__TAVf2003_ioerr(&ctx, -2),
                 exactly("Runtime Error: prog.f90, line 7: End of record on internal file\n"
                         "Program terminated by I/O error on internal file\n"));
    EXPECT_DEATH(__TAVf2003_ioerr(&ctx, 207),
                 exactly("Runtime Error: prog.f90, line 7: End of record on internal file\n"
                         "Program terminated by I/O error on internal file\n"));
}

TEST_F(ConditionsDeathTest, ErrorWithoutAConnectedUnit) {
    // The statement has neither a unit nor an internal file here, so the last line falls back to
    // the general wording.
    EXPECT_DEATH(__TAVf2003_ioerr(&ctx, 147, int64_t{-5}),
                 exactly("Runtime Error: prog.f90, line 7: Unit number -5 out of range\n"
                         "Program terminated by fatal I/O error\n"));
    on_unit();  // a unit record that is not connected
    // errno is set inside the child, directly before the raise, since starting the child could
    // change it. The "Success" in the report is glibc's text for 0.
    EXPECT_DEATH(
        {
            errno = 0;
            __TAVf2003_ioerr(&ctx, 251);
        },
        exactly("Runtime Error: prog.f90, line 7: I/O error on unit 10: Success\n"
                "Program terminated by fatal I/O error\n"));
}

TEST_F(ConditionsDeathTest, TheUnitDescriptionNamesTheConnection) {
    on_unit();
    // A descriptor alone is enough for the unit to count as connected. The scratch status replaces
    // the file name in the description.
    unit.fd = 3;      // connected through a descriptor, without a stream
    unit.status = 3;  // SCRATCH
    unit.access = 3;  // STREAM
    EXPECT_DEATH(__TAVf2003_ioerr(&ctx, 2),
                 exactly("Runtime Error: prog.f90, line 7: I/O error on unit 10: No such file or directory\n"
                         "Program terminated by I/O error on unit 10 (Scratch file,Formatted,Stream)\n"));
    // Clears the descriptor and the scratch status from the first half, so that the description
    // now depends on the stream.
    unit.fd = 0;
    unit.status = 0;
    // The record still holds "data.txt", but a unit on stdin is described as Input_Unit. The
    // asynchronous flag adds a word ahead of the form and the access.
    unit.stream = stdin;
    unit.unit = 5;
    unit.access = 2;  // DIRECT
    unit.form = 1;    // UNFORMATTED
    unit.flags = KORVO_UNIT_ASYNC;
    EXPECT_DEATH(
        __TAVf2003_ioerr(&ctx, 228),
        exactly("Runtime Error: prog.f90, line 7: POS= specifier but unit 5 is not open for STREAM i/o\n"
                "Program terminated by I/O error on unit 5 (Input_Unit,Asynchronous,Unformatted,Direct)\n"));
}

TEST_F(ConditionsDeathTest, WithoutASourceFileNoPosition) {
    on_internal_file();
    // The line number is still 7, but without a file name the report leaves out the whole
    // position, not just the name.
    ctx.source_file = nullptr;
    EXPECT_DEATH(
        __TAVf2003_ioerr(&ctx, -1),
        exactly("Runtime Error: End of internal file\nProgram terminated by I/O error on internal file\n"));
}

TEST_F(ConditionsDeathTest, TracebackAfterTheTerminationLine) {
    on_internal_file();
    EXPECT_DEATH(
        {
            __TAVf2003_enter_pu("MAIN");
            __TAVf2003_filename = "prog.f90";
            __TAVf2003_lineno = 3;
            __TAVf2003_enter_pu("READER");
            __TAVf2003_filename = "reader.f90";
            __TAVf2003_lineno = 7;
            __TAVf2003_ioerr(&ctx, -2);
        },
        exactly("Runtime Error: prog.f90, line 7: End of record on internal file\n"
                "Program terminated by I/O error on internal file\n"
                "reader.f90, line 7: Error occurred in READER\n"
                "prog.f90, line 3: Called by MAIN\n"));
}

// An error file that passes the report on to standard error and marks it
// when the unit is still in use as the report is written.
const unit_record *watched_unit = nullptr;

// Looks at the unit when the bytes are written, not when the program has ended. The cookie is
// unused; the unit comes from the global above.
ssize_t write_watching(void *, const char *data, size_t size) {
    // The marker would become part of the output, and the exact comparison of the report would
    // fail.
    if (watched_unit->busy != 0) std::fputs("[unit busy]", stderr);
    return static_cast<ssize_t>(std::fwrite(data, 1, size, stderr));
}

TEST_F(ConditionsDeathTest, AnUnhandledConditionDuringAReadReleasesTheUnitFirst) {
    on_connected_unit();
    unit.busy = 1;
    ctx.state = KORVO_STATE_SEQ_READ;
    watched_unit = &unit;
    // The stream is made unbuffered so that the callback runs as each piece of the report is
    // written. With a buffer it might run only at a later flush, when the unit could have been
    // released in the meantime.
    EXPECT_DEATH(
        {
            __TAVf2003_runtime_error_file =
                fopencookie(nullptr, "w", {nullptr, write_watching, nullptr, nullptr});
            setvbuf(__TAVf2003_runtime_error_file, nullptr, _IONBF, 0);
            __TAVf2003_ioerr(&ctx, -1);
        },
        exactly("Runtime Error: prog.f90, line 7: End of file on unit 10\n"
                "Program terminated by I/O error on unit 10 (File=\"data.txt\",Formatted,Sequential)\n"));
}

TEST_F(ConditionsDeathTest, UnhandledConditionDuringATermination) {
    // As if raised while the I/O shutdown of an earlier termination runs.
    on_connected_unit();
    // Once a termination has begun, the condition still reports its own line, but no second
    // "Program terminated" line follows.
    EXPECT_DEATH(
        {
            korvo::diag::begin_termination();
            __TAVf2003_ioerr(&ctx, -1);
        },
        exactly("Runtime Error: prog.f90, line 7: End of file on unit 10\n"));
}

}  // namespace
