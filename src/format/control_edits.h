// Control, position and character-string edits, the tidemark and the
// catch-up that fills (output) or passes over (input) a move to the right.
#ifndef KORVO_FORMAT_CONTROL_EDITS_H
#define KORVO_FORMAT_CONTROL_EDITS_H

#include <cstdint>

#include "format/scan.h"
#include "korvo/records.h"

namespace korvo::format {

constexpr int32_t MODE_INPUT = 1;
constexpr int32_t MODE_OUTPUT = 2;

// A move to the right that a walk stopping at a data edit leaves to the
// item: pos stays at the high-water position and the target is kept here
// (0 when none) until the item runs the catch-up.
inline int64_t &pending_target(io_context *ctx) { return reinterpret_cast<int64_t &>(ctx->reserved744); }

// The high-water position at the start of a walk: pos on input, otherwise
// the larger of tidemark and pos (tidemark raised to pos).  A move still
// pending from the previous stop is put back into pos.
inline int64_t walk_high(io_context *ctx) {
    int64_t high = ctx->pos;
    if (ctx->tidemark >= 0) {
        if (ctx->tidemark < ctx->pos) ctx->tidemark = ctx->pos;
        high = ctx->tidemark;
    }
    int64_t &pending = pending_target(ctx);
    if (pending > ctx->pos) ctx->pos = pending;
    pending = 0;
    return high;
}

// Raises tidemark to high on output.
inline void raise_tidemark(io_context *ctx, int64_t high) {
    if (ctx->tidemark >= 0 && ctx->tidemark < high) ctx->tidemark = high;
}

// Catch-up: with n = pos - from, pos = from, then n blanks are stored
// (output) or n characters passed over (input, calling the underflow routine
// at the record end when the statement does not pad).
int32_t position_file_from(io_context *ctx, int64_t from, int32_t mode);
int32_t tidemark_position(io_context *ctx, int64_t from, int32_t mode);

// Where a walk stops at a data edit: tidemark raised to high and a move
// beyond high kept for the item.  A defined transfer (DT) is carried out
// outside this library, from pos and in either form of the format, so the
// move in front of it is filled or passed at once.
inline int32_t stop_at_data_edit(io_context *ctx, int64_t high, int32_t mode, bool defined_transfer) {
    if (defined_transfer) return tidemark_position(ctx, high, mode);
    raise_tidemark(ctx, high);
    if (ctx->pos > high) {
        pending_target(ctx) = ctx->pos;
        ctx->pos = high;
    }
    return 0;
}

// Where a walk stops at a colon or the end of the format: on output the move
// beyond high is filled; on input nothing is read, so nothing is checked.
inline int32_t stop_without_data_edit(io_context *ctx, int64_t high, int32_t mode) {
    raise_tidemark(ctx, high);
    if (mode != MODE_INPUT && ctx->pos > high) return position_file_from(ctx, high, mode);
    return 0;
}

// Position edits (n >= 1 for T, TL, TR; n >= 0 for X).
void move_x(io_context *ctx, int64_t n);
void move_t(io_context *ctx, int64_t n, int64_t high);
void move_tl(io_context *ctx, int64_t n, int64_t high);
void move_tr(io_context *ctx, int64_t n, int64_t high);

// A slash of the format, n times: a pending move is dropped, then each
// record is ended by slash_edit; high follows pos.
int32_t walk_slash(io_context *ctx, int64_t &high, int32_t n);

// Ends the record as a slash does (slash_edit).
inline int32_t end_record(io_context *ctx) {
    if (ctx->tidemark > ctx->pos) ctx->pos = ctx->tidemark;
    if (ctx->record_cb != nullptr)
        if (int32_t rc = ctx->record_cb(ctx)) return rc;
    if (ctx->tidemark > 0) ctx->tidemark = ctx->pos;
    ctx->left_limit = static_cast<int32_t>(ctx->pos);
    return 0;
}

// After a string: high and tidemark follow pos.
void after_string(io_context *ctx, int64_t &high);

// A quoted string of the text form with cur just after its opening quote q:
// the closing quote must come before the last character of the format (137).
// Stores the string (a doubled quote gives one) and leaves cur after it.
int32_t quoted_string(io_context *ctx, text_cursor &cur, char q);

// Mode edits.
void set_sign_mode(io_context *ctx, int32_t sign);
void set_blank_mode(io_context *ctx, int32_t blank);
void set_decimal_mode(io_context *ctx, char decimal);
void set_round_mode(io_context *ctx, int32_t round);
void stop_advancing(io_context *ctx);

}  // namespace korvo::format

#endif  // KORVO_FORMAT_CONTROL_EDITS_H
