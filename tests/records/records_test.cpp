// The boundary records: their layouts are checked at compile time by the
// header itself; these tests pin the few facts that callers depend on beyond
// offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "korvo.h"

namespace {

template <typename T>
constexpr bool is_plain = std::is_standard_layout_v<T> && std::is_trivially_copyable_v<T>;

TEST(Records, AreStandardLayoutAndTriviallyCopyable) {
    EXPECT_TRUE(is_plain<io_context>);
    EXPECT_TRUE(is_plain<unit_record>);
    EXPECT_TRUE(is_plain<ifile_desc>);
    EXPECT_TRUE(is_plain<open_specs>);
    EXPECT_TRUE(is_plain<freal>);
    EXPECT_TRUE(is_plain<packed_freal>);
    EXPECT_TRUE(is_plain<dd>);
    EXPECT_TRUE(is_plain<ext_double>);
    EXPECT_TRUE(is_plain<real_mode>);
    EXPECT_TRUE(is_plain<char_sink>);
    EXPECT_TRUE(is_plain<dd_reader>);
    EXPECT_TRUE(is_plain<message_sink>);
    EXPECT_TRUE(is_plain<pool_tail>);
}

TEST(Records, IoContextTravelsAs108Words) {
    EXPECT_EQ(sizeof(io_context), 108 * sizeof(uint64_t));
    // The host-call peer sends the context as raw words: a field set through
    // the words is read back through the structure.
    uint64_t words[108] = {};
    words[96 / 8] = 7;                    // pos
    words[720 / 8] = uint64_t{3};         // depth (low half of word 90)
    io_context ctx;
    std::memcpy(&ctx, words, sizeof ctx);
    EXPECT_EQ(ctx.pos, 7);
    EXPECT_EQ(ctx.depth, 3);
}

TEST(Records, DelimCodeSitsInsideTheGroupCounts) {
    io_context ctx{};
    auto *bytes = reinterpret_cast<unsigned char *>(&ctx);
    int32_t delim = 39;
    std::memcpy(bytes + KORVO_IOCTX_DELIM_OFFSET, &delim, sizeof delim);
    EXPECT_EQ(ctx.group_count[(KORVO_IOCTX_DELIM_OFFSET - 212) / 4], 39);
}

TEST(Records, InternalFileDimensionsFollowTheFixedFields) {
    alignas(ifile_desc) unsigned char storage[sizeof(ifile_desc) + 2 * sizeof(ifile_dim)] = {};
    auto *desc = reinterpret_cast<ifile_desc *>(storage);
    desc->rank = 2;
    desc->dim[1].stride = -8;
    int64_t stride;
    std::memcpy(&stride, storage + 32 + 24 + 8, sizeof stride);
    EXPECT_EQ(stride, -8);
}

}  // namespace
