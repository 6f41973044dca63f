// The text form and the edit-list form of a format write the same records
// for the same items, over formats that use every edit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "korvo/format.h"
#include "write_statement.h"

namespace {

using korvo::test::form;
using korvo::test::statement;

// The digit is the size of the item in bytes. The suffixes of the entry points count differently:
// int4 goes to _i, int8 to _i4, and the logical kinds follow the same pattern.
enum class kind { int1, int2, int4, int8, log1, log2, log4, log8 };

// The value is held in 64 bits whatever the kind, and write narrows it to the argument type of the
// entry point it picks.
struct item {
    kind k;
    int64_t v;
};

int32_t write(io_context *ctx, const item &it) {
    switch (it.k) {
        case kind::int1:
            return __TAVf2003_dusty_fmt_write_i1(ctx, static_cast<int8_t>(it.v));
        case kind::int2:
            return __TAVf2003_dusty_fmt_write_i2(ctx, static_cast<int16_t>(it.v));
        case kind::int4:
            return __TAVf2003_dusty_fmt_write_i(ctx, static_cast<int32_t>(it.v));
        case kind::int8:
            return __TAVf2003_dusty_fmt_write_i4(ctx, it.v);
        case kind::log1:
            return __TAVf2003_dusty_fmt_write_l1(ctx, static_cast<int8_t>(it.v));
        case kind::log2:
            return __TAVf2003_dusty_fmt_write_l2(ctx, static_cast<int16_t>(it.v));
        case kind::log4:
            return __TAVf2003_dusty_fmt_write_l(ctx, static_cast<int32_t>(it.v));
        case kind::log8:
            return __TAVf2003_dusty_fmt_write_l4(ctx, it.v);
    }
    // Every enumerator returns inside the switch, so this is reached only by a value outside the
    // enumeration.
    return -1;
}

// Everything that is compared between the two forms, including how far each got when an item was
// refused.
struct outcome {
    int32_t established;
    int32_t rc;  // first failing item, 0 when all were written
    std::string records;
    int32_t advance;
};

outcome run(const std::string &format, form f, const std::vector<item> &items) {
    statement s(format, f);
    outcome o{s.established, 0, {}, 0};
    // Items are transferred only after a successful opening, and the first failure stops the loop.
    // The records are collected in either case, so output written before a failing item is part of
    // the comparison.
    if (o.established == 0)
        for (const item &it : items)
            if ((o.rc = write(&s.ctx, it)) != 0) break;
    o.records = s.records();
    o.advance = s.ctx.advance;
    return o;
}

struct agree_case {
    const char *format;
    std::vector<item> items;
};

// GoogleTest prints the parameter of a failing case through this operator, which makes the format
// text visible in place of a dump of bytes.
std::ostream &operator<<(std::ostream &os, const agree_case &c) { return os << c.format; }

class FormsAgree : public ::testing::TestWithParam<agree_case> {};

TEST_P(FormsAgree, SameRecordsFromTextAndEditList) {
    const agree_case &c = GetParam();
    const outcome text = run(c.format, form::text, c.items);
    const outcome list = run(c.format, form::edit_list, c.items);
    // Each format in the table must open in the text form, and the next check carries that over to
    // the list. Item results are compared only with each other, since some cases end in an error
    // on purpose.
    EXPECT_EQ(text.established, 0);
    EXPECT_EQ(list.established, text.established);
    EXPECT_EQ(list.rc, text.rc);
    EXPECT_EQ(list.records, text.records);
    EXPECT_EQ(list.advance, text.advance);
}

// Builds items that share one kind, a 4-byte integer unless another is named.
const std::vector<item> ints(std::initializer_list<int64_t> values, kind k = kind::int4) {
    std::vector<item> v;
    for (int64_t x : values) v.push_back({k, x});
    return v;
}

const std::vector<item> mixed = {{kind::int4, 12},  {kind::log4, 1}, {kind::int8, -5}, {kind::log1, 0},
                                 {kind::int2, 300}, {kind::log8, 1}, {kind::int1, -7}, {kind::log2, 0}};

// Several rows supply more items than the format has data edits, which forces reversion: (3I3)
// with seven items gives records of three, three and one. In (I2,2(I3,I1)) the first five items
// use the whole format, and the other four restart at the group with its repeat count. Position
// edits may move back over written text: (I4,T2,I1,T10,I2) with 1234, 9 and 55 writes 1234,
// replaces column 2 to give 1934, then puts 55 in columns 10 and 11. Rows with too few items check
// where the walk stops when the list ends.
INSTANTIATE_TEST_SUITE_P(
    Edits, FormsAgree,
    ::testing::Values(
        // Integer data edits, with and without width and minimum digits.
        agree_case{"(I,I5,I5.3,I0,I0.0)", ints({7, -42, 42, -3, 0})},
        agree_case{"(B,B8,B8.6,B0,B4.0)", ints({5, 5, 5, 5, 0})},
        agree_case{"(O,O4,O4.3,O0)", ints({8, 8, 8, 8})},
        agree_case{"(Z,Z4,Z4.3,Z0)", ints({255, 255, 255, -1})},
        agree_case{"(G,G0,G6.2,G8.3E2)", ints({1, -22, 333, 4444})},
        agree_case{"(A,A2,A6)", ints({0x44434241, 0x44434241, 0x44434241})},
        agree_case{"(L,L1,L3,G0,G4.1,A4,Z0,B0,O0)", ints({1, 0, 1, 0, 1, 0x54, -1, 1, 8}, kind::log4)},
        agree_case{"(I3,L2,I4,L2,I5,L2,I6,L2)", mixed}, agree_case{"(2(I3,L2))", mixed},
        // Repeat counts and reversion.
        agree_case{"(3I3)", ints({1, 2, 3, 4, 5, 6, 7})},
        agree_case{"(I2,2(I3,I1))", ints({1, 2, 3, 4, 5, 6, 7, 8, 9})},
        agree_case{"(A4,I2,(I3,I4))", ints({0x41414141, 2, 3, 4, 5, 6})},
        agree_case{"(I1,2(1X,2(I2,'|')))", ints({1, 2, 3, 4, 5, 6, 7})},
        agree_case{"(*(I3,1X))", ints({1, 2, 3, 4, 5})}, agree_case{"(I2,*(I3,','))", ints({1, 2, 3, 4})},
        agree_case{"(2(*(I2)))", ints({1, 2, 3})},
        // Position edits.
        agree_case{"(I2,3X,I2,X,I1)", ints({1, 2, 3})}, agree_case{"(I2,3X)", ints({1})},
        agree_case{"(I2,5X,I2)", ints({1})}, agree_case{"(I4,T2,I1,T10,I2)", ints({1234, 9, 55})},
        agree_case{"(I4,TL3,I1,TR4,I2)", ints({1234, 9, 55})},
        agree_case{"(I6,TL6,I1,TL5,I1)", ints({123456, 7, 8})},
        agree_case{"(T5,I2,T1,I2)", ints({11, 22, 33})},
        // Slashes, colons and $.
        agree_case{"(I3,/,I3,2/,I3)", ints({1, 2, 3, 4})}, agree_case{"(I3,2/I3)", ints({1, 2})},
        agree_case{"(I3,/)", ints({1, 2})}, agree_case{"(I5,:,I5)", ints({1})},
        agree_case{"(I5,:,'x',I5)", ints({1, 2, 3})}, agree_case{"(I2,$)", ints({1})},
        agree_case{"(I2,$,I2)", ints({1, 2})},
        // Character strings.
        agree_case{"('ab''c',I2,\"q\"\"r\",I2)", ints({1, 2, 3})}, agree_case{"(3Habc,I2,1H')", ints({1, 2})},
        agree_case{"('[',I3,']')", ints({1, 2})}, agree_case{"(I2,4X,'s',I2)", ints({1, 2})},
        // Mode edits and scale factors, which integer editing passes by.
        agree_case{"(SP,I3,SS,I3,S,I3,SP,B0,G0)", ints({1, 2, 3, 4, 5})},
        agree_case{"(BN,I2,BZ,I2,DC,I2,DP,I2)", ints({1, 2, 3, 4})},
        agree_case{"(RU,I2,RD,I2,RZ,I2,RN,I2,RC,I2,RP,I2)", ints({1, 2, 3, 4, 5, 6})},
        agree_case{"(P,I2,2P,I2,-1P,I2,+3P,I2,0P,I2)", ints({1, 2, 3, 4, 5})},
        agree_case{"(1PI3,-2P,2I3)", ints({1, 2, 3})},
        // Real and defined-transfer edits where the list ends before them.
        agree_case{"(I2,F5.2)", ints({1})},
        agree_case{"(I2,E9.2,E10.3E3,D9.2,EN9.2,ES9.2,F,E,D,G,EN,ES)", ints({1})},
        agree_case{"(I2,DT)", ints({1})},
        // Blanks inside the format.
        agree_case{" ( 2I5.3 , 3X , 'ab''c' ) ", ints({1, 2, 3})},
        agree_case{
            "(I5 , 1 X , A 4 , 2 I2, T R 2, L2)",
            {{kind::int4, 5}, {kind::int4, 0x41424344}, {kind::int4, 1}, {kind::int4, 2}, {kind::log4, 1}}},
        // Items that a descriptor rejects.
        agree_case{"(I3,F5.2)", ints({1, 2})}, agree_case{"(I3,L2)", ints({1, 2})},
        agree_case{"(L3,I2)", ints({1, 2}, kind::log4)}, agree_case{"(G0.2)", ints({1})},
        // Formats without data edits for a second item.
        agree_case{"(I2,'x')", ints({1, 2})}, agree_case{"(I2,(X))", ints({1, 2})}));

// A quoted string on a 2- or 4-byte encoding stores its characters
// sign-extended from the text, zero-extended from the edit list.
TEST(FormsDiffer, QuotedBytesAboveSevenBitsOnWideEncodings) {
    // Encoding 7 stores two bytes per character and 9 stores four. The byte E9 is negative as a
    // signed char, so sign extension gives FFE9 or FFFFFFE9, and zero extension gives 00E9 or
    // 000000E9.
    const struct {
        int32_t encoding;
        uint32_t from_text, from_list;
    } cases[] = {{7, 0xFFE9, 0x00E9}, {9, 0xFFFFFFE9, 0x000000E9}};
    for (const auto &c : cases) {
        statement text("('\xE9',I1)", form::text, c.encoding);
        statement list("('\xE9',I1)", form::edit_list, c.encoding);
        ASSERT_EQ(text.established, 0);
        ASSERT_EQ(list.established, 0);
        // The edit-list entry point can succeed without producing a list, in which case both
        // statements would walk text and the difference could not show. This check makes sure that
        // a list is in use.
        ASSERT_NE(list.ctx.compiled, 0);
        ASSERT_EQ(__TAVf2003_dusty_fmt_write_i(&text.ctx, 5), 0);
        ASSERT_EQ(__TAVf2003_dusty_fmt_write_i(&list.ctx, 5), 0);
        // The position counts characters and not bytes: one from the quoted string and one digit
        // from I1, at both widths.
        ASSERT_EQ(text.ctx.pos, 2);
        ASSERT_EQ(list.ctx.pos, 2);
        EXPECT_EQ(text.unit(0), c.from_text);
        EXPECT_EQ(list.unit(0), c.from_list);
        EXPECT_EQ(text.unit(1), uint32_t{'5'});
        EXPECT_EQ(list.unit(1), uint32_t{'5'});
    }
}

}  // namespace

namespace {

// H edits copy their bytes zero-extended in both forms.
TEST(FormsAgreeWide, HEditBytesAboveSevenBits) {
    // Both wide encodings must give the same numeric values, so a single expected array serves the
    // two of them.
    for (int32_t encoding : {7, 9}) {
        statement text("(3H\xE9\x80z,I2)", form::text, encoding);
        statement list("(3H\xE9\x80z,I2)", form::edit_list, encoding);
        ASSERT_EQ(text.established, 0);
        ASSERT_EQ(list.established, 0);
        ASSERT_EQ(__TAVf2003_dusty_fmt_write_i(&text.ctx, 5), 0);
        ASSERT_EQ(__TAVf2003_dusty_fmt_write_i(&list.ctx, 5), 0);
        // Three characters come from the H edit and two from I2, which writes 5 right-justified
        // behind a blank.
        ASSERT_EQ(text.ctx.pos, 5);
        ASSERT_EQ(list.ctx.pos, 5);
        // E9 and 80 both have the top bit set, so a sign extension in either form would change the
        // first two entries. The z is below that range and serves as a plain neighbour.
        const uint32_t expected[] = {0xE9, 0x80, 'z', ' ', '5'};
        for (int p = 0; p < 5; ++p) {
            EXPECT_EQ(text.unit(p), expected[p]) << encoding << " " << p;
            EXPECT_EQ(list.unit(p), expected[p]) << encoding << " " << p;
        }
    }
}

}  // namespace
