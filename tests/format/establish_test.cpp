// Format establishment: the modes and limits taken from the unit or the
// parent statement, padding, the tidemark, the walk state, and the opening
// of the format.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "walk_harness.h"

using korvo_test::exact_copy;
using korvo_test::statement;

namespace {

// Selects the entry point under test. With text the caller goes through
// __TAVf2003_establish_format, with edit_list through the _internal variant, and the TEST_P cases
// below run once for each.
enum form { text, edit_list };

int32_t establish(statement &s, const std::string &fmt, form how, int32_t mode) {
    // The copy dies when this function returns, so the helper suits tests that look only at modes,
    // limits and return codes. A test that compares format pointers or reads the text later has to
    // hold its own exact_copy.
    exact_copy f(fmt);
    int32_t rc = how == text ? __TAVf2003_establish_format(&s.ctx, f.p, f.len, mode)
                             : __TAVf2003_establish_format_internal(&s.ctx, f.p, f.len, mode);
    // Keep nothing that points into the copy.
    s.ctx.format_pos = s.ctx.format_end = s.ctx.revert_pos = nullptr;
    return rc;
}

class Establish : public ::testing::TestWithParam<form> {};

TEST_P(Establish, DefaultsWithoutUnitOrParent) {
    statement s(8);
    s.ctx.pos = 3;
    // The fields are loaded with values that differ from the expected ones, so a passing check
    // shows that establishing the format wrote the field and did not merely leave it alone.
    s.ctx.blank = s.ctx.round = 7;
    s.ctx.k = s.ctx.repeat = s.ctx.data_seen = 5;
    s.ctx.field_status = -2;
    s.ctx.format_aux = 9;
    ASSERT_EQ(establish(s, "(I2)", GetParam(), 2), 0);
    EXPECT_EQ(s.ctx.blank, 0);
    EXPECT_EQ(s.ctx.decimal, '.');
    EXPECT_EQ(s.ctx.round, 0);
    EXPECT_EQ(s.ctx.sign, 2);
    // Without a unit or a formatted parent the left limit is the position at entry, here 3. The
    // output tidemark starts at the same place.
    EXPECT_EQ(s.ctx.left_limit, 3);
    EXPECT_EQ(s.ctx.pad, 1);
    EXPECT_EQ(s.ctx.k, 0);
    EXPECT_EQ(s.ctx.field_status, 0);
    EXPECT_EQ(s.ctx.format_aux, 0);
    EXPECT_EQ(s.ctx.tidemark, 3);
    EXPECT_EQ(s.ctx.depth, 0);
    EXPECT_EQ(s.ctx.revert_depth, 0);
    EXPECT_NE(s.ctx.state & KORVO_STATE_FORMAT, 0u);
    // Only the edit-list form marks the context as walking a list. The rest of the expected state
    // is the same for both forms.
    EXPECT_EQ(s.ctx.compiled, GetParam() == edit_list ? 1 : 0);
}

TEST_P(Establish, InputHasNoTidemark) {
    statement s(8);
    // Mode 1 is input. The stale 4 must be replaced by -1, the value that stands for no tidemark.
    s.ctx.tidemark = 4;
    ASSERT_EQ(establish(s, "(I2)", GetParam(), 1), 0);
    EXPECT_EQ(s.ctx.tidemark, -1);
}

TEST_P(Establish, ModesAndPendingOutputComeFromTheUnit) {
    unit_record unit{};
    unit.blank = 1;
    unit.decimal = ',';
    unit.round = 3;
    unit.sign = 0;
    // The pending length 6 lies beyond position 2, so the tidemark becomes 6 while the left limit
    // stays at 2.
    unit.pending_len = 6;
    statement s(8);
    s.ctx.unit = &unit;
    s.ctx.pos = 2;
    ASSERT_EQ(establish(s, "(I2)", GetParam(), 2), 0);
    EXPECT_EQ(s.ctx.blank, 1);
    EXPECT_EQ(s.ctx.decimal, ',');
    EXPECT_EQ(s.ctx.round, 3);
    EXPECT_EQ(s.ctx.sign, 0);
    EXPECT_EQ(s.ctx.left_limit, 2);
    EXPECT_EQ(s.ctx.tidemark, 6);
    // A pending length of -1 means that the unit has nothing pending, and the tidemark falls back
    // to the position, 2. The context is established a second time, so the earlier 6 must not
    // survive.
    unit.pending_len = -1;
    ASSERT_EQ(establish(s, "(I2)", GetParam(), 2), 0);
    EXPECT_EQ(s.ctx.tidemark, 2);
}

TEST_P(Establish, PaddingFollowsTheUnitAdvanceAndEor) {
    struct row {
        bool unit_pads;
        int32_t advance;
        uint32_t cond;
        int32_t pad;
    };
    // Padding needs a unit that pads and, in addition, either an advancing statement or an EOR
    // condition. The first row fails on the unit alone although it advances and has EOR; the last
    // two differ only in EOR, which turns 0 into 1.
    for (row r : {row{false, 1, KORVO_COND_EOR, 0}, row{true, 1, 0, 1}, row{true, 0, 0, 0},
                  row{true, 0, KORVO_COND_EOR, 1}}) {
        unit_record unit{};
        unit.flags = r.unit_pads ? KORVO_UNIT_PAD : 0;
        statement s(8);
        s.ctx.unit = &unit;
        s.ctx.advance = r.advance;
        s.ctx.cond_flags = KORVO_COND_ERR | r.cond;
        ASSERT_EQ(establish(s, "(I2)", GetParam(), 1), 0);
        EXPECT_EQ(s.ctx.pad, r.pad);
    }
    // An internal file has no unit to ask, so padding is on, and the 0 stored beforehand is
    // overwritten.
    ifile_desc desc{};
    statement s(8);
    s.ctx.ifile = &desc;
    s.ctx.pad = 0;
    ASSERT_EQ(establish(s, "(I2)", GetParam(), 1), 0);
    EXPECT_EQ(s.ctx.pad, 1);
}

TEST_P(Establish, ChildTakesModesAndLimitFromItsParent) {
    statement parent(8);
    parent.ctx.blank = 1;
    parent.ctx.decimal = ',';
    parent.ctx.round = 4;
    parent.ctx.sign = 1;
    parent.ctx.left_limit = 2;
    parent.ctx.tidemark = 5;
    // This flag tells the child that its parent is itself under format control. Only then does the
    // child inherit the left limit, 2, although its own position is already 5.
    parent.ctx.state = KORVO_STATE_FORMAT;
    unit_record unit{};
    unit.parent_ctx = &parent.ctx;
    // The unit's modes differ from the parent's, so the checks below also prove that the parent is
    // preferred to the unit.
    unit.blank = 0;
    unit.pending_len = -1;
    statement s(8);
    s.ctx.unit = &unit;
    s.ctx.pos = 5;
    ASSERT_EQ(establish(s, "(I2)", GetParam(), 2), 0);
    EXPECT_EQ(s.ctx.blank, 1);
    EXPECT_EQ(s.ctx.decimal, ',');
    EXPECT_EQ(s.ctx.round, 4);
    EXPECT_EQ(s.ctx.sign, 1);
    EXPECT_EQ(s.ctx.left_limit, 2);
    EXPECT_EQ(s.ctx.pos, 5);

    parent.ctx.state = 0;  // a list-directed parent
    ASSERT_EQ(establish(s, "(I2)", GetParam(), 2), 0);
    EXPECT_EQ(s.ctx.left_limit, 5);
}

TEST_P(Establish, ChildOfAFreshListDirectedParentStartsWithABlank) {
    statement parent(8);
    // A tidemark of -1 marks a parent that has written nothing yet. The last block sets it to 3,
    // and the leading blank is then omitted.
    parent.ctx.tidemark = -1;
    ifile_desc desc{};
    desc.parent_ctx = &parent.ctx;
    {
        // A record without room makes the blank go through the overflow callback, which must run
        // exactly once. The left limit is taken after the blank, hence 1 and not 0.
        statement s(0);
        s.ctx.ifile = &desc;
        ASSERT_EQ(establish(s, "(I2)", GetParam(), 2), 0);
        EXPECT_EQ(s.overflow_calls, 1);
        EXPECT_EQ(s.ctx.pos, 1);
        EXPECT_EQ(s.ctx.record[0], ' ');
        EXPECT_EQ(s.ctx.left_limit, 1);
    }
    {
        statement s(0);
        s.ctx.ifile = &desc;
        // A nonzero result of the overflow callback ends the establishment and is handed back
        // unchanged.
        s.overflow_result = 100;
        EXPECT_EQ(establish(s, "(I2)", GetParam(), 2), 100);
    }
    {  // input records are never altered
        statement s(4);
        s.ctx.ifile = &desc;
        ASSERT_EQ(establish(s, "(I2)", GetParam(), 1), 0);
        EXPECT_EQ(s.ctx.pos, 0);
    }
    {  // the parent has written something
        parent.ctx.tidemark = 3;
        statement s(4);
        s.ctx.ifile = &desc;
        ASSERT_EQ(establish(s, "(I2)", GetParam(), 2), 0);
        EXPECT_EQ(s.ctx.pos, 0);
    }
}

TEST_P(Establish, ControlEditsInFrontOfTheFirstDataEditTakeEffect) {
    statement s(8);
    // Opening the format walks up to the first data edit: BZ sets blank to 1, 2X and 'ab' produce
    // two blanks and two letters, and the walk stops at I3 with w equal to 3. The copy is local
    // because the pointers into it are compared below.
    exact_copy f("  \t( BZ, 2X, 'ab', I3)");
    ASSERT_EQ(GetParam() == text ? __TAVf2003_establish_format(&s.ctx, f.p, f.len, 2)
                                 : __TAVf2003_establish_format_internal(&s.ctx, f.p, f.len, 2),
              0);
    EXPECT_EQ(s.ctx.blank, 1);
    EXPECT_EQ(s.current_record(), "  ab");
    EXPECT_EQ(s.ctx.w, 3);
    if (GetParam() == text) {
        // Two blanks and a tab precede the parenthesis at offset 3, so reversion starts at offset
        // 4, just behind it. After I3 the walk already stands on the closing parenthesis, which is
        // also the recorded end.
        EXPECT_EQ(s.ctx.revert_pos, f.p + 4);
        EXPECT_EQ(s.ctx.format_pos, f.p + f.len - 1);
        EXPECT_EQ(s.ctx.format_end, f.p + f.len - 1);
    } else {
        EXPECT_EQ(s.ctx.revert_pos, s.ctx.compiled_buf + 1);
    }
}

TEST_P(Establish, ZeroTerminatedText) {
    statement s(8);
    // A length of -1 asks for the text to be read up to its terminating zero.
    const char fmt[] = "(I7)";
    ASSERT_EQ(GetParam() == text ? __TAVf2003_establish_format(&s.ctx, fmt, -1, 2)
                                 : __TAVf2003_establish_format_internal(&s.ctx, fmt, -1, 2),
              0);
    EXPECT_EQ(s.ctx.w, 7);
}

TEST_P(Establish, OpeningMustBeALeftParenthesis) {
    // The character reported is the first that is not a blank, or the last
    // one of a text of blanks.
    const struct {
        const char *format;
        char reported;
    } rows[] = {{"I5)", 'I'},   {"", 0},       {" ", ' '},   {"\t", '\t'},
                {"  \t", '\t'}, {"  I5", 'I'}, {"[I5]", '['}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.format);
        statement s(8);
        char iomsg[80];
        s.ctx.iomsg = iomsg;
        s.ctx.iomsg_len = sizeof iomsg;
        EXPECT_EQ(establish(s, r.format, GetParam(), 2), 115);
        // An empty format has no character to report, so only its code is checked.
        if (r.reported == 0) continue;
        const std::string expected =
            std::string("Format specification begins with '") + r.reported + "' instead of left parenthesis";
        EXPECT_EQ(std::string(iomsg, expected.size()), expected);
    }
    // A length of 0 is taken literally. The text behind the pointer is not consulted, even though
    // it would be a valid format.
    statement s(8);
    EXPECT_EQ(GetParam() == text ? __TAVf2003_establish_format(&s.ctx, "(I1)", 0, 2)
                                 : __TAVf2003_establish_format_internal(&s.ctx, "(I1)", 0, 2),
              115);
}

TEST(Establish, TextFormClearsAnEarlierEditList) {
    statement s(8);
    s.ctx.compiled = 1;
    ASSERT_EQ(establish(s, "(I2)", text, 2), 0);
    EXPECT_EQ(s.ctx.compiled, 0);
}

INSTANTIATE_TEST_SUITE_P(BothForms, Establish, ::testing::Values(text, edit_list));

}  // namespace
