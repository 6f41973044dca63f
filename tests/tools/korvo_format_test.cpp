// korvo-format as a user runs it: records written under formats, edit
// lists, the reports of malformed formats and bad values, and the command
// line.  Expected records were cross-checked with gfortran's output for the
// same WRITE statements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"

namespace korvo_tool_test {
namespace {

const std::string kTool = KORVO_FORMAT_TOOL;

struct tool_case {
    const char *name;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
};

void PrintTo(const tool_case &c, std::ostream *os) { *os << c.name; }

class ToolRuns : public ::testing::TestWithParam<tool_case> {};

TEST_P(ToolRuns, PrintsWhatTheStatementGives) {
    const tool_case &c = GetParam();
    const run_result r = run(kTool, c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

std::string case_name(const ::testing::TestParamInfo<tool_case> &info) { return info.param.name; }

const tool_case kWriteCases[] = {
    {"IntegerLogicalAndText",
     {"write", "(1X,I5,2X,L2,A4,'|')", "42", "T", "hello"},
     "    42   Thell|\n",
     "",
     0},
    {"ReversionStartsRecords",
     {"write", "(3I4)", "1", "2", "3", "4", "5", "-7"},
     "   1   2   3\n   4   5  -7\n",
     "",
     0},
    {"BitPatterns", {"write", "(B10.8,Z4,O5)", "5", "255", "8"}, "  00000101  FF   10\n", "", 0},
    {"MinimumDigits", {"write", "(I5.3,I3.0)", "7", "0"}, "  007   \n", "", 0},
    {"StarsWhenTooWide", {"write", "(I2)", "123"}, "**\n", "", 0},
    {"SignPlusEdit", {"write", "(SP,I4,SS,I3)", "5", "6"}, "  +5  6\n", "", 0},
    {"SignPlusMode", {"--sign=plus", "write", "(I4)", "5"}, "  +5\n", "", 0},
    {"SignModeYieldsToEdit", {"--sign=plus", "write", "(SS,I4)", "5"}, "   5\n", "", 0},
    {"OneByteHex", {"-t", "i1", "write", "(Z4)", "-1"}, "  FF\n", "", 0},
    {"TwoByteHex", {"-t", "i2", "write", "(Z5)", "-1"}, " FFFF\n", "", 0},
    {"EightByteInteger",
     {"-t", "i8,i8", "write", "(I20,Z17)", "9223372036854775807", "-1"},
     " 9223372036854775807 FFFFFFFFFFFFFFFF\n",
     "",
     0},
    {"TypesListed",
     {"--types=i2,l1,a3", "write", "(G0,1X,G0,1X,G0)", "12", "F", "abcdef"},
     "12 F abc\n",
     "",
     0},
    {"LogicalsAsLInputReadsThem", {"write", "(L3,L1,L2)", ".false.", ".TRUE.", "true"}, "  FT T\n", "", 0},
    {"CharacterCutAndPadded",
     {"write", "(A3,'|',A7,'|',A)", "hello", "hello", "hello world"},
     "hel|  hello|hello world\n",
     "",
     0},
    {"TabBackOverwrites", {"write", "(A,T2,A)", "abc", "X"}, "aXc\n", "", 0},
    {"TrailingMoveIsFilled", {"write", "(A1,3X)", "a", "b"}, "a   \nb   \n", "", 0},
    {"SlashAndStringsWithoutItems", {"write", "('x',/,\"y\")"}, "x\ny\n", "", 0},
    {"NonadvancingLeavesTheRecordOpen", {"--advance=no", "write", "(I3)", "5"}, "  5", "", 0},
    {"DustyDefaultWidths", {"--dusty", "write", "(I,L,A,2X)", "7", "F", "xy"}, "           7 Fxy  \n", "", 0},
    {"DustyIntegerUnderA", {"--dusty", "-t", "i4", "write", "(A4)", "1684234849"}, "abcd\n", "", 0},
    {"NegativeValuesAreNotOptions", {"write", "(2I4)", "-5", "--", "-6"}, "  -5  -6\n", "", 0},
};
INSTANTIATE_TEST_SUITE_P(Write, ToolRuns, ::testing::ValuesIn(kWriteCases), case_name);

// Each record is what gfortran writes for the same statement.
const tool_case kRealCases[] = {
    {"FixedPoint", {"write", "(F8.3)", "3.14159"}, "   3.142\n", "", 0},
    {"Scientific", {"write", "(ES12.4)", "-0.000123"}, " -1.2300E-04\n", "", 0},
    {"Engineering", {"write", "(EN12.3)", "12345.678"}, "  12.346E+03\n", "", 0},
    {"Exponential", {"write", "(E12.4,D10.3)", "1.0", "1.5"}, "  0.1000E+01 0.150D+01\n", "", 0},
    {"RoundUp", {"--round=up", "write", "(F5.1)", "0.11"}, "  0.2\n", "", 0},
    {"RoundDown", {"--round=down", "write", "(F5.1)", "0.19"}, "  0.1\n", "", 0},
    {"DecimalComma", {"--decimal=comma", "write", "(F6.2)", "3.5"}, "  3,50\n", "", 0},
    {"ComplexPairTakesTwoEdits", {"-t", "c4", "write", "(2F6.2)", "(1.5,-2.25)"}, "  1.50 -2.25\n", "", 0},
    {"SinglePrecision", {"-t", "r4", "write", "(F12.9)", "0.1"}, " 0.100000001\n", "", 0},
    {"StarsWhenTooWide", {"write", "(F4.1)", "123.4"}, "****\n", "", 0},
    {"GeneralEditing", {"write", "(G12.4)", "0.5"}, "  0.5000    \n", "", 0},
    {"SignPlus", {"write", "(SP,F6.2)", "1.0"}, " +1.00\n", "", 0},
    {"MixedWithIntegers", {"write", "(I3,F6.2,L2)", "7", "2.5", "T"}, "  7  2.50 T\n", "", 0},
};
INSTANTIATE_TEST_SUITE_P(Real, ToolRuns, ::testing::ValuesIn(kRealCases), case_name);

std::string report(const std::string &message, int code, const std::string &where) {
    return "Runtime Error: " + message + "\nkorvo-format: I/O condition " + std::to_string(code) + " " +
           where + "\n";
}

const tool_case kErrorCases[] = {
    {"NotAnInteger",
     {"write", "(I3)", "abc"},
     "",
     report("Invalid input for integer editing", 106, "at item 1 'abc'"),
     1},
    {"RecordsBeforeTheErrorStay",
     {"write", "(I3)", "1", "x2"},
     "  1\n",
     report("Invalid input for integer editing", 106, "at item 2 'x2'"),
     1},
    {"TooLargeForOneByte",
     {"-t", "i1", "write", "(I4)", "300"},
     "",
     report("Input value too large for INTEGER(KIND=1)", 107, "at item 1 '300'"),
     1},
    {"TooLargeForDefault",
     {"write", "(I12)", "2147483648"},
     "",
     report("Input value too large for default INTEGER type", 110, "at item 1 '2147483648'"),
     1},
    {"TooLargeFor64Bits",
     {"-t", "i8", "write", "(I30)", "9223372036854775808"},
     "",
     report("Input value too large for 64-bit integer", 211, "at item 1 '9223372036854775808'"),
     1},
    {"NotALogical",
     {"write", "(L2)", "maybe"},
     "",
     report("Invalid input for logical editing", 112, "at item 1 'maybe'"),
     1},
    {"IntegerUnderL",
     {"-t", "i4", "write", "(L2)", "1"},
     "",
     report("Invalid edit descriptor for integer i/o-list item", 135, "at item 1 '1'"),
     1},
    {"CharacterUnderI",
     {"-t", "a", "write", "(I2)", "x"},
     "",
     report("Invalid edit descriptor for character i/o-list item", 145, "at item 1 'x'"),
     1},
    {"NoLeftParenthesis",
     {"write", "I3)", "1"},
     "",
     report("Format specification begins with 'I' instead of left parenthesis", 115, "at item 1 '1'"),
     1},
    {"NoRightParenthesis",
     {"write", "(I3", "1"},
     "",
     report("Format specification does not end with a right parenthesis", 116, "at item 1 '1'"),
     1},
    {"UnknownEdit",
     {"write", "(I3,Q)", "1"},
     "",
     report("Invalid edit descriptor beginning with 'Q'", 125, "at item 1 '1'"),
     1},
    {"UnterminatedString",
     {"write", "(I3,'abc", "1"},
     "",
     report("Character string edit descriptor does not terminate before format end", 137, "at item 1 '1'"),
     1},
    {"HugeRepeatCount",
     {"write", "(5000000000I3)", "1"},
     "",
     report("Expected integer literal constant in format specification", 120, "at item 1 '1'"),
     1},
    {"NoDataEditAfterReversion",
     {"write", "(X)", "1"},
     " \n",
     report("No data edit descriptor in tail of format specification after reversion", 117, "at item 1 '1'"),
     1},
    {"UnlimitedGroupWithoutData",
     {"write", "(*(X))", "1"},
     "",
     report("No data edit descriptor in unlimited format item", 245, "at item 1 '1'"),
     1},
    {"BadSignMode",
     {"--sign=loud", "write", "(I3)", "1"},
     "",
     report("SIGN= specifier must be  'PROCESSOR_DEFINED', 'PLUS' or 'SUPPRESS'", 224, "at item 1 '1'"),
     1},
    {"BadAdvance",
     {"--advance=maybe", "write", "(I3)", "1"},
     "",
     report("ADVANCE= specifier must be 'YES' or 'NO'", 220, "at item 1 '1'"),
     1},
    {"IostatAndIomsg",
     {"--iostat", "write", "(I3)", "abc"},
     "",
     "IOSTAT=106\nIOMSG=Invalid input for integer editing\n",
     1},
    {"NotAReal",
     {"write", "(F5.1)", "abc"},
     "",
     report("Invalid input for real editing", 111, "at item 1 'abc'"),
     1},
    {"RealUnderI",
     {"-t", "r8", "write", "(I5)", "1.5"},
     "",
     report("Invalid edit descriptor for real i/o-list item", 134, "at item 1 '1.5'"),
     1},
    {"NotAComplex",
     {"-t", "c8", "write", "(2F5.1)", "1.5"},
     "",
     report("Invalid input for complex editing", 113, "at item 1 '1.5'"),
     1},
    {"UnknownType", {"-t", "q7", "write", "(I3)", "1"}, "", "korvo-format: unknown item type: q7\n", 2},
    {"UnknownCommand",
     {"format", "(I3)"},
     "",
     "korvo-format: unknown command: format\nTry 'korvo-format --help'.\n",
     2},
    {"MissingFormat",
     {"write"},
     "",
     "korvo-format: missing FORMAT after: write\nTry 'korvo-format --help'.\n",
     2},
    {"UnknownLanguage",
     {"--lang=fr", "write", "(I3)"},
     "",
     "korvo-format: unknown language (en or ja): fr\nTry 'korvo-format --help'.\n",
     2},
    {"UnknownOption",
     {"--colour", "write", "(I3)"},
     "",
     "korvo-format: unknown option: --colour\nTry 'korvo-format --help'.\n",
     2},
};
INSTANTIATE_TEST_SUITE_P(Errors, ToolRuns, ::testing::ValuesIn(kErrorCases), case_name);

const tool_case kCompileCases[] = {
    {"CountsStringsAndMoves",
     {"compile", "( 2I5.3 , 3X , 'ab''c' )"},
     "offset code  edit       operands\n"
     "     0   29  start\n"
     "     1   21  repeat     r=2\n"
     "     6   54  Iw.m       w=5 m=3\n"
     "    15   20  X          n=3\n"
     "    20   18  string     n=4 \"ab'c\"\n"
     "    29   31  end        1\n",
     "",
     0},
    {"GroupTakesItsCount",
     {"compile", "(2(I3))"},
     "offset code  edit       operands\n"
     "     0   29  start\n"
     "     1   28  group      r=2\n"
     "    10   48  Iw         w=3\n"
     "    15   30  group end  group at 1\n"
     "    20   31  end        1\n",
     "",
     0},
    {"UnlimitedGroup",
     {"compile", "(*(I3))"},
     "offset code  edit       operands\n"
     "     0   29  start\n"
     "     1   28  group      r=*\n"
     "    10   48  Iw         w=3\n"
     "    15   30  group end  group at 1\n"
     "    20   31  end        1\n",
     "",
     0},
    {"ModesAndPositions",
     {"compile", "(SP,BZ,TL2,TR3,T4,-2P,RN,DC,$)"},
     "offset code  edit       operands\n"
     "     0   29  start\n"
     "     1   14  SP\n"
     "     2   16  BZ\n"
     "     3   24  TL/TR      TL n=2\n"
     "     8   24  TL/TR      TR n=3\n"
     "    13   19  T          n=4\n"
     "    18   23  P          k=-2\n"
     "    23  102  RN\n"
     "    24   96  DC\n"
     "    25   73  $\n"
     "    26   31  end        1\n",
     "",
     0},
    {"WithoutWidths",
     {"compile", "(I,L,A,B,DT)"},
     "offset code  edit       operands\n"
     "     0   29  start\n"
     "     1  128  I\n"
     "     2  123  L\n"
     "     3   45  A\n"
     "     4  131  B\n"
     "     5   98  DT\n"
     "     6   31  end        1\n",
     "",
     0},
    {"ZeroWidthOnOutput",
     {"compile", "(I0,G0)"},
     "offset code  edit       operands\n"
     "     0   29  start\n"
     "     1   48  Iw         w=0\n"
     "     6   41  G0\n"
     "     7   31  end        1\n",
     "",
     0},
    {"ZeroWidthOnInput",
     {"--input", "compile", "(I0)"},
     "",
     report("Field/exponent width or repeat in format specification must be non-zero", 121, "in the format"),
     1},
    {"StringOnInput",
     {"--input", "compile", "('x')"},
     "",
     report("Character string edit descriptor used on input", 133, "in the format"),
     1},
    {"ColonKeepsTheText",
     {"compile", "(I5,:)"},
     "not compiled: a format with a colon edit is interpreted from its text\n",
     "",
     0},
    {"TextAfterTheEndIgnored",
     {"compile", "(I5)XYZ"},
     "offset code  edit       operands\n"
     "     0   29  start\n"
     "     1   48  Iw         w=5\n"
     "     6   31  end        1\n",
     "",
     0},
    {"MissingPoint",
     {"compile", "(F10)"},
     "",
     report("Expected decimal point in format specification", 122, "in the format"),
     1},
    {"G0WithExponent",
     {"compile", "(G0.3E2)"},
     "",
     report("Unexpected exponent for G0 edit descriptor", 249, "in the format"),
     1},
    {"EmptyGroup",
     {"compile", "(I3,())"},
     "",
     report("Nested format-item-list is empty", 243, "in the format"),
     1},
};
INSTANTIATE_TEST_SUITE_P(Compile, ToolRuns, ::testing::ValuesIn(kCompileCases), case_name);

// Whatever the format, the tool ends with a report, never with a signal.
class MalformedFormats : public ::testing::TestWithParam<const char *> {};

TEST_P(MalformedFormats, EndWithAReportNotASignal) {
    const std::vector<std::vector<std::string>> runs = {
        {"write", GetParam(), "1", "2"}, {"compile", GetParam()}, {"--input", "compile", GetParam()}};
    const std::vector<std::string> reads[] = {{"read", GetParam()}, {"--dusty", "read", GetParam()}};
    for (const std::vector<std::string> &args : reads) {
        const run_result r = run(kTool, args, "1 2\n3\n");
        EXPECT_LE(r.status, 2) << args[0] << " " << GetParam() << "\n" << r.err;
    }
    for (const std::vector<std::string> &args : runs) {
        const run_result r = run(kTool, args);
        EXPECT_LE(r.status, 2) << args[0] << " " << GetParam() << "\n" << r.err;
        if (r.status != 0) {
            EXPECT_NE(r.err, "") << args[0] << " " << GetParam();
        }
    }
}

TEST(WriteFiles, FileOpenedByNameThenReadBack) {
    scratch_dir dir;
    const run_result w =
        run(kTool, {"--file=out.txt", "write", "(I4,1X,A3)", "12", "abc", "-3", "xyz"}, "", {}, dir.path());
    EXPECT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(w.out, "");
    EXPECT_EQ(read_file(dir.path() / "out.txt"), "  12 abc\n  -3 xyz\n");
    const run_result r = run(kTool, {"--file=out.txt", "read", "(I4,1X,A3)"}, "", {}, dir.path());
    EXPECT_EQ(r.out, "12\nabc\n-3\nxyz\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(WriteFiles, UnitPreconnectedThroughItsVariable) {
    scratch_dir dir;
    const run_result w = run(kTool, {"--unit=8", "write", "(L2)", "T"}, "", {"FORT08=eight.txt"}, dir.path());
    EXPECT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(read_file(dir.path() / "eight.txt"), " T\n");
}

TEST(WriteFiles, FileInAMissingDirectory) {
    const run_result w = run(kTool, {"--file=/nonexistent/korvo/out.txt", "write", "(I2)", "1"});
    EXPECT_EQ(w.status, 1);
    EXPECT_NE(w.err.find("korvo-format: I/O condition"), std::string::npos) << w.err;
}

const char *const kMalformed[] = {"",
                                  "(",
                                  ")",
                                  "((((",
                                  "(I3,'abc",
                                  "(2H",
                                  "(99999999999I3)",
                                  "(I99999999999)",
                                  "(T0)",
                                  "(TL5,I3)",
                                  "(-3PI3)",
                                  "(40(I3))",
                                  "(39(39(I1)))",
                                  "(*(X))",
                                  "(*I3)",
                                  "(3,I5)",
                                  "(2S)",
                                  "(2BN)",
                                  "(2RU)",
                                  "(2'x')",
                                  "(+3)",
                                  "(E10.2E0)",
                                  "(I3,:,I3,:)",
                                  "(I3)\x01\x02",
                                  "(\x7f)",
                                  "(ENx)",
                                  "(DTx)",
                                  "(BZ3)",
                                  "(*(I3))",
                                  "(/)",
                                  "(G0)",
                                  "(F0.0)"};
INSTANTIATE_TEST_SUITE_P(Formats, MalformedFormats, ::testing::ValuesIn(kMalformed),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return "Format" + std::to_string(info.index);
                         });

TEST(Help, PrintsUsageAndSucceeds) {
    const run_result r = run(kTool, {"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: korvo-format", 0), 0u) << r.out;
}

TEST(Language, JapaneseReportsInShiftJis) {
    const run_result r = run(kTool, {"--lang=ja", "write", "(Q)"});
    EXPECT_EQ(r.status, 1);
    // The Japanese prefix begins with the Shift_JIS bytes of its first two
    // characters, and no English text is left.
    EXPECT_EQ(r.err.rfind("\x8e\xc0\x8d\x73", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find("Runtime Error"), std::string::npos);
}

}  // namespace
}  // namespace korvo_tool_test
