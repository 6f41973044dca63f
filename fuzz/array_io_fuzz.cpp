// Host-call input blocks of valid sizes whose context holds an arbitrary
// walking state: the writer either refuses the block or writes its elements,
// never loops, never writes outside its buffer, returns a position inside
// the buffer, and the fetch copies no more than that.
//
// Input: the form (text or edit list), the element type and count, the
// capacity, bytes for the walking state, the format text, the elements.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "io/array_io.h"
#include "korvo/format.h"
#include "korvo/io.h"

namespace {

using namespace korvo::fuzz;
using namespace korvo::io;

// Whether the format is known to be valid as a whole: it compiles.  A
// format with a colon is handed to the text walk by the compiler unchecked,
// so it does not count.
bool well_formed(const std::string &format) {
    if (format.find(':') != std::string::npos) return false;
    std::vector<char> record(64);
    io_context ctx{};
    ctx.record = record.data();
    ctx.capacity = 64;
    ctx.cond_flags = KORVO_COND_ERR;
    const int32_t rc =
        __TAVf2003_establish_format_internal(&ctx, format.data(), static_cast<int64_t>(format.size()), 2);
    release_edit_list(ctx);
    return rc == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    bytes in(data, size);
    const uint8_t flags = in.u8();
    static const int32_t types[] = {1, 2, 3, 6, 7, 12, 13, 14, 10, 0};
    const int32_t type_code = types[in.u8() % 10];
    const int64_t count = in.u8() % 16;
    const int64_t capacity = in.u8() % 40;
    // Walking state: forged fields, each used when its flag bit is set.
    const uint8_t forge = in.u8();
    // Counts of 16 bits, or the extremes of 32: a pass over a group costs
    // time, so that counts in the billions over groups without data edits
    // are the walk's own bound to keep, which the format target covers.
    auto count_value = [&]() {
        const int16_t v = in.take<int16_t>();
        return v == INT16_MIN ? INT32_MIN : v == INT16_MAX ? INT32_MAX : static_cast<int32_t>(v);
    };
    const int32_t repeat = count_value(), count0 = count_value(), revert_count = count_value();
    const int32_t depth = in.u8() % 4, revert_depth = in.u8() % 3, compiled = in.u8() % 3;
    const int64_t pending = in.take<int16_t>();
    const uint8_t pos_at = in.u8(), group_at = in.u8();
    const std::string format = in.take_string(in.u8() % 64);
    if (format.empty() || format[0] == '\x1d') return 0;
    if (!counts_bounded(format, 1e5)) return 0;

    // The sender establishes the format on its side.
    std::vector<char> sender_record(64);
    io_context ctx{};
    ctx.record = sender_record.data();
    ctx.capacity = 64;
    ctx.sign = 2;
    ctx.cond_flags = KORVO_COND_ERR;
    const auto len = static_cast<int64_t>(format.size());
    const int32_t rc = (flags & 1) ? __TAVf2003_establish_format_internal(&ctx, format.data(), len, 2)
                                   : __TAVf2003_establish_format(&ctx, format.data(), len, 2);
    // A few elements go out on the sending side first, so that its walk may
    // stand anywhere in the format, nested groups included.
    bool sent_ok = rc == 0;
    for (int i = 0; sent_ok && i < (flags >> 1) % 4; ++i) sent_ok = __TAVf2003_dusty_fmt_write_i(&ctx, i) == 0;
    if (!sent_ok) {
        release_edit_list(ctx);
        return 0;
    }
    ctx.record = nullptr;
    ctx.cond_flags = 0;
    // Room for what the sender's record already holds.
    ctx.capacity = std::max<int64_t>({capacity, ctx.tidemark, static_cast<int64_t>(ctx.left_limit)});
    ctx.pos = 0;
    const char *base = ctx.depth >= 1 ? ctx.group_start[0] : ctx.revert_pos;
    const int64_t format_len = ctx.format_end - base + 1;
    if (forge & 1) ctx.repeating = 1, ctx.repeat = repeat;
    if (forge & 2) ctx.depth = depth, ctx.group_count[0] = count0;
    if (forge & 4) ctx.revert_depth = revert_depth, ctx.revert_count = revert_count;
    if (forge & 8) ctx.compiled = compiled;
    if (forge & 16) std::memcpy(&ctx.reserved744, &pending, sizeof pending);
    if (forge & 32) ctx.format_pos = base + pos_at % format_len;
    if (forge & 64)
        for (int d = 1; d < ctx.depth; ++d) ctx.group_start[d] = base + (group_at + d) % format_len;
    if (forge & 128) ctx.data_seen = 1;
    if (ctx.depth >= 1 && (forge & 2)) ctx.group_start[0] = base;
    // The block holds the bytes that the forged context names: its size is
    // valid for its context.
    const char *sent = ctx.depth >= 1 ? ctx.group_start[0] : ctx.revert_pos;
    if (sent < format.data() || sent > ctx.format_end) {
        release_edit_list(ctx);
        return 0;
    }
    const int64_t sent_len = ctx.format_end - sent + 1;

    const int64_t element_bytes = element_size(type_code) * count;
    std::vector<unsigned char> block(kArrayFormatOffset + static_cast<size_t>(sent_len + element_bytes));
    std::memcpy(block.data(), &type_code, 4);
    std::memcpy(block.data() + 8, &count, 8);
    std::memcpy(block.data() + 16, &ctx, sizeof ctx);
    std::memcpy(block.data() + kArrayFormatOffset, sent, static_cast<size_t>(sent_len));
    const std::string element_data = in.take_string(static_cast<size_t>(element_bytes));
    std::memcpy(block.data() + kArrayFormatOffset + sent_len, element_data.data(), element_data.size());
    release_edit_list(ctx);

    io_context out;
    std::memset(&out, 0x5A, sizeof out);
    const int64_t result = __TAVf2003_wrap_fmt_write_array(nullptr, block.data(), nullptr, &out, nullptr);
    // A block that the sender's own walk left in a well-formed format (one
    // that compiles) is never refused.
    if (forge == 0 && well_formed(format) && out.cond_flags == 0x5A5A5A5Au && out.pos == 0x5A5A5A5A5A5A5A5A) {
        std::fprintf(stderr, "a block left by the sender's walk is refused with %ld\n", static_cast<long>(result));
        std::abort();
    }
    const int64_t returned_pos = __tmp_ioctx.pos;
    const int64_t returned_capacity = __tmp_ioctx.capacity;
    if (__tmp_ioctx.record != nullptr && (returned_pos < 0 || returned_pos > returned_capacity)) std::abort();
    std::vector<char> fetched(static_cast<size_t>(returned_pos > 0 ? returned_pos : 0) + 1);
    __TAVf2003_get_written_data(nullptr, nullptr, nullptr, fetched.data(), nullptr);
    return 0;
}
