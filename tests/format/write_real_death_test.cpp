// Conditions of real output that the statement does not handle end the
// program with the catalogue message at the statement's source position.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "korvo/format.h"
#include "korvo/io.h"

namespace {

// The message is spliced into a regular expression, so a literal point in it has to be escaped.
struct fatal_case {
    const char *name;
    const char *format;
    double x;
    const char *message;
};

class UnhandledRealCondition : public ::testing::TestWithParam<fatal_case> {};

TEST_P(UnhandledRealCondition, ReportsAtTheSourcePositionAndAborts) {
    const fatal_case &c = GetParam();
    std::vector<char> record(60, ' ');
    std::vector<unsigned char> raw(sizeof(ifile_desc) + sizeof(ifile_dim));
    auto *file = reinterpret_cast<ifile_desc *>(raw.data());
    __TAVf2003_scalar_ifilex(file, record.data(), 60, 10);
    io_context ctx{};
    // A null message buffer and zero condition flags leave every condition unhandled, so the item
    // call below ends the program instead of returning a code.
    ASSERT_EQ(__TAVf2003_write_ifile_line("real.f90", 7, &ctx, file, nullptr, 0, 0), 0);
    ASSERT_EQ(__TAVf2003_establish_format(&ctx, c.format, static_cast<int64_t>(std::strlen(c.format)), 2), 0);
    // The call dies in a child process, so the test process goes on to the next case. The anchors
    // tie the match to the start and end of the error output.
    EXPECT_DEATH(__TAVf2003_fmt_write_d(&ctx, c.x),
                 std::string("^Runtime Error: real\\.f90, line 7: ") + c.message +
                     "\nProgram terminated by I/O error on internal file\n$");
}

// E editing needs a scale factor k with -d < k < d+2, so 5 fails for d=3, and 20 fails for the
// d=16 that G0 takes for a double. The last two cases pass that check with k=1000 and d=1000, but
// 1.0e-300 then gets the exponent -299-1000 = -1299, and four digits do not fit an exponent
// written without Ee.
INSTANTIATE_TEST_SUITE_P(
    Items, UnhandledRealCondition,
    ::testing::Values(fatal_case{"bad_edit", "(I5)", 1.0, "Invalid edit descriptor for real i/o-list item"},
                      fatal_case{"scale_factor", "(5P,E10.3)", 1.0, "Scale factor 5 out of range for d=3"},
                      fatal_case{"scale_factor_in_G0", "(20P,G0)", 1.0e20,
                                 "Scale factor 20 out of range for d=16"},
                      fatal_case{"exponent_too_large", "(1000P,E1010.1000)", 1.0e-300,
                                 "Exponent too large for Ew\\.d format"},
                      fatal_case{"D_exponent_too_large", "(1000P,D1010.1000)", 1.0e-300,
                                 "Exponent too large for Dw\\.d format"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
