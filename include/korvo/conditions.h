#ifndef KORVO_CONDITIONS_H
#define KORVO_CONDITIONS_H

#include "korvo/records.h"

KORVO_EXTERN_C_BEGIN

/* The code of the last I/O condition raised: 0 none, -1 end of file, -2 end
 * of record, 1 to 99 an operating-system error number, 100 to 266 an I/O
 * error of the library (message code + 276). */
KORVO_API extern int32_t __TAVf2003_iostat;

/* Raises I/O condition `code` for the statement of ctx and finishes the
 * statement.  When the statement handles the condition (END=, EOR=, ERR= or
 * IOSTAT= as cond_flags says) the message goes to its IOMSG= variable and
 * the code is returned; otherwise the message is reported at the statement's
 * source position and the program terminates.  The further arguments are the
 * insertions of the code's message; the codes -1, -2, 207, 209, 227, 228 and
 * 1 to 99 take the unit number from the statement instead. */
KORVO_API int32_t __TAVf2003_ioerr(io_context *ctx, int32_t code, ...);

/* Ends the program after an unhandled I/O condition of ctx's statement. */
KORVO_API __attribute__((noreturn)) void __TAVf2003_io_abort(io_context *ctx);

KORVO_EXTERN_C_END

#endif /* KORVO_CONDITIONS_H */
