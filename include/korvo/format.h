#ifndef KORVO_FORMAT_H
#define KORVO_FORMAT_H

#include "korvo/records.h"

KORVO_EXTERN_C_BEGIN

/* ---- Integer, logical and character output ----------------------------- */

/* Writes n asterisks (none when n is not positive): the field of a value
 * that does not fit its width.  0 or the overflow routine's code. */
KORVO_API int32_t __TAVf2003_stars(io_context *ctx, int64_t n);

/* Writes value in decimal as "%ld" would, with a terminating zero byte, into
 * buffer (room for 21 bytes); returns the number of characters. */
KORVO_API int32_t __TAVf2003_putlls(int64_t value, char *buffer);

/* A editing of len characters (one byte each) under the current width. */
KORVO_API int32_t __TAVf2003_format_A(io_context *ctx, const char *chars, int64_t len);

/* Item output under the next data edit descriptor.  The standard family
 * accepts I, B, O, Z, G for integers and L, G for logicals; the dusty family
 * also accepts A for both and B, O, Z for logicals, gives descriptors without
 * a width a default width, and walks both forms of a format.  The suffix
 * names the kind: none 4 bytes, 1 one byte, 2 two bytes, 4 eight bytes. */
KORVO_API int32_t __TAVf2003_fmt_write_i1(io_context *ctx, int32_t value);
KORVO_API int32_t __TAVf2003_fmt_write_i2(io_context *ctx, int16_t value);
KORVO_API int32_t __TAVf2003_fmt_write_i(io_context *ctx, int32_t value);
KORVO_API int32_t __TAVf2003_fmt_write_i4(io_context *ctx, int64_t value);
KORVO_API int32_t __TAVf2003_fmt_write_l1(io_context *ctx, int8_t value);
KORVO_API int32_t __TAVf2003_fmt_write_l2(io_context *ctx, int16_t value);
KORVO_API int32_t __TAVf2003_fmt_write_l(io_context *ctx, int32_t value);
KORVO_API int32_t __TAVf2003_fmt_write_l4(io_context *ctx, int64_t value);
KORVO_API int32_t __TAVf2003_dusty_fmt_write_i1(io_context *ctx, int32_t value);
KORVO_API int32_t __TAVf2003_dusty_fmt_write_i2(io_context *ctx, int16_t value);
KORVO_API int32_t __TAVf2003_dusty_fmt_write_i(io_context *ctx, int32_t value);
KORVO_API int32_t __TAVf2003_dusty_fmt_write_i4(io_context *ctx, int64_t value);
KORVO_API int32_t __TAVf2003_dusty_fmt_write_l1(io_context *ctx, int8_t value);
KORVO_API int32_t __TAVf2003_dusty_fmt_write_l2(io_context *ctx, int16_t value);
KORVO_API int32_t __TAVf2003_dusty_fmt_write_l(io_context *ctx, int32_t value);
KORVO_API int32_t __TAVf2003_dusty_fmt_write_l4(io_context *ctx, int64_t value);

/* ---- end of integer, logical and character output ------------------------ */

KORVO_EXTERN_C_END

#endif /* KORVO_FORMAT_H */
