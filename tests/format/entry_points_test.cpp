// Integer and logical item output through the standard and dusty families,
// on format text and on compiled edit lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "korvo/format.h"
#include "write_statement.h"

namespace {

using korvo::test::form;
using korvo::test::statement;

// The entry points, by family and item kind.
enum class entry { i1, i2, i, i4, l1, l2, l, l4, di1, di2, di, di4, dl1, dl2, dl, dl4 };

// This relies on the order of the enumerators: all dusty entries follow di1. A standard entry
// added behind it would be run against edit lists as if it were dusty.
bool is_dusty(entry e) { return e >= entry::di1; }

// The value is narrowed to the kind of the entry point before the call, so -1 arrives as 8, 16, 32
// or 64 set bits and prints in Z0 as FF up to sixteen Fs.
int32_t write(io_context *ctx, entry e, int64_t v) {
    switch (e) {
        case entry::i1:
            return __TAVf2003_fmt_write_i1(ctx, static_cast<int8_t>(v));
        case entry::i2:
            return __TAVf2003_fmt_write_i2(ctx, static_cast<int16_t>(v));
        case entry::i:
            return __TAVf2003_fmt_write_i(ctx, static_cast<int32_t>(v));
        case entry::i4:
            return __TAVf2003_fmt_write_i4(ctx, v);
        case entry::l1:
            return __TAVf2003_fmt_write_l1(ctx, static_cast<int8_t>(v));
        case entry::l2:
            return __TAVf2003_fmt_write_l2(ctx, static_cast<int16_t>(v));
        case entry::l:
            return __TAVf2003_fmt_write_l(ctx, static_cast<int32_t>(v));
        case entry::l4:
            return __TAVf2003_fmt_write_l4(ctx, v);
        case entry::di1:
            return __TAVf2003_dusty_fmt_write_i1(ctx, static_cast<int8_t>(v));
        case entry::di2:
            return __TAVf2003_dusty_fmt_write_i2(ctx, static_cast<int16_t>(v));
        case entry::di:
            return __TAVf2003_dusty_fmt_write_i(ctx, static_cast<int32_t>(v));
        case entry::di4:
            return __TAVf2003_dusty_fmt_write_i4(ctx, v);
        case entry::dl1:
            return __TAVf2003_dusty_fmt_write_l1(ctx, static_cast<int8_t>(v));
        case entry::dl2:
            return __TAVf2003_dusty_fmt_write_l2(ctx, static_cast<int16_t>(v));
        case entry::dl:
            return __TAVf2003_dusty_fmt_write_l(ctx, static_cast<int32_t>(v));
        case entry::dl4:
            return __TAVf2003_dusty_fmt_write_l4(ctx, v);
    }
    // Reached only with a value that is no enumerator. No row expects -1, so it would show up as a
    // failure.
    return -1;
}

// All values of a row go through the same entry point. The expected text covers what was written
// before a failure too: (I3,L2) leaves "  1" and then returns 135.
struct item_case {
    const char *format;
    entry e;
    std::vector<int64_t> values;
    const char *expected;
    int32_t rc = 0;  // result of the last item
};

// GoogleTest uses this to print the row when a test fails, so the report shows the format and not
// raw bytes.
std::ostream &operator<<(std::ostream &os, const item_case &c) {
    return os << c.format << " -> " << c.expected;
}

// Writes the items; stops at the first failure and returns its result.
int32_t run(statement &s, const item_case &c) {
    for (int64_t v : c.values)
        if (int32_t rc = write(&s.ctx, c.e, v)) return rc;
    return 0;
}

// The letter A is the lowest byte, so it comes first in memory on a little-endian host, which the
// A rows depend on.
constexpr int64_t kAbcd = 0x44434241;  // the bytes A, B, C, D in memory

const std::vector<item_case> integer_cases = {
    item_case{"(B8)", entry::i1, {-1}, "11111111"}, item_case{"(Z0)", entry::i1, {-1}, "FF"},
    item_case{"(I0)", entry::i1, {-1}, "-1"}, item_case{"(O0)", entry::i1, {-1}, "377"},
    item_case{"(B0)", entry::i2, {-1}, "1111111111111111"}, item_case{"(Z0)", entry::i, {-1}, "FFFFFFFF"},
    item_case{"(Z0)", entry::i4, {-1}, "FFFFFFFFFFFFFFFF"},
    item_case{"(O0)", entry::i4, {INT64_MIN}, "1000000000000000000000"},
    item_case{"(I20)", entry::i4, {INT64_MIN}, "-9223372036854775808"},
    item_case{"(I0)", entry::i, {INT32_MIN}, "-2147483648"},
    item_case{"(3I3)", entry::i, {1, 2, 3}, "  1  2  3"},
    item_case{"(3I3)", entry::i, {1, 2, 3, 4}, "  1  2  3\n  4"},
    item_case{"(I5.3,G5.1)", entry::i, {42, 42}, "  042   42"}, item_case{"(G0)", entry::i2, {-42}, "-42"},
    item_case{"(SP,G4.1)", entry::i1, {7}, "  +7"}, item_case{"(G2.1)", entry::i4, {-100}, "**"},
    // Descriptors without width take the item's default width in both families.
    item_case{"(I)", entry::di, {7}, "           7"}, item_case{"(I)", entry::i, {7}, "           7"},
    item_case{"(B)", entry::di, {7}, "                              111"},
    item_case{"(B)", entry::i1, {1}, "                1"}, item_case{"(O)", entry::di2, {8}, "     10"},
    item_case{"(Z)", entry::i4, {255}, "                     FF"},
    item_case{"(G)", entry::di, {5}, "           5"}, item_case{"(2I)", entry::i1, {1, 2}, "      1      2"},
    // A in the dusty family: the item's bytes in memory order.
    item_case{"(A4)", entry::di, {kAbcd}, "ABCD"}, item_case{"(A2)", entry::di, {kAbcd}, "AB"},
    item_case{"(A6)", entry::di, {kAbcd}, "  ABCD"}, item_case{"(A)", entry::di2, {0x4241}, "AB"},
    item_case{"(A)", entry::di4, {0x4847464544434241}, "ABCDEFGH"},
    // Descriptors an integer does not accept.
    item_case{"(F5.1)", entry::i, {1}, "", 135}, item_case{"(L2)", entry::i, {1}, "", 135},
    item_case{"(L2)", entry::di, {1}, "", 135}, item_case{"(A4)", entry::i, {1}, "", 135},
    item_case{"(I3,L2)", entry::di, {1, 2}, "  1", 135}, item_case{"(G0.2)", entry::i, {1}, "", 248},
    item_case{"(G0.2)", entry::di4, {1}, "", 248},
    // The move in front of a data edit is filled only when an item uses it.
    item_case{"(I2,3X,I2)", entry::i, {1, 2}, " 1    2"}, item_case{"(I2,3X,I2)", entry::i, {1}, " 1"},
    item_case{"(I2,3X)", entry::i, {1}, " 1   "}, item_case{"(I3,2/I3)", entry::di, {1, 2}, "  1\n\n  2"},
    item_case{"('ab',I2,TL3,I1)", entry::i, {12, 5}, "a512"}};

// Logicals report a descriptor they do not accept as 136, where integers give 135, but G0.2 gives
// 248 for both. The 8-byte rows with only bit 32 set are the ones that tell the two families
// apart.
const std::vector<item_case> logical_cases = {
    item_case{"(L1)", entry::l, {1}, "T"}, item_case{"(L3)", entry::l1, {0}, "  F"},
    item_case{"(L1)", entry::l2, {-1}, "T"}, item_case{"(2L2)", entry::dl, {1, 0}, " T F"},
    // The standard 8-byte item is true when any bit is set, the dusty one
    // when its low half is nonzero.
    item_case{"(L1)", entry::l4, {int64_t{1} << 32}, "T"},
    item_case{"(L1)", entry::dl4, {int64_t{1} << 32}, "F"}, item_case{"(L1)", entry::dl4, {1}, "T"},
    // G0 writes one character and leaves the width of the edit at 0.
    item_case{"(G0)", entry::l, {1}, "T"}, item_case{"(G0)", entry::dl1, {0}, "F"},
    item_case{"(G3.1)", entry::l, {1}, "  T"}, item_case{"(G0.2)", entry::l, {1}, "", 248},
    item_case{"(G0.2)", entry::dl, {1}, "", 248}, item_case{"(L)", entry::l, {1}, " T"},
    item_case{"(L)", entry::dl2, {0}, " F"}, item_case{"(G)", entry::dl, {1}, "           T"},
    // B, O, Z and A for logicals belong to the dusty family.
    item_case{"(Z0)", entry::dl2, {-1}, "FFFF"}, item_case{"(B0)", entry::dl1, {1}, "1"},
    item_case{"(O3)", entry::dl, {8}, " 10"}, item_case{"(Z)", entry::dl4, {-1}, "       FFFFFFFFFFFFFFFF"},
    item_case{"(A4)", entry::dl, {kAbcd}, "ABCD"}, item_case{"(Z0)", entry::l, {1}, "", 136},
    item_case{"(A4)", entry::l, {1}, "", 136}, item_case{"(I3)", entry::l, {1}, "", 136},
    item_case{"(I3)", entry::dl, {1}, "", 136}, item_case{"(E9.2)", entry::dl, {1}, "", 136},
    item_case{"(L2,I3)", entry::dl, {1, 0}, " T", 136}};

// The two fixtures are identical but have to be separate types, because the edit list suite is
// instantiated with fewer rows than the text suite.
class ItemOutputText : public ::testing::TestWithParam<item_case> {};
class ItemOutputEditList : public ::testing::TestWithParam<item_case> {};

TEST_P(ItemOutputText, Writes) {
    const item_case &c = GetParam();
    statement s(c.format, form::text);
    ASSERT_EQ(s.established, 0);
    EXPECT_EQ(run(s, c), c.rc);
    // The records are compared even when the last item failed, so a rejected item must not leave
    // part of its field behind.
    EXPECT_EQ(s.records(), c.expected);
}

TEST_P(ItemOutputEditList, WritesThroughTheDustyFamily) {
    const item_case &c = GetParam();
    statement s(c.format, form::edit_list);
    ASSERT_EQ(s.established, 0);
    // Without this check the rows could pass through the text walk and prove nothing about edit
    // lists.
    ASSERT_NE(s.ctx.compiled, 0);
    EXPECT_EQ(run(s, c), c.rc);
    EXPECT_EQ(s.records(), c.expected);
}

// The standard family walks format text only.
std::vector<item_case> dusty_rows(const std::vector<item_case> &cases) {
    // Keeps the order of the rows and copies only those whose entry point is dusty, so one table
    // serves both suites.
    std::vector<item_case> rows;
    for (const item_case &c : cases)
        if (is_dusty(c.e)) rows.push_back(c);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Integers, ItemOutputText, ::testing::ValuesIn(integer_cases));
INSTANTIATE_TEST_SUITE_P(Logicals, ItemOutputText, ::testing::ValuesIn(logical_cases));
INSTANTIATE_TEST_SUITE_P(Integers, ItemOutputEditList, ::testing::ValuesIn(dusty_rows(integer_cases)));
INSTANTIATE_TEST_SUITE_P(Logicals, ItemOutputEditList, ::testing::ValuesIn(dusty_rows(logical_cases)));

TEST(MixedItems, G0OnALogicalKeepsTheWidthForTheNextItem) {
    for (form f : {form::text, form::edit_list}) {
        // The two items share one repeated descriptor. If the logical left its single column
        // behind as the width, 12345 would no longer fit in the second G0.
        statement s("(2G0)", f);
        ASSERT_EQ(s.established, 0);
        ASSERT_EQ(__TAVf2003_dusty_fmt_write_l(&s.ctx, 1), 0);
        ASSERT_EQ(__TAVf2003_dusty_fmt_write_i(&s.ctx, 12345), 0);
        EXPECT_EQ(s.records(), "T12345");
    }
}

// A character item as compiled code writes it: the walk's exported
// routines around the exported A conversion.  The move in front of the A
// edit is carried out by the conversion, as the item entry points do.
int32_t write_chars(io_context *ctx, const std::string &chars) {
    // The form is taken from the context, so callers need not say which walk applies. Every step
    // below has to use the routine of the same walk.
    const bool list = ctx->compiled != 0;
    // The walk may rest at a colon or at the end of the format after the previous item. As another
    // character item is now waiting, it must first be driven on to a data edit, which can revert
    // and start a new record. The cast keeps the table index from going negative.
    const bool stopped = list ? __TAVf2003_edit_table[static_cast<uint8_t>(ctx->edit_code)] == 26
                              : ctx->edit_code == ')' || ctx->edit_code == ':';
    if (stopped)
        if (int32_t rc =
                list ? __TAVf2003_definitely_next_iedit(ctx, 2) : __TAVf2003_definitely_next_edit(ctx, 2))
            return rc;
    // The conversion comes after the walk has found the A edit and before it moves on. It carries
    // out the pending move first, so the characters land behind the gap.
    if (int32_t rc = __TAVf2003_format_A(ctx, chars.data(), static_cast<int64_t>(chars.size()))) return rc;
    // Going on right away handles the control edits that follow, such as the trailing 3X in
    // (A1,3X), even if no further item comes.
    return list ? __TAVf2003_maybe_next_iedit(ctx, 2) : __TAVf2003_maybe_next_edit(ctx, 2);
}

TEST(CharacterItems, TheMoveInFrontOfTheAEditIsFilled) {
    // In (A2,TR3,A2,TL1,A1) cd is stored at offsets 5 and 6, then TL1 goes back to 6 and e
    // replaces d. In the last row the second item reverts, and the trailing 3X is filled in both
    // records.
    const struct {
        const char *format;
        std::vector<std::string> items;
        const char *expected;
    } cases[] = {{"(1X,A3)", {"abc"}, " abc"},
                 {"(A3,2X,A3)", {"abc", "def"}, "abc  def"},
                 {"(A3,T6,A1)", {"abc", "x"}, "abc  x"},
                 {"(A2,TR3,A2,TL1,A1)", {"ab", "cd", "e"}, "ab   ce"},
                 {"(A1,3X)", {"a", "b"}, "a   \nb   "}};
    for (form f : {form::text, form::edit_list})
        for (const auto &c : cases) {
            statement s(c.format, f);
            ASSERT_EQ(s.established, 0);
            for (const std::string &chars : c.items) ASSERT_EQ(write_chars(&s.ctx, chars), 0) << c.format;
            EXPECT_EQ(s.records(), c.expected) << c.format;
        }
}

TEST(EditLists, TheStandardFamilyWalksAnEditListAsOne) {
    // An edit list holds code bytes, not letters: it is never read as text.
    statement s("(I3,L2)", form::edit_list);
    ASSERT_EQ(s.established, 0);
    ASSERT_NE(s.ctx.compiled, 0);
    EXPECT_EQ(__TAVf2003_fmt_write_i(&s.ctx, 1), 0);
    EXPECT_EQ(__TAVf2003_fmt_write_l(&s.ctx, 1), 0);
    // The list is used up, so this item reverts first, which ends the record and leaves the
    // newline in the output. It then meets I3 again, which a logical does not accept.
    EXPECT_EQ(__TAVf2003_fmt_write_l(&s.ctx, 1), 136);
    EXPECT_EQ(s.records(), "  1 T\n");
}

TEST(FailedItems, TheFormatStaysOnTheRejectedDescriptor) {
    statement s("(F5.1,I2)", form::text);
    ASSERT_EQ(s.established, 0);
    EXPECT_EQ(__TAVf2003_fmt_write_i(&s.ctx, 1), 135);
    // The walk has not moved past the F edit and nothing was stored, so the context still shows
    // which descriptor was refused.
    EXPECT_EQ(s.ctx.edit_code, 'F');
    EXPECT_EQ(s.ctx.pos, 0);
}

TEST(FailedItems, OverflowFailureIsReturnedAndTheFormatNotAdvanced) {
    statement s("(I4,I4)", form::text);
    ASSERT_EQ(s.established, 0);
    s.ctx.overflow_cb = korvo::test::full_record;
    // Only two of the four columns of I4 fit, so the item has to ask for room, and this routine
    // refuses it.
    s.ctx.capacity = 2;
    // The saved position shows that a failed item does not use up its descriptor. An advance
    // before the result was checked would change the pointer.
    const char *before = s.ctx.format_pos;
    EXPECT_EQ(__TAVf2003_fmt_write_i(&s.ctx, 1234), 100);
    EXPECT_EQ(s.ctx.format_pos, before);
}

TEST(WideEncodings, ItemsAreStoredInTwoByteUnits) {
    statement s("(I3,A2)", form::text, 7);
    ASSERT_EQ(s.established, 0);
    ASSERT_EQ(__TAVf2003_fmt_write_i(&s.ctx, -5), 0);
    // The low byte E9 comes first in memory on a little-endian host, so A2 writes E9 and then A.
    ASSERT_EQ(__TAVf2003_dusty_fmt_write_i2(&s.ctx, static_cast<int16_t>(0x41E9)), 0);
    // Three columns of I3 and two of A2 make five positions, counted in characters although each
    // takes two bytes.
    ASSERT_EQ(s.ctx.pos, 5);
    // The byte above 0x7F is expected as 0x00E9. An item's bytes are zero-extended, unlike a
    // character that ioctx_putc widens to 0xFFE9.
    const uint32_t expected[] = {' ', '-', '5', 0xE9, 'A'};
    for (int p = 0; p < 5; ++p) EXPECT_EQ(s.unit(p), expected[p]) << p;
}

}  // namespace
