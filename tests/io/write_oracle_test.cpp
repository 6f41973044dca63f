// Files written through the WRITE pair against the same statements compiled
// with gfortran: byte for byte, sequential and stream, advancing and
// nonadvancing.  Skipped where gfortran is not installed.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "write_support.h"

namespace {

using namespace korvo::test;

// Drives both sides of the comparison from one table of WRITE statements: the table is rendered as
// a Fortran program that gfortran compiles and runs, and is replayed through write_statement on
// unit 10. Both sides take their list from statements(access), so a stream run drops the same
// entries on each. Order matters, because a nonadvancing entry leaves its record pending for the
// entry that follows. The two finished files are compared whole and then line by line.
struct statement {
    const char *format;
    std::vector<item> items;
    bool advancing = true;
    // gfortran 12 moves wrongly on a tab to the left in formatted stream
    // output ('x',T5,'y',TL3,'z' gives "x    yz"): such statements are
    // compared on sequential files only.
    bool tabs_left = false;
};

const std::vector<statement> &all_statements() {
    // Entries that continue a record depend on their neighbours: 'ab', then 'cd' with 7, then '!'
    // together make the one record "abcd 7!". The last entry stays pending on purpose, so that
    // CLOSE has to end it on both sides.
    static const std::vector<statement> all = {
        {"(I5,A)", {I(42), A("abc")}},
        {"(2I3/I3)", {I(1), I(2), I(3)}},
        {"('x',T5,'y',TL3,'z')", {}, true, true},
        {"(I2)", {I(1), I(-2), I(3)}},
        {"(SP,I5,SS,I5,I6.4)", {I(17), I(17), I(-5)}},
        {"(B12,1X,O8,1X,Z8.4,1X,Z0)", {I(37), I(511), I(48879), I(255)}},
        {"(F12.4,F9.0,F10.3,F8.2)", {D(3.14159), D(-271828.0), D(0.0625), D(-0.004)}},
        {"(E15.7,E15.7E3,D14.6,ES14.6)", {D(6.02214076e23), D(-1.5e-300), D(2.5e-7), D(1.0 / 3.0)}},
        {"(1P,E14.5,0P,E12.4)", {D(-98765.4321), D(1.0e-5)}},
        {"(EN14.4,EN12.3)", {D(12345.678), D(-0.000125)}},
        {"(G14.6,G14.6,G11.4,G12.4)", {D(0.5), D(1.0e10), D(123.0), D(-0.01)}},
        {"(RU,F8.3,RD,F8.3,RZ,F8.3,RN,F8.3)", {D(2.0005), D(2.0005), D(-2.0005), D(2.0015)}},
        {"(F10.5,ES13.6,E12.3)", {R(1.5f), R(-3.25e7f), R(0.1f)}},
        {"(L2,L5)", {L(true), L(false)}},
        {"(A,A5,A3)", {A("Fortran"), A("ab"), A("xyzzy")}},
        {"(I3,T10,A4,TL8,I2,T15,L1)", {I(5), A("tabs"), I(77), L(true)}, true, true},
        {"(A,5X,A)", {A("gap"), A("after")}},
        {"(A)", {A("ab")}, false},
        {"(A,I2)", {A("cd"), I(7)}, false},
        {"(A)", {A("!")}},
        {"(A)", {A("12345")}, false},
        {"(T2,A)", {A("x")}},
        {"(A,TL3,A)", {A("abcdef"), A("X")}, false, true},
        {"(A)", {A("Z")}},
        {"(3(I2,:,','))", {I(1), I(2)}},
        {"('end')", {}},
        {"(A)", {A("left pending")}, false},
    };
    return all;
}

// Dropping a nonadvancing entry changes what comes after it: without (A,TL3,A) the 'Z' starts a
// record of its own on a stream, while on a sequential file it continues the pending one as
// "abcXZf".
std::vector<statement> statements(const std::string &access) {
    std::vector<statement> out;
    for (const statement &s : all_statements())
        if (access == "SEQUENTIAL" || !s.tabs_left) out.push_back(s);
    return out;
}

// A Fortran constant with exactly the item's value.
std::string fortran_value(const item &it) {
    char text[64];
    switch (it.kind) {
        case item::I:
            // The _8 suffix gives the constant the 8-byte width of item::i.
            std::snprintf(text, sizeof text, "%" PRId64 "_8", it.i);
            return text;
        case item::R:
            // Ten significant digits are more than the nine that identify a 4-byte real, so 1.5
            // becomes 1.500000000e+00_4 and compiles to the same value.
            std::snprintf(text, sizeof text, "%.9e", it.d);
            return std::string(text) + "_4";
        case item::D: {
            std::snprintf(text, sizeof text, "%.17e", it.d);
            std::string s = text;
            // A constant with an e exponent is single precision in Fortran and would lose digits;
            // 0.0625 therefore becomes 6.25000000000000000d-02. The item must be finite, since the
            // text of an infinity has no exponent letter.
            s[s.find('e')] = 'd';
            return s;
        }
        case item::L:
            return it.i != 0 ? ".true." : ".false.";
        case item::A:
            // The text goes in unescaped, so a string item must not contain an apostrophe.
            return "'" + it.s + "'";
    }
    return "";
}

std::string fortran_program(const char *access) {
    std::string src = "program oracle\n  open(10, file='oracle.txt', status='replace', form='formatted', access='";
    src += access;
    src += "')\n";
    for (const statement &s : statements(access)) {
        std::string fmt;
        // The format becomes a character constant inside apostrophes, so its own are doubled:
        // ('end') is written as '(''end'')'.
        for (char c : std::string(s.format)) fmt += c == '\'' ? std::string("''") : std::string(1, c);
        src += "  write(10, '" + fmt + "'";
        if (!s.advancing) src += ", advance='no'";
        src += ")";
        // With no items nothing is added and the statement ends at its parenthesis; otherwise it
        // reads like write(10, '(I5,A)') 42_8, 'abc'.
        for (size_t k = 0; k < s.items.size(); ++k) src += (k == 0 ? " " : ", ") + fortran_value(s.items[k]);
        src += "\n";
    }
    src += "  close(10)\nend program\n";
    return src;
}

class WriteOracle : public ::testing::TestWithParam<const char *> {
  protected:
    temp_dir dir;
};

TEST_P(WriteOracle, FilesAreByteIdentical) {
    if (std::system("command -v gfortran >/dev/null 2>&1") != 0) GTEST_SKIP() << "gfortran is not installed";
    const char *access = GetParam();
    write_file("oracle.f90", fortran_program(access));
    // Each statement is generated on a single line, which can exceed the 132 columns gfortran
    // accepts by default in free form.
    ASSERT_EQ(std::system("gfortran -ffree-line-length-none -o oracle oracle.f90 >compile.log 2>&1"), 0) << read_file("compile.log");
    ASSERT_EQ(std::system("./oracle"), 0);
    const std::string expected = read_file("oracle.txt");

    ASSERT_EQ(open_unit(10, "ours.txt",
                        specs{{OPEN_ACCESS, access}, {OPEN_FORM, "FORMATTED"}, {OPEN_STATUS, "REPLACE"}})
                  .code,
              0);
    // The first failure ends the test, because later statements build on the record and position
    // left by earlier ones.
    for (const statement &s : statements(access))
        ASSERT_EQ(write_statement(10, s.format, s.items, s.advancing ? nullptr : "NO").code, 0) << s.format;
    // Closing comes before reading the file back, as it ends the pending last record.
    ASSERT_EQ(close_unit(10).code, 0);
    const std::string ours = read_file("ours.txt");
    EXPECT_EQ(ours, expected);
    // Line by line, for a readable difference.
    size_t a = 0, b = 0;
    // Stops at the end of the shorter file, so surplus lines in the other show up only in the
    // whole-file comparison above.
    for (int line = 1; a < ours.size() && b < expected.size(); ++line) {
        // A last line without a line feed gives npos, and substr then takes the rest of the text.
        const size_t ea = ours.find('\n', a), eb = expected.find('\n', b);
        EXPECT_EQ(ours.substr(a, ea - a), expected.substr(b, eb - b)) << "line " << line;
        if (ea == std::string::npos || eb == std::string::npos) break;
        a = ea + 1;
        b = eb + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Access, WriteOracle, ::testing::Values("SEQUENTIAL", "STREAM"),
                         [](const auto &info) { return std::string(info.param); });

}  // namespace
