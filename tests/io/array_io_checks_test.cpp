// Host-call array writer: the last record of a call is ended as a slash
// ends one, the returned position never passes the buffer, and a block whose
// walking state is malformed is refused before anything is written.
#include "io/array_io.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "format/control_edits.h"
#include "korvo/alloc.h"
#include "korvo/format.h"
#include "korvo/io.h"

namespace korvo::io {
namespace {

enum class form { text, edit_list };

std::string form_name(const ::testing::TestParamInfo<form> &info) {
    return info.param == form::text ? "Text" : "EditList";
}

// The sending side: a context whose format was established there, with
// nothing written yet, and its elements.
struct sender {
    std::string format;
    std::vector<char> sender_record = std::vector<char>(64);
    io_context ctx{};
    int64_t count = 0;
    std::vector<unsigned char> elements;

    // `written` elements go out on the sending side first, so that its walk
    // stands where they leave it.
    sender(std::string fmt, form f, int64_t capacity, int written = 0) : format(std::move(fmt)) {
        ctx.record = sender_record.data();
        ctx.capacity = static_cast<int64_t>(sender_record.size());
        ctx.sign = 2;
        ctx.cond_flags = KORVO_COND_ERR;
        const auto len = static_cast<int64_t>(format.size());
        const int32_t rc = f == form::text ? __TAVf2003_establish_format(&ctx, format.data(), len, 2)
                                           : __TAVf2003_establish_format_internal(&ctx, format.data(), len, 2);
        EXPECT_EQ(rc, 0);
        for (int i = 0; i < written; ++i) EXPECT_EQ(__TAVf2003_dusty_fmt_write_i(&ctx, i), 0);
        ctx.record = nullptr;
        ctx.overflow_cb = nullptr;
        ctx.record_cb = nullptr;
        ctx.cond_flags = 0;
        ctx.capacity = capacity;
        ctx.pos = 0;
        ctx.tidemark = 0;
        ctx.left_limit = 0;
    }
    ~sender() {
        if (ctx.compiled != 0 && ctx.compiled_buf != nullptr) __TAVf2003_oDeAlloc(ctx.compiled_buf, ctx.compiled_cap);
    }
    sender(const sender &) = delete;
    sender &operator=(const sender &) = delete;

    void add(int32_t value) {
        const auto *p = reinterpret_cast<const unsigned char *>(&value);
        elements.insert(elements.end(), p, p + sizeof value);
        ++count;
    }
    const char *base() const { return ctx.depth >= 1 ? ctx.group_start[0] : ctx.revert_pos; }
    std::vector<unsigned char> block() const {
        const auto len = static_cast<size_t>(ctx.format_end - base() + 1);
        std::vector<unsigned char> b(kArrayFormatOffset + len + elements.size());
        const int32_t type_code = kElementInt4;
        std::memcpy(b.data(), &type_code, 4);
        std::memcpy(b.data() + 8, &count, 8);
        std::memcpy(b.data() + 16, &ctx, sizeof ctx);
        std::memcpy(b.data() + kArrayFormatOffset, base(), len);
        if (!elements.empty()) std::memcpy(b.data() + kArrayFormatOffset + len, elements.data(), elements.size());
        return b;
    }
};

constexpr unsigned char kGuardByte = 0xA5;

struct result {
    int64_t rc;
    io_context ctx;
    std::string text;
    bool guards_intact;
};

// Both calls; the characters are fetched into exactly pos bytes followed by
// a guard area.
result write_array(const sender &s) {
    const std::vector<unsigned char> in = s.block();
    result r{};
    r.rc = __TAVf2003_wrap_fmt_write_array(nullptr, in.data(), nullptr, &r.ctx, nullptr);
    const size_t n = static_cast<size_t>(std::max<int64_t>(r.ctx.pos, 0));
    std::vector<unsigned char> out(n + 64, kGuardByte);
    __TAVf2003_get_written_data(nullptr, nullptr, nullptr, out.data(), nullptr);
    r.text.assign(reinterpret_cast<const char *>(out.data()), n);
    r.guards_intact = std::all_of(out.begin() + static_cast<long>(n), out.end(),
                                  [](unsigned char c) { return c == kGuardByte; });
    return r;
}

class LastRecord : public ::testing::TestWithParam<form> {};

// A tab back leaves pos before the tidemark: the record still ends at the
// tidemark, and pos counts every character written.
TEST_P(LastRecord, EndsAtTheTidemarkAfterATabBack) {
    sender s("(I4,TL2,I1)", GetParam(), 16);
    s.add(1234);
    s.add(5);
    const result r = write_array(s);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "1254");
    EXPECT_EQ(r.ctx.pos, 4);
}

TEST_P(LastRecord, EndsAtTheTidemarkOverSeveralRecords) {
    sender s("(I3,T1,I1)", GetParam(), 4);
    for (int32_t v : {123, 4, 567, 8}) s.add(v);
    const result r = write_array(s);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "423\n867");
    EXPECT_EQ(r.ctx.pos, 7);
}

// A failing element after a long move (the text form finds the bad letter
// only when it walks there): pos stays inside the buffer and the fetch
// copies only what the buffer holds.
TEST(LastRecordText, FailingElementAfterAMovePastTheBuffer) {
    sender s("(I3,400X,Q)", form::text, 9);
    s.add(1);
    s.add(2);
    const result r = write_array(s);
    EXPECT_EQ(r.rc, 125);
    EXPECT_LE(r.ctx.pos, r.ctx.capacity);
    EXPECT_EQ(r.text, "  1");
    EXPECT_TRUE(r.guards_intact);
}

TEST_P(LastRecord, FailingElementAfterAShortMoveKeepsNoUnwrittenPositions) {
    sender s("(I3,4X,I2,L2)", GetParam(), 9);
    s.add(1);
    s.add(2);
    s.add(3);
    const result r = write_array(s);
    EXPECT_NE(r.rc, 0);  // an integer under L
    EXPECT_EQ(r.text, "  1     2");
    EXPECT_TRUE(r.guards_intact);
}

INSTANTIATE_TEST_SUITE_P(Forms, LastRecord, ::testing::Values(form::text, form::edit_list), form_name);

// Blocks whose walk stands inside nested groups, in either form, are taken
// as they are: the rest of the groups is written.
TEST_P(LastRecord, ABlockInsideNestedGroups) {
    sender s("(2(I1,3(I2,'|')))", GetParam(), 32, 2);
    ASSERT_EQ(s.ctx.depth, 2);
    for (int32_t v : {7, 8, 9, 4}) s.add(v);
    const result r = write_array(s);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, " 7| 8|9 4|");
}

// Found by fuzzing: after a reversion the edit-list walk stands in the group
// it re-entered through its group code; such a block is taken too.
TEST_P(LastRecord, ABlockAfterAReversion) {
    sender s("(/(I2,1X))", GetParam(), 32, 3);
    for (int32_t v : {7, 8}) s.add(v);
    const result r = write_array(s);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "\n 7 \n 8 ");
}

// Whatever the block carries in the bytes the walk keeps for itself, the
// writer walks its own copy of the format.
TEST_P(LastRecord, TheWalksOwnBytesFromTheBlockAreNotUsed) {
    sender s("(I2)", GetParam(), 32, 1);
    std::memset(s.ctx.reserved776, 0x5A, sizeof s.ctx.reserved776);
    for (int32_t v : {7, 8}) s.add(v);
    const result r = write_array(s);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "\n 7\n 8");
}

// A malformed walking state is refused with a condition code, before any
// element is written.
struct malformed_case {
    const char *name;
    const char *format;
    form f;
    std::function<void(io_context &)> forge;
};

void PrintTo(const malformed_case &c, std::ostream *os) { *os << c.name; }

class MalformedBlock : public ::testing::TestWithParam<malformed_case> {};

TEST_P(MalformedBlock, IsRefusedWithoutWriting) {
    const malformed_case &c = GetParam();
    sender s(c.format, c.f, 16);
    s.add(1);
    s.add(2);
    c.forge(s.ctx);
    const std::vector<unsigned char> in = s.block();
    io_context out;
    std::memset(&out, 0x5A, sizeof out);
    const int64_t rc = __TAVf2003_wrap_fmt_write_array(nullptr, in.data(), nullptr, &out, nullptr);
    EXPECT_NE(rc, 0);
    // The returned area is not written: the block never became a context.
    const auto *bytes = reinterpret_cast<const unsigned char *>(&out);
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof out, [](unsigned char b) { return b == 0x5A; }));
}

INSTANTIATE_TEST_SUITE_P(
    States, MalformedBlock,
    ::testing::Values(
        malformed_case{"RepeatOfIntMin", "(3I2)", form::text,
                       [](io_context &c) {
                           c.repeating = 1;
                           c.repeat = INT_MIN;
                       }},
        malformed_case{"RepeatOfZeroInAList", "(3I2)", form::edit_list,
                       [](io_context &c) {
                           c.repeating = 1;
                           c.repeat = 0;
                       }},
        malformed_case{"RepeatLeftAtAColon", "(I1,:,I1)", form::text,
                       [](io_context &c) {
                           c.edit_code = ':';
                           c.repeating = 1;
                           c.repeat = INT_MAX;
                       }},
        malformed_case{"GroupCountOfIntMin", "(2(I2,I3))", form::text,
                       [](io_context &c) { c.group_count[0] = INT_MIN; }},
        malformed_case{"GroupCountOfZeroInAList", "(2(I2,I3))", form::edit_list,
                       [](io_context &c) { c.group_count[0] = 0; }},
        malformed_case{"RevertCountBelowMinusOne", "(I1,2(I2))", form::text,
                       [](io_context &c) {
                           c.revert_depth = 1;
                           c.revert_count = -2;
                       }},
        malformed_case{"RevertDepthOfTwo", "(I1,2(I2))", form::text, [](io_context &c) { c.revert_depth = 2; }},
        malformed_case{"CompiledFlagOverText", "(I2,2000000000X,I2)", form::text,
                       [](io_context &c) { c.compiled = 1; }},
        malformed_case{"CompiledFlagOfTwo", "(I2)", form::edit_list, [](io_context &c) { c.compiled = 2; }},
        malformed_case{"ListPositionInsideAnOperand", "(I2,I3)", form::edit_list,
                       [](io_context &c) { c.format_pos += 1; }},
        malformed_case{"NegativePendingMove", "(I2,3X,I2)", form::text,
                       [](io_context &c) { format::pending_target(&c) = -5; }},
        malformed_case{"GroupStartOnItsClosingParenthesis", "(2(I1,3(I2)))", form::text,
                       [](io_context &c) {
                           c.depth = 2;
                           c.group_start[1] = c.format_end - 1;
                           c.group_count[1] = INT_MAX;
                       }},
        malformed_case{"GroupStartAfterNoParenthesis", "(2(I1,3(I2)))", form::text,
                       [](io_context &c) {
                           c.depth = 2;
                           c.group_start[1] = c.group_start[0] + 1;
                           c.group_count[1] = 2;
                       }}),
    [](const auto &info) { return std::string(info.param.name); });

// An unlimited group that holds no data edit, brought in by a block whose
// state says one was seen: the walk raises 245 instead of looping.
TEST(UnlimitedGroupWithoutData, RaisesInsteadOfLooping) {
    for (form f : {form::text, form::edit_list}) {
        sender s("(I2,2(1X))", f, 16);
        s.add(1);
        s.add(2);
        s.ctx.revert_count = -1;
        s.ctx.data_seen = 1;
        // The second element reverts into the group, now unlimited.
        const std::vector<unsigned char> in = s.block();
        io_context out{};
        const int64_t rc = __TAVf2003_wrap_fmt_write_array(nullptr, in.data(), nullptr, &out, nullptr);
        EXPECT_NE(rc, 0);
        std::vector<char> text(64);
        __TAVf2003_get_written_data(nullptr, nullptr, nullptr, text.data(), nullptr);
    }
}

}  // namespace
}  // namespace korvo::io

namespace korvo::io {
namespace {

// Found by fuzzing: a block that names the whole format an unlimited group
// to revert into, with a data edit said to be seen.  The walk ends at the
// closing parenthesis and reads nothing past the format bytes.
TEST(ForgedReversion, TheWholeFormatAsAnUnlimitedGroup) {
    sender s("(I3)", form::text, 9);
    for (int32_t v : {1, 2, 3, 4, 5}) s.add(v);
    s.ctx.format_pos = s.base();
    s.ctx.revert_depth = 1;
    s.ctx.revert_count = -1;
    s.ctx.data_seen = 1;
    const result r = write_array(s);
    EXPECT_LE(r.ctx.pos, r.ctx.capacity);
    EXPECT_TRUE(r.guards_intact);
    EXPECT_EQ(r.text.substr(0, 6), "  1  2");
}

}  // namespace
}  // namespace korvo::io
