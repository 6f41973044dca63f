#ifndef KORVO_DECIMAL_H
#define KORVO_DECIMAL_H

#include "korvo/records.h"

KORVO_EXTERN_C_BEGIN

/* ------------------------------------------------------------------------
 * Extended real arithmetic.  A freal is an exact binary fixed-point number
 * (34 words, bit i of word k weighing 2^(64k + i - 1088)); every operation
 * is exact except division (truncated at 2^-1088) and the rounding back to
 * double and double-double (to nearest, ties to even).
 * ------------------------------------------------------------------------ */

/* Loading: x := d, x := hi + lo, x := w. */
KORVO_API void __TAVf2003_d_to_freal(freal *x, double d);
KORVO_API void __TAVf2003_dd_to_freal(freal *x, double hi, double lo);
KORVO_API void __TAVf2003_word_to_freal(uint64_t w, freal *x);

/* Rounding back: d := x; out := nearest (hi, lo); rem := x - hi - lo. */
KORVO_API void __TAVf2003_freal_to_d(const freal *x, double *d);
KORVO_API void __TAVf2003_freal_to_dd(const freal *x, double out[2]);
KORVO_API void __TAVf2003_freal_to_dd_and_remainder(const freal *x, double out[2], double *rem);

/* Signed addition and subtraction. */
KORVO_API void __TAVf2003_add_fr_to_fr(freal *a, const freal *b);               /* a := a + b */
KORVO_API void __TAVf2003_sub_fr_from_fr(freal *a, const freal *b);             /* a := a - b */
KORVO_API void __TAVf2003_fr_plus_fr(const freal *a, const freal *b, freal *r); /* r := a + b */
KORVO_API void reverse_sub_fr_to_fr(freal *a, const freal *b);                  /* a := b - a */
KORVO_API void __TAVf2003_add_packed_fr_to_fr(freal *a, const packed_freal *p);   /* a := a + p */
KORVO_API void __TAVf2003_sub_packed_fr_from_fr(freal *a, const packed_freal *p); /* a := a - p */

/* a := a * m (m != 0). */
KORVO_API void __TAVf2003_multiply_fr_by_i32(freal *a, int32_t m);

/* q := a / b truncated toward zero at 2^-1088: 1 done, 0 failed (b zero or
 * the quotient too large).  q may be a or b; the destructive form uses a
 * and b as work space. */
KORVO_API int32_t __TAVf2003_fr_div_fr(freal *q, const freal *a, const freal *b);
KORVO_API int32_t __TAVf2003_fr_div_fr_destructive(freal *q, freal *a, freal *b);

/* Comparisons; the packed forms take a non-negative left operand. */
KORVO_API int32_t __TAVf2003_fr_le_fr(const freal *a, const freal *b);
KORVO_API int32_t __TAVf2003_fr_le_pfr(const freal *a, const packed_freal *p);
KORVO_API int32_t __TAVf2003_fr_lt_pfr(const freal *a, const packed_freal *p);
KORVO_API int32_t __TAVf2003_fr_eq_zero(const freal *x);

/* ------------------------------------------------------------------------
 * Decimal scaling, power tables and logarithm.
 * ------------------------------------------------------------------------ */

/* x := |x| * 10^k, k >= 0, exact. */
KORVO_API void __TAVf2003_decimal_scale_fr(freal *x, int32_t k);
/* x := x / 10^min(k, 616) truncated at 2^-1088; 1 done, 0 failed. */
KORVO_API int32_t __TAVf2003_decimal_scale_fr_down(freal *x, int32_t k);
/* The k with 10^k <= x < 10^(k+1) for 1 <= x < 10^309, searched from the
 * estimate e (-1 <= e <= 308); -666666 for a zero. */
KORVO_API int32_t __TAVf2003_freal_exponent10(const freal *x, int32_t e);
/* log10(x) to a few units in the last place. */
KORVO_API double __TAVf2003_log10d(double x);

/* 10^(2^i) and 10^(-2^i), i = 0..8, as significands truncated to 64 bits. */
KORVO_API extern const ext_double __TAVf2003_tenpow[9];
KORVO_API extern const ext_double __TAVf2003_negtenpow[9];
/* ln(1 + j/64), j = 0..64: lead (a multiple of 2^-24) plus tail. */
KORVO_API extern const double __TAVf2003_ln_lead_table[65];
KORVO_API extern const double __TAVf2003_ln_tail_table[65];

/* ------------------------------------------------------------------------
 * Binary to decimal: correctly rounded F and E fields of a double-double
 * under every ROUND mode, and the spelling of infinities and NaNs.
 * ------------------------------------------------------------------------ */

/* The F field of hi + lo under ops and mode: built in buffer (size
 * characters) when buffer is given, else delivered through sink.  Returns 0,
 * 100 (the buffer cannot hold the field) or the sink's status. */
KORVO_API int32_t __TAVf2003_dd_format_F(char *buffer, char_sink *sink, const edit_operands *ops,
                                         const real_mode *mode, int64_t size, double hi, double lo);
/* The E field (letter 'E' or 'D') or the engineering EN field (letter 'N').
 * Returns 0, 100 (the buffer cannot hold the field), 102 or the condition
 * result for a scale factor out of range, or the sink's status. */
KORVO_API int32_t __TAVf2003_dd_format_E(char *buffer, char_sink *sink, const edit_operands *ops,
                                         const real_mode *mode, char letter, int64_t size, double hi,
                                         double lo);
/* Infinity or NaN x in the width ops->w, through sink or, with a null sink,
 * at the cursor.  Returns 0, 8 (no room at the cursor) or the sink's status. */
KORVO_API int32_t __TAVf2003_format_inf_or_nan(char_sink *sink, buffer_cursor *cursor, const edit_operands *ops,
                                               const real_mode *mode, double x);
/* Removes and returns the decimal digit of x at 10^j (x < 10^(j+1)); x keeps
 * x mod 10^j.  A negative j aborts. */
KORVO_API int32_t __TAVf2003_significant_digit_removed(freal *x, int32_t j);

/* ------------------------------------------------------------------------
 * Decimal to binary: the correctly rounded conversion of a decimal text to
 * a double-double, and the small routines of the real input side.
 * ------------------------------------------------------------------------ */

/* Converts the decimal number in text (NUL-terminated), or read through the
 * reader when text is null, to out = (hi, lo): hi is the value rounded to
 * nearest, lo the rest rounded to nearest; under a directed ROUND mode of
 * the reader the pair is stepped so that rounding it to a double in that
 * mode gives the correctly rounded double.  Returns 0 (converted), 1 (no
 * storage), 2 (sign alone), 3 (invalid character or no digit), 4 (second
 * decimal symbol), 5 (exponent without digits), 6 (overflow), 7 (underflow
 * to zero), 9 (the reader's result field is set) or the reader's failure. */
KORVO_API int32_t __TAVf2003_atodd(const char *text, dd_reader *reader, double out[2]);

/* The neighbour of x toward the sign of s; a zero s stops the program. */
KORVO_API double __TAVf2003_nearest_d(double x, double s);
KORVO_API float __TAVf2003_nearest_f(float x, float s);
KORVO_API float __TAVf2003_nearest_r(float x, double s);
/* One step of the double-double (x_hi, x_lo) toward the sign of s. */
KORVO_API dd __TAVf2003_nearest_dd(double x_hi, double x_lo, double s);

/* The e with x = f * 2^e, 0.5 <= |f| < 1; 0 for a zero, 2147483647 for an
 * infinity or NaN. */
KORVO_API int32_t __TAVf2003_exponent_d(const double *p);
/* x * 2^n with a single rounding. */
KORVO_API double __TAVf2003_scale_d(int32_t n, double x);

/* Extended doubles (64-bit significand, binary exponent). */
KORVO_API ext_double __TAVf2003_i4_to_ed(int64_t v);
KORVO_API void __TAVf2003_reduce_exponent_by_7(ext_double *p);
KORVO_API double __TAVf2003_ed_to_d(ext_double x);
KORVO_API void __TAVf2003_multiply_ed(ext_double *p, uint64_t m, int32_t e);

/* ---- Fast F and E text of a double (NEAREST and PROCESSOR_DEFINED) -------- */

/* The F text of x under ops (w, d, k) and mode into buffer (size
 * characters): right-justified in w characters for w > 0, minimal for w <= 0
 * (F0.d drops the zero before the decimal symbol).  Correctly rounded to
 * nearest, ties to even; the scale factor multiplies x in rounded double
 * steps (the exact route when the product leaves the range of a double).
 * With owed given, at most 344 fraction digits are converted and *owed
 * receives the count of '0' characters that follow the text.  Other rounding
 * modes take the exact formatter's text.  A text that does not fit size
 * ends the process.  Returns the length of the text. */
KORVO_API int32_t __TAVf2003_d_format_F(const edit_operands *ops, const real_mode *mode, char *buffer,
                                        int64_t size, int32_t *owed, double x);
/* The E text (letter 'E' or 'D') of x: w characters, or the minimal text for
 * w = 0; at most 41 significant digits are converted, further ones are
 * zeros.  Returns the length, or 0 with *status 102 (scale factor out of
 * range), 103 (exponent of four digits without Ee) or the exact formatter's
 * result. */
KORVO_API int32_t __TAVf2003_d_format_E(const edit_operands *ops, const real_mode *mode, char letter,
                                        char *buffer, int64_t size, int32_t *status, double x);

/* ---- end of fast F and E text ------------------------------------------------ */

KORVO_EXTERN_C_END

#endif /* KORVO_DECIMAL_H */
