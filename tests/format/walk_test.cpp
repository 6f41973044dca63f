// The format walks: repeat counts, groups, colons, reversion, the errors of
// the text walk, and the agreement of the text and edit-list forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "walk_harness.h"

using korvo_test::exact_copy;
using korvo_test::statement;
using korvo_test::write_item;
using records = std::vector<std::string>;

namespace {

// The enumerators are unscoped, so text and edit_list are plain names in this namespace, and a
// local of the same name hides them.
enum form { text, edit_list };

// The defaulted comparison covers both members, so a right code with a wrong record still fails,
// and the other way round.
struct outcome {
    int32_t rc;
    records out;
    bool operator==(const outcome &) const = default;
};

// gtest prints a failed comparison through this operator. The brackets show blanks at the end of a
// record and empty records: (I3,2/I3) with two items prints as rc 0: [  1] [] [  2].
std::ostream &operator<<(std::ostream &os, const outcome &o) {
    os << "rc " << o.rc << ":";
    for (const std::string &r : o.out) os << " [" << r << "]";
    return os;
}

// Both entry points get the length with the pointer, because exact_copy writes no null after the
// characters.
int32_t establish(statement &s, const exact_copy &f, form how, int32_t mode) {
    return how == text ? __TAVf2003_establish_format(&s.ctx, f.p, f.len, mode)
                       : __TAVf2003_establish_format_internal(&s.ctx, f.p, f.len, mode);
}

// Writes the items (each under whatever I or A edit comes) and returns the
// records, the last one as far as it was written.
outcome write(const std::string &fmt, const std::vector<std::string> &items, form how, int64_t capacity = 8) {
    // The small default capacity sends longer records through the harness's overflow routine,
    // which doubles the buffer: the 19 characters that (*(I3,1X)) writes for five items take it
    // from 8 to 16 and then 32.
    statement s(capacity);
    exact_copy f(fmt);
    int32_t rc = establish(s, f, how, 2);
    for (const std::string &item : items) {
        // The first nonzero code ends the statement and is the one returned; if establishing
        // fails, no item is tried.
        if (rc != 0) break;
        rc = write_item(&s.ctx, item);
    }
    // output() adds the unfinished record to the ended ones, so the list has at least one entry,
    // an empty string when nothing was written.
    return {rc, s.output()};
}

std::vector<std::string> numbers(int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i) v.push_back(std::to_string(i));
    return v;
}

struct walk_case {
    const char *format;
    std::vector<std::string> items;
    outcome expected;
};

// Reversion goes to the group closed by the last inner right parenthesis, not to the innermost
// one: after four items (I1,(I2,(I3)),I4) starts a new record at (I2,(I3)). After the last item
// the walk still goes on to the next data edit or colon, so (2(2(I1,'.')),'|') writes the point
// behind 5, while the colon in (I3,2(I2,:,'|')) keeps the second bar out when three items are
// given. (X) has no data edit: it writes its blank, reverts once, writes it again and raises 117.
const walk_case walk_cases[] = {
    {"(3I5)", numbers(7), {0, {"    1    2    3", "    4    5    6", "    7"}}},
    {"(I5,:,I5)", numbers(1), {0, {"    1"}}},
    {"(I5,:,I5)", numbers(2), {0, {"    1    2"}}},
    {"(A,I2,(I3,I4))", {"x", "1", "2", "3", "4"}, {0, {"x 1  2   3", "  4"}}},
    {"(X)", numbers(1), {117, {" ", " "}}},
    {"(*(I3,1X))", numbers(5), {0, {"  1   2   3   4   5"}}},
    {"(2(I3))", numbers(3), {0, {"  1  2", "  3"}}},
    {"(I3,2/I3)", numbers(2), {0, {"  1", "", "  2"}}},
    {"(I3,2(I2,:,'|'))", numbers(4), {0, {"  1 2| 3|", " 4"}}},
    {"(I3,2(I2,:,'|'))", numbers(3), {0, {"  1 2| 3"}}},
    {"(I1,(I2,(I3)),I4)", numbers(6), {0, {"1 2  3   4", " 5  6"}}},
    {"(I1,2(I2),3(A1))", {"1", "2", "3", "a", "b", "c", "d", "e"}, {0, {"1 2 3abc", "de"}}},
    {"(I1,*(I2,','))", numbers(4), {0, {"1 2, 3, 4,"}}},
    {"(2(2(I1,'.')),'|')", numbers(5), {0, {"1.2.3.4.|", "5."}}},
    {"(X,:)", numbers(1), {117, {" ", " "}}},
    {"('a',:)", numbers(1), {117, {"a", "a"}}},
};

// The plain TEST(Walk, ...) cases below do not use this fixture. The parameterized ones run under
// the suite name Examples/Walk, so the two kinds can share the word.
class Walk : public ::testing::TestWithParam<walk_case> {};

TEST_P(Walk, TextForm) { EXPECT_EQ(write(GetParam().format, GetParam().items, text), GetParam().expected); }

// Formats with a colon are established as text by the same entry point.
TEST_P(Walk, EditListForm) {
    EXPECT_EQ(write(GetParam().format, GetParam().items, edit_list), GetParam().expected);
}

// Without a name generator gtest numbers the cases by their place in the table, so a row added at
// the end leaves the names of the others as they are.
INSTANTIATE_TEST_SUITE_P(Examples, Walk, ::testing::ValuesIn(walk_cases));

// Formats covering every edit that the test writer can carry items under;
// both forms must give the same records and results.
const char *agreement_formats[] = {
    "(I3,2X,A2)",
    "(2(I2,1X),A)",
    "(I3,/,I3)",
    "(I3,2/I3)",
    "(T5,I2,TL3,I1)",
    "(A3,TR2,A1)",
    "('ab',I2,3Hxyz)",
    "(*(I3,1X))",
    "(3(A1,I1))",
    "(I1,(I2,(I3)))",
    "(2P,I3,SP,BZ,RU,DC,I2)",
    "(I2,3X/I2)",
    "(I2,3X)",
    "(A5,T2,A1)",
    "(I2,T1,I1,T8,I1)",
    "(I1,2(I1,2(I1,'-')),/)",
    "($,I3,'x')",
    "(X,'q''r',2HST)",
    "(A,10X,A)",
    "(1X,I1,TL1,I1)",
    "(I3,SS,S,BN,RD,RZ,RN,RC,RP,DP,I3)",
    "(2(/),I1)",
    "(3X,2(TR1,I1))",
    "(X)",
    "(I2,3(X))",
    "(I1, 2 ( I2 , 3X ) , A1 )",
    // A count used up by a control edit does not carry over to the next item.
    "(I1,2$,I1)",
    "(I1,2DC,I1)",
    "(I1,2DP,A1)",
    "(I3,2/,I3)",
};

class FormsAgree : public ::testing::TestWithParam<const char *> {};

// No expected records are given; one form is the measure of the other. Zero items tests what
// establishing alone writes. Nine items are enough to make every format with data edits revert,
// apart from the unlimited group: the longest, (I1,2(I1,2(I1,'-')),/), has seven. The item ab is
// cut to a under A1, but write_item does not cut it under I1.
TEST_P(FormsAgree, SameRecordsForTheSameItems) {
    for (int n = 0; n <= 9; ++n) {
        SCOPED_TRACE(n);
        std::vector<std::string> items(static_cast<size_t>(n), "ab");
        EXPECT_EQ(write(GetParam(), items, text), write(GetParam(), items, edit_list));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, FormsAgree, ::testing::ValuesIn(agreement_formats));

TEST(Walk, RepeatedEditIsServedWithoutScanning) {
    statement s(16);
    exact_copy f("(3I5,A)");
    ASSERT_EQ(__TAVf2003_establish_format(&s.ctx, f.p, f.len, 2), 0);
    const char *after = s.ctx.format_pos;
    // The count includes the edit now current, so it is still 3 before any item is written.
    EXPECT_EQ(s.ctx.repeat, 3);
    EXPECT_EQ(s.ctx.repeating, 1);
    ASSERT_EQ(__TAVf2003_maybe_next_edit(&s.ctx, 2), 0);
    // An unmoved position shows that the second I5 came from the context and not from the text.
    EXPECT_EQ(s.ctx.format_pos, after);
    EXPECT_EQ(s.ctx.repeat, 2);
    // The count goes from 2 to 1 with the first of these calls; the second finds it used up and
    // scans on to A.
    ASSERT_EQ(__TAVf2003_maybe_next_edit(&s.ctx, 2), 0);
    ASSERT_EQ(__TAVf2003_maybe_next_edit(&s.ctx, 2), 0);
    EXPECT_EQ(s.ctx.edit_code, 'A');
}

TEST(Walk, OperandsOfTheCurrentEdit) {
    struct row {
        const char *format;
        char code, code2;
        int32_t w, d, e, m;
    };
    const row rows[] = {
        {"(F8.3)", 'F', 0, 8, 3, 7, 1},     {"(E9.2E3)", 'E', 0, 9, 2, 3, 1},
        {"(EN9.2)", 'E', 'N', 9, 2, -1, 1}, {"(ES 9.2)", 'E', 'S', 9, 2, -1, 1},
        {"(D7.1)", 'D', 0, 7, 1, -1, 1},    {"(G0)", 'G', 0, 0, -1, -1, 1},
        {"(G0.4)", 'G', 0, 0, 4, -1, 1},    {"(G6.2)", 'G', 0, 6, 2, -1, 1},
        {"(I4.2)", 'I', 0, 4, -1, 7, 2},    {"(Z)", 'Z', 0, -1, -1, 7, 1},
        {"(B 8)", 'B', 0, 8, -1, 7, 1},     {"(L)", 'L', 0, -1, -1, 7, 1},
        {"(A)", 'A', 0, 0, -1, 7, 1},       {"(A 7)", 'A', 0, 7, -1, 7, 1},
        {"(F)", 'F', 0, -1, -1, -1, 1},     {"(DT)", 'D', 'T', -1, -1, 7, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.format);
        statement s(16);
        // The fields are preset to tell what the walk touches. A row with e 7 expects the field to
        // be left alone, as for I4.2, F8.3 and DT; a row with e -1 expects it to be set, as for
        // EN9.2, G0.4 and F. Only I4.2 moves m away from 1.
        s.ctx.e = 7;
        s.ctx.w = s.ctx.d = s.ctx.m = -1;
        s.ctx.m = 1;
        exact_copy f(r.format);
        ASSERT_EQ(__TAVf2003_establish_format(&s.ctx, f.p, f.len, 2), 0);
        EXPECT_EQ(s.ctx.edit_code, r.code);
        EXPECT_EQ(s.ctx.edit_code2, r.code2);
        EXPECT_EQ(s.ctx.w, r.w);
        EXPECT_EQ(s.ctx.d, r.d);
        EXPECT_EQ(s.ctx.e, r.e);
        EXPECT_EQ(s.ctx.m, r.m);
        EXPECT_EQ(s.ctx.data_seen, 1);
    }
}

TEST(Walk, DefinedTransferDetection) {
    struct row {
        const char *format;
        int items;  // written before asking
        int32_t is_dt;
    };
    // D10.2 and DT share the letter D and must be told apart. In (DT) with one item the answer
    // comes after reversion, and in (I1,:,DT) from behind the colon.
    for (row r : {row{"(DT,I2)", 0, 1}, row{"(I2)", 0, 0}, row{"(D10.2)", 0, 0}, row{"(DT)", 1, 1},
                  row{"(I1,DT)", 1, 1}, row{"(I1,:,DT)", 1, 1}}) {
        SCOPED_TRACE(r.format);
        statement s(16);
        exact_copy f(r.format);
        ASSERT_EQ(__TAVf2003_establish_format(&s.ctx, f.p, f.len, 2), 0);
        for (int i = 0; i < r.items; ++i) {
            if (s.ctx.edit_code == 'D')
                ASSERT_EQ(__TAVf2003_maybe_next_edit(&s.ctx, 2), 0);
            else
                ASSERT_EQ(write_item(&s.ctx, "1"), 0);
        }
        // Neither answer is -1, so a call that returns 0 without setting the result fails the
        // test.
        int32_t result = -1;
        ASSERT_EQ(__TAVf2003_next_edit_is_DT(&s.ctx, 2, &result), 0);
        EXPECT_EQ(result, r.is_dt);
    }
}

// A defined transfer writes or reads from pos outside this library, and in
// an edit list nothing asks whether the edit is DT: the walk that stops at DT
// carries out the move in front of it, in both forms.
TEST(Walk, MoveInFrontOfADefinedTransferTakesEffectWhereTheWalkStops) {
    for (bool edit_list : {false, true}) {
        SCOPED_TRACE(edit_list ? "edit list" : "text");
        statement s(16);
        exact_copy f("(I2,5X,DT)");
        ASSERT_EQ(edit_list ? __TAVf2003_establish_format_internal(&s.ctx, f.p, f.len, 2)
                            : __TAVf2003_establish_format(&s.ctx, f.p, f.len, 2),
                  0);
        // Ensures that the second round really walks a list, since the same entry point can also
        // establish a format as text.
        ASSERT_EQ(s.ctx.compiled, edit_list ? 1 : 0);
        ASSERT_EQ(write_item(&s.ctx, "1"), 0);
        // Two characters of I2 and five of 5X, already counted when write_item returns.
        EXPECT_EQ(s.ctx.pos, 7);
        EXPECT_EQ(s.current_record(), " 1     ");
        if (!edit_list) {
            int32_t result = 0;
            ASSERT_EQ(__TAVf2003_next_edit_is_DT(&s.ctx, 2, &result), 0);
            EXPECT_EQ(result, 1);
            // Asking must not carry out the move again, which would give 12.
            EXPECT_EQ(s.ctx.pos, 7);
        }
    }
}

// As in write_item, mode 2 is output; the rows with mode 1 hold what only the other direction
// refuses, such as G0, which is accepted above with mode 2.
struct error_case {
    const char *format;
    int32_t mode;
    int32_t code;
};

// Formats with a fault; the text walk raises it when it gets there, after
// as many items as that takes.
const error_case text_errors[] = {
    {"I5)", 2, 115},
    {"", 2, 115},
    {"  ", 2, 115},
    {"(I5", 2, 116},
    {"(I5,", 2, 116},
    {"(I5 x", 2, 116},
    {"((I3)", 2, 116},
    {"(40(I3),I5", 2, 116},
    {"(", 2, 116},
    {"(T)", 2, 119},
    {"(F10.)", 2, 119},
    {"(TX)", 2, 120},
    {"(I2147483648)", 2, 120},
    {"(I0)", 1, 121},
    {"(0I5)", 2, 121},
    {"(T0)", 2, 121},
    {"(L0)", 2, 121},
    {"(A0)", 2, 121},
    {"(E0.3)", 2, 121},
    {"(E8.3E0)", 2, 121},
    {"(G0)", 1, 121},
    {"(F10)", 2, 122},
    {"(E10)", 2, 122},
    {"(G5)", 2, 122},
    {"(D9)", 2, 122},
    {"(+3)", 2, 123},
    {"(-3I2)", 2, 123},
    {"(Q)", 2, 125},
    {"(RQ)", 2, 125},
    {"(R)", 2, 125},
    {"(3,I5)", 2, 126},
    {"(2S)", 2, 127},
    {"(2BN)", 2, 128},
    {"(H)", 2, 129},
    {"(2'ab')", 2, 130},
    {"(2T5)", 2, 132},
    {"(I5,3)", 2, 132},
    {"(2(I5)3)", 2, 132},
    {"('ab')", 1, 133},
    {"(2Hab)", 1, 133},
    {"(I5,'ab)", 2, 137},
    {"(4Habc)", 2, 137},
    {"(())", 2, 243},
    {"(*I3)", 2, 244},
    {"(*(X))", 2, 245},
    {"(2(*(X)))", 2, 245},
    {"(I1,*(X,*(X)))", 2, 245},
    {"(G0.3E2)", 2, 249},
    {"(2RU)", 2, 250},
    {"(X)", 2, 117},
    {"(I1,:)", 2, 0},
};

TEST(Walk, TextErrorsAreRaisedWithTheirCodes) {
    for (const error_case &c : text_errors) {
        SCOPED_TRACE(c.format);
        statement s(16);
        exact_copy f(c.format);
        int32_t rc = __TAVf2003_establish_format(&s.ctx, f.p, f.len, c.mode);
        // The bound lets (40(I3),I5 get past its forty I3 items to the missing parenthesis, and
        // ends the loop for (I1,:), which takes all fifty without an error.
        for (int i = 0; i < 50 && rc == 0; ++i) rc = write_item(&s.ctx, "1", c.mode);
        EXPECT_EQ(rc, c.code);
    }
}

TEST(Walk, EditListErrorsAfterCompilation) {
    // Only reversion without a data edit is left for the walk of a list.
    EXPECT_EQ(write("(X)", numbers(1), edit_list).rc, 117);
    // Each pass gives three records: a and an empty one ended by the two slashes, then an empty
    // one that reversion ends or, in the second pass, that is still current. The parentheses
    // around the outcome keep the macro from splitting it at its commas.
    EXPECT_EQ(write("('a',2/)", numbers(1), edit_list), (outcome{117, {"a", "", "", "a", "", ""}}));
}

}  // namespace
