#include "format/write_logical_char.h"

#include <algorithm>

#include "format/context.h"
#include "format/walk.h"
#include "korvo/format.h"

namespace korvo::format {
namespace {

// Stores n bytes as characters; on 2- and 4-byte encodings each byte becomes
// one character by zero extension.
int32_t put_bytes(io_context *ctx, const char *bytes, int64_t n) {
    if (char_width(ctx->encoding) == 1) return ioctx_put_chars(ctx, bytes, n);
    for (int64_t i = 0; i < n; ++i)
        if (int32_t rc = ioctx_put_unit(ctx, static_cast<unsigned char>(bytes[i]))) return rc;
    return 0;
}

}  // namespace

int32_t format_L_width(io_context *ctx, int32_t value, int64_t w) {
    if (w < 1) return 0;
    if (int32_t rc = ioctx_put_repeated(ctx, ' ', w - 1)) return rc;
    return ioctx_putc(ctx, value != 0 ? 'T' : 'F');
}

int32_t format_L(io_context *ctx, int32_t value) { return format_L_width(ctx, value, ctx->w); }

}  // namespace korvo::format

extern "C" int32_t __TAVf2003_format_A(io_context *ctx, const char *chars, int64_t len) {
    using namespace korvo::format;
    // Compiled code calls this directly for a character item, so the move
    // that the walk left pending in front of the A edit is carried out here
    // (after an item entry point has done so, nothing is pending).
    if (int32_t rc = catch_up(ctx, MODE_OUTPUT)) return rc;
    if (ctx->w < 0) return 0;
    len = std::max<int64_t>(len, 0);
    const int64_t width = ctx->w == 0 ? len : ctx->w;
    if (len < width) {
        if (int32_t rc = ioctx_put_repeated(ctx, ' ', width - len)) return rc;
        return put_bytes(ctx, chars, len);
    }
    return put_bytes(ctx, chars, width);
}
