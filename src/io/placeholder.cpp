// Stand-in for I/O condition raising until it lands: returns the code when
// the statement handles it, otherwise reports the bare code and aborts.
#include <cstdio>
#include <cstdlib>

#include "korvo/conditions.h"

extern "C" {

int32_t __TAVf2003_iostat;

int32_t __TAVf2003_ioerr(io_context *ctx, int32_t code, ...) {
    __TAVf2003_iostat = code;
    const uint32_t wanted = code == -1 ? KORVO_COND_END : code == -2 ? KORVO_COND_EOR : KORVO_COND_ERR;
    if (ctx != nullptr && (ctx->cond_flags & wanted) != 0) return code;
    std::fprintf(stderr, "Runtime Error: I/O condition %d\n", code);
    std::abort();
}
}
