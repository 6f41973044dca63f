// Character stores into the record buffer: widths, sign extension, the
// capacity rule and the overflow routine's result.
#include <gtest/gtest.h>

#include <cstring>

#include "walk_harness.h"

using namespace korvo::format;
using korvo_test::statement;

namespace {

// Each row writes one plain character and one above 0x7F, then compares the stored units byte for
// byte with the width that char_width reports.
TEST(RecordStore, WidthAndExtensionFollowEncoding) {
    struct row {
        int32_t encoding;
        int width;
    };
    for (row r : {row{0, 1}, row{1, 1}, row{3, 1}, row{4, 1}, row{5, 1}, row{7, 2}, row{10, 2}, row{11, 2},
                  row{9, 4}}) {
        SCOPED_TRACE(r.encoding);
        EXPECT_EQ(char_width(r.encoding), r.width);
        statement s(2);
        s.set_encoding(r.encoding);
        ASSERT_EQ(ioctx_putc(&s.ctx, 'A'), 0);
        ASSERT_EQ(ioctx_putc(&s.ctx, static_cast<char>(0xE9)), 0);
        EXPECT_EQ(s.ctx.pos, 2);
        // Both units start at zero because memcpy fills only r.width bytes of them. On a
        // little-endian host those are the low bytes, so the rest reads as 0.
        uint32_t first = 0, second = 0;
        std::memcpy(&first, s.ctx.record, static_cast<size_t>(r.width));
        // The record is addressed in bytes while pos counts characters, so the second character
        // starts at r.width, not at 1.
        std::memcpy(&second, s.ctx.record + r.width, static_cast<size_t>(r.width));
        // As a signed char 0xE9 is -23, which widens to 0xFFE9 in two bytes and 0xFFFFFFE9 in
        // four. One byte has no room for an extension.
        const uint32_t extended = r.width == 1 ? 0xE9u : r.width == 2 ? 0xFFE9u : 0xFFFFFFE9u;
        EXPECT_EQ(first, 0x41u);
        EXPECT_EQ(second, extended);
    }
}

TEST(RecordStore, RawUnitIsNotSignExtended) {
    statement s(4);
    s.set_encoding(7);
    // The unit goes in by value, so 0xE9 stays 0x00E9 here, where ioctx_putc stores 0xFFE9 under
    // the same encoding.
    ASSERT_EQ(ioctx_put_unit(&s.ctx, 0xE9), 0);
    uint16_t u = 0;
    std::memcpy(&u, s.ctx.record, 2);
    EXPECT_EQ(u, 0x00E9);
}

TEST(RecordStore, FullBufferCallsOverflowFirstAndPassesItsResultBack) {
    statement s(1);
    s.overflow_result = 100;
    ASSERT_EQ(ioctx_putc(&s.ctx, 'a'), 0);
    EXPECT_EQ(s.overflow_calls, 0);
    s.ctx.record[0] = 'a';
    // With pos 1 equal to the capacity of 1, the routine runs before any store. Its nonzero result
    // comes back unchanged, and pos and the record stay as they were.
    EXPECT_EQ(ioctx_putc(&s.ctx, 'b'), 100);
    EXPECT_EQ(s.overflow_calls, 1);
    EXPECT_EQ(s.ctx.pos, 1);
    EXPECT_EQ(s.ctx.record[0], 'a');
}

TEST(RecordStore, RunsAndFillsGrowTheBufferAtEachBoundary) {
    for (int encoding : {0, 7, 9}) {
        SCOPED_TRACE(encoding);
        statement s(3);
        s.set_encoding(encoding);
        const std::string text = "abcdefghijklmnopqrstuvwxyz";
        ASSERT_EQ(ioctx_put_chars(&s.ctx, text.data(), 26), 0);
        // The run of 26 and the fill of 100 start from a capacity of 3, so both have to grow the
        // buffer midway without losing what is already stored.
        ASSERT_EQ(ioctx_put_repeated(&s.ctx, '-', 100), 0);
        EXPECT_EQ(s.ctx.pos, 126);
        EXPECT_GE(s.ctx.capacity, 126);
        const int w = char_width(encoding);
        for (int i = 0; i < 126; ++i) {
            uint32_t u = 0;
            std::memcpy(&u, s.ctx.record + i * w, static_cast<size_t>(w));
            EXPECT_EQ(u, static_cast<uint32_t>(i < 26 ? text[static_cast<size_t>(i)] : '-'));
        }
    }
}

TEST(RecordStore, RunStopsAtARefusedOverflow) {
    statement s(4);
    s.overflow_result = 100;
    // Four characters fit. The fifth needs room, gets 100, and the run ends there with "abcd" kept
    // in the record.
    EXPECT_EQ(ioctx_put_chars(&s.ctx, "abcdef", 6), 100);
    EXPECT_EQ(s.ctx.pos, 4);
    EXPECT_EQ(std::string(s.ctx.record, 4), "abcd");
}

// An overflow routine that reports success without making room must not
// let the store land past the buffer.
int32_t no_room(io_context *) { return 0; }

TEST(RecordStore, OverflowWithoutRoomFailsAsAFullBuffer) {
    statement s(2);
    s.ctx.overflow_cb = &no_room;
    s.ctx.pos = 2;
    // The callback returned 0, yet the result is 100: success from the routine is not taken as
    // proof of room, and pos stays at 2.
    EXPECT_EQ(ioctx_putc(&s.ctx, 'x'), 100);
    EXPECT_EQ(ioctx_put_chars(&s.ctx, "xy", 2), 100);
    EXPECT_EQ(s.ctx.pos, 2);
}

TEST(RecordStore, CharacterSinkWritesIntoItsContext) {
    statement s(4);
    // The put function gets the sink itself as its argument and reaches the context through it, so
    // the sink must not outlive s.
    char_sink sink{&s.ctx, &put_character, 0};
    for (char c : std::string("1.5")) ASSERT_EQ(sink.put(&sink, c), 0);
    EXPECT_EQ(std::string(s.ctx.record, 3), "1.5");
}

}  // namespace
