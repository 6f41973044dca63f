// Position, string and mode edits: the tidemark, the catch-up that fills a
// move to the right only when something follows it, slashes, strings on
// wide encodings, and input positioning.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "walk_harness.h"

using korvo_test::exact_copy;
using korvo_test::statement;
using korvo_test::write_item;
using records = std::vector<std::string>;

namespace {

enum form { text, edit_list };

// Runs the same format through either walk. Control edits in front of the first data edit are
// carried out here already, so a failing string or a mode edit shows up before any item is
// written. Mode 2 is output and mode 1 is input throughout these tests.
int32_t establish(statement &s, const exact_copy &f, form how, int32_t mode) {
    return how == text ? __TAVf2003_establish_format(&s.ctx, f.p, f.len, mode)
                       : __TAVf2003_establish_format_internal(&s.ctx, f.p, f.len, mode);
}

struct position_case {
    const char *format;
    std::vector<std::string> items;
    records expected;
};

// Each row lists the items and the records they should leave, the unfinished last one included. In
// (A5,TL4,TR2,A1) the position goes from 5 to 1 to 3, so z replaces d and gives "abcze". TL5 after
// three characters stops at 0 instead of going negative. A trailing 3X is filled at the end of the
// format or at a colon, but dropped in front of a slash. In (2(A2,:,'-')) the third item passes
// the second colon, writes the dash, and only then reverts to a new record.
const position_case position_cases[] = {
    {"(I2,3X,I2)", {"1", "2"}, {" 1    2"}},
    {"(I2,3X)", {"1"}, {" 1   "}},
    {"(I2,3X,:,I2)", {"1"}, {" 1   "}},
    {"(I2,3X/I2)", {"1", "2"}, {" 1", " 2"}},
    {"(A3,TL2,A1)", {"abc", "z"}, {"azc"}},
    {"(A3,TL5,A1)", {"abc", "z"}, {"zbc"}},
    {"(A3,T1,A1)", {"abc", "z"}, {"zbc"}},
    {"(T5,A1)", {"x"}, {"    x"}},
    {"(A2,T10,A1)", {"ab", "c"}, {"ab       c"}},
    {"(A5,T2,A1)", {"abcde", "z"}, {"azcde"}},
    {"(A5,T2,A1,/)", {"abcde", "z"}, {"azcde", ""}},
    {"(A5,TL4,TR2,A1)", {"abcde", "z"}, {"abcze"}},
    {"(A2,TL1,3X,A1)", {"ab", "z"}, {"ab  z"}},
    {"('it''s')", {}, {"it's"}},
    {"(3Habc)", {}, {"abc"}},
    {"(\"a\"\"b\",'c\"d')", {}, {"a\"bc\"d"}},
    {"(A1,5X,'s')", {"a"}, {"a     s"}},
    {"(A1,5X,2Hhi)", {"a"}, {"a     hi"}},
    {"(A1,T4,'x',TL3,'y')", {"a"}, {"ay x"}},
    // Tabs count from the start of the record that reversion or a slash began.
    {"(I3,T2,I1)", {"123", "9", "456", "8"}, {"193", "486"}},
    {"(T3,A1,(T1,A1))", {"a", "b", "c", "d"}, {"b a", "c", "d"}},
    {"(A5,TL3,A1,/,A2)", {"abcde", "z", "xy"}, {"abzde", "xy"}},
    {"(A3,TL2,TR4,A1)", {"abc", "z"}, {"abc  z"}},
    {"(2(I1,TL1),I1)", {"1", "2", "3"}, {"3"}},
    {"(2(A2,:,'-'))", {"ab", "cd", "e"}, {"ab-cd-", " e"}},
    // A move whose list ends in front of the next data edit is never used.
    {"(A5,10X,A5)", {"abcde"}, {"abcde"}},
    {"(A1,4X,A1)", {"a"}, {"a"}},
};

class Positions : public ::testing::TestWithParam<std::tuple<position_case, form>> {};

TEST_P(Positions, Records) {
    const auto &[c, how] = GetParam();
    // The small capacity makes the longer rows, such as (A2,T10,A1) with its ten characters, grow
    // the buffer while a gap is being filled.
    statement s(4);
    exact_copy f(c.format);
    ASSERT_EQ(establish(s, f, how, 2), 0);
    for (const std::string &item : c.items) ASSERT_EQ(write_item(&s.ctx, item), 0);
    EXPECT_EQ(s.output(), c.expected);
}

// Every row runs in both forms, so the text walk and the edit list walk are held to the same
// records.
INSTANTIATE_TEST_SUITE_P(Examples, Positions,
                         ::testing::Combine(::testing::ValuesIn(position_cases),
                                            ::testing::Values(text, edit_list)));

TEST(Positions, UnusedMoveNeedsNoRoomInAFixedRecord) {
    for (form how : {text, edit_list}) {
        statement s(8);
        s.overflow_result = 100;  // a CHARACTER(8) variable: no growth
        // The first item leaves pos at 5 with a move to 15 only pending. The second item has to
        // carry it out, finds 15 beyond the capacity of 8, and gets the refusal.
        exact_copy f("(A5,10X,A5)");
        ASSERT_EQ(establish(s, f, how, 2), 0);
        EXPECT_EQ(write_item(&s.ctx, "abcde"), 0);
        EXPECT_EQ(s.ctx.pos, 5);
        EXPECT_EQ(s.current_record(), "abcde");
        // A second item needs the move, and the record refuses it.
        EXPECT_EQ(write_item(&s.ctx, "fghij"), 100);
    }
}

TEST(Positions, LeftTabLimitIsWhereTheStatementTookOverTheRecord) {
    statement s(16);
    std::memcpy(s.ctx.record, "abcd", 4);
    s.ctx.pos = 4;
    // pos and tidemark are set together, as if four characters had already been written before the
    // format was established.
    s.ctx.tidemark = 4;
    // Columns count from the limit of 4, so T2 means offset 5: x lands there and offset 4 is
    // filled with a blank. TL9 from 6 would reach -3 but stops at 4, where y replaces the blank.
    exact_copy f("(T2,A1,TL9,A1)");
    ASSERT_EQ(__TAVf2003_establish_format(&s.ctx, f.p, f.len, 2), 0);
    EXPECT_EQ(s.ctx.left_limit, 4);
    ASSERT_EQ(write_item(&s.ctx, "x"), 0);
    ASSERT_EQ(write_item(&s.ctx, "y"), 0);
    EXPECT_EQ(s.current_record(), "abcdyx");
}

// Positions beyond the range of 32 bits are computed without wrapping.
TEST(Positions, LargeMovesUse64Bits) {
    for (form how : {text, edit_list}) {
        statement s(4);
        exact_copy f("(A1,TR2147483647,TR2147483647,A1)");
        ASSERT_EQ(establish(s, f, how, 2), 0);
        ASSERT_EQ(write_item(&s.ctx, "a"), 0);
        // The two moves are only added up, not filled, so pos is still 1. Filling them would need
        // a record of about four billion characters.
        EXPECT_EQ(s.ctx.pos, 1);
        // The sum is 4294967295, which a signed 32-bit position could not hold.
        EXPECT_EQ(korvo::format::pending_target(&s.ctx), int64_t{1} + 2 * int64_t{2147483647});

        statement in(1);
        in.read_record("0123");
        // T is absolute and discards the TR in front of it: column 2147483647 is offset
        // 2147483646. The last TR adds 2147483647 and the one-column field adds 1.
        exact_copy g("(I1,TR2147483647,T2147483647,TR2147483647,I1)");
        ASSERT_EQ(establish(in, g, how, 1), 0);
        ASSERT_EQ(write_item(&in.ctx, "", 1), 0);
        ASSERT_EQ(write_item(&in.ctx, "", 1), 0);
        EXPECT_EQ(in.ctx.pos, int64_t{2147483646} + 2147483647 + 1);
    }
}

TEST(Slash, EndsTheRecordAtItsFurthestPositionAndResetsTheLimits) {
    statement s(16);
    exact_copy f("(A4,T2,A1,/,T2,A1)");
    ASSERT_EQ(__TAVf2003_establish_format(&s.ctx, f.p, f.len, 2), 0);
    ASSERT_EQ(write_item(&s.ctx, "abcd"), 0);
    ASSERT_EQ(write_item(&s.ctx, "z"), 0);
    // The slash runs as soon as z is written, before the next item arrives. The position is then
    // 2, but the record ends at the furthest one, 4, so "cd" is kept.
    EXPECT_EQ(s.records, records{"azcd"});
    EXPECT_EQ(s.ctx.left_limit, 0);
    ASSERT_EQ(write_item(&s.ctx, "q"), 0);
    // The new record starts with a limit of 0, so the second T2 is offset 1 and the gap in front
    // of q becomes a blank.
    EXPECT_EQ(s.output(), (records{"azcd", " q"}));
}

// Any nonzero result would do. 101 differs from the 100 used for a full record, so the tests can
// tell which routine failed.
int32_t failing_record(io_context *) { return 101; }

TEST(Slash, RecordRoutineFailureIsPassedBack) {
    for (form how : {text, edit_list}) {
        statement s(16);
        s.ctx.record_cb = &failing_record;
        exact_copy f("(A1,/,A1)");
        ASSERT_EQ(establish(s, f, how, 2), 0);
        // The slash directly follows the data edit, so the item that was itself written
        // successfully reports the failure.
        EXPECT_EQ(write_item(&s.ctx, "a"), 101);
        // Reversion ends the record the same way.
        statement t(16);
        t.ctx.record_cb = &failing_record;
        exact_copy g("(A1)");
        ASSERT_EQ(establish(t, g, how, 2), 0);
        // Nothing follows A1 but the end of the format, and the record is not ended until another
        // item asks for more. That is why the first item succeeds and the second one returns 101.
        ASSERT_EQ(write_item(&t.ctx, "a"), 0);
        EXPECT_EQ(write_item(&t.ctx, "b"), 101);
    }
}

// Characters above 0x7F of a quoted string are sign-extended on 2- and
// 4-byte encodings; those of an H edit, and every string of an edit list,
// are zero-extended.
TEST(Strings, WideEncodings) {
    struct row {
        const char *format;
        form how;
        int32_t encoding;
        uint32_t unit;
    };
    // The first and third rows differ only in the edit, the first and fifth only in the form. A
    // change that merges the string paths shows up as 0xFFE9 against 0x00E9.
    const row rows[] = {
        {"('\xE9')", text, 7, 0xFFE9}, {"('\xE9')", text, 9, 0xFFFFFFE9}, {"(1H\xE9)", text, 7, 0x00E9},
        {"(1H\xE9)", text, 9, 0xE9},   {"('\xE9')", edit_list, 7, 0xE9},  {"(1H\xE9)", edit_list, 9, 0xE9},
        {"('\xE9')", text, 0, 0xE9},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.format);
        statement s(1);
        s.set_encoding(r.encoding);
        exact_copy f(r.format);
        // The format holds nothing but a string, so establishing it already writes the character
        // and no item is needed.
        ASSERT_EQ(establish(s, f, r.how, 2), 0);
        const int w = korvo::format::char_width(r.encoding);
        uint32_t u = 0;
        std::memcpy(&u, s.ctx.record, static_cast<size_t>(w));
        EXPECT_EQ(u, r.unit);
        // The position counts characters, so it is 1 even when the unit takes four bytes.
        EXPECT_EQ(s.ctx.pos, 1);
    }
}

TEST(Strings, RefusedOverflowStopsTheString) {
    for (form how : {text, edit_list}) {
        statement s(2);
        s.overflow_result = 100;
        exact_copy f("('abcd')");
        // Establishing the format writes the string, so the refusal at the third character comes
        // back from here, with the first two characters kept.
        EXPECT_EQ(establish(s, f, how, 2), 100);
        EXPECT_EQ(std::string(s.ctx.record, 2), "ab");
    }
}

TEST(HEdit, CopiesRepeatCharactersAndChecksTheFormatEnd) {
    statement s(8);
    const char text[] = "xyz)";
    s.ctx.format_pos = text;
    // The end is set in front of the closing parenthesis, so exactly three characters are
    // available. H_edit has to go by this pointer, as the buffer itself continues.
    s.ctx.format_end = text + 3;
    s.ctx.repeat = 3;
    EXPECT_EQ(H_edit(&s.ctx), 0);
    // The copied characters are consumed from the format, which leaves the walk just behind them.
    EXPECT_EQ(s.ctx.format_pos, text + 3);
    EXPECT_EQ(std::string(s.ctx.record, 3), "xyz");
    s.ctx.format_pos = text;
    // A count of 4 against three remaining characters fails instead of taking the parenthesis, and
    // a negative count fails with the same 137.
    s.ctx.repeat = 4;
    EXPECT_EQ(H_edit(&s.ctx), 137);
    s.ctx.repeat = -1;
    EXPECT_EQ(H_edit(&s.ctx), 137);
}

TEST(ModeEdits, SetTheirModesAndStateBits) {
    struct row {
        const char *format;
        int32_t io_context::*field;
        int32_t value;
        uint32_t bit;
    };
    // Each edit stands in front of I1, so establishing the format executes it. A P without a
    // number sets the scale to 1. The last row sets 2 first, so the final 0 can only come from the
    // second edit.
    const row rows[] = {
        {"(S,I1)", &io_context::sign, 1, KORVO_STATE_SIGN_EDIT},
        {"(SS,I1)", &io_context::sign, 1, KORVO_STATE_SIGN_EDIT},
        {"(SP,I1)", &io_context::sign, 0, KORVO_STATE_SIGN_EDIT},
        {"(BN,I1)", &io_context::blank, 0, KORVO_STATE_BLANK_EDIT},
        {"(BZ,I1)", &io_context::blank, 1, KORVO_STATE_BLANK_EDIT},
        {"(RU,I1)", &io_context::round, 1, KORVO_STATE_ROUND_EDIT},
        {"(RD,I1)", &io_context::round, 2, KORVO_STATE_ROUND_EDIT},
        {"(RZ,I1)", &io_context::round, 3, KORVO_STATE_ROUND_EDIT},
        {"(RN,I1)", &io_context::round, 4, KORVO_STATE_ROUND_EDIT},
        {"(RC,I1)", &io_context::round, 5, KORVO_STATE_ROUND_EDIT},
        {"(RP,I1)", &io_context::round, 0, KORVO_STATE_ROUND_EDIT},
        {"(3P,I1)", &io_context::k, 3, 0},
        {"(-2P,I1)", &io_context::k, -2, 0},
        {"(+2P,I1)", &io_context::k, 2, 0},
        {"(P,I1)", &io_context::k, 1, 0},
        {"(2P,0P,I1)", &io_context::k, 0, 0},
    };
    for (const row &r : rows)
        for (form how : {text, edit_list}) {
            SCOPED_TRACE(r.format);
            exact_copy f(r.format);
            statement t(4);
            // -5 is a value that none of the sign, blank or round rows expect, so an edit that
            // leaves its field alone fails the check.
            t.ctx.sign = t.ctx.blank = t.ctx.round = -5;
            ASSERT_EQ(establish(t, f, how, 2), 0);
            EXPECT_EQ(t.ctx.*r.field, r.value);
            // The comparison is exact once the format bits are masked out: a mode edit must set
            // its own bit and no other, and a scale factor sets none.
            EXPECT_EQ(t.ctx.state & ~KORVO_STATE_FORMAT, r.bit);
        }
}

TEST(ModeEdits, DecimalEditsLeaveTheSeparators) {
    for (form how : {text, edit_list}) {
        statement s(4);
        // Both separators get known values first, so any change that DC makes to them besides the
        // decimal character is noticed.
        s.ctx.separator = ',';
        s.ctx.value_separator = 44;
        exact_copy f("(DC,I1)");
        ASSERT_EQ(establish(s, f, how, 2), 0);
        EXPECT_EQ(s.ctx.decimal, ',');
        EXPECT_EQ(s.ctx.separator, ',');
        EXPECT_EQ(s.ctx.value_separator, 44);
        EXPECT_EQ(s.ctx.state & KORVO_STATE_DECIMAL_EDIT, KORVO_STATE_DECIMAL_EDIT);
        // The same statement is established again, so DP has to undo the comma that DC left
        // behind.
        exact_copy g("(DP,I1)");
        ASSERT_EQ(establish(s, g, how, 2), 0);
        EXPECT_EQ(s.ctx.decimal, '.');
    }
}

TEST(ModeEdits, DollarStopsAdvancingAndMarksThePartialRecord) {
    for (form how : {text, edit_list}) {
        unit_record unit{};
        unit.flags = KORVO_UNIT_PAD;
        unit.pending_len = -1;
        statement s(4);
        s.ctx.unit = &unit;
        // The $ stands behind the data edit, so its effects are checked after the item. One is
        // kept in the context and the other in the unit, which is why the statement needs a unit
        // here.
        exact_copy f("(I1,$)");
        ASSERT_EQ(establish(s, f, how, 2), 0);
        ASSERT_EQ(write_item(&s.ctx, "1"), 0);
        EXPECT_EQ(s.ctx.advance, 0);
        EXPECT_NE(unit.flags & KORVO_UNIT_PARTIAL, 0);
    }
}

// On input, a move is checked against the record only when a field is read
// after it, and then calls the underflow routine once it passes the record
// end of a statement that does not pad.
TEST(InputPositions, UnderflowOnlyWhenTheMoveIsUsed) {
    struct row {
        const char *format;
        const char *record;
        int items;
        int32_t rc;
        int underflows;
    };
    // Only a target strictly past the end counts as short. With ten characters, I2 and TR8 reach
    // offset 10 and pass, while TR9 reaches 11 and calls the routine. A move that no later field
    // uses, as in the first row, is not checked even though its target of 7 lies beyond the three
    // characters.
    const row rows[] = {
        {"(I2,5X,I2)", "123", 1, 0, 0},          {"(I2,5X,I2)", "123", 2, -2, 1},
        {"(T20,I2)", "0123456789", 1, -2, 1},    {"(T5,I2)", "0123456789", 1, 0, 0},
        {"(I2,T9,I2)", "0123456789", 2, 0, 0},   {"(I2,TR8,I2)", "0123456789", 2, 0, 0},
        {"(I2,TR9,I2)", "0123456789", 2, -2, 1}, {"(I2,3X)", "0123", 1, 0, 0},
        {"(I2,3X,:,I2)", "0123", 1, 0, 0},
    };
    for (const row &r : rows)
        for (form how : {text, edit_list}) {
            SCOPED_TRACE(r.format);
            unit_record unit{};  // PAD='NO'
            statement s(1);
            s.ctx.unit = &unit;
            s.read_record(r.record);
            exact_copy f(r.format);
            ASSERT_EQ(establish(s, f, how, 1), 0);
            EXPECT_EQ(s.ctx.pad, 0);
            int32_t rc = 0;
            // The loop stops at the first nonzero result, so rc belongs to the item that needed
            // the move. The routine's count is kept in overflow_calls on input as well.
            for (int i = 0; i < r.items && rc == 0; ++i) rc = write_item(&s.ctx, "", 1);
            EXPECT_EQ(rc, r.rc);
            EXPECT_EQ(s.overflow_calls, r.underflows);
        }
}

TEST(InputPositions, PaddedRecordsAreNeverShort) {
    unit_record unit{};
    unit.flags = KORVO_UNIT_PAD;
    statement s(1);
    s.ctx.unit = &unit;
    s.read_record("123");
    exact_copy f("(I2,50X,I2)");
    ASSERT_EQ(__TAVf2003_establish_format(&s.ctx, f.p, f.len, 1), 0);
    EXPECT_EQ(s.ctx.pad, 1);
    EXPECT_EQ(write_item(&s.ctx, "", 1), 0);
    EXPECT_EQ(write_item(&s.ctx, "", 1), 0);
    // The position moves by the full widths, 2 + 50 + 2, although the record has only three
    // characters.
    EXPECT_EQ(s.ctx.pos, 54);
    EXPECT_EQ(s.overflow_calls, 0);
}

TEST(InputPositions, SlashReadsTheNextRecord) {
    for (form how : {text, edit_list}) {
        statement s(1);
        s.read_record("ab");
        // These are the records still to come. "ab" was read before the format was established, so
        // the two slashes bring in "cd" and "ef".
        s.input = {"cd", "ef"};
        exact_copy f("(A1,2/,T2,A1)");
        ASSERT_EQ(establish(s, f, how, 1), 0);
        ASSERT_EQ(write_item(&s.ctx, "", 1), 0);
        ASSERT_EQ(korvo::format::next_data_edit(&s.ctx, 1), 0);
        // The walk is brought to the second A1 and its move applied without reading a field, which
        // leaves pos at offset 1 for T2.
        ASSERT_EQ(korvo::format::catch_up(&s.ctx, 1), 0);
        EXPECT_EQ(s.records, (records{"ab", "cd", "ef"}));
        EXPECT_EQ(s.ctx.pos, 1);
        EXPECT_EQ(s.ctx.tidemark, -1);
    }
}

TEST(InputPositions, StringsAreRefused) {
    for (form how : {text, edit_list}) {
        statement s(1);
        s.read_record("ab");
        exact_copy f("(I1,'x')");
        int32_t rc = establish(s, f, how, 1);  // the compiler finds it at once
        // The text walk meets the string only when it moves on from I1, so the item may be needed
        // to bring the error out. Both forms must end with 133.
        if (rc == 0) rc = write_item(&s.ctx, "", 1);
        EXPECT_EQ(rc, 133);
    }
}

}  // namespace
