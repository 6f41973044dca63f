// F and E text of a double under ROUND=NEAREST and PROCESSOR_DEFINED, built
// from one correctly rounded digit conversion (nearest_digits.h): the fast
// route of real output.  Under the other rounding modes the exact
// formatters produce the text instead.
//
// The routines here are what __TAVf2003_d_format_F and __TAVf2003_d_format_E
// export; the output editing calls them directly.
#ifndef KORVO_SRC_DECIMAL_FAST_TEXT_H
#define KORVO_SRC_DECIMAL_FAST_TEXT_H

#include <cstdint>

#include "korvo/records.h"

namespace korvo::decimal {

// Statuses of fast_format_E besides 0 (and a result of the exact formatter).
inline constexpr int32_t kStatusScaleFactor = 102;
inline constexpr int32_t kStatusExponentTooLarge = 103;

// Fraction digits that fast_format_F converts when the caller takes the
// zeros beyond them as owed: further digits of a double below 1 that are
// not zero lie deeper, and are left to the exact route.
inline constexpr int32_t kFastFractionDigits = 344;
// Significant digits that fast_format_E converts; the digits asked for
// beyond them are written as zeros.
inline constexpr int32_t kFastSignificantDigits = 41;

// Whether the rounding mode is one the fast route serves.
constexpr bool fast_rounding(uint32_t round) { return round == 0 || round == 4; }

// Spells an infinity or NaN x for the width w: the long spelling
// ("Infinity") when it fits a fixed width, or for no fixed width (w <= 0)
// when long_unbounded is set; else the short one ("Inf") when it fits; else
// w asterisks.  No padding.  Returns the number of characters (at most 9).
int64_t spell_inf_nan(char *out, int64_t w, double x, uint32_t sign_mode, bool long_unbounded);

// Moves text[0, len) to the right end of w characters, blanks in front;
// returns the new length (len when it is not below w).
int64_t right_justify(char *text, int64_t len, int64_t w);

// The F text of x without padding (an infinity or NaN spelled for the width
// w), the zero before the decimal symbol left out for w = 0 and when the
// text with the owed zeros would be one character wider than w > 0.  With
// `owed` given, at most kFastFractionDigits fraction digits are converted
// and *owed receives the number of further '0' characters that belong after
// the text.  Under the other rounding modes (and when the scale factor takes
// the value past the range of a double) the exact formatter's text, without
// the blanks around it.  A text longer than `size` ends the process.
// Returns the length of the text.
int32_t fast_F_text(const edit_operands *ops, const real_mode *mode, char *buffer, int64_t size,
                    int32_t *owed, double x);

// The F text of finite x as fast_F_text gives it, under ROUND=UP, DOWN,
// ZERO or COMPATIBLE, from the nearest digits (directed_digits.h), for no
// scale factor and at most kFastFractionDigits fraction digits; -1 when the
// digits cannot be decided that way and the exact route must give them.
int32_t directed_F_text(const edit_operands *ops, const real_mode *mode, char *buffer, int64_t size,
                        double x);

// __TAVf2003_d_format_F: fast_F_text, with an infinity or NaN right-justified
// in w characters; a width beyond `size` ends the process.
int32_t fast_format_F(const edit_operands *ops, const real_mode *mode, char *buffer, int64_t size,
                      int32_t *owed, double x);

// The E text of x (letter 'E' or 'D'): w characters, or the minimal text
// for w = 0.  Returns its length, or 0 with *status set (kStatusScaleFactor,
// kStatusExponentTooLarge, or the exact formatter's result).
int32_t fast_format_E(const edit_operands *ops, const real_mode *mode, char letter, char *buffer,
                      int64_t size, int32_t *status, double x);

}  // namespace korvo::decimal

#endif  // KORVO_SRC_DECIMAL_FAST_TEXT_H
