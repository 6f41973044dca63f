// Real input: F, E, D, G (and EN, ES) fields read into singles, doubles and
// double-doubles, correctly rounded in the statement's ROUND mode whatever
// the caller's floating-point rounding mode.
//
// A field is scanned once in place.  Its leading significant digits go to
// the fast conversion, which decides most values from a short product; the
// others are converted exactly from all their digits by the
// decimal-to-binary conversion, and a single item is rounded once from that
// exact value.
#ifndef KORVO_FORMAT_READ_REAL_H
#define KORVO_FORMAT_READ_REAL_H

#include <cstdint>

#include "korvo/records.h"

namespace korvo::format {

// Reads the current edit's field (w characters, d implied decimal places,
// scale factor k) into *out.  Returns 0 or a condition code; on 138, 139,
// 140 and 215 nothing is stored, a pending end of record is raised after
// the value is stored.
int32_t read_real_single(io_context *ctx, float *out);
int32_t read_real_double(io_context *ctx, double *out);
// The pair (hi, lo) whose sum is the value, stepped in a directed ROUND
// mode so that rounding it to a double in that mode gives the correctly
// rounded double.
int32_t read_real_pair(io_context *ctx, double out[2]);

// The double conversion under the statement's modes.
int32_t input_format_F(io_context *ctx, double *out);

}  // namespace korvo::format

#endif  // KORVO_FORMAT_READ_REAL_H
