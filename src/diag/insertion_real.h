// The real-number insertions of a message: `$F` (a double) and `$G` (a
// double-double).  Both take the F0.1 form for moderate values and the
// 1PE13.6E3 form (1PE14.6E3 for values that are not positive) beyond them.
//
// `$F` is edited by the fast F and E texts (round to nearest), `$G` by the
// exact double-double formatters.
#ifndef KORVO_SRC_DIAG_INSERTION_REAL_H
#define KORVO_SRC_DIAG_INSERTION_REAL_H

#include <cstdio>

#include "korvo/records.h"

namespace korvo::diag {

// `$F`: the F form while -1e20 < x < 1e20 or x is infinite or NaN.
void write_real_insertion(FILE *stream, message_sink *sink, double x);

// `$G`: the same forms with the limit 1e30, tested on the high part.
void f_or_string_putdd(FILE *stream, message_sink *sink, double high, double low);

}  // namespace korvo::diag

#endif  // KORVO_SRC_DIAG_INSERTION_REAL_H
