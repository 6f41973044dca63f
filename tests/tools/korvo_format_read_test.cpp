// korvo-format read: READ statements over standard input, a file OPENed by
// name and a preconnected unit, values printed so that they read back, and
// the reports of fields that do not read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"

namespace korvo_tool_test {
namespace {

const std::string kTool = KORVO_FORMAT_TOOL;

struct read_case {
    const char *name;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    int status;
};

void PrintTo(const read_case &c, std::ostream *os) { *os << c.name; }

class ReadRuns : public ::testing::TestWithParam<read_case> {};

TEST_P(ReadRuns, PrintsEachValueRead) {
    const read_case &c = GetParam();
    const run_result r = run(kTool, c.args, c.input);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

std::string report(const std::string &position, const std::string &message, int code, int statement) {
    return "Runtime Error: " + position + ": " + message + "\nkorvo-format: I/O condition " +
           std::to_string(code) + " in READ statement " + std::to_string(statement) + " of standard input\n";
}

const read_case kReadCases[] = {
    {"TypesFromTheEdits",
     {"read", "(I4,L2,1X,A5,F7.0)"},
     "  42 T hello 1.5e3\n 100 F world -2.5\n",
     "42\nT\nhello\n1500\n100\nF\nworld\n-2.5\n",
     "",
     0},
    {"TypesListed",
     {"read", "(I4,L2,1X,A3,F7.0)", "i8", "l1", "a", "r4"},
     "  42 T hel    0.1\n",
     "42\nT\nhel\n0.1\n",
     "",
     0},
    {"CharacterLongerThanTheField", {"read", "(A3)", "a5"}, "abc\n", "abc  \n", "", 0},
    {"AWithoutWidthTakesTheRecord",
     {"read", "(A)"},
     "one line\nand another\n",
     "one line\nand another\n",
     "",
     0},
    {"ShortestReals", {"read", "(F10.0,F10.0)", "r4", "r8"}, "0.1       0.1\n", "0.1\n0.1\n", "", 0},
    {"ComplexPair", {"read", "(2F5.0)", "c8"}, "  1.5 -2.0\n", "(1.5,-2)\n", "", 0},
    {"BlankZero", {"--blank=zero", "read", "(I4)"}, " 1 2\n", "102\n", "", 0},
    {"DecimalComma", {"--decimal=comma", "read", "(F5.0)"}, "1,5\n", "1.5\n", "", 0},
    {"Nonadvancing", {"--advance=no", "read", "(I2)"}, "1234\n56\n", "12\n34\n56\n", "", 0},
    {"EmptyInput", {"read", "(I3)"}, "", "", "", 0},
    {"LastRecordWithoutNewline", {"read", "(I3)"}, "  1\n  2", "1\n2\n", "", 0},
    {"DustyFamily", {"--dusty", "read", "(I3,L)", "i4", "l4"}, "  7 T\n", "7\nT\n", "", 0},
    {"NotAnIntegerField",
     {"read", "(I4)"},
     "abc\n",
     "",
     report("standard input, line 1", "Invalid character in integer input field", 141, 1),
     1},
    {"TooLargeForOneByte",
     {"read", "(I3)", "i1"},
     "127\n128\n",
     "127\n",
     report("standard input, line 2", "Input value too large for INTEGER(KIND=1)", 107, 2),
     1},
    {"ShortRecordWithoutPadding",
     {"--pad=no", "read", "(I4,I4)"},
     "12\n",
     "",
     report("standard input, line 1", "End of record on unit 5", 207, 1),
     1},
    {"IostatAndIomsg",
     {"--iostat", "read", "(L3)"},
     "x\n",
     "",
     "IOSTAT=181\nIOMSG=Illegal character 'x' in LOGICAL input field\n",
     1},
    {"StringOnInput",
     {"read", "('x',I3)"},
     "  1\n",
     "",
     report("standard input, line 1", "Character string edit descriptor used on input", 133, 1),
     1},
    {"CharacterUnderI",
     {"read", "(I3)", "a"},
     "abc\n",
     "",
     report("standard input, line 1", "Invalid edit descriptor for character i/o-list item", 145, 1),
     1},
    {"HugeCharacterField",
     {"read", "(A2147483647)"},
     "x\n",
     "",
     "korvo-format: a character item wider than 1048576 characters needs its length (-t aN): (A2147483647)\n",
     2},
    {"HugeFieldIntoAShortVariable", {"read", "(A2147483647)", "a3"}, "xyz\n", "   \n", "", 0},
    {"MissingFile",
     {"read", "(I3)", "--file", "/nonexistent/korvo-data"},
     "",
     "",
     "Runtime Error: Cannot find OLD file\nkorvo-format: I/O condition 175 opening /nonexistent/korvo-data\n",
     1},
};

std::string case_name(const ::testing::TestParamInfo<read_case> &info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Read, ReadRuns, ::testing::ValuesIn(kReadCases), case_name);

TEST(ReadFiles, FileOpenedByName) {
    scratch_dir dir;
    write_file(dir.path() / "stations.dat", "  1492Tromso\n 18700Oslo\n");
    const run_result r = run(kTool, {"read", "(I6,A8)", "--file", "stations.dat"}, "", {}, dir.path());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "1492\nTromso  \n18700\nOslo    \n");
    EXPECT_EQ(r.status, 0);
}

TEST(ReadFiles, UnitPreconnectedThroughItsVariable) {
    scratch_dir dir;
    write_file(dir.path() / "data.txt", " 7\n 8\n");
    const run_result r = run(kTool, {"--unit=7", "read", "(I2)"}, "", {"FORT07=data.txt"}, dir.path());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "7\n8\n");
    EXPECT_EQ(r.status, 0);
}

TEST(ReadFiles, WrittenRecordsReadBack) {
    const run_result w = run(kTool, {"write", "(I5,1X,L1,1X,A6)", "-42", "F", "north"});
    ASSERT_EQ(w.status, 0) << w.err;
    const run_result r = run(kTool, {"read", "(I5,1X,L1,1X,A6)"}, w.out);
    EXPECT_EQ(r.out, "-42\nF\n north\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace korvo_tool_test
