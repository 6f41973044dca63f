// Host-call array writer: the accelerator side is simulated by building its
// input block from a context whose format was established and walked there.
#include "io/array_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "korvo/format.h"
#include "korvo/io.h"

namespace korvo::io {
namespace {

// Builds an input block from a locally established format context, passes it to the array writer,
// fetches the characters back and compares them with literal text. A sender holds the context and
// the raw elements, and write_array makes the two calls in order: the write, which leaves its
// state in __tmp_ioctx, then the fetch, which copies the characters out and resets that state.
// Because the state is shared, the tests follow an accepted write with a fetch before starting
// another. The ArrayWrite tests run once with the format as text and once as an edit list, and
// both forms must give the same characters. The MalformedBlock tests spoil one part of the context
// inside a finished block and expect a condition code with nothing changed.
enum class form { text, edit_list };

// The sending side: its format, its context and the block built from them.
struct sender {
    std::string format;
    std::vector<char> sender_record = std::vector<char>(64);
    io_context ctx{};
    int32_t type_code = kElementInt4;
    int64_t count = 0;
    std::vector<unsigned char> elements;

    // The format is established against a real 64-character buffer with KORVO_COND_ERR set, so
    // that a failure comes back in rc. The buffer, callbacks and flag are then dropped, and
    // `capacity` becomes the size the writer starts from.
    sender(std::string fmt, form f, int64_t capacity = 64) : format(std::move(fmt)) {
        ctx.record = sender_record.data();
        ctx.capacity = static_cast<int64_t>(sender_record.size());
        ctx.sign = 2;
        ctx.cond_flags = KORVO_COND_ERR;
        const auto len = static_cast<int64_t>(format.size());
        const int32_t rc = f == form::text
                               ? __TAVf2003_establish_format(&ctx, format.data(), len, 2)
                               : __TAVf2003_establish_format_internal(&ctx, format.data(), len, 2);
        EXPECT_EQ(rc, 0);
        // What the sender's statement leaves for this side: its buffer
        // capacity and nothing written yet.
        ctx.record = nullptr;
        ctx.overflow_cb = nullptr;
        ctx.record_cb = nullptr;
        ctx.cond_flags = 0;
        ctx.capacity = capacity;
        ctx.pos = 0;
    }

    // Appends the raw bytes of one value without padding. The width of T has to agree with
    // type_code, because the block carries no other record of the element size. The count goes up
    // by one per call, so tests that add parts of an element set the count themselves afterwards.
    template <typename T>
    void add(T value) {
        const auto *p = reinterpret_cast<const unsigned char *>(&value);
        elements.insert(elements.end(), p, p + sizeof value);
        ++count;
    }

    // The first format byte that is sent: the start of the outermost open group when the walk
    // stands inside one, otherwise the reversion point. Anything before it is left out of the
    // block.
    const char *base() const { return ctx.depth >= 1 ? ctx.group_start[0] : ctx.revert_pos; }

    // Layout: type code at byte 0, count at byte 8, context at byte 16, format bytes at
    // kArrayFormatOffset, and the elements directly behind them. The vector starts zeroed, so
    // bytes 4 to 7 stay zero. The pointers inside the copied context are still the sender's
    // addresses.
    std::vector<unsigned char> block() const {
        // format_end points at the last format character, not past it, hence the added one.
        const auto len = static_cast<size_t>(ctx.format_end - base() + 1);
        std::vector<unsigned char> b(kArrayFormatOffset + len + elements.size());
        std::memcpy(b.data(), &type_code, 4);
        std::memcpy(b.data() + 8, &count, 8);
        std::memcpy(b.data() + 16, &ctx, sizeof ctx);
        std::memcpy(b.data() + kArrayFormatOffset, base(), len);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!elements.empty()) std::memcpy(b.data() + kArrayFormatOffset + len, elements.data(), elements.size());
        return b;
    }
};

// The context is the copy returned by the write call, so its pos is still valid after the fetch
// has reset __tmp_ioctx.
struct result {
    int64_t rc;
    io_context ctx;
    std::string text;
};

result write_array(const sender &s) {
    const std::vector<unsigned char> in = s.block();
    result r{};
    r.rc = __TAVf2003_wrap_fmt_write_array(nullptr, in.data(), nullptr, &r.ctx, nullptr);
    // The size has to be read before the fetch, which sets pos back to 0. At least one byte is
    // allocated so that the fetch gets a real address even when nothing was written.
    std::vector<char> out(static_cast<size_t>(std::max<int64_t>(__tmp_ioctx.pos, 1)));
    __TAVf2003_get_written_data(nullptr, nullptr, nullptr, out.data(), nullptr);
    r.text.assign(out.data(), static_cast<size_t>(r.ctx.pos));
    return r;
}

class ArrayWrite : public ::testing::TestWithParam<form> {};

TEST_P(ArrayWrite, ThreeIntegersUnderI3EndRecordsAtReversion) {
    sender s("(I3)", GetParam());
    for (int32_t v : {1, 2, 3}) s.add(v);
    const result r = write_array(s);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "  1\n  2\n  3");
    // Three fields of 3 characters and two newlines make 11; no newline follows the last record.
    EXPECT_EQ(r.ctx.pos, 11);
}

TEST_P(ArrayWrite, NoElementsChangesOnlyTheFieldsOfThisSide) {
    sender s("(2X,I3)", GetParam());
    s.ctx.cond_flags = KORVO_COND_ERR | KORVO_COND_END;
    const std::vector<unsigned char> in = s.block();
    io_context out{};
    ASSERT_EQ(__TAVf2003_wrap_fmt_write_array(nullptr, in.data(), nullptr, &out, nullptr), 0);
    EXPECT_EQ(out.cond_flags, KORVO_COND_END);
    EXPECT_EQ(out.overflow_cb, zmcall_write_sequential_buffer_overflow);
    EXPECT_EQ(out.record_cb, zmcall_write_sequential_buffer_output);
    // Positions are compared as distances from revert_pos, so the check does not depend on where
    // the writer keeps the format bytes.
    EXPECT_EQ(out.format_pos - out.revert_pos, s.ctx.format_pos - s.ctx.revert_pos);
    EXPECT_EQ(out.format_end - out.revert_pos, s.ctx.format_end - s.ctx.revert_pos);
    // Everything else comes back as it was sent.
    io_context expected = s.ctx;
    // The fields this side may replace are taken from the result, which leaves memcmp to compare
    // the rest. A further field set by the writer would have to be added here.
    expected.record = out.record;
    expected.cond_flags = out.cond_flags;
    expected.overflow_cb = out.overflow_cb;
    expected.record_cb = out.record_cb;
    expected.format_pos = out.format_pos;
    expected.format_end = out.format_end;
    expected.revert_pos = out.revert_pos;
    expected.group_start[0] = out.group_start[0];
    EXPECT_EQ(std::memcmp(&expected, &out, sizeof out), 0);
    // With no characters written the fetch must leave its target alone, which the marker byte
    // shows.
    char unused = 'x';
    __TAVf2003_get_written_data(nullptr, nullptr, nullptr, &unused, nullptr);
    EXPECT_EQ(unused, 'x');
}

// Element bytes are listed lowest first: 78 56 34 12 prints as 12345678 under Z8, and 00 80 is the
// 2-byte integer -32768, which fills I6 exactly.
TEST_P(ArrayWrite, EveryElementTypeWithAnEntryPoint) {
    struct {
        int32_t code;
        const char *format;
        std::vector<unsigned char> bytes;
        const char *expected;
    } const cases[] = {
        {kElementInt1, "(I4)", {0xFF, 0x05}, "  -1\n   5"},
        {kElementInt2, "(I6)", {0x00, 0x80}, "-32768"},
        {kElementInt4, "(Z8)", {0x78, 0x56, 0x34, 0x12}, "12345678"},
        {kElementInt8, "(I0)", {0, 0, 0, 0, 0, 0, 0, 0x80}, "-9223372036854775808"},
        {kElementLogical1, "(2L2)", {1, 0}, " T F"},
        {kElementLogical2, "(L1)", {0, 1}, "T"},
        {kElementLogical4, "(L1)", {0, 0, 0, 0}, "F"},
        // The dusty 8-byte logical looks at its low half.
        {kElementLogical8, "(L1)", {0, 0, 0, 0, 1, 0, 0, 0}, "F"},
    };
    for (const auto &c : cases) {
        sender s(c.format, GetParam());
        s.type_code = c.code;
        s.elements = c.bytes;
        // The bytes bypass add(), so the count is derived from them: the two bytes of the
        // kElementInt1 case give two elements, the four of the kElementInt4 case give one.
        s.count = static_cast<int64_t>(c.bytes.size()) / element_size(c.code);
        const result r = write_array(s);
        EXPECT_EQ(r.rc, 0) << c.format;
        EXPECT_EQ(r.text, c.expected) << c.format;
    }
}

TEST_P(ArrayWrite, ElementsFollowAFormatOfOddLength) {
    // Element data after an odd number of format bytes are not aligned.
    sender s("(1X,I2)", GetParam());
    // Each value takes 8 bytes here, so type_code must be changed from its 4-byte default before
    // the block is built.
    for (int64_t v : {1, 22}) s.add(v);
    s.type_code = kElementInt8;
    const result r = write_array(s);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "  1\n 22");
}

TEST_P(ArrayWrite, TypeCodesWithoutAnEntryPointAreSkipped) {
    for (int32_t code : {0, 10, 11, 15, 99, -1}) {
        sender s("(I3)", GetParam());
        s.type_code = code;
        s.count = 3;  // such elements take no room in the block
        const result r = write_array(s);
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.text, "");
    }
}

TEST_P(ArrayWrite, RealAndComplexElementsTakeTheirOwnSizes) {
    struct real_case {
        int32_t code;
        const char *format;
        std::vector<double> parts;  // two elements, their parts in order
        const char *text;
    } const cases[] = {
        {kElementReal4, "(F6.2)", {1.5, -0.25}, "  1.50\n -0.25"},
        {kElementReal8, "(ES10.3)", {1234.5, 1.0e-100}, " 1.234E+03\n 1.000-100"},
        {kElementComplex4, "(2F5.1)", {1.0, 2.0, -3.0, 4.5}, "  1.0  2.0\n -3.0  4.5"},
        {kElementComplex8, "(F5.1,E10.3)", {0.5, 0.25, 1.0e10, -2.0}, "  0.5 0.250E+00\n*****-0.200E+01"},
        // The dusty defaults and bit patterns of the element's own width.
        {kElementReal4, "(Z)", {1.0, -2.0}, "    3F800000\n    C0000000"},
        {kElementReal8, "(F)", {0.5, 2.0}, "       0.5000000000000000\n       2.0000000000000000"},
    };
    // The starting capacity of 8 is smaller than any of the expected texts, so the buffer also has
    // to grow in these cases.
    for (const real_case &c : cases) {
        sender s(c.format, GetParam(), 8);
        s.type_code = c.code;
        for (double part : c.parts)
            if (c.code == kElementReal4 || c.code == kElementComplex4)
                s.add(static_cast<float>(part));
            else
                s.add(part);
        // add() counted every part, which gives 4 for a complex case. The writer expects whole
        // elements, and a complex one uses two data edits: under (2F5.1) the first element fills a
        // record and the second starts the next by reversion.
        s.count = 2;
        const result r = write_array(s);
        EXPECT_EQ(r.rc, 0) << c.format;
        EXPECT_EQ(r.text, c.text) << c.format;
    }
}

TEST_P(ArrayWrite, RealElementUnderAnIntegerEditStopsTheArray) {
    sender s("(F4.1,I3)", GetParam());
    s.type_code = kElementReal8;
    s.add(1.5);
    s.add(2.5);
    const result r = write_array(s);
    // 1.5 is written under F4.1, then 2.5 meets I3 and ends the call, so only the first field
    // remains.
    EXPECT_EQ(r.rc, 134);
    EXPECT_EQ(r.text, " 1.5");
}

TEST_P(ArrayWrite, FullBufferGrowsBeforeTheNewlineIsStored) {
    // The first field fills all 3 positions, so the newline is the fourth character and needs room
    // first. The finished text has 7 characters, which is the least the returned capacity can be.
    sender s("(I3)", GetParam(), 3);
    for (int32_t v : {1, 2}) s.add(v);
    const result r = write_array(s);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "  1\n  2");
    EXPECT_GE(r.ctx.capacity, 7);
}

TEST_P(ArrayWrite, BufferGrowsManyTimes) {
    // From one position the buffer must reach 2599 characters: 200 fields of 12 and 199 newlines.
    sender s("(I12)", GetParam(), 1);
    std::string expected;
    for (int32_t v = 0; v < 200; ++v) {
        s.add(v * 1000);
        const std::string digits = std::to_string(v * 1000);
        if (v) expected += '\n';
        expected.append(12 - digits.size(), ' ');
        expected += digits;
    }
    const result r = write_array(s);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, expected);
}

// The first element suits its edit and the second does not, so the third is never reached. The
// text therefore ends after one field, with no blanks or newline from the failed one.
TEST_P(ArrayWrite, AFailingElementStopsTheArrayKeepingEarlierCharacters) {
    const struct {
        const char *format;
        int32_t code;
        int64_t rc;
    } cases[] = {
        {"(I3,L2)", kElementInt4, 135}, {"(L3,I2)", kElementLogical4, 136}, {"(I3,F5.1)", kElementInt4, 135}};
    for (const auto &c : cases) {
        sender s(c.format, GetParam());
        s.type_code = c.code;
        for (int32_t v : {1, 2, 3}) s.add(v);
        const result r = write_array(s);
        EXPECT_EQ(r.rc, c.rc) << c.format;
        EXPECT_EQ(r.text, c.code == kElementInt4 ? "  1" : "  T") << c.format;
        EXPECT_EQ(r.ctx.cond_flags & KORVO_COND_ERR, 0u);
    }
}

TEST_P(ArrayWrite, ContinuesAFormatWalkedInsideAGroup) {
    // The sender has written two items of (I2,2(I3,I1)) and stopped inside
    // the group: the format bytes start at the group.
    sender s("(I2,2(I3,I1))", GetParam());
    // The constructor detached the buffer, so it is attached again for the two items written on
    // the sending side. They use I2 and I3, which leaves I1 as the next edit.
    s.ctx.record = s.sender_record.data();
    s.ctx.capacity = 64;
    s.ctx.overflow_cb = nullptr;
    s.ctx.record_cb = nullptr;
    ASSERT_EQ(__TAVf2003_dusty_fmt_write_i(&s.ctx, 1), 0);
    ASSERT_EQ(__TAVf2003_dusty_fmt_write_i(&s.ctx, 2), 0);
    ASSERT_EQ(s.ctx.depth, 1);
    s.ctx.record = nullptr;
    // Those two items moved the position to 5. Both pos and tidemark go back to 0, because their
    // characters are not part of the block.
    s.ctx.pos = 0;
    s.ctx.tidemark = 0;
    for (int32_t v : {3, 4, 5, 6, 7}) s.add(v);
    const result r = write_array(s);
    EXPECT_EQ(r.rc, 0);
    // 3 under I1, the group again for 4 and 5, then reversion into the group.
    EXPECT_EQ(r.text, "3  45\n  67");
}

TEST_P(ArrayWrite, SenderAddressesAreNeverUsedAndComeBackUnchanged) {
    // A $ edit and a failing element with IOMSG: neither may touch the
    // sender's unit, message buffer, SIZE= variable or file name.
    sender s("(I3,$,L2)", GetParam());
    // Small made-up addresses stand in for the sender's pointers. They point at no object of this
    // process, so the test can only compare them, and so must the writer only carry them through.
    s.ctx.unit = reinterpret_cast<unit_record *>(uintptr_t{0x10});
    s.ctx.ifile = reinterpret_cast<ifile_desc *>(uintptr_t{0x20});
    s.ctx.iomsg = reinterpret_cast<char *>(uintptr_t{0x30});
    s.ctx.iomsg_len = 80;
    s.ctx.size_var = reinterpret_cast<int64_t *>(uintptr_t{0x40});
    s.ctx.source_file = reinterpret_cast<const char *>(uintptr_t{0x50});
    for (int32_t v : {1, 2}) s.add(v);
    const result r = write_array(s);
    EXPECT_EQ(r.rc, 135);
    EXPECT_EQ(r.text, "  1");
    EXPECT_EQ(r.ctx.advance, 0);
    EXPECT_EQ(r.ctx.unit, s.ctx.unit);
    EXPECT_EQ(r.ctx.ifile, s.ctx.ifile);
    EXPECT_EQ(r.ctx.iomsg, s.ctx.iomsg);
    EXPECT_EQ(r.ctx.iomsg_len, 80);
    EXPECT_EQ(r.ctx.size_var, s.ctx.size_var);
    EXPECT_EQ(r.ctx.source_file, s.ctx.source_file);
}

TEST_P(ArrayWrite, WideEncodingsAreWrittenOneBytePerCharacter) {
    // Capacity 2 is below the first field's width, so growth is exercised with this encoding as
    // well.
    sender s("(I3)", GetParam(), 2);
    s.ctx.encoding = 9;
    for (int32_t v : {1, 2}) s.add(v);
    const result r = write_array(s);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "  1\n  2");
    EXPECT_EQ(r.ctx.encoding, 9);
}

TEST_P(ArrayWrite, CapacityZeroReportsBufferOverflowAndFails) {
    // A capacity of 1 grows as needed in BufferGrowsManyTimes, but 0 does not: the very first
    // field ends the call with 100 and nothing stored.
    sender s("(I3)", GetParam(), 0);
    s.add(int32_t{1});
    ::testing::internal::CaptureStderr();
    const result r = write_array(s);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Buffer overflow\n");
    EXPECT_EQ(r.rc, 100);
    EXPECT_EQ(r.ctx.pos, 0);
    EXPECT_EQ(r.text, "");
}

INSTANTIATE_TEST_SUITE_P(BothForms, ArrayWrite, ::testing::Values(form::text, form::edit_list));

TEST(ArrayWriteFetch, ASecondFetchCopiesAndReleasesNothing) {
    sender s("(I3)", form::text);
    s.add(int32_t{7});
    const std::vector<unsigned char> in = s.block();
    io_context out{};
    ASSERT_EQ(__TAVf2003_wrap_fmt_write_array(nullptr, in.data(), nullptr, &out, nullptr), 0);
    // The fetch adds no terminator; the zeroed fourth byte ends the string.
    char text[4] = {};
    EXPECT_EQ(__TAVf2003_get_written_data(nullptr, nullptr, nullptr, text, nullptr), 0);
    EXPECT_STREQ(text, "  7");
    // The null record and zero position left by the first fetch are what make the second one a
    // no-op.
    EXPECT_EQ(__tmp_ioctx.record, nullptr);
    EXPECT_EQ(__tmp_ioctx.pos, 0);
    char again[4] = {'x', 'x', 'x', 0};
    EXPECT_EQ(__TAVf2003_get_written_data(nullptr, nullptr, nullptr, again, nullptr), 0);
    EXPECT_STREQ(again, "xxx");
}

// A malformed block is rejected before anything is written: the output area
// and the context on this side stay as they were.
struct malformed_case {
    const char *what;
    // Changes one aspect of an otherwise valid context; rc is the code the writer must return for
    // it.
    void (*spoil)(io_context &);
    int64_t rc;
};

class MalformedBlock : public ::testing::TestWithParam<malformed_case> {};

TEST_P(MalformedBlock, IsRejectedWithoutWriting) {
    const malformed_case &c = GetParam();
    sender s("(I3,2(I2))", form::text);
    s.add(int32_t{1});
    std::vector<unsigned char> in = s.block();
    // The context is spoiled inside the finished block, not in the sender, because block() works
    // out the format length from depth, format_end and the start pointers and would itself go
    // astray on bad values.
    io_context spoiled;
    std::memcpy(&spoiled, in.data() + 16, sizeof spoiled);
    c.spoil(spoiled);
    std::memcpy(in.data() + 16, &spoiled, sizeof spoiled);
    // A fill pattern in the output area and a snapshot of __tmp_ioctx make any write by a rejected
    // call visible.
    std::vector<unsigned char> out(sizeof(io_context), 0xAB);
    const io_context before = __tmp_ioctx;
    EXPECT_EQ(__TAVf2003_wrap_fmt_write_array(nullptr, in.data(), nullptr, out.data(), nullptr), c.rc);
    EXPECT_EQ(out, std::vector<unsigned char>(sizeof(io_context), 0xAB));
    EXPECT_EQ(std::memcmp(&before, &__tmp_ioctx, sizeof before), 0);
}

// The codes follow the kind of damage: 118 for nesting depths, 116 for pointers outside the format
// bytes, and 100 for buffer sizes and positions.
INSTANTIATE_TEST_SUITE_P(
    Blocks, MalformedBlock,
    ::testing::Values(
        malformed_case{"depth 40", [](io_context &c) { c.depth = 40; }, 118},
        malformed_case{"negative depth", [](io_context &c) { c.depth = -1; }, 118},
        malformed_case{"reversion depth 2", [](io_context &c) { c.revert_depth = 2; }, 118},
        malformed_case{"negative reversion depth", [](io_context &c) { c.revert_depth = -1; }, 118},
        malformed_case{"format end before its base", [](io_context &c) { c.format_end = c.revert_pos - 1; },
                       116},
        malformed_case{"format position past the end", [](io_context &c) { c.format_pos = c.format_end + 1; },
                       116},
        malformed_case{"format position before the base",
                       [](io_context &c) { c.format_pos = c.revert_pos - 1; }, 116},
        malformed_case{"inner group outside the format",
                       [](io_context &c) {
                           c.depth = 2;
                           // The outer start is valid, so only the inner one, 10 characters past
                           // the end, can cause the rejection.
                           c.group_start[0] = c.revert_pos;
                           c.group_start[1] = c.format_end + 10;
                       },
                       116},
        malformed_case{"negative capacity", [](io_context &c) { c.capacity = -1; }, 100},
        malformed_case{"negative position", [](io_context &c) { c.pos = -1; }, 100},
        malformed_case{"position past the capacity", [](io_context &c) { c.pos = c.capacity + 1; }, 100},
        malformed_case{"negative left tab limit", [](io_context &c) { c.left_limit = -5; }, 100},
        malformed_case{"tidemark past the capacity", [](io_context &c) { c.tidemark = c.capacity + 1; },
                       100}),
    [](const ::testing::TestParamInfo<malformed_case> &info) {
        std::string name = info.param.what;
        // Test names may hold only letters, digits and underscores, so "depth 40" becomes
        // "depth_40". The descriptions must remain distinct after this replacement.
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
}  // namespace korvo::io
