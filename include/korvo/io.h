#ifndef KORVO_IO_H
#define KORVO_IO_H

#include "korvo/records.h"

KORVO_EXTERN_C_BEGIN


/* ---- Host-call array writer ---------------------------------------------- */

/* Formats the array described by the input block `in` (element type code,
 * count, the sender's I/O context, the rest of its format, the packed
 * elements) into a buffer on this side and stores the updated context (864
 * bytes) at `out`.  Returns 0, or the code of the first element that failed
 * or of a malformed block.  The other arguments are not used. */
KORVO_API int64_t __TAVf2003_wrap_fmt_write_array(void *a1, const void *in, void *a3, void *out, void *a5);

/* Copies the characters of the last array call (pos bytes, records ended by
 * newlines) to `out` and releases the buffer.  Returns 0. */
KORVO_API int64_t __TAVf2003_get_written_data(void *a1, void *a2, void *a3, void *out, void *a5);

KORVO_EXTERN_C_END

#endif /* KORVO_IO_H */
