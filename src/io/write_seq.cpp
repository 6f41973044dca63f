// The sequential formatted WRITE statement on a unit: its set-up, which
// checks the unit, brings it into the writing position and binds the
// context to the unit's record buffer, and its end, which writes the record
// out or leaves it pending for the next statement.
#include "io/write_seq.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "format/context.h"
#include "io/close.h"
#include "io/open.h"
#include "io/read_seq.h"
#include "io/shutdown.h"
#include "io/units.h"
#include "korvo/conditions.h"
#include "korvo/io.h"

namespace korvo::io {
namespace {

// Leaves reading for writing: the stream is moved back to the logical
// position (a stream must be positioned between reading and writing in any
// case), and the held record is given up.  0 or the raised condition.
int32_t leave_reading(io_context *ctx, unit_record *u) {
    const auto back = static_cast<off_t>(bytes_read_ahead(u));
    forget_carried_bytes(u);
    u->record_end = -1;
    u->record_pos = 0;
    u->flags &= static_cast<uint8_t>(~KORVO_UNIT_EOF_RECORD);
    if (u->stream == nullptr) return 0;
    errno = 0;
    // A pipe or terminal has no position to go back to; nothing was read
    // ahead from it that a write could overtake.
    if (fseeko(u->stream, -back, SEEK_CUR) != 0 && errno != ESPIPE) return raise_system_error(ctx, errno);
    return 0;
}

// Where the file stands: output after ENDFILE (or after the end of the file
// was read) is refused; after reading, the position moves to where reading
// stopped.  With POS= on a stream file a pending record is written out
// first and the stream is placed at the byte.
int32_t enter_writing(io_context *ctx, unit_record *u, int32_t unit, const int64_t *pos) {
    if (u->position == kPosAtEnd && pos == nullptr) return __TAVf2003_ioerr(ctx, 210, unit);
    if (u->position == kPosReading)
        if (int32_t rc = leave_reading(ctx, u)) return rc;
    if (pos != nullptr) {
        if (has_pending_record(u)) {
            if (int err = put_record(u, u->pending_len, false)) return raise_system_error(ctx, err);
            u->pending_len = -1;
            u->flags &= static_cast<uint8_t>(~KORVO_UNIT_PARTIAL);
        }
        forget_carried_bytes(u);
        u->record_end = -1;
        errno = 0;
        if (fseeko(u->stream, static_cast<off_t>(*pos - 1), SEEK_SET) != 0)
            return raise_system_error(ctx, errno != 0 ? errno : EINVAL);
    }
    u->position = kPosWriting;
    return 0;
}

void copy_back_to_parent(const io_context *ctx, io_context *parent) {
    parent->record = ctx->record;
    parent->capacity = ctx->capacity;
    parent->pos = ctx->pos;
    parent->tidemark = ctx->tidemark;
    parent->value_separator = ctx->value_separator;
}

}  // namespace
}  // namespace korvo::io

using namespace korvo::io;

extern "C" {

int32_t korvo_write_seq(const char *file, int32_t line, io_context *ctx, int64_t unit, const int64_t *pos,
                        char *iomsg, int64_t iomsg_len, uint32_t cond_flags) {
    begin_transfer_statement(ctx, file, line, iomsg, iomsg_len, cond_flags);
    if (unit < -1) {
        if (ifile_desc *ifile = __TAVf2003_get_ifile(unit)) {
            if (pos != nullptr) return __TAVf2003_ioerr(ctx, 257);
            return __TAVf2003_write_ifile_line(file, line, ctx, ifile, iomsg, iomsg_len, cond_flags);
        }
    }
    unit_record *u = nullptr;
    if (int32_t rc = take_formatted_transfer_unit(ctx, unit, pos, transfer_direction::output, u)) return rc;
    if (int32_t rc = enter_writing(ctx, u, static_cast<int32_t>(unit), pos)) return rc;
    ctx->advance = 1;
    ctx->size_var = nullptr;
    ctx->encoding = u->encoding;
    ctx->record = u->buffer;
    ctx->capacity = u->recl / korvo::format::char_width(u->encoding);
    ctx->record_end = -1;
    // A record that nonadvancing output left pending goes on where that
    // statement stopped; the format's set-up keeps its furthest length.
    ctx->pos = has_pending_record(u) ? u->record_pos : 0;
    ctx->tidemark = -1;
    ctx->overflow_cb = write_sequential_buffer_overflow;
    ctx->record_cb = write_sequential_buffer_output;
    if (io_context *parent = u->parent_ctx) {
        std::memcpy(reinterpret_cast<char *>(ctx) + KORVO_IOCTX_STATE_OFFSET,
                    reinterpret_cast<const char *>(parent) + KORVO_IOCTX_STATE_OFFSET, KORVO_IOCTX_STATE_COPY);
        // The child goes on in the parent's record, where the parent is.
        ctx->pos = parent->pos;
        ctx->tidemark = parent->tidemark;
        ctx->value_separator = parent->value_separator;
    }
    ctx->state |= kStateSeqWrite;
    return 0;
}

int32_t korvo_end_write_sequential(io_context *ctx) {
    if (ctx->ifile != nullptr) return __TAVf2003_end_write_ifile(ctx);
    // After a set-up or an item that failed there is nothing to end: the
    // condition has already ended the statement.
    if ((ctx->state & kStateSeqWrite) == 0) return 0;
    ctx->state &= ~kStateSeqWrite;
    unit_record *u = ctx->unit;
    if (u == nullptr || u->busy == 0) return 0;
    // A record shortened by a tab keeps its furthest length.
    const int64_t length = ctx->tidemark > ctx->pos ? ctx->tidemark : ctx->pos;
    if (io_context *parent = u->parent_ctx) {
        copy_back_to_parent(ctx, parent);
        release_unit(u);
        return 0;
    }
    if (ctx->advance != 0) {
        u->pending_len = -1;
        u->record_pos = 0;
        u->flags &= static_cast<uint8_t>(~KORVO_UNIT_PARTIAL);
        if (int err = put_record(u, length, true)) return raise_system_error(ctx, err);
    } else {
        u->pending_len = length;
        u->record_pos = ctx->pos;
        u->flags |= KORVO_UNIT_PARTIAL;
    }
    release_unit(u);
    return 0;
}

}  // extern "C"
