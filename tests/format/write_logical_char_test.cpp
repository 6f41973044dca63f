// L and A editing.
#include "format/write_logical_char.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "korvo/format.h"
#include "write_test_context.h"

namespace korvo::format {
namespace {

using test::test_record;

// A value is true when any of its 32 bits is set: -1 gives T, and so does 0x100, whose low byte is
// zero. The letter takes the last column after w-1 blanks.
TEST(LEditing, WidthBlanksThenTOrF) {
    struct {
        int32_t w, value;
        const char *expected;
    } const cases[] = {{1, 1, "T"},
                       {3, 0, "  F"},
                       {1, -1, "T"},
                       {2, 0x100, " T"},
                       // A width below 1 writes nothing.
                       {0, 1, ""},
                       {-1, 0, ""},
                       {-100, 1, ""}};
    for (const auto &c : cases) {
        test_record r;
        r.edit(c.w);
        EXPECT_EQ(format_L(&r.ctx, c.value), 0);
        EXPECT_EQ(r.text(), c.expected) << "w " << c.w;
    }
}

// The one-column record takes the first of two blanks. The second finds no room, and the 100 from
// the failed overflow must come back with the T unwritten.
TEST(LEditing, FailingOverflowIsReturned) {
    test_record r(1, 0, test::full_record);
    r.edit(3);
    EXPECT_EQ(format_L(&r.ctx, 1), 100);
    EXPECT_EQ(r.text(), " ");
}

// Width 0 stands for the item's own length. A narrower field keeps the leftmost characters, so 3
// over hello gives hel; a wider one puts its blanks in front.
TEST(AEditing, WidthAgainstLength) {
    struct {
        int32_t w;
        const char *chars;
        const char *expected;
    } const cases[] = {{0, "hello", "hello"},
                       {3, "hello", "hel"},
                       {7, "hello", "  hello"},
                       {5, "hello", "hello"},
                       {0, "", ""},
                       {2, "", "  "},
                       // A negative width writes nothing.
                       {-1, "hello", ""}};
    for (const auto &c : cases) {
        test_record r;
        r.edit(c.w);
        EXPECT_EQ(__TAVf2003_format_A(&r.ctx, c.chars, static_cast<int64_t>(std::strlen(c.chars))), 0);
        EXPECT_EQ(r.text(), c.expected) << "w " << c.w << " " << c.chars;
    }
}

// 1684234849 is 0x64636261, so the byte at the lowest address is a on a little-endian machine. The
// expected text rests on that byte order.
TEST(AEditing, NumericItemBytesInMemoryOrder) {
    test_record r;
    r.edit(4);
    const int32_t value = 1684234849;  // bytes a, b, c, d
    ASSERT_EQ(__TAVf2003_format_A(&r.ctx, reinterpret_cast<const char *>(&value), 4), 0);
    EXPECT_EQ(r.text(), "abcd");
}

// Width 3 over two characters puts a blank in unit 0 and the byte E9 in unit 1. Where char is
// signed, widening it with its sign would give FFE9 instead of 00E9. The position counts units, so
// it is 3 for each encoding.
TEST(AEditing, BytesAboveSevenBitsAreZeroExtendedOnWideEncodings) {
    const struct {
        int32_t encoding;
        uint32_t unit;
    } cases[] = {{7, 0x00E9}, {10, 0x00E9}, {9, 0x000000E9}};
    for (const auto &c : cases) {
        test_record r(1, c.encoding);
        r.edit(3);
        const char chars[] = {'\xE9', 'x'};
        ASSERT_EQ(__TAVf2003_format_A(&r.ctx, chars, 2), 0);
        ASSERT_EQ(r.ctx.pos, 3);
        EXPECT_EQ(r.unit(0), uint32_t{' '});
        EXPECT_EQ(r.unit(1), c.unit);
        EXPECT_EQ(r.unit(2), uint32_t{'x'});
    }
}

// The item is far longer than the initial room of 3, so the copy has to resume after each overflow
// without losing or repeating a character.
TEST(AEditing, LongRunAcrossManyOverflows) {
    const std::string chars(1000, 'q');
    test_record r(3);
    r.edit(0);
    ASSERT_EQ(__TAVf2003_format_A(&r.ctx, chars.data(), static_cast<int64_t>(chars.size())), 0);
    EXPECT_EQ(r.text(), chars);
}

TEST(AEditing, FailingOverflowKeepsTheCharactersStored) {
    test_record r(4, 0, test::full_record);
    r.edit(0);
    EXPECT_EQ(__TAVf2003_format_A(&r.ctx, "abcdef", 6), 100);
    EXPECT_EQ(r.text(), "abcd");
}

}  // namespace
}  // namespace korvo::format
