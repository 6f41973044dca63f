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

/* The context of the array write in progress, from the array call to the
 * call that fetches its characters. */
KORVO_API extern io_context __tmp_ioctx;

/* Copies the characters of the last array call (pos bytes, records ended by
 * newlines) to `out` and releases the buffer.  Returns 0. */
KORVO_API int64_t __TAVf2003_get_written_data(void *a1, void *a2, void *a3, void *out, void *a5);

/* ---- Internal files ------------------------------------------------------ */

/* Describes the character scalar at addr, len characters of kind cdtype
 * (10 one byte, 21 and 22 two bytes, 23 four bytes), as a file of one
 * record. */
KORVO_API void __TAVf2003_scalar_ifilex(ifile_desc *ifile, char *addr, int64_t len, int32_t cdtype);

/* Describes a character array of `rank` dimensions as a file whose records
 * are its elements in array element order.  desc is read as 64-bit words:
 * the base address, the element length in characters, one unused word, then
 * per dimension the extent, the byte stride and one unused word.  ifile must
 * have room for `rank` dimension entries. */
KORVO_API void __TAVf2003_array_ifilex(ifile_desc *ifile, int32_t rank, const int64_t *desc, int32_t cdtype);

/* Starts a formatted WRITE on an internal file: the context stores straight
 * into the variable, record by record.  Returns 0. */
KORVO_API int32_t __TAVf2003_write_ifile_line(const char *file, int32_t line, io_context *ctx, ifile_desc *ifile,
                                              char *iomsg, int64_t iomsg_len, uint32_t cond_flags);
KORVO_API int32_t __TAVf2003_write_ifile(io_context *ctx, ifile_desc *ifile, char *iomsg, int64_t iomsg_len,
                                         uint32_t cond_flags);
/* Ends the WRITE: blank-fills the current record (or hands the position
 * back to the parent statement of a child transfer).  Returns 0. */
KORVO_API int32_t __TAVf2003_end_write_ifile(io_context *ctx);

/* Starts a formatted READ on an internal file: the context reads the first
 * record in place.  0, or the end-of-file code of a file without records. */
KORVO_API int32_t __TAVf2003_read_internal_file_line(const char *file, int32_t line, io_context *ctx,
                                                     ifile_desc *ifile, char *iomsg, int64_t iomsg_len,
                                                     uint32_t cond_flags);
KORVO_API int32_t __TAVf2003_read_internal_file(io_context *ctx, ifile_desc *ifile, char *iomsg, int64_t iomsg_len,
                                                uint32_t cond_flags);
/* Ends the READ.  Returns 0. */
KORVO_API int32_t __TAVf2003_end_read_internal(io_context *ctx);

/* ---- end of internal files ------------------------------------------------ */

/* ---- Units and files ------------------------------------------------------ */

/* ---- end of units and files ------------------------------------------------ */

/* ---- External WRITE and the standard streams (this library's extensions) --- */

/* ---- end of external WRITE -------------------------------------------------- */

KORVO_EXTERN_C_END

#endif /* KORVO_IO_H */
