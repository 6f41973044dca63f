#ifndef KORVO_FORMAT_H
#define KORVO_FORMAT_H

#include "korvo/records.h"

KORVO_EXTERN_C_BEGIN

/* ---- I/O context modes, format establishment and walking ---------------- */

/* Changeable modes of the statement: each keyword is a Fortran character
 * value (address, length); a null address leaves its mode alone.  0 or the
 * I/O condition code. */
KORVO_API int32_t __TAVf2003_set_ioctx(io_context *ctx, const char *blank, int64_t blank_len,
                                       const char *decimal, int64_t decimal_len, const char *pad,
                                       int64_t pad_len, const char *round, int64_t round_len,
                                       const char *delim, int64_t delim_len, const char *sign,
                                       int64_t sign_len);
KORVO_API int32_t __TAVf2003_set_ioctx_advance(io_context *ctx, const char *value, int64_t value_len);
KORVO_API void __TAVf2003_set_ioctx_nonadvancing(io_context *ctx);
KORVO_API int32_t __TAVf2003_set_ioctx_size(io_context *ctx, int64_t *size_var);
KORVO_API int32_t __TAVf2003_set_ioctx_async(io_context *ctx);

/* Status of the field being read, raised after the item. */
KORVO_API void __TAVf2003_clear_field_status(io_context *ctx);
KORVO_API int32_t __TAVf2003_get_field_status(io_context *ctx);

/* 1 when the Fortran string value equals the upper-case keyword, ignoring
 * case and trailing blanks of value; 0 otherwise. */
KORVO_API int32_t __TAVf2003_str_eq_keyw(const char *value, int64_t value_len, const char *keyword);

/* Establishes a format for the statement (mode 1 input, 2 output) and walks
 * it to its first data edit: as text, or as an edit list (compiling text,
 * falling back to the text form for a negative mode or a colon). */
KORVO_API int32_t __TAVf2003_establish_format(io_context *ctx, const char *fmt, int64_t len, int32_t mode);
KORVO_API int32_t __TAVf2003_establish_format_internal(io_context *ctx, const char *fmt, int64_t len,
                                                       int32_t mode);

/* Format walks: text and edit-list families. */
KORVO_API int32_t __TAVf2003_maybe_next_edit(io_context *ctx, int32_t mode);
KORVO_API int32_t __TAVf2003_definitely_next_edit(io_context *ctx, int32_t mode);
KORVO_API int32_t __TAVf2003_maybe_next_iedit(io_context *ctx, int32_t mode);
KORVO_API int32_t __TAVf2003_definitely_next_iedit(io_context *ctx, int32_t mode);
KORVO_API int32_t __TAVf2003_next_edit_is_DT(io_context *ctx, int32_t mode, int32_t *result);

/* Class of each edit-list code: the base code of a data edit, 26 for the
 * codes that end a walk without one, 0 otherwise. */
KORVO_API extern const uint32_t __TAVf2003_edit_table[144];

/* Control edits: the end of a record, format reversion, H and string text. */
KORVO_API int32_t slash_edit(io_context *ctx);
KORVO_API int32_t revert(io_context *ctx);
KORVO_API int32_t H_edit(io_context *ctx);

/* ---- end of the modes, establishment and walking section ------------------ */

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

/* ---- Real output -------------------------------------------------------- */

/* Real and complex item output under the next data edit descriptor: F, E,
 * D, ES, EN, G (G0 included) in both families; the dusty family also writes
 * the item's bytes under A and its bit pattern under B, O and Z.  An edit
 * without a width takes the item's default width (25.16 for a double, 15.7
 * for a single; EN one digit fewer).  _d a double, _r a float, _dc a
 * complex of two doubles passed as its two parts, _c a COMPLEX(4) passed by
 * value as a C float _Complex (real part first).  0 or the condition code;
 * the format advances only on success, and a complex item whose real part
 * fails does not go on to its imaginary part. */
KORVO_API int32_t __TAVf2003_fmt_write_d(io_context *ctx, double x);
KORVO_API int32_t __TAVf2003_fmt_write_r(io_context *ctx, float x);
KORVO_API int32_t __TAVf2003_fmt_write_dc(io_context *ctx, double re, double im);
KORVO_API int32_t __TAVf2003_fmt_write_c(io_context *ctx, _Complex float z);
KORVO_API int32_t __TAVf2003_dusty_fmt_write_d(io_context *ctx, double x);
KORVO_API int32_t __TAVf2003_dusty_fmt_write_r(io_context *ctx, float x);
KORVO_API int32_t __TAVf2003_dusty_fmt_write_dc(io_context *ctx, double re, double im);
KORVO_API int32_t __TAVf2003_dusty_fmt_write_c(io_context *ctx, _Complex float z);

/* F editing and E editing of x under the operands ops into the record of
 * ctx, in the statement's rounding, sign and decimal modes.  0 or the
 * condition code (102: a scale factor out of range for E; 103: an exponent
 * of four digits without Ee). */
KORVO_API int32_t __TAVf2003_format_F(io_context *ctx, const edit_operands *ops, double x);
KORVO_API int32_t __TAVf2003_format_E(io_context *ctx, const edit_operands *ops, double x);

/* ---- end of real output --------------------------------------------------- */

/* ---- Item input ----------------------------------------------------------- */

/* The next character of the field being read: with *remaining characters of
 * it unread, *ch receives the character (one signed byte, or a 16- or 32-bit
 * unit by the encoding) and *remaining drops by one; past the record end a
 * blank under PAD='YES', else what the underflow routine brings.  With none
 * unread, *ch is 0.  Returns 0 or the underflow routine's code. */
KORVO_API int32_t __TAVf2003_get_within_field(io_context *ctx, int32_t *remaining, int32_t *ch);

/* A editing of len bytes of character storage at var under the current
 * width (the last len characters of a wider field, blanks after a narrower
 * one).  0 or a condition code. */
KORVO_API int32_t __TAVf2003_input_format_A(io_context *ctx, char *var, int64_t len);

/* The double (single) of a double-double read under the ROUND mode of the
 * statement (UP, DOWN, ZERO, NEAREST, COMPATIBLE).  0, or for the single
 * the overflow condition 215. */
KORVO_API int32_t __TAVf2003_io_round_dd_to_d(io_context *ctx, const double *dd, double *out);
KORVO_API int32_t __TAVf2003_io_round_dd_to_r(io_context *ctx, const double *dd, float *out);

/* Item input under the next data edit descriptor, correctly rounded in the
 * statement's ROUND mode.  The standard family accepts I, B, O, Z, G for
 * integers, L, G for logicals and F, E, EN, ES, D, G for reals; the dusty
 * family also accepts A for every item (the item's bytes as characters) and
 * walks both forms of a format.  Edits without a width take the default
 * widths of output.  Suffixes: i1, i2, i, i4 integers and l1, l2, l, l4
 * logicals of 1, 2, 4, 8 bytes; r, d single and double; c, dc their complex
 * (two parts, two edits); dd a double-double (hi, lo) and ddc its complex.
 * 0 or a condition code. */
KORVO_API int32_t __TAVf2003_fmt_read_i1(io_context *ctx, int8_t *item);
KORVO_API int32_t __TAVf2003_fmt_read_i2(io_context *ctx, int16_t *item);
KORVO_API int32_t __TAVf2003_fmt_read_i(io_context *ctx, int32_t *item);
KORVO_API int32_t __TAVf2003_fmt_read_i4(io_context *ctx, int64_t *item);
KORVO_API int32_t __TAVf2003_fmt_read_l1(io_context *ctx, int8_t *item);
KORVO_API int32_t __TAVf2003_fmt_read_l2(io_context *ctx, int16_t *item);
KORVO_API int32_t __TAVf2003_fmt_read_l(io_context *ctx, int32_t *item);
KORVO_API int32_t __TAVf2003_fmt_read_l4(io_context *ctx, int64_t *item);
KORVO_API int32_t __TAVf2003_fmt_read_r(io_context *ctx, float *item);
KORVO_API int32_t __TAVf2003_fmt_read_d(io_context *ctx, double *item);
KORVO_API int32_t __TAVf2003_fmt_read_c(io_context *ctx, float *item);
KORVO_API int32_t __TAVf2003_fmt_read_dc(io_context *ctx, double *item);
KORVO_API int32_t __TAVf2003_fmt_read_dd(io_context *ctx, double *item);
KORVO_API int32_t __TAVf2003_fmt_read_ddc(io_context *ctx, double *item);
KORVO_API int32_t __TAVf2003_dusty_fmt_read_i1(io_context *ctx, int8_t *item);
KORVO_API int32_t __TAVf2003_dusty_fmt_read_i2(io_context *ctx, int16_t *item);
KORVO_API int32_t __TAVf2003_dusty_fmt_read_i(io_context *ctx, int32_t *item);
KORVO_API int32_t __TAVf2003_dusty_fmt_read_i4(io_context *ctx, int64_t *item);
KORVO_API int32_t __TAVf2003_dusty_fmt_read_l1(io_context *ctx, int8_t *item);
KORVO_API int32_t __TAVf2003_dusty_fmt_read_l2(io_context *ctx, int16_t *item);
KORVO_API int32_t __TAVf2003_dusty_fmt_read_l(io_context *ctx, int32_t *item);
KORVO_API int32_t __TAVf2003_dusty_fmt_read_l4(io_context *ctx, int64_t *item);
KORVO_API int32_t __TAVf2003_dusty_fmt_read_r(io_context *ctx, float *item);
KORVO_API int32_t __TAVf2003_dusty_fmt_read_d(io_context *ctx, double *item);
KORVO_API int32_t __TAVf2003_dusty_fmt_read_c(io_context *ctx, float *item);
KORVO_API int32_t __TAVf2003_dusty_fmt_read_dc(io_context *ctx, double *item);
KORVO_API int32_t __TAVf2003_dusty_fmt_read_dd(io_context *ctx, double *item);
KORVO_API int32_t __TAVf2003_dusty_fmt_read_ddc(io_context *ctx, double *item);

/* ---- end of item input ---------------------------------------------------- */

KORVO_EXTERN_C_END

#endif /* KORVO_FORMAT_H */
