// Storing characters into the record buffer of an I/O context.
//
// Positions count characters; the byte address of position p is
// record + p * width, where the width (1, 2 or 4 bytes) follows from the
// context's encoding.  Before a character is stored at a position equal to
// the capacity, the overflow routine is called; a nonzero result is handed
// back unchanged and nothing is stored.
#ifndef KORVO_FORMAT_CONTEXT_H
#define KORVO_FORMAT_CONTEXT_H

#include <cstdint>
#include <type_traits>

#include "korvo/records.h"

namespace korvo::format {

// Width in bytes of one character in the record buffer for an encoding code.
constexpr int char_width(int32_t encoding) {
    switch (encoding) {
        case 7:
        case 10:
        case 11:
            return 2;
        case 9:
            return 4;
        default:
            return 1;
    }
}

// The parent statement of a child data transfer (through the unit, or the
// internal file), or null.
inline io_context *parent_of(const io_context *ctx) {
    if (ctx->unit != nullptr) return ctx->unit->parent_ctx;
    if (ctx->ifile != nullptr) return ctx->ifile->parent_ctx;
    return nullptr;
}

// Stores one character at pos (sign-extended on 2- and 4-byte encodings)
// and advances pos.  0 or the overflow routine's code.
int32_t ioctx_putc(io_context *ctx, char c);

// Stores one code unit as it stands (truncated to the character width, not
// sign-extended) and advances pos.
int32_t ioctx_put_unit(io_context *ctx, uint32_t unit);

// Stores n characters of s (each as ioctx_putc would) in as few copies as
// the capacity allows.
int32_t ioctx_put_chars(io_context *ctx, const char *s, int64_t n);

// Stores the character c n times.
int32_t ioctx_put_repeated(io_context *ctx, char c, int64_t n);

// The bytes of a run of n characters at pos when the record has one-byte
// characters and room for all of them before its capacity; null otherwise
// (the run then goes through the stores above).  The caller fills the n
// bytes and advances pos by n.
inline char *room_for_run(io_context *ctx, int64_t n) {
    if (char_width(ctx->encoding) != 1 || ctx->pos < 0 || n > ctx->capacity - ctx->pos) return nullptr;
    return ctx->record + ctx->pos;
}

// Copies n bytes, 0 <= n <= 64, with a few overlapping fixed-size moves
// instead of a call.
inline void copy_short(char *dst, const char *src, int64_t n) {
    auto move = [](char *d, const char *s, auto size) {
        char tmp[decltype(size)::value];
        __builtin_memcpy(tmp, s, sizeof tmp);
        __builtin_memcpy(d, tmp, sizeof tmp);
    };
    using k8 = std::integral_constant<int, 8>;
    using k16 = std::integral_constant<int, 16>;
    using k32 = std::integral_constant<int, 32>;
    if (n >= 32) {
        move(dst, src, k32{});
        move(dst + n - 32, src + n - 32, k32{});
    } else if (n >= 16) {
        move(dst, src, k16{});
        move(dst + n - 16, src + n - 16, k16{});
    } else if (n >= 8) {
        move(dst, src, k8{});
        move(dst + n - 8, src + n - 8, k8{});
    } else {
        for (int64_t i = 0; i < n; ++i) dst[i] = src[i];
    }
}

// The put routine of a character sink whose context is an I/O context.
int32_t put_character(char_sink *sink, char c);

}  // namespace korvo::format

#endif  // KORVO_FORMAT_CONTEXT_H
