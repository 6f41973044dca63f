/*
 * Carries out the edits that move the position, end records, store strings or change modes. Moves
 * only change pos, while the tidemark remembers how far the record has been reached; the gap is
 * filled with blanks or passed over later by position_file_from(). A caller's high must therefore
 * be the position from before the move.
 */
#include "format/control_edits.h"

#include <algorithm>

#include "format/context.h"
#include "korvo/conditions.h"
#include "korvo/format.h"

namespace korvo::format {

int32_t position_file_from(io_context *ctx, int64_t from, int32_t mode) {
    int64_t n = ctx->pos - from;
    ctx->pos = from;
    if (n <= 0) return 0;
    if (mode != MODE_INPUT) return ioctx_put_repeated(ctx, ' ', n);
    while (n > 0) {
        int64_t end = ctx->record_end;
        // One step is enough when the statement pads or the target lies within the record.
        // Otherwise the rest of the record is passed and the underflow routine called: from pos 3
        // with n = 6 and record end 5, two characters are passed and four remain.
        if (ctx->pad != 0 || end < ctx->pos || end >= ctx->pos + n) {
            ctx->pos += n;
            break;
        }
        n -= end - ctx->pos;
        ctx->pos = end;
        if (ctx->overflow_cb != nullptr)
            if (int32_t rc = ctx->overflow_cb(ctx)) return rc;
        // Passing one character after the routine guarantees progress even if the new record is
        // empty.
        ++ctx->pos;
        --n;
    }
    return 0;
}

int32_t tidemark_position(io_context *ctx, int64_t from, int32_t mode) {
    raise_tidemark(ctx, from);
    if (ctx->pos > from) return position_file_from(ctx, from, mode);
    return 0;
}

void move_x(io_context *ctx, int64_t n) { ctx->pos += n; }

void move_t(io_context *ctx, int64_t n, int64_t high) {
    // Columns count from 1: with left_limit 0, T5 gives pos 4.
    ctx->pos = static_cast<int64_t>(ctx->left_limit) + n - 1;
    raise_tidemark(ctx, high);
}

void move_tl(io_context *ctx, int64_t n, int64_t high) {
    // Stops at the left limit: TL10 from pos 3 with limit 0 gives 0.
    ctx->pos = std::max(ctx->pos - n, static_cast<int64_t>(ctx->left_limit));
    raise_tidemark(ctx, high);
}

void move_tr(io_context *ctx, int64_t n, int64_t high) {
    ctx->pos += n;
    raise_tidemark(ctx, high);
}

int32_t walk_slash(io_context *ctx, int64_t &high, int32_t n) {
    raise_tidemark(ctx, high);
    // Blanks are not stored for a move directly before a slash.
    if (ctx->pos > high) ctx->pos = high;
    for (int32_t i = 0; i < n; ++i)
        if (int32_t rc = end_record(ctx)) return rc;
    high = ctx->pos;
    return 0;
}

void after_string(io_context *ctx, int64_t &high) {
    high = std::max(high, ctx->pos);
    raise_tidemark(ctx, high);
}

int32_t quoted_string(io_context *ctx, text_cursor &cur, char q) {
    // Find the closing quote first, so that an unterminated string stores
    // nothing.
    const char *close = cur.p;
    for (;;) {
        if (close >= cur.last) return __TAVf2003_ioerr(ctx, 137);
        if (*close == q) {
            if (close[1] != q) break;
            ++close;
        }
        ++close;
    }
    const char *run = cur.p;
    for (const char *s = cur.p; s < close; ++s) {
        if (*s == q) {  // the first of a doubled quote: keep the second
            if (int32_t rc = ioctx_put_chars(ctx, run, s - run)) return rc;
            // The second quote starts the next run, so it''s is stored as it and then 's.
            run = ++s;
        }
    }
    if (int32_t rc = ioctx_put_chars(ctx, run, close - run)) return rc;
    cur.p = close + 1;
    return 0;
}

void set_sign_mode(io_context *ctx, int32_t sign) {
    ctx->sign = sign;
    ctx->state |= KORVO_STATE_SIGN_EDIT;
}

void set_blank_mode(io_context *ctx, int32_t blank) {
    ctx->blank = blank;
    ctx->state |= KORVO_STATE_BLANK_EDIT;
}

void set_decimal_mode(io_context *ctx, char decimal) {
    ctx->decimal = decimal;
    ctx->state |= KORVO_STATE_DECIMAL_EDIT;
}

void set_round_mode(io_context *ctx, int32_t round) {
    ctx->round = round;
    ctx->state |= KORVO_STATE_ROUND_EDIT;
}

void stop_advancing(io_context *ctx) {
    ctx->advance = 0;
    if (ctx->unit != nullptr) ctx->unit->flags |= KORVO_UNIT_PARTIAL;
}

}  // namespace korvo::format

using namespace korvo::format;

extern "C" {

int32_t slash_edit(io_context *ctx) { return end_record(ctx); }

int32_t H_edit(io_context *ctx) {
    const int64_t n = ctx->repeat;
    if (n < 0 || ctx->format_end - ctx->format_pos < n) return __TAVf2003_ioerr(ctx, 137);
    const char *s = ctx->format_pos;
    if (char_width(ctx->encoding) == 1) {
        if (int32_t rc = ioctx_put_chars(ctx, s, n)) return rc;
    } else {
        // Bytes are widened without sign here: 0xE9 is stored as 0x00E9, where ioctx_put_chars()
        // would give 0xFFE9.
        for (int64_t i = 0; i < n; ++i)
            if (int32_t rc = ioctx_put_unit(ctx, static_cast<unsigned char>(s[i]))) return rc;
    }
    ctx->format_pos += n;
    return 0;
}

}  // extern "C"
