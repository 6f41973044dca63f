// Sequential formatted WRITE on units: records and their line feeds, the
// way back through READ, nonadvancing records, RECL= and buffer growth,
// positions after reading and with POS=, refusals, and files that fail
// underneath a statement.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "write_support.h"

namespace {

using namespace korvo::test;

class Write : public ::testing::Test {
  protected:
    temp_dir dir;
};

std::string system_text(int32_t unit, int err) {
    return "I/O error on unit " + std::to_string(unit) + ": " + std::strerror(err);
}

TEST_F(Write, RecordsEndWithALineFeed) {
    ASSERT_EQ(open_unit(10, "out.txt").code, 0);
    EXPECT_EQ(write_statement(10, "(I5,A)", {I(42), A("abc")}).code, 0);
    EXPECT_EQ(write_statement(10, "(2I3/I3)", {I(1), I(2), I(3)}).code, 0);  // a slash ends a record too
    EXPECT_EQ(write_statement(10, "('x',T5,'y',TL3,'z')", {}).code, 0);     // a tab back keeps the length
    EXPECT_EQ(write_statement(10, "(A)", {A("")}).code, 0);                  // an empty record
    EXPECT_EQ(write_statement(10, "(I2)", {I(1), I(2)}).code, 0);           // reversion: a record per item
    ASSERT_EQ(close_unit(10).code, 0);
    EXPECT_EQ(read_file("out.txt"), "   42abc\n  1  2\n  3\nx z y\n\n 1\n 2\n");
}

TEST_F(Write, AnUnopenedUnitIsPreconnectedToItsDefaultFile) {
    EXPECT_EQ(write_statement(12, "(A)", {A("first")}).code, 0);
    ASSERT_EQ(close_unit(12).code, 0);
    EXPECT_EQ(read_file("fort.12"), "first\n");
    // Closed once, it is not connected again behind the program's back.
    const statement_result again = write_statement(12, "(A)", {A("second")});
    EXPECT_EQ(again.code, 148);
    EXPECT_EQ(again.iomsg, "Unit 12 is not connected");
}

// Every item kind and edit written and read back through both pairs.
struct round_trip_case {
    const char *name;
    const char *format;
    std::vector<item> items;
};

const round_trip_case round_trips[] = {
    {"integers", "(I6,I4,1X,I8.5,SP,I5)", {I(-123), I(7), I(42), I(9)}},
    {"bit_patterns", "(B12,1X,O8,1X,Z8.4)", {I(37), I(511), I(48879)}},
    {"fixed", "(F12.4,F9.0,F10.3)", {D(3.14159), D(-271828.0), D(0.0625)}},
    {"exponent", "(E15.7,E15.7E3,D14.6,ES14.6)", {D(6.02214076e23), D(-1.5e-300), D(2.5e-7), D(1.0 / 3.0)}},
    {"engineering", "(EN14.4,EN12.3)", {D(12345.678), D(-0.000125)}},
    {"general", "(G14.6,G14.6,G11.4)", {D(0.5), D(1.0e10), D(123.0)}},
    {"single", "(F10.5,ES13.6)", {R(1.5f), R(-3.25e7f)}},
    {"logicals", "(L2,L5)", {L(true), L(false)}},
    {"characters", "(A,A5,A3)", {A("Fortran"), A("ab"), A("xyzzy")}},
    {"positions", "(I3,T10,A4,TL8,I2,T15,L1)", {I(5), A("tabs"), I(77), L(true)}},
};

class WriteReadBack : public Write, public ::testing::WithParamInterface<round_trip_case> {};

TEST_P(WriteReadBack, SequentialAndStream) {
    const round_trip_case &c = GetParam();
    for (const char *access : {"SEQUENTIAL", "STREAM"}) {
        SCOPED_TRACE(access);
        ASSERT_EQ(open_unit(20, "data.txt", specs{{OPEN_ACCESS, access}, {OPEN_FORM, "FORMATTED"}, {OPEN_STATUS, "REPLACE"}}).code, 0);
        ASSERT_EQ(write_statement(20, c.format, c.items).code, 0);
        ASSERT_EQ(write_statement(20, c.format, c.items).code, 0);
        ASSERT_EQ(close_unit(20).code, 0);
        const std::string text = read_file("data.txt");
        ASSERT_EQ(text.size() % 2, 0u);
        EXPECT_EQ(text.substr(0, text.size() / 2), text.substr(text.size() / 2));
        EXPECT_EQ(text.back(), '\n');

        ASSERT_EQ(open_unit(20, "data.txt", specs{{OPEN_ACCESS, access}, {OPEN_FORM, "FORMATTED"}, {OPEN_ACTION, "READ"}}).code, 0);
        for (int k = 0; k < 2; ++k) {
            std::vector<item> got;
            ASSERT_EQ(read_statement(20, c.format, c.items, got).code, 0);
            for (size_t i = 0; i < got.size(); ++i) {
                if (c.items[i].kind == item::D || c.items[i].kind == item::R) {
                    // What the field shows is what comes back, to its digits.
                    EXPECT_NEAR(got[i].d, c.items[i].d, std::fabs(c.items[i].d) * 1e-3 + 1e-3) << i;
                } else if (c.items[i].kind == item::A) {
                    EXPECT_EQ(got[i].s.substr(0, 2), c.items[i].s.substr(0, 2)) << i;
                } else {
                    EXPECT_EQ(got[i].i, c.items[i].i) << i;
                }
            }
        }
        std::vector<item> got;
        EXPECT_EQ(read_statement(20, c.format, c.items, got).code, -1);
        ASSERT_EQ(close_unit(20).code, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, WriteReadBack, ::testing::ValuesIn(round_trips),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Write, NonadvancingPiecesReadBackPieceByPiece) {
    struct piece {
        const char *format;
        item value;
    };
    const piece pieces[] = {{"(I5)", I(-42)}, {"(F8.3)", D(2.5)}, {"(A3)", A("xyz")}, {"(ES11.3)", D(-1.25e-8)},
                            {"(L2)", L(true)}};
    for (const char *access : {"SEQUENTIAL", "STREAM"}) {
        SCOPED_TRACE(access);
        ASSERT_EQ(open_unit(19, "pieces.txt", specs{{OPEN_ACCESS, access}, {OPEN_FORM, "FORMATTED"}}).code, 0);
        for (int round = 0; round < 2; ++round)
            for (const piece &p : pieces)
                ASSERT_EQ(write_statement(19, p.format, {p.value}, &p == &pieces[4] ? "YES" : "NO").code, 0);
        ASSERT_EQ(close_unit(19).code, 0);
        EXPECT_EQ(read_file("pieces.txt"), "  -42   2.500xyz -1.250E-08 T\n  -42   2.500xyz -1.250E-08 T\n");
        ASSERT_EQ(open_unit(19, "pieces.txt", specs{{OPEN_ACCESS, access}, {OPEN_FORM, "FORMATTED"}}).code, 0);
        for (int round = 0; round < 2; ++round)
            for (const piece &p : pieces) {
                std::vector<item> got;
                ASSERT_EQ(read_statement(19, p.format, {p.value}, got, &p == &pieces[4] ? "YES" : "NO").code, 0);
                EXPECT_EQ(got[0], p.value) << p.format;
            }
        ASSERT_EQ(close_unit(19).code, 0);
    }
}

// A WRITE on the pseudo unit of a child transfer on an internal file
// writes into the internal file.
TEST_F(Write, ChildTransferOnAnInternalFile) {
    char line[12];
    std::memset(line, '.', sizeof line);
    ifile_desc d{};
    __TAVf2003_scalar_ifilex(&d, line, sizeof line, 10);
    const int32_t unit = __TAVf2003_child_ifile(&d);
    const int64_t pos = 1;
    EXPECT_EQ(write_statement(unit, "(A)", {A("x")}, nullptr, &pos).code, 257);
    EXPECT_EQ(write_statement(unit, "(I4,A)", {I(12), A("ab")}).code, 0);
    __TAVf2003_end_child_ifile(unit, &d);
    EXPECT_EQ(std::string(line, sizeof line), "  12ab      ");
}

TEST_F(Write, NonadvancingRecordsStayPendingUntilContinued) {
    ASSERT_EQ(open_unit(11, "partial.txt").code, 0);
    EXPECT_EQ(write_statement(11, "(A)", {A("ab")}, "NO").code, 0);
    EXPECT_EQ(read_file("partial.txt"), "") << "nothing is written while the record is pending";
    EXPECT_EQ(write_statement(11, "(A,I2)", {A("cd"), I(7)}, "NO").code, 0);
    EXPECT_EQ(write_statement(11, "(A)", {A("!")}).code, 0);
    // A tab in a continued record counts from where the statement began.
    EXPECT_EQ(write_statement(11, "(A)", {A("12345")}, "NO").code, 0);
    EXPECT_EQ(write_statement(11, "(T2,A)", {A("x")}).code, 0);
    // The next statement goes on after the last character written; the
    // record keeps its furthest length.
    EXPECT_EQ(write_statement(11, "(A,TL3,A)", {A("abcdef"), A("X")}, "no").code, 0);
    EXPECT_EQ(write_statement(11, "(A)", {A("Z")}).code, 0);
    // A move forward at the end takes effect in the next statement.
    EXPECT_EQ(write_statement(11, "(A,5X)", {A("ab")}, "NO").code, 0);
    EXPECT_EQ(write_statement(11, "(A)", {A("Z")}).code, 0);
    // CLOSE writes out what is still pending, with its line feed.
    EXPECT_EQ(write_statement(11, "(A)", {A("tail")}, "NO").code, 0);
    ASSERT_EQ(close_unit(11).code, 0);
    EXPECT_EQ(read_file("partial.txt"), "abcd 7!\n12345 x\nabcXZf\nab     Z\ntail\n");
}

TEST_F(Write, PendingRecordIsWrittenOutByEndfile) {
    ASSERT_EQ(open_unit(11, "ended.txt").code, 0);
    EXPECT_EQ(write_statement(11, "(I3)", {I(1)}).code, 0);
    EXPECT_EQ(write_statement(11, "(I3)", {I(2)}, "NO").code, 0);
    ASSERT_EQ(endfile_unit(11).code, 0);
    const statement_result after = write_statement(11, "(I3)", {I(3)});
    EXPECT_EQ(after.code, 210);
    EXPECT_EQ(after.iomsg, "READ/WRITE attempted after ENDFILE on unit 11");
    ASSERT_EQ(close_unit(11).code, 0);
    EXPECT_EQ(read_file("ended.txt"), "  1\n  2\n");
}

TEST_F(Write, ExplicitReclBoundsTheRecord) {
    const int64_t recl = 8;
    ASSERT_EQ(open_unit(13, "short.txt", {}, &recl).code, 0);
    EXPECT_EQ(write_statement(13, "(A)", {A("12345678")}).code, 0);
    const statement_result over = write_statement(13, "(A,I2)", {A("1234567"), I(42)});
    EXPECT_EQ(over.code, 100);
    EXPECT_EQ(over.iomsg, "Buffer overflow on output");
    EXPECT_EQ(write_statement(13, "(A)", {A("next")}).code, 0) << "the unit is usable again";
    ASSERT_EQ(close_unit(13).code, 0);
    EXPECT_EQ(read_file("short.txt"), "12345678\nnext\n");
}

TEST_F(Write, WithoutReclTheBufferGrows) {
    ASSERT_EQ(open_unit(14, "long.txt").code, 0);
    const std::string big(200000, 'q');
    EXPECT_EQ(write_statement(14, "(A,I7)", {A(big), I(1234567)}).code, 0);
    EXPECT_EQ(record_of(14)->recl, 262144);
    EXPECT_EQ(write_statement(14, "(A)", {A("after")}).code, 0);
    ASSERT_EQ(close_unit(14).code, 0);
    EXPECT_EQ(read_file("long.txt"), big + "1234567\nafter\n");
}

// Growth stops at 1 GiB: a move far past it is the record-overflow
// condition, at once and with the unit usable afterwards.
TEST_F(Write, WithoutReclARecordGrowsToOneGibibyte) {
    ASSERT_EQ(open_unit(15, "far.txt").code, 0);
    const statement_result far = write_statement(15, "(I1,2147483647(2147483647(X)),2147483647(TL1),I1)", {I(1), I(2)});
    EXPECT_EQ(far.code, 100);
    EXPECT_EQ(far.iomsg, "Buffer overflow on output");
    EXPECT_LE(record_of(15)->recl, int64_t{1} << 30);
    EXPECT_EQ(write_statement(15, "(A)", {A("next")}).code, 0);
    ASSERT_EQ(close_unit(15).code, 0);
    EXPECT_EQ(read_file("far.txt"), "next\n");
}

TEST_F(Write, AfterReadingOutputFollowsTheLastRecordRead) {
    write_file("mixed.txt", "one\ntwo\nthree\n");
    ASSERT_EQ(open_unit(15, "mixed.txt").code, 0);
    std::vector<item> got;
    ASSERT_EQ(read_statement(15, "(A3)", {A("...")}, got).code, 0);
    EXPECT_EQ(got[0].s, "one");
    ASSERT_EQ(read_statement(15, "(A1)", {A(".")}, got, "NO").code, 0);  // a record held
    EXPECT_EQ(write_statement(15, "(A)", {A("NEW")}).code, 0);
    ASSERT_EQ(close_unit(15).code, 0);
    // The held record ended with the READ; the records after the new one
    // are gone, as after any sequential WRITE.
    EXPECT_EQ(read_file("mixed.txt"), "one\ntwo\nNEW\n");
}

TEST_F(Write, StreamPositionsWithPos) {
    ASSERT_EQ(open_unit(16, "stream.txt", specs{{OPEN_ACCESS, "STREAM"}, {OPEN_FORM, "FORMATTED"}}).code, 0);
    EXPECT_EQ(write_statement(16, "(A)", {A("abcdef")}).code, 0);
    EXPECT_EQ(write_statement(16, "(A)", {A("pending")}, "NO").code, 0);
    const int64_t third = 3;
    EXPECT_EQ(write_statement(16, "(A)", {A("XY")}, "NO", &third).code, 0);
    ASSERT_EQ(close_unit(16).code, 0);
    // The pending record went out (without a line feed) before the move;
    // CLOSE ends the record written at the third byte and cuts the file
    // after it.
    EXPECT_EQ(read_file("stream.txt"), "abXY\n");

    const int64_t zero = 0;
    ASSERT_EQ(open_unit(16, "stream.txt", specs{{OPEN_ACCESS, "STREAM"}, {OPEN_FORM, "FORMATTED"}}).code, 0);
    EXPECT_EQ(write_statement(16, "(A)", {A("x")}, nullptr, &zero).code, 229);
    ASSERT_EQ(open_unit(17, "seq.txt").code, 0);
    const statement_result seq = write_statement(17, "(A)", {A("x")}, nullptr, &third);
    EXPECT_EQ(seq.code, 228);
}

TEST_F(Write, StreamOutputAfterANonadvancingReadGoesWhereReadingStopped) {
    write_file("s.txt", "ABCDEF\nGHI\n");
    ASSERT_EQ(open_unit(18, "s.txt", specs{{OPEN_ACCESS, "STREAM"}, {OPEN_FORM, "FORMATTED"}}).code, 0);
    std::vector<item> got;
    ASSERT_EQ(read_statement(18, "(A3)", {A("...")}, got, "NO").code, 0);
    EXPECT_EQ(write_statement(18, "(A)", {A("xyz")}, "NO").code, 0);
    ASSERT_EQ(close_unit(18).code, 0);
    EXPECT_EQ(read_file("s.txt"), "ABCxyz\n") << "CLOSE ends the pending record and cuts the file there";
}

struct refusal_case {
    const char *name;
    specs open;
    int32_t code;
    const char *iomsg;
};

class WriteRefusal : public Write, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(WriteRefusal, UnitsThatCannotTakeFormattedOutput) {
    const refusal_case &c = GetParam();
    write_file("r.txt", "data\n");
    const int64_t recl = 16;
    const bool direct = c.code == 150;
    ASSERT_EQ(open_unit(21, "r.txt", c.open, direct ? &recl : nullptr).code, 0);
    const statement_result r = write_statement(21, "(A)", {A("x")});
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.iomsg, c.iomsg);
    EXPECT_EQ(record_of(21)->busy, 0) << "a refused statement releases its unit";
    ASSERT_EQ(close_unit(21).code, 0);
    EXPECT_EQ(read_file("r.txt"), "data\n");
}

const refusal_case refusals[] = {
    {"read_only", specs{{OPEN_ACTION, "READ"}}, 153, "Unit 21 is not connected for WRITE action"},
    {"unformatted", specs{{OPEN_FORM, "UNFORMATTED"}}, 152, "Unit 21 is not connected for FORMATTED i/o"},
    {"direct", specs{{OPEN_ACCESS, "DIRECT"}, {OPEN_FORM, "FORMATTED"}}, 150,
     "Unit 21 is not connected for SEQUENTIAL i/o"},
};

INSTANTIATE_TEST_SUITE_P(Refused, WriteRefusal, ::testing::ValuesIn(refusals),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Write, UnitNumbersThatNameNoUnit) {
    const statement_result r = write_statement(int64_t{1} << 40, "(A)", {A("x")});
    EXPECT_EQ(r.code, 147);
    EXPECT_EQ(r.iomsg, "Unit number 1099511627776 out of range");
}

TEST_F(Write, ANewunitNumberWithoutAConnectionIsNotPreconnected) {
    const int32_t n = __TAVf2003_newunit(3);
    const statement_result r = write_statement(n, "(A)", {A("x")});
    EXPECT_EQ(r.code, 148);
    EXPECT_EQ(r.iomsg, "Unit " + std::to_string(n) + " is not connected");
    EXPECT_EQ(count_entries("."), 0) << "no default file for a NEWUNIT number";
}

// ---- Files that fail underneath ------------------------------------------------

// Writes records until a statement fails (at most `limit`): the first
// failure, or success when every one went through.
statement_result write_until_failure(int64_t unit, int limit) {
    const std::string line(100, 'd');
    for (int k = 0; k < limit; ++k) {
        statement_result r = write_statement(unit, "(A)", {A(line)});
        if (r.code != 0) return r;
    }
    return {0, {}};
}

TEST_F(Write, AFullDeviceIsAnErrorOfTheStatementOrOfClose) {
    ASSERT_EQ(open_unit(30, "/dev/full").code, 0);
    // The records wait in the stream's buffer until it is full: the write
    // that fails belongs to the statement that filled it.
    const statement_result r = write_until_failure(30, 1000);
    EXPECT_EQ(r.code, ENOSPC);
    EXPECT_EQ(r.iomsg, system_text(30, ENOSPC));
    // What a last statement left in the buffer is lost as well: CLOSE says so.
    EXPECT_EQ(write_statement(30, "(A)", {A("last")}).code, 0);
    EXPECT_EQ(close_unit(30).code, ENOSPC);
}

TEST_F(Write, ADescriptorClosedUnderneathIsAnError) {
    ASSERT_EQ(open_unit(31, "gone.txt").code, 0);
    // The stream's descriptor goes away; nothing may take its number
    // before the writes find it missing.
    ASSERT_EQ(close(fileno(record_of(31)->stream)), 0);
    const statement_result r = write_until_failure(31, 1000);
    EXPECT_EQ(r.code, EBADF);
    EXPECT_EQ(r.iomsg, system_text(31, EBADF));
    EXPECT_NE(close_unit(31).code, 0);
    EXPECT_EQ(read_file("gone.txt"), "");
}

}  // namespace
