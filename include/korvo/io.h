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

/* The records of units 0 to 99, indexed by unit number. */
KORVO_API extern unit_record __TAVf2003_file_info[100];

/* One-time set-up of the I/O system (the unit lookups call it): makes
 * standard error the runtime error file and checks the context's layout. */
KORVO_API void f90_io_init(void);
/* Ends a run: the exit procedures newest first, then every connected unit
 * flushed and closed (scratch files deleted). */
KORVO_API void f90_io_finish(void);

/* Resolve a unit number (signed 64-bit) into ctx->unit and return it, null
 * when the number names no unit.  A statement on a unit that another one is
 * using stops the program (message 194) unless it is a child transfer.  The
 * data-transfer form marks the unit busy; the maybe form creates no record
 * for a unit of 100 or above that has none. */
KORVO_API unit_record *__TAVf2003_data_transfer_lock_unit(io_context *ctx, int64_t unit);
KORVO_API unit_record *__TAVf2003_aux_lock_unit(io_context *ctx, int64_t unit);
KORVO_API unit_record *__TAVf2003_aux_maybe_lock_unit(io_context *ctx, int64_t unit);
/* The record of a unit held in the lists (units of 100 and above, NEWUNIT
 * numbers outside the fixed slots), or null. */
KORVO_API unit_record *__TAVf2003_find_unit(int64_t unit);
/* Locks the connected unit whose file is `name` (trailing blanks ignored,
 * case significant); null and ctx unchanged when there is none. */
KORVO_API unit_record *__TAVf2003_find_unit_by_name(io_context *ctx, const char *name, int64_t name_len);

/* A new NEWUNIT number for a variable of type code `kind` (1, 2, 3, 14), or
 * -1 when none is free; and its release. */
KORVO_API int32_t __TAVf2003_newunit(int32_t kind);
KORVO_API void __TAVf2003_delete_newunit(int32_t unit);

/* Pseudo units of child transfers on internal files. */
KORVO_API int32_t __TAVf2003_child_ifile(ifile_desc *ifile);
KORVO_API void __TAVf2003_end_child_ifile(int32_t unit, ifile_desc *ifile);
KORVO_API ifile_desc *__TAVf2003_get_ifile(int64_t unit);

/* OPEN: 0 or the condition code.  recl is the address of the RECL= value or
 * null; newunit_var the NEWUNIT= variable of type code newunit_kind, or
 * null. */
KORVO_API int32_t __TAVf2003_openf4(const char *file, int32_t line, int64_t unit, void *newunit_var,
                                    int32_t newunit_kind, const char *name, int64_t name_len,
                                    const open_specs *specs, const int64_t *recl, char *iomsg, int64_t iomsg_len,
                                    uint32_t cond_flags);
/* Connects ctx->unit (the record of `unit`) as the specifiers say. */
KORVO_API int32_t __TAVf2003_open_filex1(io_context *ctx, int32_t unit, const char *name, int64_t name_len,
                                         const open_specs *specs, const int64_t *recl);

/* Preconnection settings: the prefix of the variables that name default
 * files ("FORT"), the POSITION= and BLANK= of a preconnection ("REWIND",
 * "NULL"), and the trace switch. */
KORVO_API extern char __TAVf2003_pcio_prefix[31];
KORVO_API extern char __TAVf2003_pcio_position[7];
KORVO_API extern char __TAVf2003_pcio_blank[5];
KORVO_API extern int32_t __TAVf2003_pcio_verbose;
/* Connects an unopened unit to its default file. */
KORVO_API int32_t __TAVf2003_preconnect_openf(int32_t unit, int32_t unformatted, io_context *ctx);

/* CLOSE and ENDFILE statements: 0 or the condition code. */
KORVO_API int32_t __TAVf2003_close4(const char *file, int32_t line, int64_t unit, const char *status,
                                    int64_t status_len, char *iomsg, int64_t iomsg_len, uint32_t cond_flags);
KORVO_API int32_t __TAVf2003_endfile4(const char *file, int32_t line, int64_t unit, char *iomsg,
                                      int64_t iomsg_len, uint32_t cond_flags);
/* Disconnects a record (deleting the file when `del` is non-zero): 0, a
 * system error number, or 172 for keeping a scratch file. */
KORVO_API int32_t __TAVf2003_force_closef(unit_record *record, int32_t del);
/* Cuts the record's file at the current position: 0 or an error number. */
KORVO_API int32_t __TAVf2003_truncate(int64_t unit, unit_record *record);
/* Writes out the record that nonadvancing output left pending. */
KORVO_API void __TAVf2003_partial_write(unit_record *record, int32_t newline);

/* Sequential formatted READ on a unit: binds ctx to the unit's record. */
KORVO_API int32_t __TAVf2003_read_seq4(const char *file, int32_t line, io_context *ctx, int64_t unit,
                                       const int64_t *pos, char *iomsg, int64_t iomsg_len, uint32_t cond_flags);
/* Ends it (SIZE=, the held record, the unit released).  Returns 0. */
KORVO_API int32_t __TAVf2003_end_read_sequential(io_context *ctx);

/* ---- end of units and files ------------------------------------------------ */

/* ---- External WRITE and the standard streams (this library's extensions) --- */

/* Sequential formatted WRITE on a unit, the counterpart of
 * __TAVf2003_read_seq4 with the same arguments: finds and locks the unit
 * (preconnecting one never opened), refuses a unit connected for READ
 * only (153), DIRECT access (150) or UNFORMATTED form (152), enters the
 * writing position (after reading, at the place where reading stopped; on a
 * stream file with POS=, at that byte, after writing out a pending record)
 * and binds ctx to the unit's record buffer.  A record that nonadvancing
 * output left pending is continued.  Compiled code then sets ADVANCE=,
 * establishes the format and calls the item entry points; each record ends
 * with a line feed.  A record longer than an explicit RECL= raises 100;
 * without RECL= the buffer grows.  A failing write of the file raises the
 * system's error number.  0 or the condition code. */
KORVO_API int32_t korvo_write_seq(const char *file, int32_t line, io_context *ctx, int64_t unit,
                                  const int64_t *pos, char *iomsg, int64_t iomsg_len, uint32_t cond_flags);
/* Ends the WRITE: an advancing statement writes its record and a line feed
 * (its furthest length, when a tab moved back); a nonadvancing one leaves
 * the record pending, for the next WRITE to continue and for a READ with
 * POS=, ENDFILE, CLOSE or the shutdown to write out.  0 or the condition
 * code of a failing write. */
KORVO_API int32_t korvo_end_write_sequential(io_context *ctx);

/* Start-up connection of the standard streams: unit 0 to standard error,
 * 5 to standard input and 6 to standard output (the C streams themselves,
 * so that C output and records keep their order), each unless it is
 * connected already or its preconnection variable (FORT00, FORT05, FORT06)
 * names a file.  The units are never closed (CLOSE flushes them) and are
 * flushed at shutdown.  A SIGPIPE left at its default action is ignored
 * from then on, so that output to a pipe without a reader raises EPIPE in
 * the statement instead of ending the process. */
KORVO_API void korvo_connect_standard_units(void);

/* ---- end of external WRITE -------------------------------------------------- */

KORVO_EXTERN_C_END

#endif /* KORVO_IO_H */
