// Conditions whose message names the statement's unit, raised where there is
// no unit record; and the end of a READ that a condition finishes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "../diag/report_support.h"
#include "diag/report.h"
#include "korvo/conditions.h"
#include "korvo/diag.h"
#include "read_support.h"

namespace {

using korvo::test::exactly;
using namespace korvo::test;

// A code raised by a statement that has no unit record, with the text IOMSG= must then hold.
struct no_unit_case {
    const char *name;
    int32_t code;
    // When false, the statement has neither a unit nor an internal file.
    bool internal_file;
    std::string iomsg;
};

void PrintTo(const no_unit_case &c, std::ostream *os) { *os << c.name; }

ifile_desc some_internal_file{};

// System errors drop the "I/O error on unit" prefix, leaving the bare system text. Messages that
// must name a unit show -1, on an internal file as well as with nothing attached.
const no_unit_case no_unit_cases[] = {
    {"system_error_internal_file", ENOENT, true, std::strerror(ENOENT)},
    {"system_error_no_unit", EACCES, false, std::strerror(EACCES)},
    {"truncation_failed", 209, true, "File truncation on unit -1 failed"},
    {"pending_without_unit", 227, false, "PENDING= specifier but unit -1 is not open for ASYNCHRONOUS i/o"},
    {"pos_without_unit", 228, true, "POS= specifier but unit -1 is not open for STREAM i/o"},
};

class WithoutAUnit : public ::testing::TestWithParam<no_unit_case> {};

// The status returned and stored stays the code itself, because only the text depends on there
// being a unit.
TEST_P(WithoutAUnit, TheCodeComesBackWithItsText) {
    const no_unit_case &c = GetParam();
    io_context ctx{};
    if (c.internal_file) ctx.ifile = &some_internal_file;
    ctx.cond_flags = KORVO_COND_ERR;
    char iomsg[100];
    ctx.iomsg = iomsg;
    ctx.iomsg_len = sizeof iomsg;
    // Differs from the codes in the table, so a message built from errno would be noticed.
    errno = EINTR;  // the code's own text, whatever errno says
    EXPECT_EQ(__TAVf2003_ioerr(&ctx, c.code), c.code);
    EXPECT_EQ(trimmed(iomsg, sizeof iomsg), c.iomsg);
    EXPECT_EQ(__TAVf2003_iostat, c.code);
}

INSTANTIATE_TEST_SUITE_P(Conditions, WithoutAUnit, ::testing::ValuesIn(no_unit_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// No flag is set, so the error is fatal. The report carries the bare system text, and its last
// line names the internal file.
TEST(WithoutAUnitDeathTest, AnUnhandledSystemErrorOnAnInternalFile) {
    korvo::diag::threadlock = 0;
    __TAVf2003_lineno = 0;
    io_context ctx{};
    ctx.ifile = &some_internal_file;
    ctx.source_file = "p.f90";
    ctx.source_line = 4;
    EXPECT_DEATH(__TAVf2003_ioerr(&ctx, ENOENT),
                 exactly(std::string("Runtime Error: p.f90, line 4: ") + std::strerror(ENOENT) +
                         "\nProgram terminated by I/O error on internal file\n"));
}

// An unhandled condition during a READ releases the unit before the
// shutdown closes it, and the report names the unit's file.
TEST(ReadConditionsDeathTest, AnUnhandledEndOfFileReleasesTheUnit) {
    korvo::diag::threadlock = 0;
    __TAVf2003_lineno = 0;
    temp_dir dir;
    // The file is empty, so the first READ meets the end of file at once.
    write_file("in.txt", "");
    // Opened before the death test starts, so the READ in the child finds a connected unit and the
    // shutdown there has one to close.
    ASSERT_EQ(open_unit(10, "in.txt").code, 0);
    EXPECT_DEATH(
        {
            io_context ctx{};
            __TAVf2003_read_seq4("p.f90", 8, &ctx, 10, nullptr, nullptr, 0, 0);
        },
        exactly("Runtime Error: p.f90, line 8: End of file on unit 10\n"
                "Program terminated by I/O error on unit 10 (File=\"in.txt\",Formatted,Sequential)\n"));
}

}  // namespace
