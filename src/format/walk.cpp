// Making a data edit current before an item: passing colons, format
// reversion at the end of the format, and the item protocol's helpers.
#include "format/walk.h"

#include "format/walk_memo.h"

#include "korvo/conditions.h"
#include "korvo/format.h"

namespace korvo::format {
namespace {

using walk_fn = int32_t (*)(io_context *, int32_t);

bool text_colon(const io_context *ctx) { return ctx->edit_code == ':'; }
bool text_stopped(const io_context *ctx) { return ctx->edit_code == ')' || ctx->edit_code == ':'; }
bool list_colon(const io_context *ctx) { return static_cast<uint8_t>(ctx->edit_code) == code::COLON; }
// The cast matters where char is signed: a code above 127 would otherwise reach edit_class as a
// negative number.
bool list_stopped(const io_context *ctx) {
    return edit_class(static_cast<uint8_t>(ctx->edit_code)) == STOP_CLASS;
}

// A colon does not stop a transfer that has another item.
template <walk_fn walk, bool (*colon)(const io_context *)>
int32_t pass_colons(io_context *ctx, int32_t mode) {
    // The position test leaves a colon that stands directly before the end alone. Walking on from
    // it would only find the end, which definitely handles by reverting.
    while (ctx->format_pos < ctx->format_end && colon(ctx))
        if (int32_t rc = walk(ctx, mode)) return rc;
    return 0;
}

// Returns at once when passing colons uncovers a data edit. Otherwise it reverts once and walks
// again; a second stop raises 117 instead of reverting anew, since a reverted part without a data
// edit would go round for ever.
template <walk_fn walk, bool (*colon)(const io_context *), bool (*stopped)(const io_context *)>
int32_t definitely(io_context *ctx, int32_t mode) {
    if (int32_t rc = pass_colons<walk, colon>(ctx, mode)) return rc;
    // Both tests are needed, because the last data edit of a format can also leave format_pos at
    // format_end while it is still current.
    if (ctx->format_pos != ctx->format_end || !stopped(ctx)) return 0;
    if (int32_t rc = revert_format(ctx)) return rc;
    if (int32_t rc = walk(ctx, mode)) return rc;
    if (int32_t rc = pass_colons<walk, colon>(ctx, mode)) return rc;
    // Still no data edit: the end of the format, or a colon in front of it.
    if (stopped(ctx)) return __TAVf2003_ioerr(ctx, 117);
    return 0;
}

}  // namespace

namespace {
[[gnu::noinline]] int32_t text_definitely_walk(io_context *ctx, int32_t mode) {
    return definitely<text_walk_next, text_colon, text_stopped>(ctx, mode);
}
}  // namespace

int32_t text_definitely(io_context *ctx, int32_t mode) {
    // A fact recorded by recognise_single_edit lets the reversion skip the full walk.
    if (reversion_fact_applies(ctx, mode)) return revert_single_edit(ctx, mode);
    return text_definitely_walk(ctx, mode);
}

int32_t list_definitely(io_context *ctx, int32_t mode) {
    return definitely<list_walk_next, list_colon, list_stopped>(ctx, mode);
}

int32_t revert_format(io_context *ctx) {
    ctx->format_pos = ctx->revert_pos;
    ctx->depth = ctx->revert_depth;
    // At depth 1 the group in slot 0 counts as open again. Earlier passes may have run its count
    // down, so the saved count goes back with the start.
    if (ctx->revert_depth == 1) {
        ctx->group_start[0] = ctx->revert_pos;
        ctx->group_count[0] = ctx->revert_count;
    }
    return end_record(ctx);
}

int32_t next_data_edit(io_context *ctx, int32_t mode) {
    if (!no_data_edit_current(ctx)) return 0;
    return ctx->compiled != 0 ? list_definitely(ctx, mode) : text_definitely(ctx, mode);
}

int32_t next_text_data_edit(io_context *ctx, int32_t mode) {
    if (!text_stopped(ctx)) return 0;
    return text_definitely(ctx, mode);
}

int32_t catch_up_pending(io_context *ctx, int32_t mode) {
    // The target is cleared before anything can fail, so a move is carried out at most once. With
    // pos 5 and a target of 9, pos becomes 9 and tidemark_position is given 5 as the start of the
    // gap.
    int64_t &pending = pending_target(ctx);
    const int64_t target = pending;
    pending = 0;
    if (target <= ctx->pos) return 0;
    const int64_t from = ctx->pos;
    ctx->pos = target;
    return tidemark_position(ctx, from, mode);
}

int32_t advance_edit(io_context *ctx, int32_t mode) {
    return ctx->compiled != 0 ? list_walk_next(ctx, mode) : text_walk_next(ctx, mode);
}

}  // namespace korvo::format

using namespace korvo::format;

extern "C" {

int32_t revert(io_context *ctx) { return revert_format(ctx); }

int32_t __TAVf2003_definitely_next_edit(io_context *ctx, int32_t mode) { return text_definitely(ctx, mode); }

int32_t __TAVf2003_definitely_next_iedit(io_context *ctx, int32_t mode) { return list_definitely(ctx, mode); }

// A plain D edit also has 'D' in edit_code, so the second code decides. On failure *result is left
// unwritten.
int32_t __TAVf2003_next_edit_is_DT(io_context *ctx, int32_t mode, int32_t *result) {
    if (text_stopped(ctx))
        if (int32_t rc = text_definitely(ctx, mode)) return rc;
    *result = ctx->edit_code == 'D' && ctx->edit_code2 == 'T' ? 1 : 0;
    return 0;
}

}  // extern "C"
