// Host-call array writer: formats every element of an array sent by the
// accelerator side into a growing buffer on this side, and hands the
// characters back on a second call.
#include "io/array_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "format/context.h"
#include "format/control_edits.h"
#include "format/edit_table.h"
#include "format/walk.h"
#include "korvo/alloc.h"
#include "korvo/conditions.h"
#include "korvo/format.h"
#include "korvo/io.h"

io_context __tmp_ioctx;

namespace korvo::io {
namespace {

constexpr int32_t kBufferOverflow = 100;
constexpr int32_t kFormatEnd = 116;
constexpr int32_t kNestedTooDeeply = 118;
constexpr int64_t kMaxCapacity = (std::numeric_limits<int64_t>::max() - 1) / 2;

// The format bytes of the last array call; released when the characters are
// fetched or when the next call brings its own.
char *format_copy = nullptr;
int64_t format_copy_len = 0;

void release_format_copy() {
    if (format_copy != nullptr) __TAVf2003_oDeAlloc(format_copy, format_copy_len);
    format_copy = nullptr;
    format_copy_len = 0;
}

// Addresses of the sending side, which must never be written through here,
// and the encoding (this path stores one byte per character).
struct sender_fields {
    unit_record *unit;
    ifile_desc *ifile;
    char *iomsg;
    int64_t iomsg_len;
    int64_t *size_var;
    const char *source_file;
    int32_t encoding;
};

sender_fields detach_sender(io_context &ctx) {
    const sender_fields saved{ctx.unit,     ctx.ifile,       ctx.iomsg,   ctx.iomsg_len,
                              ctx.size_var, ctx.source_file, ctx.encoding};
    ctx.unit = nullptr;
    ctx.ifile = nullptr;
    ctx.iomsg = nullptr;
    ctx.iomsg_len = 0;
    ctx.size_var = nullptr;
    ctx.source_file = nullptr;
    if (format::char_width(ctx.encoding) != 1) ctx.encoding = 0;
    return saved;
}

void attach_sender(io_context &ctx, const sender_fields &saved) {
    ctx.unit = saved.unit;
    ctx.ifile = saved.ifile;
    ctx.iomsg = saved.iomsg;
    ctx.iomsg_len = saved.iomsg_len;
    ctx.size_var = saved.size_var;
    ctx.source_file = saved.source_file;
    ctx.encoding = saved.encoding;
}

uintptr_t address(const char *p) { return reinterpret_cast<uintptr_t>(p); }

// The sender's address from which the format bytes were copied.
uintptr_t format_base(const io_context &ctx) {
    return address(ctx.depth >= 1 ? ctx.group_start[0] : ctx.revert_pos);
}

bool within(uintptr_t p, uintptr_t first, uintptr_t last) { return p >= first && p <= last; }

// Checks a sender's context before anything is written.  On success stores
// the number of format bytes in the block.
int32_t check_block(const io_context &ctx, int64_t &format_len) {
    if (ctx.depth < 0 || ctx.depth > KORVO_MAX_GROUP_DEPTH) return kNestedTooDeeply;
    // Reversion re-enters at most the one top-level group.
    if (ctx.revert_depth < 0 || ctx.revert_depth > 1) return kNestedTooDeeply;
    const uintptr_t base = format_base(ctx);
    const uintptr_t end = address(ctx.format_end);
    if (end < base || end - base >= static_cast<uintptr_t>(std::numeric_limits<int64_t>::max()))
        return kFormatEnd;
    if (!within(address(ctx.format_pos), base, end)) return kFormatEnd;
    for (int32_t depth = 2; depth <= ctx.depth; ++depth)
        if (!within(address(ctx.group_start[depth - 1]), base, end)) return kFormatEnd;
    if (ctx.capacity < 0 || ctx.capacity > kMaxCapacity) return kBufferOverflow;
    if (ctx.pos < 0 || ctx.pos > ctx.capacity) return kBufferOverflow;
    if (ctx.left_limit < 0 || ctx.left_limit > ctx.capacity || ctx.tidemark > ctx.capacity)
        return kBufferOverflow;
    format_len = static_cast<int64_t>(end - base) + 1;
    return 0;
}

// A group repeat count as the walk leaves it: a number of passes still to
// come, or -1 for an unlimited group.
bool valid_count(int32_t n) { return n >= 1 || n == -1; }

// Where the walk of an edit list stands, as offsets into the block's bytes:
// the next code, and the first item of each open group of depth 2 and up.
struct list_marks {
    int64_t pos;
    bool pos_found = false;
    int64_t group[KORVO_MAX_GROUP_DEPTH];
    bool group_found[KORVO_MAX_GROUP_DEPTH] = {};
    int32_t groups = 0;  // entries 0 .. groups-1 are groups of depth 2 ..
};

// Reads text[0, len) as an edit list: true when every code is known, every
// operand lies inside, counts are sound and the list ends with its end code.
// Marks which of the positions in `marks` are a code start (pos) or the
// start of a group's items.  How groups nest the walk checks as it goes (a
// group end without its group, groups nested too deeply).
bool walk_edit_list(const char *text, int64_t len, list_marks &marks) {
    using namespace korvo::format;
    int64_t i = 0;
    auto operand = [&](int32_t &v) {
        if (len - i < 4) return false;
        std::memcpy(&v, text + i, 4);
        i += 4;
        return true;
    };
    auto operands = [&](int n) {
        int32_t v;
        for (int k = 0; k < n; ++k)
            if (!operand(v)) return false;
        return true;
    };
    while (i < len) {
        if (i == marks.pos) marks.pos_found = true;
        const uint8_t c = static_cast<uint8_t>(text[i++]);
        int32_t v = 0;
        if (is_data_code(c)) {
            const uint32_t base = edit_class(c);
            int n;
            if (c == code::DT || c >= base + code::WITHOUT_WIDTH || c == code::G0 || c == code::A_NO_WIDTH)
                n = 0;
            else if (base == code::L || base == code::A)
                n = 1;
            else if (base == code::I || base == code::Z || base == code::O || base == code::B)
                n = c == base + code::WITH_MIN_DIGITS ? 2 : 1;
            else
                n = c == base + code::WITH_EXPONENT ? 3 : 2;
            if (!operands(n)) return false;
            continue;
        }
        switch (c) {
            case code::S: case code::SS: case code::SP: case code::BN: case code::BZ: case code::DC:
            case code::DP: case code::RU: case code::RD: case code::RZ: case code::RN: case code::RC:
            case code::RP: case code::DOLLAR: case code::COLON: case code::SLASH:
                break;
            case code::P_POS: case code::P_NEG: case code::T: case code::TLR: case code::X:
                if (!operands(1)) return false;
                break;
            case code::REPEAT:
                if (!operand(v) || v < 1) return false;
                break;
            case code::STRING:
                if (!operand(v) || v < 0 || v > len - i) return false;
                i += v;
                break;
            case code::GROUP:
                if (!operands(1) || !operand(v) || !valid_count(v)) return false;
                for (int32_t g = 0; g < marks.groups; ++g)
                    if (marks.group[g] == i) marks.group_found[g] = true;
                break;
            case code::GROUP_END:
                if (!operands(1)) return false;
                break;
            case code::END:
                // The end code and its operand close the list.
                return len - i <= 4;
            default:
                return false;
        }
    }
    return false;
}

// Checks the walking state of a sender's context, with the format bytes of
// the block at text[0, len): counts, group starts, the pending move and the
// form of the format.  A malformed state would overflow a count, loop
// without end or be taken as an edit list that asks for any size.
int32_t check_walk_state(const io_context &ctx, const char *text, int64_t len) {
    if (ctx.repeating != 0 && ctx.repeat < 1) return kFormatEnd;
    // A count is left over only in front of a data edit, never at a colon
    // or the end of the format, where each pass would use one of it up.
    if (ctx.repeating != 0 && korvo::format::no_data_edit_current(&ctx)) return kFormatEnd;
    for (int32_t d = 0; d < ctx.depth; ++d)
        if (!valid_count(ctx.group_count[d])) return kFormatEnd;
    if (ctx.revert_depth == 1 && !valid_count(ctx.revert_count)) return kFormatEnd;
    const int64_t pending = korvo::format::pending_target(const_cast<io_context *>(&ctx));
    if (pending < 0 || pending > kMaxCapacity) return kBufferOverflow;
    if (ctx.compiled != 0 && ctx.compiled != 1) return kFormatEnd;

    const uintptr_t base = format_base(ctx);
    auto offset = [&](const char *p) { return static_cast<size_t>(address(p) - base); };
    if (ctx.compiled != 0) {
        list_marks marks;
        marks.pos = static_cast<int64_t>(offset(ctx.format_pos));
        for (int32_t d = 2; d <= ctx.depth; ++d)
            marks.group[marks.groups++] = static_cast<int64_t>(offset(ctx.group_start[d - 1]));
        if (!walk_edit_list(text, len, marks) || !marks.pos_found) return kFormatEnd;
        for (int32_t g = 0; g < marks.groups; ++g)
            if (!marks.group_found[g]) return kFormatEnd;
        return 0;
    }
    // A text group starts after its parenthesis and holds at least one item.
    for (int32_t d = 2; d <= ctx.depth; ++d) {
        const size_t at = offset(ctx.group_start[d - 1]);
        if (at == 0 || text[at - 1] != '(') return kFormatEnd;
        size_t first = at;
        while (first < static_cast<size_t>(len) && text[first] == ' ') ++first;
        if (first >= static_cast<size_t>(len) || text[first] == ')') return kFormatEnd;
        if (address(ctx.group_start[d - 1]) < address(ctx.group_start[d - 2])) return kFormatEnd;
    }
    return 0;
}

// The end of the last record of a call, as a slash ends a record: the
// larger of pos and the tidemark, so that pos counts every character
// written, and never beyond the buffer.  After a failing element pos may
// stand on a move that was never filled; the positions past the tidemark
// that hold no character are not part of the record.
void end_last_record(io_context &ctx, bool failed) {
    int64_t end = std::max(ctx.pos, ctx.tidemark);
    if (end > ctx.capacity) end = ctx.capacity;
    if (failed)
        while (end > ctx.tidemark && end > 0 && ctx.record[end - 1] == '\0') --end;
    ctx.pos = end;
    if (ctx.tidemark >= 0) ctx.tidemark = end;
}

// Moves the format pointers from the sender's copy of the format to ours.
void rebase_format(io_context &ctx, const char *copy) {
    const uintptr_t base = format_base(ctx);
    auto moved = [&](const char *p) { return copy + (address(p) - base); };
    ctx.format_end = moved(ctx.format_end);
    ctx.format_pos = moved(ctx.format_pos);
    for (int32_t depth = 2; depth <= ctx.depth; ++depth)
        ctx.group_start[depth - 1] = moved(ctx.group_start[depth - 1]);
    if (ctx.depth >= 1) ctx.group_start[0] = copy;
    ctx.revert_pos = copy;
}

template <typename T>
T load(const unsigned char *p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

int32_t write_element(io_context *ctx, int32_t type_code, const unsigned char *p) {
    switch (type_code) {
        case kElementInt1:
            return __TAVf2003_dusty_fmt_write_i1(ctx, load<int8_t>(p));
        case kElementInt2:
            return __TAVf2003_dusty_fmt_write_i2(ctx, load<int16_t>(p));
        case kElementInt4:
            return __TAVf2003_dusty_fmt_write_i(ctx, load<int32_t>(p));
        case kElementInt8:
            return __TAVf2003_dusty_fmt_write_i4(ctx, load<int64_t>(p));
        case kElementLogical1:
            return __TAVf2003_dusty_fmt_write_l1(ctx, load<int8_t>(p));
        case kElementLogical2:
            return __TAVf2003_dusty_fmt_write_l2(ctx, load<int16_t>(p));
        case kElementLogical4:
            return __TAVf2003_dusty_fmt_write_l(ctx, load<int32_t>(p));
        case kElementLogical8:
            return __TAVf2003_dusty_fmt_write_l4(ctx, load<int64_t>(p));
        default:
            return write_real_element(ctx, type_code, p);
    }
}

}  // namespace

int32_t write_real_element(io_context *ctx, int32_t type_code, const unsigned char *p) {
    switch (type_code) {
        case kElementReal4:
            return __TAVf2003_dusty_fmt_write_r(ctx, load<float>(p));
        case kElementReal8:
            return __TAVf2003_dusty_fmt_write_d(ctx, load<double>(p));
        case kElementComplex4: {
            _Complex float z;
            std::memcpy(&z, p, sizeof z);
            return __TAVf2003_dusty_fmt_write_c(ctx, z);
        }
        case kElementComplex8:
            return __TAVf2003_dusty_fmt_write_dc(ctx, load<double>(p), load<double>(p + 8));
        default:
            return 0;
    }
}

int32_t zmcall_write_sequential_buffer_overflow(io_context *ctx) {
    if (ctx->capacity <= 0) {
        std::fputs("Buffer overflow\n", stderr);
        return __TAVf2003_ioerr(ctx, kBufferOverflow);
    }
    if (ctx->capacity > kMaxCapacity / 2) return __TAVf2003_ioerr(ctx, kBufferOverflow);
    const int64_t grown = 2 * ctx->capacity;
    char *buffer = static_cast<char *>(__TAVf2003_zoAlloc(grown + 1));
    if (buffer == nullptr) return __TAVf2003_ioerr(ctx, kBufferOverflow);
    std::memset(buffer, 0, static_cast<size_t>(grown + 1));
    std::memcpy(buffer, ctx->record, static_cast<size_t>(ctx->capacity));
    __TAVf2003_oDeAlloc(ctx->record, ctx->capacity + 1);
    ctx->record = buffer;
    ctx->capacity = grown;
    return 0;
}

int32_t zmcall_write_sequential_buffer_output(io_context *ctx) {
    while (ctx->pos >= ctx->capacity)
        if (int32_t rc = zmcall_write_sequential_buffer_overflow(ctx)) return rc;
    ctx->record[ctx->pos++] = '\n';
    return 0;
}

}  // namespace korvo::io

using namespace korvo::io;

extern "C" {

int64_t __TAVf2003_wrap_fmt_write_array(void *, const void *in, void *, void *out, void *) {
    const auto *block = static_cast<const unsigned char *>(in);
    array_block_head head;
    std::memcpy(&head, block, sizeof head);
    int64_t format_len = 0;
    if (int32_t rc = check_block(head.ctx, format_len)) return rc;
    if (int32_t rc = check_walk_state(head.ctx, reinterpret_cast<const char *>(block + kArrayFormatOffset),
                                      format_len))
        return rc;

    char *record = static_cast<char *>(__TAVf2003_zoAlloc(head.ctx.capacity + 1));
    if (record == nullptr) return kBufferOverflow;
    char *copy = static_cast<char *>(__TAVf2003_zoAlloc(format_len));
    if (copy == nullptr) {
        __TAVf2003_oDeAlloc(record, head.ctx.capacity + 1);
        return kBufferOverflow;
    }
    std::memset(record, 0, static_cast<size_t>(head.ctx.capacity + 1));
    std::memcpy(copy, block + kArrayFormatOffset, static_cast<size_t>(format_len));
    release_format_copy();
    format_copy = copy;
    format_copy_len = format_len;

    io_context &ctx = __tmp_ioctx;
    ctx = head.ctx;
    const sender_fields sender = detach_sender(ctx);
    ctx.record = record;
    ctx.cond_flags |= KORVO_COND_ERR;
    ctx.overflow_cb = zmcall_write_sequential_buffer_overflow;
    ctx.record_cb = zmcall_write_sequential_buffer_output;
    rebase_format(ctx, copy);
    // The bytes the walk keeps for itself came from the other side: this
    // side's walk learns the format afresh.
    std::memset(ctx.reserved776, 0, sizeof ctx.reserved776);

    int64_t result = 0;
    const int64_t size = element_size(head.type_code);
    const unsigned char *element = block + kArrayFormatOffset + format_len;
    for (int64_t i = 0; size != 0 && i < head.count; ++i, element += size)
        if (int32_t rc = write_element(&ctx, head.type_code, element)) {
            result = rc;
            break;
        }

    end_last_record(ctx, result != 0);
    ctx.cond_flags &= ~KORVO_COND_ERR;
    attach_sender(ctx, sender);
    std::memcpy(out, &ctx, sizeof ctx);
    return result;
}

int64_t __TAVf2003_get_written_data(void *, void *, void *, void *out, void *) {
    io_context &ctx = __tmp_ioctx;
    if (ctx.record != nullptr) {
        // Never more than the buffer holds.
        const int64_t n = std::min(ctx.pos, ctx.capacity + 1);
        if (n > 0) std::memcpy(out, ctx.record, static_cast<size_t>(n));
        __TAVf2003_oDeAlloc(ctx.record, ctx.capacity + 1);
    }
    ctx.record = nullptr;
    ctx.pos = 0;
    release_format_copy();
    return 0;
}
}
