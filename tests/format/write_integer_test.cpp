// I, B, O and Z editing, asterisk fields and decimal text of 64-bit values.
#include "format/write_integer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "korvo/format.h"
#include "write_test_context.h"

namespace korvo::format {
namespace {

using test::test_record;

// Values of the context's sign field. With 0 a plus is written before a value that is not
// negative, zero included, as in +0; with 1 it is left out. A minus is written under both.
constexpr int32_t kPlus = 0;
constexpr int32_t kSuppress = 1;

// w is the field width, where 0 takes as many characters as the value needs, and m is the minimum
// number of digits, filled up with zeros: 0.4 turns 7 into 0007.
struct i_case {
    int32_t w, m, sign;
    int64_t value;
    bool wide;  // through the 64-bit path
    const char *expected;
};

class IEditing : public ::testing::TestWithParam<i_case> {};

TEST_P(IEditing, WritesTheField) {
    const i_case &c = GetParam();
    test_record r;
    r.edit(c.w, c.m);
    r.ctx.sign = c.sign;
    // A non-null pointer carries the 64-bit value and the integer argument is then 0, so a
    // conversion that used the wrong one would write 0. The rows that are not wide hold values in
    // the 32-bit range, so the cast loses nothing.
    const int32_t rc =
        c.wide ? format_I(&r.ctx, 0, &c.value) : format_I(&r.ctx, static_cast<int32_t>(c.value), nullptr);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(r.text(), c.expected);
}

// The sign takes a position of its own: 5 under 3.3 with a plus needs four characters and becomes
// asterisks, and INT32_MIN fits 11 but not 10. Zero with m 0 has no digits and no sign, so the
// field is blank, and with w 0 it is a single blank. INT32_MIN and INT64_MIN are here because
// their magnitude does not fit the signed type of the same size.
INSTANTIATE_TEST_SUITE_P(
    Fields, IEditing,
    ::testing::Values(i_case{5, 1, kSuppress, 42, false, "   42"},
                      i_case{5, 3, kSuppress, 42, false, "  042"}, i_case{5, 1, kPlus, -42, false, "  -42"},
                      i_case{5, 1, kPlus, 42, false, "  +42"}, i_case{0, 1, kSuppress, -42, false, "-42"},
                      i_case{0, 4, kSuppress, 7, false, "0007"}, i_case{3, 1, kSuppress, 1234, false, "***"},
                      i_case{3, 1, kSuppress, -99, false, "-99"}, i_case{3, 1, kSuppress, -100, false, "***"},
                      i_case{5, 0, kSuppress, 0, false, "     "}, i_case{0, 0, kSuppress, 0, false, " "},
                      i_case{5, 0, kSuppress, 3, false, "    3"}, i_case{0, 0, kPlus, 0, false, " "},
                      i_case{0, 1, kPlus, 0, false, "+0"}, i_case{3, 3, kPlus, 5, false, "***"},
                      i_case{0, 1, kSuppress, INT32_MIN, false, "-2147483648"},
                      i_case{11, 1, kSuppress, INT32_MIN, false, "-2147483648"},
                      i_case{10, 1, kSuppress, INT32_MIN, false, "**********"},
                      i_case{0, 1, kSuppress, INT32_MAX, false, "2147483647"},
                      i_case{20, 1, kSuppress, INT64_MIN, true, "-9223372036854775808"},
                      i_case{0, 1, kSuppress, INT64_MIN, true, "-9223372036854775808"},
                      i_case{19, 1, kSuppress, INT64_MIN, true, "*******************"},
                      i_case{0, 1, kPlus, INT64_MAX, true, "+9223372036854775807"},
                      i_case{4, 1, kSuppress, 0, true, "   0"}, i_case{6, 4, kSuppress, -7, true, " -0007"},
                      i_case{6, 0, kSuppress, 0, true, "      "},
                      // Either side of 2^32, where the digits change to 32-bit arithmetic.
                      i_case{0, 1, kSuppress, 4294967296, true, "4294967296"},
                      i_case{12, 1, kSuppress, -4294967295, true, " -4294967295"},
                      i_case{12, 11, kPlus, 4294967297, true, "+04294967297"},
                      i_case{21, 1, kSuppress, 1000000000000000000, true, "  1000000000000000000"}));

// Fields wider than the conversion assembles at once are stored piece by
// piece: blanks, sign, zeros, digits.
TEST(IEditingWide, FieldsOfManyCharacters) {
    // In each row blanks, sign, zeros and digits add up to the width: 70.65 with -7 is 4 + 1 + 64
    // + 1. With w 0 there are no blanks, and 0.80 with 123 gives 77 zeros. The last row keeps its
    // minus in the digits, so its sign text is empty and 70 blanks stand before 20 characters.
    const struct {
        int32_t w, m, sign;
        int64_t value;
        int blanks;
        const char *sign_text;
        int zeros;
        const char *digits;
    } cases[] = {{70, 1, kPlus, 42, 67, "+", 0, "42"},
                 {70, 65, kSuppress, -7, 4, "-", 64, "7"},
                 {0, 80, kPlus, 123, 0, "+", 77, "123"},
                 {90, 1, kSuppress, INT64_MIN, 70, "", 0, "-9223372036854775808"}};
    for (const auto &c : cases) {
        // A buffer of 8 is shorter than each of these fields, so it has to grow while a field is
        // stored.
        test_record r(8);
        r.edit(c.w, c.m);
        r.ctx.sign = c.sign;
        ASSERT_EQ(format_I(&r.ctx, 0, &c.value), 0);
        std::string expected;
        expected.append(static_cast<size_t>(c.blanks), ' ').append(c.sign_text);
        expected.append(static_cast<size_t>(c.zeros), '0').append(c.digits);
        EXPECT_EQ(r.text(), expected) << c.w << "." << c.m;
    }
}

// More minimum digits than positions is an error under I, raised before anything is stored, even
// though the value 1 itself would fit. B, O and Z fill the field with asterisks instead.
TEST(IEditingErrors, WidthBelowMinimumDigitsRaises135) {
    test_record r;
    r.edit(4, 6);
    EXPECT_EQ(format_I(&r.ctx, 1, nullptr), 135);
    EXPECT_EQ(r.ctx.pos, 0);
}

// The field is three blanks and 42, and the record has room for two characters. The overflow
// routine refuses with 100, which format_I passes on, and the two blanks already stored stay in
// the record.
TEST(IEditingErrors, FailingOverflowKeepsTheCharactersStored) {
    test_record r(2, 0, test::full_record);
    r.edit(5);
    EXPECT_EQ(format_I(&r.ctx, 42, nullptr), 100);
    EXPECT_EQ(r.text(), "  ");
}

// Two blanks, the sign and nine digits make 12 characters, against room for one.
TEST(IEditingErrors, GrowsTheRecordThroughTheOverflowRoutine) {
    test_record r(1);
    r.edit(12);
    ASSERT_EQ(format_I(&r.ctx, -123456789, nullptr), 0);
    EXPECT_EQ(r.text(), "  -123456789");
}

// The position counts characters and not bytes, so it is 3 for both encodings; unit() reads back
// one whole character.
TEST(IEditingEncodings, DigitsAreWidenedOnTwoAndFourByteEncodings) {
    for (int32_t encoding : {7, 9}) {
        test_record r(8, encoding);
        r.edit(3);
        ASSERT_EQ(format_I(&r.ctx, -5, nullptr), 0);
        ASSERT_EQ(r.ctx.pos, 3);
        EXPECT_EQ(r.unit(0), uint32_t{' '});
        EXPECT_EQ(r.unit(1), uint32_t{'-'});
        EXPECT_EQ(r.unit(2), uint32_t{'5'});
    }
}

// The value is unsigned, so there is no sign to place and w is compared with the digits alone.
struct boz_case {
    char base;  // 'B', 'O' or 'Z'
    int32_t w, m;
    uint64_t value;
    const char *expected;
};

class BozEditing : public ::testing::TestWithParam<boz_case> {};

TEST_P(BozEditing, WritesTheField) {
    const boz_case &c = GetParam();
    test_record r;
    r.edit(c.w, c.m);
    // These functions take the value first and the context second, unlike format_I. All three get
    // the full 64 bits here; format_B and format_O have their own test below.
    const int32_t rc = c.base == 'B'   ? format_B4(c.value, &r.ctx)
                       : c.base == 'O' ? format_O4(c.value, &r.ctx)
                                       : format_Z(c.value, &r.ctx);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(r.text(), c.expected);
}

// UINT64_MAX in octal has 22 digits: 21 groups of three bits give the sevens, and the one bit left
// over gives the leading 1. As under I, zero with m 0 is blank, one character wide when w is 0.
INSTANTIATE_TEST_SUITE_P(
    Fields, BozEditing,
    ::testing::Values(boz_case{'B', 8, 1, 5, "     101"}, boz_case{'B', 8, 6, 5, "  000101"},
                      boz_case{'B', 2, 1, 5, "**"}, boz_case{'B', 0, 1, 5, "101"},
                      boz_case{'B', 0, 0, 0, " "}, boz_case{'B', 4, 0, 0, "    "},
                      boz_case{'B', 4, 1, 0, "   0"}, boz_case{'B', 0, 1, 0, "0"},
                      boz_case{'B', 0, 3, 0, "000"}, boz_case{'Z', 4, 1, 255, "  FF"},
                      boz_case{'O', 0, 1, 8, "10"},
                      boz_case{'Z', 0, 1, 0xDEADBEEFCAFEF00Dull, "DEADBEEFCAFEF00D"},
                      boz_case{'O', 0, 1, UINT64_MAX, "1777777777777777777777"},
                      // A width below the minimum number of digits is a field of asterisks.
                      boz_case{'B', 3, 5, 5, "***"}, boz_case{'Z', 2, 4, 0, "**"},
                      // A negative width writes nothing.
                      boz_case{'Z', -1, 1, 255, ""}, boz_case{'O', -7, 0, 0, ""}));

// With only the top bit set, all 64 digits must appear, the longest B field that a value can need
// by itself.
TEST(BozEditingWide, SixtyFourBitPattern) {
    test_record r;
    r.edit(0);
    ASSERT_EQ(format_B4(uint64_t{1} << 63, &r.ctx), 0);
    EXPECT_EQ(r.text(), "1" + std::string(63, '0'));
}

// Both calls write to one record, the second going on where the first stopped. The 32 ones show
// that the top bit is not extended to 64 bits, and 2^31 is 2 times 8^10, a 2 with ten zeros.
TEST(BozEditing32, ThirtyTwoBitPatterns) {
    test_record r;
    r.edit(0);
    ASSERT_EQ(format_B(0xFFFFFFFFu, &r.ctx), 0);
    ASSERT_EQ(format_O(0x80000000u, &r.ctx), 0);
    EXPECT_EQ(r.text(), std::string(32, '1') + "20000000000");
}

// The three calls share one record, so any character written for 0 or -5 would show behind the
// first three.
TEST(Stars, WritesCountAsterisksAndNothingForNonPositiveCounts) {
    test_record r;
    EXPECT_EQ(__TAVf2003_stars(&r.ctx, 3), 0);
    EXPECT_EQ(__TAVf2003_stars(&r.ctx, 0), 0);
    EXPECT_EQ(__TAVf2003_stars(&r.ctx, -5), 0);
    EXPECT_EQ(r.text(), "***");
}

TEST(Stars, FieldLongerThanTheBufferGrowsIt) {
    test_record r(4);
    ASSERT_EQ(__TAVf2003_stars(&r.ctx, 200), 0);
    EXPECT_EQ(r.text(), std::string(200, '*'));
}

TEST(Putlls, DecimalTextAndLength) {
    struct {
        int64_t value;
        const char *text;
    } const cases[] = {{-1, "-1"},
                       {0, "0"},
                       {INT64_MIN, "-9223372036854775808"},
                       {INT64_MAX, "9223372036854775807"},
                       {1000, "1000"}};
    for (const auto &c : cases) {
        // INT64_MIN needs 20 characters, and the terminating null makes 21.
        char buffer[21];
        // With no null left in the buffer beforehand, the string comparison holds only if the
        // function writes its own.
        std::memset(buffer, 'x', sizeof buffer);
        // The returned length leaves out the null: 2 for -1.
        EXPECT_EQ(__TAVf2003_putlls(c.value, buffer), static_cast<int32_t>(std::strlen(c.text)));
        EXPECT_STREQ(buffer, c.text);
    }
}

}  // namespace
}  // namespace korvo::format
