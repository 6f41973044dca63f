// Establishing a format for a statement, as text or as an edit list: the
// modes inherited from the unit or the parent statement, the walk state,
// and the walk to the first data edit.
#include <cstring>

#include "format/compile.h"
#include "format/context.h"
#include "format/control_edits.h"
#include "format/edit_table.h"
#include "format/scan.h"
#include "format/walk.h"
#include "korvo/alloc.h"
#include "korvo/conditions.h"
#include "korvo/format.h"

namespace korvo::format {
namespace {

// The part of the set-up that comes before the format itself is looked at.
int32_t inherit_modes(io_context *ctx, int32_t mode) {
    const io_context *parent = parent_of(ctx);
    // A child output statement under a list-directed or namelist parent that
    // has written nothing yet starts its record with a blank.
    if (mode != MODE_INPUT && ctx->pos == 0 && parent != nullptr &&
        (parent->state & KORVO_STATE_FORMAT) == 0 && parent->tidemark == -1)
        if (int32_t rc = ioctx_putc(ctx, ' ')) return rc;
    ctx->state |= KORVO_STATE_FORMAT;
    ctx->depth = 0;

    if (ctx->ifile != nullptr || ctx->unit == nullptr)
        ctx->pad = 1;
    else if ((ctx->unit->flags & KORVO_UNIT_PAD) == 0)
        ctx->pad = 0;
    else
        ctx->pad = ctx->advance == 1 ? 1 : ((ctx->cond_flags & KORVO_COND_EOR) != 0 ? 1 : 0);

    if (parent != nullptr) {
        ctx->blank = parent->blank;
        ctx->decimal = parent->decimal;
        ctx->round = parent->round;
        ctx->sign = parent->sign;
        ctx->left_limit =
            (parent->state & KORVO_STATE_FORMAT) != 0 ? parent->left_limit : static_cast<int32_t>(ctx->pos);
    } else if (ctx->unit != nullptr) {
        ctx->blank = ctx->unit->blank;
        ctx->decimal = static_cast<char>(ctx->unit->decimal);
        ctx->round = ctx->unit->round;
        ctx->sign = ctx->unit->sign;
        ctx->left_limit = static_cast<int32_t>(ctx->pos);
    } else {
        ctx->blank = 0;
        ctx->decimal = '.';
        ctx->round = 0;
        ctx->sign = 2;
        ctx->left_limit = static_cast<int32_t>(ctx->pos);
    }
    ctx->repeating = 0;
    ctx->repeat = 0;
    ctx->data_seen = 0;
    ctx->k = 0;
    return 0;
}

// The walk state once the opening of the format has been accepted; first is
// the position just after it.
void start_walk(io_context *ctx, const char *first, int32_t mode) {
    ctx->revert_depth = 0;
    ctx->format_pos = ctx->revert_pos = first;
    if (mode != MODE_INPUT) {
        if (ctx->unit != nullptr) ctx->tidemark = ctx->unit->pending_len;
        if (ctx->tidemark < ctx->pos) ctx->tidemark = ctx->pos;
    } else {
        ctx->tidemark = -1;
    }
    ctx->field_status = 0;
    ctx->format_aux = 0;
    pending_target(ctx) = 0;
}

// Length of an edit list given without one: up to its end code and operand.
int64_t edit_list_length(const char *list) {
    int64_t i = 1;
    while (static_cast<uint8_t>(list[i]) != code::END) ++i;
    return i + 5;
}

}  // namespace
}  // namespace korvo::format

using namespace korvo::format;

extern "C" {

int32_t __TAVf2003_establish_format(io_context *ctx, const char *fmt, int64_t len, int32_t mode) {
    ctx->compiled = 0;
    if (int32_t rc = inherit_modes(ctx, mode)) return rc;
    if (len == -1 && fmt != nullptr) len = static_cast<int64_t>(std::strlen(fmt));
    if (fmt == nullptr || len <= 0) return __TAVf2003_ioerr(ctx, 115, 0);
    ctx->format_end = fmt + len - 1;
    text_cursor cur{fmt, ctx->format_end};
    cur.skip_leading_blanks();
    if (*cur.p != '(') return __TAVf2003_ioerr(ctx, 115, static_cast<int>(*cur.p));
    start_walk(ctx, cur.p + 1, mode);
    return text_walk_next(ctx, mode);
}

int32_t __TAVf2003_establish_format_internal(io_context *ctx, const char *fmt, int64_t len, int32_t mode) {
    if (mode < 0) return __TAVf2003_establish_format(ctx, fmt, len, -mode);
    io_context saved;
    std::memcpy(&saved, ctx, sizeof saved);
    ctx->compiled = 1;
    ctx->compiled_buf = nullptr;
    if (int32_t rc = inherit_modes(ctx, mode)) return rc;

    const char *list = fmt;
    if (fmt != nullptr && len != 0 && static_cast<uint8_t>(fmt[0]) == code::START) {
        if (len == -1) len = edit_list_length(fmt);
    } else if (fmt != nullptr) {
        if (len == -1) len = static_cast<int64_t>(std::strlen(fmt));
        bool fallback = false;
        if (int32_t rc = compile_format(ctx, fmt, len, mode, fallback)) return rc;
        if (fallback) {
            __TAVf2003_oDeAlloc(ctx->compiled_buf, ctx->compiled_cap);
            // An overflow routine may have replaced the record buffer while
            // the set-up stored its leading blank.
            saved.record = ctx->record;
            saved.pos = ctx->pos;
            saved.capacity = ctx->capacity;
            std::memcpy(ctx, &saved, sizeof saved);
            ctx->compiled = 0;
            return __TAVf2003_establish_format(ctx, fmt, len, mode);
        }
        list = ctx->compiled_buf;
        len = ctx->compiled_len;
    }
    if (list == nullptr || len <= 0) return __TAVf2003_ioerr(ctx, 115, 0);
    if (static_cast<uint8_t>(list[0]) != code::START)
        return __TAVf2003_ioerr(ctx, 115, static_cast<int>(list[0]));
    ctx->format_end = list + len - 1;
    ctx->compiled_base = list;
    start_walk(ctx, list + 1, mode);
    return list_walk_next(ctx, mode);
}

}  // extern "C"
