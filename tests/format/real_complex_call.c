/* COMPLEX(4) items passed the way a Fortran compiler passes them by value:
 * as a C float _Complex. */
#include <complex.h>

#include "korvo/format.h"

int32_t write_complex_as_compiled(io_context *ctx, float re, float im, int dusty) {
    /* The parts laid out as the complex value is (real part first); the
     * CMPLXF macro is not there with every C compiler. */
    union {
        float parts[2];
        float _Complex z;
    } value = {{re, im}};
    const float _Complex z = value.z;
    return dusty ? __TAVf2003_dusty_fmt_write_c(ctx, z) : __TAVf2003_fmt_write_c(ctx, z);
}
