/* COMPLEX(4) items passed the way a Fortran compiler passes them by value:
 * as a C float _Complex. */
#include "korvo/format.h"

int32_t write_complex_as_compiled(io_context *ctx, float re, float im, int dusty) {
    float _Complex z;
    __real__ z = re;
    __imag__ z = im;
    return dusty ? __TAVf2003_dusty_fmt_write_c(ctx, z) : __TAVf2003_fmt_write_c(ctx, z);
}
