/* COMPLEX(4) items passed the way a Fortran compiler passes them by value:
 * as a C float _Complex. */
#include <complex.h>

#include "korvo/format.h"

int32_t write_complex_as_compiled(io_context *ctx, float re, float im, int dusty) {
    const float _Complex z = CMPLXF(re, im);
    return dusty ? __TAVf2003_dusty_fmt_write_c(ctx, z) : __TAVf2003_fmt_write_c(ctx, z);
}
