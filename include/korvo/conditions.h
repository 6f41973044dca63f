#ifndef KORVO_CONDITIONS_H
#define KORVO_CONDITIONS_H

#include "korvo/records.h"

KORVO_EXTERN_C_BEGIN

/* The code of the last I/O condition raised. */
KORVO_API extern int32_t __TAVf2003_iostat;

/* Raises an I/O condition for the statement of ctx: returns the code when the
 * statement handles it, otherwise reports it and terminates. */
KORVO_API int32_t __TAVf2003_ioerr(io_context *ctx, int32_t code, ...);

KORVO_EXTERN_C_END

#endif /* KORVO_CONDITIONS_H */
