/*
 * Stores characters into the record at pos, widening them to the encoding's character size. Runs
 * that fit a one-byte record are filled directly; others are cut at the capacity, with the
 * overflow routine called between pieces. pos moves after a store, so a failure leaves it behind
 * the last character stored.
 */
#include "format/context.h"

#include <algorithm>
#include <cstring>

#include "korvo/conditions.h"

namespace korvo::format {
namespace {

// Makes room for at least one character at pos.  An overflow routine that
// reports success without growing the buffer would otherwise make the next
// store land outside it, so that case fails as a full buffer.
int32_t make_room(io_context *ctx) {
    if (ctx->pos < ctx->capacity) return 0;
    // Without an overflow routine the result counts as 0, and the check below raises 100.
    if (int32_t rc = ctx->overflow_cb != nullptr ? ctx->overflow_cb(ctx) : 0) return rc;
    if (ctx->pos >= ctx->capacity) return __TAVf2003_ioerr(ctx, 100);
    return 0;
}

// Unit must be as wide as the record's characters, since pos is scaled by its size. The byte 0xE9
// becomes 0xFFE9 in two bytes and 0xFFFFFFE9 in four.
template <typename Unit>
void store_units(io_context *ctx, const char *s, int64_t n) {
    Unit *dst = reinterpret_cast<Unit *>(ctx->record) + ctx->pos;
    for (int64_t i = 0; i < n; ++i) {
        // Sign extension of a (signed) character to the unit's width.
        Unit u = static_cast<Unit>(static_cast<int32_t>(static_cast<signed char>(s[i])));
        std::memcpy(dst + i, &u, sizeof u);
    }
}

// The caller guarantees that n characters fit between pos and the capacity.
void store(io_context *ctx, const char *s, int64_t n) {
    switch (char_width(ctx->encoding)) {
        case 1:
            std::memcpy(ctx->record + ctx->pos, s, static_cast<size_t>(n));
            break;
        case 2:
            store_units<uint16_t>(ctx, s, n);
            break;
        default:
            store_units<uint32_t>(ctx, s, n);
            break;
    }
    ctx->pos += n;
}

}  // namespace

int32_t ioctx_putc(io_context *ctx, char c) {
    if (int32_t rc = make_room(ctx)) return rc;
    store(ctx, &c, 1);
    return 0;
}

int32_t ioctx_put_unit(io_context *ctx, uint32_t unit) {
    if (int32_t rc = make_room(ctx)) return rc;
    // Computed after make_room(), whose overflow routine may change pos or the buffer.
    char *dst = ctx->record + ctx->pos * char_width(ctx->encoding);
    switch (char_width(ctx->encoding)) {
        case 1:
            *dst = static_cast<char>(unit);
            break;
        case 2: {
            uint16_t u = static_cast<uint16_t>(unit);
            std::memcpy(dst, &u, sizeof u);
            break;
        }
        default:
            std::memcpy(dst, &unit, sizeof unit);
            break;
    }
    ++ctx->pos;
    return 0;
}

int32_t ioctx_put_chars(io_context *ctx, const char *s, int64_t n) {
    if (n <= 0) return 0;
    if (char *dst = room_for_run(ctx, n)) {
        std::memcpy(dst, s, static_cast<size_t>(n));
        ctx->pos += n;
        return 0;
    }
    while (n > 0) {
        if (int32_t rc = make_room(ctx)) return rc;
        // At least 1, because make_room() succeeded. With pos 78, capacity 80 and n = 5, two
        // characters are stored before the overflow routine is called for the other three.
        int64_t run = std::min(n, ctx->capacity - ctx->pos);
        store(ctx, s, run);
        s += run;
        n -= run;
    }
    return 0;
}

int32_t ioctx_put_repeated(io_context *ctx, char c, int64_t n) {
    if (n <= 0) return 0;
    if (char *dst = room_for_run(ctx, n)) {
        std::memset(dst, c, static_cast<size_t>(n));
        ctx->pos += n;
        return 0;
    }
    char chunk[64];
    std::memset(chunk, c, sizeof chunk);
    while (n > 0) {
        // A run of 150 goes out as 64, 64 and 22.
        int64_t run = std::min<int64_t>(n, sizeof chunk);
        if (int32_t rc = ioctx_put_chars(ctx, chunk, run)) return rc;
        n -= run;
    }
    return 0;
}

int32_t put_character(char_sink *sink, char c) {
    return ioctx_putc(static_cast<io_context *>(sink->context), c);
}

}  // namespace korvo::format
