// The sequential formatted READ statement on a unit: its set-up, which
// checks the unit, positions it and binds the context to a held record, and
// its end, which leaves the unit ready for the next statement.
#include "io/read_seq.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "io/close.h"
#include "io/open.h"
#include "io/shutdown.h"
#include "io/units.h"
#include "korvo/conditions.h"
#include "korvo/io.h"

namespace korvo::io {
namespace {

// Where the file stands: a READ after output needs POS=, which first writes
// out and ends what was written; a READ after the end of the file is an
// error without POS=.
int32_t check_position(io_context *ctx, unit_record *u, int32_t unit, const int64_t *pos) {
    if (u->position == kPosWriting) {
        if (pos == nullptr) return __TAVf2003_ioerr(ctx, 146);
        if (has_pending_record(u)) __TAVf2003_partial_write(u, 0);
        if (int32_t err = __TAVf2003_truncate(unit, u)) return raise_system_error(ctx, err);
        u->record_end = -1;
    } else if (u->position == kPosAtEnd && pos == nullptr) {
        return __TAVf2003_ioerr(ctx, 210, unit);
    }
    // Only now is a pending output record surely written out.
    u->flags &= static_cast<uint8_t>(~KORVO_UNIT_PARTIAL);
    return 0;
}

// Before the program waits for standard input, a prompt that nonadvancing
// output left pending on standard output or standard error is written out
// (not ended: the next WRITE goes on in the same line) and the streams are
// flushed.  A unit in the middle of its own statement keeps its record.
void show_prompts() {
    constexpr int32_t kStandardOutputUnits[] = {6, 0};
    for (const int32_t number : kStandardOutputUnits) {
        unit_record *out = &__TAVf2003_file_info[number];
        if (out->stream != stdout && out->stream != stderr) continue;
        if (out->busy == 0 && has_pending_record(out)) __TAVf2003_partial_write(out, 0);
        std::fflush(out->stream);
    }
}

bool at_start_of_file(FILE *stream) {
    const off_t here = ftello(stream);
    return here <= 0;  // a pipe has no offset: it is read from its start
}

void copy_back_to_parent(const io_context *ctx, io_context *parent, bool with_record) {
    parent->pos = ctx->pos;
    parent->record_end = ctx->record_end;
    if (with_record) parent->record = ctx->record;
    parent->tidemark = ctx->tidemark;
    parent->value_separator = ctx->value_separator;
}

}  // namespace
}  // namespace korvo::io

using namespace korvo::io;

extern "C" {

int32_t __TAVf2003_read_seq4(const char *file, int32_t line, io_context *ctx, int64_t unit, const int64_t *pos,
                             char *iomsg, int64_t iomsg_len, uint32_t cond_flags) {
    begin_transfer_statement(ctx, file, line, iomsg, iomsg_len, cond_flags);
    if (unit < -1) {
        if (ifile_desc *ifile = __TAVf2003_get_ifile(unit)) {
            if (pos != nullptr) return __TAVf2003_ioerr(ctx, 257);
            return __TAVf2003_read_internal_file_line(file, line, ctx, ifile, iomsg, iomsg_len, cond_flags);
        }
    }
    unit_record *u = nullptr;
    if (int32_t rc = take_formatted_transfer_unit(ctx, unit, pos, transfer_direction::input, u)) return rc;
    const auto number = static_cast<int32_t>(unit);
    ctx->advance = 1;
    ctx->size_var = nullptr;
    ctx->capacity = u->recl;
    if (int32_t rc = check_position(ctx, u, number, pos)) return rc;
    ctx->record_end = u->record_end;
    ctx->pos = u->record_pos;
    ctx->record = u->buffer;
    u->position = kPosReading;
    ctx->overflow_cb = read_sequential_buffer_underflow;
    ctx->record_cb = read_sequential_buffer_input;
    if (pos != nullptr) {
        forget_carried_bytes(u);
        if (fseeko(u->stream, static_cast<off_t>(*pos - 1), SEEK_SET) != 0)
            return raise_system_error(ctx, errno != 0 ? errno : EINVAL);
        u->record_end = ctx->record_end = -1;
        ctx->pos = 0;
    }
    if (u->stream == stdin) show_prompts();
    // The mark check looks at the start of the file only, and what it peeks
    // is carried into the first record.
    if ((u->flags2 & KORVO_UNIT2_BOM_CHECK) != 0 && ctx->record_end == -1 && at_start_of_file(u->stream))
        if (int32_t rc = check_byte_order_mark(ctx, u)) return rc;
    ctx->encoding = u->encoding;
    if (io_context *parent = u->parent_ctx) {
        std::memcpy(reinterpret_cast<char *>(ctx) + KORVO_IOCTX_STATE_OFFSET,
                    reinterpret_cast<const char *>(parent) + KORVO_IOCTX_STATE_OFFSET, KORVO_IOCTX_STATE_COPY);
        // The child goes on in the parent's record, where the parent is.
        ctx->record_end = parent->record_end;
        ctx->pos = parent->pos;
        ctx->value_separator = parent->value_separator;
    }
    if (ctx->record_end == -1)
        if (int32_t rc = read_sequential_buffer_input(ctx)) return rc;
    ctx->state |= KORVO_STATE_SEQ_READ;
    return 0;
}

int32_t __TAVf2003_end_read_sequential(io_context *ctx) {
    if (ctx->ifile != nullptr) {
        if (io_context *parent = ctx->ifile->parent_ctx) copy_back_to_parent(ctx, parent, true);
        return 0;
    }
    // After a set-up that failed there is nothing to end.
    if ((ctx->state & KORVO_STATE_SEQ_READ) == 0) return 0;
    ctx->state &= ~KORVO_STATE_SEQ_READ;
    unit_record *u = ctx->unit;
    if (u == nullptr) return 0;
    io_context *parent = u->parent_ctx;
    // A child statement goes on in its parent's record: it ends as a
    // nonadvancing one.
    const bool advancing = ctx->advance != 0 && parent == nullptr;
    if (advancing) u->record_end = -1;
    ctx->size_base += ctx->pos;
    if (ctx->size_var != nullptr) *ctx->size_var = ctx->size_base;
    if (advancing) {
        u->record_pos = 0;
    } else {
        u->record_pos = ctx->pos;
        if (parent != nullptr) copy_back_to_parent(ctx, parent, false);
    }
    release_unit(u);
    return 0;
}

}  // extern "C"
