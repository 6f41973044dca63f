// The item entry points of input: the edits each item accepts, the walk
// around the field (reversion, pending moves, the format advanced only
// after a good field), complex and narrow items, and the end of record of a
// nonadvancing statement.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "korvo/format.h"
#include "read_statement.h"

namespace {

using namespace korvo::read_test;

struct edit_case {
    const char *name;
    const char *fmt;
    const char *record;
    // Expected return of each entry point, 0 for an accepted edit. 135, 136 and 134 are the
    // wrong-edit conditions of integer, logical and real items.
    int32_t integer_rc, logical_rc, real_rc, pair_rc;  // standard family
    int32_t dusty_integer_rc;
};

void PrintTo(const edit_case &c, std::ostream *os) { *os << c.name; }

// The two integer columns differ only in the A row, where the dusty reader accepts what the
// standard one refuses with 135. G is no wrong edit for a logical item, so its field 1 gives 181
// and not 136.
const edit_case kEditCases[] = {
    {"I", "(I4)", "  12", 0, 136, 134, 134, 0},
    {"B", "(B4)", "  11", 0, 136, 134, 134, 0},
    {"G", "(G4.0)", "   1", 0, 181, 0, 0, 0},
    {"F", "(F4.0)", "  12", 135, 136, 0, 0, 135},
    {"E", "(E4.0)", "  12", 135, 136, 0, 0, 135},
    {"D", "(D4.0)", "  12", 135, 136, 0, 0, 135},
    {"EN", "(EN4.0)", "  12", 135, 136, 0, 0, 135},
    {"ES", "(ES4.0)", "  12", 135, 136, 0, 0, 135},
    {"L", "(L4)", "   T", 135, 0, 134, 134, 135},
    {"A", "(A4)", "ABCD", 135, 136, 134, 134, 0},
    {"DT", "(DT)", "ABCD", 135, 136, 134, 134, 135},
};

class EditsOfItems : public ::testing::TestWithParam<edit_case> {};

TEST_P(EditsOfItems, AcceptedOrRaised) {
    const edit_case &c = GetParam();
    {
        // Each entry point gets a statement of its own, because a read moves the position and the
        // format and would change what the next one meets.
        read_statement s({c.record}, c.fmt);
        int32_t v = 0;
        EXPECT_EQ(__TAVf2003_fmt_read_i(s.get(), &v), c.integer_rc);
    }
    {
        read_statement s({c.record}, c.fmt);
        int32_t v = 0;
        EXPECT_EQ(__TAVf2003_fmt_read_l(s.get(), &v), c.logical_rc);
    }
    {
        read_statement s({c.record}, c.fmt);
        double v = 0;
        EXPECT_EQ(__TAVf2003_fmt_read_d(s.get(), &v), c.real_rc);
    }
    {
        read_statement s({c.record}, c.fmt);
        double v[2] = {0, 0};
        EXPECT_EQ(__TAVf2003_fmt_read_dd(s.get(), v), c.pair_rc);
    }
    // The dusty reader must give the same code whether the format comes as text or as an edit
    // list; the form's name tells a failure apart.
    for (form f : {form::text, form::edit_list}) {
        read_statement s({c.record}, c.fmt, f);
        int32_t v = 0;
        EXPECT_EQ(__TAVf2003_dusty_fmt_read_i(s.get(), &v), c.dusty_integer_rc) << form_name(f);
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, EditsOfItems, ::testing::ValuesIn(kEditCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(EditsOfItems, MessagesOfWrongEdits) {
    read_statement a({"1"}, "(F1.0)");
    int32_t i = 0;
    __TAVf2003_fmt_read_i(a.get(), &i);
    EXPECT_EQ(a.message(), "Invalid edit descriptor for integer i/o-list item");
    read_statement b({"1"}, "(I1)");
    __TAVf2003_fmt_read_l(b.get(), &i);
    EXPECT_EQ(b.message(), "Invalid edit descriptor for logical i/o-list item");
    read_statement c({"1"}, "(L1)");
    double d = 0;
    __TAVf2003_fmt_read_d(c.get(), &d);
    EXPECT_EQ(c.message(), "Invalid edit descriptor for real i/o-list item");
}

// The dusty family reads the item's own bytes under A.
TEST(DustyItems, AReadsTheItemsBytes) {
    for (form f : {form::text, form::edit_list}) {
        // The record has 36 characters. The edits up to the second A8 take 27 of them, which
        // leaves 123456789 for A16 and nothing for the last two edits.
        read_statement s({"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"}, "(A4,A1,A2,A8,A4,A8,A16,A4,A8)", f);
        int32_t i4 = 0;
        int8_t i1 = 0;
        int16_t l2 = 0;
        int64_t i8 = 0;
        float r = 0;
        double d = 0;
        double dd[2] = {0, 0};
        float c[2] = {0, 0};
        ASSERT_EQ(__TAVf2003_dusty_fmt_read_i(s.get(), &i4), 0);
        ASSERT_EQ(__TAVf2003_dusty_fmt_read_i1(s.get(), &i1), 0);
        ASSERT_EQ(__TAVf2003_dusty_fmt_read_l2(s.get(), &l2), 0);
        // This entry point fills an eight-byte integer, so it is paired with A8 and not A4.
        ASSERT_EQ(__TAVf2003_dusty_fmt_read_i4(s.get(), &i8), 0);
        ASSERT_EQ(__TAVf2003_dusty_fmt_read_r(s.get(), &r), 0);
        ASSERT_EQ(__TAVf2003_dusty_fmt_read_d(s.get(), &d), 0);
        std::string all(36, ' ');
        ASSERT_EQ(__TAVf2003_dusty_fmt_read_dd(s.get(), dd), 0);
        // A complex item takes two edits, here A4 and A8, both past the end of the record. Only
        // the return code is checked, not the value.
        ASSERT_EQ(__TAVf2003_dusty_fmt_read_c(s.get(), c), 0);
        EXPECT_EQ(std::memcmp(&i4, "ABCD", 4), 0);
        EXPECT_EQ(i1, 'E');
        EXPECT_EQ(std::memcmp(&l2, "FG", 2), 0);
        EXPECT_EQ(std::memcmp(&i8, "HIJKLMNO", 8), 0);
        EXPECT_EQ(std::memcmp(&r, "PQRS", 4), 0);
        EXPECT_EQ(std::memcmp(&d, "TUVWXYZ0", 8), 0);
        // A16 finds nine characters left, and the other seven bytes of the pair are filled with
        // blanks.
        EXPECT_EQ(std::memcmp(dd, "123456789       ", 16), 0);
    }
}

TEST(Walk, ItemAtTheEndOfTheFormatReverts) {
    read_statement s({"11", "22"}, "(I2)", form::text, kHandleAll, true);
    int32_t a = 0, b = 0;
    ASSERT_EQ(__TAVf2003_fmt_read_i(s.get(), &a), 0);
    ASSERT_EQ(__TAVf2003_fmt_read_i(s.get(), &b), 0);
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 22);
    // The third item reverts once more, but both records are used up, so the read returns -1.
    EXPECT_EQ(__TAVf2003_fmt_read_i(s.get(), &b), -1);
}

// A move in front of an edit that no item reaches is never made.
TEST(Walk, MoveBeforeAnUnusedEditIsNotMade) {
    for (form f : {form::text, form::edit_list}) {
        // I2 stops at position 2. Making the 5X would go to 7, past the three characters of the
        // record, and PAD='NO' supplies no blanks there.
        read_statement s({"12 "}, "(I2,5X,I2)", f);
        s.modes(nullptr, nullptr, "NO", nullptr);
        int32_t a = 0;
        EXPECT_EQ(__TAVf2003_dusty_fmt_read_i(s.get(), &a), 0);
        EXPECT_EQ(a, 12);
    }
}

TEST(Walk, PendingMoveIsMadeBeforeTheField) {
    for (form f : {form::text, form::edit_list}) {
        // I1 takes the 1, 3X skips to 23, and TR2 skips to 4.5. The point in the field overrides
        // the one decimal place of F3.1, so the value is 4.5 and not 0.45.
        read_statement s({"1   23  4.5"}, "(I1,3X,I2,TR2,F3.1)", f);
        int32_t a = 0, b = 0;
        double d = 0;
        ASSERT_EQ(__TAVf2003_dusty_fmt_read_i(s.get(), &a), 0);
        ASSERT_EQ(__TAVf2003_dusty_fmt_read_i(s.get(), &b), 0);
        ASSERT_EQ(__TAVf2003_dusty_fmt_read_d(s.get(), &d), 0);
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 23);
        EXPECT_EQ(d, 4.5);
    }
}

// A field that fails leaves the format where it was: the slash after it is
// not taken, the next record not read.
TEST(Walk, ConditionsComeBeforeTheFormatAdvances) {
    struct {
        const char *first;
        int kind;  // 1: INTEGER(1), 2: INTEGER(2), 3: single, 4: double
        // Each value is too large for its item: 128 is one above the INTEGER(1) limit, 40000 is
        // above 32767, 1E39 is above about 3.4E38, and 1E999 is beyond a double.
        int32_t rc;
    } const cases[] = {{" 128", 1, 107}, {"40000", 2, 108}, {"1E39", 3, 215}, {"1E999", 4, 215}};
    for (const auto &c : cases) {
        read_statement s({std::string(c.first) + "     ", "2    "}, "(F5.0/I5)", form::text, kHandleAll, true);
        read_statement t({std::string(c.first) + "     ", "2    "}, "(I5/I5)", form::text, kHandleAll, true);
        io_context *ctx = c.kind >= 3 ? s.get() : t.get();
        // Taking the slash would move the context to the second record, so an unchanged record
        // pointer shows that the format stayed in place.
        char *first_record = ctx->record;
        // The 5 is a marker: a failed conversion must leave the item as it was.
        int8_t i1 = 5;
        int16_t i2 = 5;
        float r = 5;
        double d = 5;
        const int32_t rc = c.kind == 1   ? __TAVf2003_fmt_read_i1(ctx, &i1)
                           : c.kind == 2 ? __TAVf2003_fmt_read_i2(ctx, &i2)
                           : c.kind == 3 ? __TAVf2003_fmt_read_r(ctx, &r)
                                         : __TAVf2003_fmt_read_d(ctx, &d);
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(ctx->record, first_record);
        EXPECT_EQ(i1, 5);
        EXPECT_EQ(i2, 5);
        EXPECT_EQ(r, 5);
        EXPECT_EQ(d, 5);
    }
}

// ---- Nonadvancing statements and the end of record ----------------------------

TEST(EndOfRecord, NonadvancingPadStoresThenRaises) {
    // I5 finds two characters and is padded with three blanks, so 12 is a good value. It is stored
    // before the end of record is reported.
    read_statement s({"12"}, "(I5)");
    s->advance = 0;
    int32_t v = 0;
    EXPECT_EQ(__TAVf2003_fmt_read_i(s.get(), &v), -2);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(__TAVf2003_iostat, -2);
}

TEST(EndOfRecord, NarrowItemsStoreOnEndOfRecord) {
    read_statement a({"12"}, "(I5)");
    a->advance = 0;
    int8_t i1 = 0;
    // A narrow reader must not drop the value on every nonzero return: -2 after a padded field
    // still stores, while a range error such as 107 does not.
    EXPECT_EQ(__TAVf2003_fmt_read_i1(a.get(), &i1), -2);
    EXPECT_EQ(i1, 12);
    read_statement b({"T"}, "(L3)");
    b->advance = 0;
    int16_t l2 = 0;
    EXPECT_EQ(__TAVf2003_fmt_read_l2(b.get(), &l2), -2);
    EXPECT_EQ(l2, 1);
    read_statement c({"2.5"}, "(F5.0)");
    c->advance = 0;
    float r = 0;
    EXPECT_EQ(__TAVf2003_fmt_read_r(c.get(), &r), -2);
    EXPECT_EQ(r, 2.5f);
}

TEST(EndOfRecord, ComplexImaginaryPartIsZero) {
    // The first F5.0 takes 1.5 and already meets the end of record, so the second part has no
    // field. It must become zero and not keep the marker 7.
    read_statement a({"1.5"}, "(2F5.0)");
    a->advance = 0;
    double dc[2] = {7, 7};
    EXPECT_EQ(__TAVf2003_fmt_read_dc(a.get(), dc), -2);
    EXPECT_EQ(dc[0], 1.5);
    EXPECT_EQ(dc[1], 0.0);
    read_statement b({"1.5"}, "(2F5.0)");
    b->advance = 0;
    float c[2] = {7, 7};
    EXPECT_EQ(__TAVf2003_dusty_fmt_read_c(b.get(), c), -2);
    EXPECT_EQ(c[0], 1.5f);
    EXPECT_EQ(c[1], 0.0f);
    read_statement d({"1.5"}, "(2F5.0)");
    d->advance = 0;
    double ddc[4] = {7, 7, 7, 7};
    EXPECT_EQ(__TAVf2003_fmt_read_ddc(d.get(), ddc), -2);
    EXPECT_EQ(ddc[0], 1.5);
    // Elements 0 and 1 are the real part and 2 and 3 the imaginary part, so both halves of the
    // latter must be cleared.
    EXPECT_EQ(ddc[2], 0.0);
    EXPECT_EQ(ddc[3], 0.0);
}

TEST(EndOfRecord, ComplexReadsBothParts) {
    // One complex item uses two data edits: F4.0 takes 1.5 with its blank, and F5.0 takes -2.25.
    read_statement a({"1.5 -2.25"}, "(F4.0,F5.0)");
    double dc[2] = {7, 7};
    EXPECT_EQ(__TAVf2003_fmt_read_dc(a.get(), dc), 0);
    EXPECT_EQ(dc[0], 1.5);
    EXPECT_EQ(dc[1], -2.25);
    read_statement b({"1.5 -2.25"}, "(F4.0,F5.0)");
    // Both values are exact in binary, so rounding up must not change them.
    b.modes(nullptr, nullptr, nullptr, "UP");
    double ddc[4] = {7, 7, 7, 7};
    EXPECT_EQ(__TAVf2003_dusty_fmt_read_ddc(b.get(), ddc), 0);
    EXPECT_EQ(ddc[0], 1.5);
    EXPECT_EQ(ddc[2], -2.25);
}

// Under PAD='NO' the field is cut by the record end: the underflow
// routine's end of record comes back as it is, under any ROUND mode, and
// nothing is stored.
TEST(EndOfRecord, CutFieldKeepsItsCondition) {
    for (const char *round : {"PROCESSOR_DEFINED", "UP", "NEAREST"}) {
        read_statement s({"1.5"}, "(F5.0)");
        s.modes(nullptr, nullptr, "NO", round);
        double d = 7;
        // The same -2 stores a value after a padded field but not here, so the return code alone
        // does not tell whether the item was set.
        EXPECT_EQ(__TAVf2003_fmt_read_d(s.get(), &d), -2) << round;
        EXPECT_EQ(d, 7);
        read_statement t({"1.5"}, "(F5.0)");
        t.modes(nullptr, nullptr, "NO", round);
        double dd[2] = {7, 7};
        EXPECT_EQ(__TAVf2003_fmt_read_dd(t.get(), dd), -2) << round;
        EXPECT_EQ(dd[0], 7);
        EXPECT_EQ(__TAVf2003_iostat, -2);
    }
}

// SIZE= counts what data edits transfer, not the moves in front of them.
TEST(SizeCount, MovesAreNotCounted) {
    read_statement s({"abcdefgh"}, "(T5,A2)");
    s->advance = 0;
    int64_t size = -1;
    s->size_var = &size;
    // The count is size_base plus pos, so it starts at zero and a move must be taken out of
    // size_base. From position 0, T5 goes to 4 and A2 to 6; with the base at -4 the count is 2,
    // not 6.
    s->size_base = -s->pos;
    char var[2];
    // The A edit is read here without an item entry point, so the test itself must first step to
    // the data edit, which also makes the pending T5 move.
    ASSERT_EQ(__TAVf2003_definitely_next_edit(s.get(), 1), 0);
    ASSERT_EQ(__TAVf2003_input_format_A(s.get(), var, 2), 0);
    EXPECT_EQ(s->size_base + s->pos, 2);
    EXPECT_EQ(std::string(var, 2), "ef");
}

}  // namespace

namespace {

using namespace korvo::read_test;

// Records of 2- and 4-byte characters are read by their code units; a unit
// above 0xFF is an invalid character of a numeric field, and A keeps the low
// byte of each unit.
TEST(WideRecords, FieldsOfWideCharacters) {
    struct {
        int cdtype;
        int width;
    } const kinds[] = {{21, 2}, {22, 2}, {23, 4}};
    for (const auto &k : kinds) {
        // Copies the first width bytes of each 32-bit value. These are its low bytes only on a
        // little-endian machine, and for width 2 the value must fit in 16 bits.
        auto units = [&](const std::vector<uint32_t> &u) {
            std::vector<char> bytes(u.size() * static_cast<size_t>(k.width));
            for (size_t i = 0; i < u.size(); ++i)
                std::memcpy(bytes.data() + i * static_cast<size_t>(k.width), &u[i], static_cast<size_t>(k.width));
            return bytes;
        };
        // The bad units have low bytes that would pass: 0x131 ends in 0x31, the digit 1, and 0x12E
        // in 0x2E, the point. A reader that cut units to a byte would accept both fields.
        struct case_t {
            std::vector<uint32_t> text;
            const char *fmt;
            int32_t rc;
            double value;
        } const cases[] = {
            {{' ', ' ', '4', '2'}, "(I4)", 0, 42},
            {{' ', '4', 0x131, '2'}, "(I4)", 141, 0},
            {{'1', '.', '5', ' '}, "(F4.0)", 0, 1.5},
            {{'1', 0x12E, '5', ' '}, "(F4.0)", 140, 0},
        };
        for (const auto &c : cases) {
            std::vector<char> bytes = units(c.text);
            read_statement::descriptor_storage d;
            io_context ctx;
            std::memset(&ctx, 0, sizeof ctx);
            // The length is given in characters, not bytes: four for each of these texts, whether
            // they occupy 8 or 16 bytes.
            __TAVf2003_scalar_ifilex(d.get(), bytes.data(), static_cast<int64_t>(c.text.size()), k.cdtype);
            ASSERT_EQ(__TAVf2003_read_internal_file(&ctx, d.get(), nullptr, 0, kHandleAll), 0);
            ASSERT_EQ(__TAVf2003_establish_format(&ctx, c.fmt, static_cast<int64_t>(std::strlen(c.fmt)), 1), 0);
            if (c.fmt[1] == 'I') {
                int32_t v = 0;
                EXPECT_EQ(__TAVf2003_fmt_read_i(&ctx, &v), c.rc) << k.cdtype;
                if (c.rc == 0) {
                    EXPECT_EQ(v, c.value);
                }
            } else {
                double v = 0;
                EXPECT_EQ(__TAVf2003_fmt_read_d(&ctx, &v), c.rc) << k.cdtype;
                if (c.rc == 0) {
                    EXPECT_EQ(v, c.value);
                }
            }
        }
        std::vector<char> bytes = units({'a', 0x162, 'c'});
        read_statement::descriptor_storage d;
        io_context ctx;
        std::memset(&ctx, 0, sizeof ctx);
        __TAVf2003_scalar_ifilex(d.get(), bytes.data(), 3, k.cdtype);
        ASSERT_EQ(__TAVf2003_read_internal_file(&ctx, d.get(), nullptr, 0, kHandleAll), 0);
        ASSERT_EQ(__TAVf2003_establish_format(&ctx, "(A3)", 4, 1), 0);
        char var[3];
        // As in the SIZE= test, the A edit must be reached before its input routine is called
        // directly.
        ASSERT_EQ(__TAVf2003_definitely_next_edit(&ctx, 1), 0);
        EXPECT_EQ(__TAVf2003_input_format_A(&ctx, var, 3), 0);
        // The unit 0x162 keeps its low byte 0x62, the letter b. The literal is split because the c
        // would otherwise be read as another hexadecimal digit of the escape.
        EXPECT_EQ(std::string(var, 3), "a\x62" "c");
    }
}

}  // namespace
