#ifndef KORVO_DIAG_H
#define KORVO_DIAG_H

#include <stdarg.h>

#include "korvo/records.h"

KORVO_EXTERN_C_BEGIN

/* ------------------------------------------------------------------------
 * Reporting and termination.
 *
 * A report is one line on __TAVf2003_runtime_error_file (standard error
 * while that is still null): the prefix "Runtime Error: " in the language
 * set, the source position ("file, line n: " or "file:") when a file name is
 * given, and catalogue message `number` with its insertions.  A fatal report
 * then ends the program: "Program terminated by fatal error", the traceback
 * of the active program units, the I/O shutdown and abort().
 * ------------------------------------------------------------------------ */

/* The stream that receives every report; compiled code may replace it. */
KORVO_API extern FILE *__TAVf2003_runtime_error_file;

/* Reports message `number` at a source position and terminates (rterr) or
 * returns (rterr1, rterr1v). */
KORVO_API __attribute__((noreturn)) void __TAVf2003_rterr(const char *file, int32_t line, int32_t number,
                                                          ...);
KORVO_API void __TAVf2003_rterr1(const char *file, int32_t line, int32_t number, ...);
KORVO_API void __TAVf2003_rterr1v(const char *file, int32_t line, int32_t number, va_list args);
/* Reports message `number` after the prefix (rtcrash) or alone (rtcrash2),
 * and terminates. */
KORVO_API __attribute__((noreturn)) void __TAVf2003_rtcrash(int32_t number, ...);
KORVO_API __attribute__((noreturn)) void __TAVf2003_rtcrash2(int32_t number, ...);
/* Reports an internal impossibility (printf-style text, cut to 9 999
 * characters) and terminates. */
KORVO_API __attribute__((noreturn, format(printf, 1, 2))) void __TAVf2003_crash(const char *format, ...);

/* Begins a report (the prefix only); the caller writes its message with
 * __TAVf2003_rtmsg or __TAVf2003_rtmsg_nocrlf. */
KORVO_API void __TAVf2003_rtmsg_start(void);
/* Writes message `number` without prefix, with or without a newline. */
KORVO_API void __TAVf2003_rtmsg(int32_t number, ...);
KORVO_API void __TAVf2003_rtmsg_nocrlf(int32_t number, ...);
KORVO_API void __TAVf2003_rtmsg_file_nocrlf(FILE *stream, int32_t number, ...);
/* Writes message `number` into the character variable (buffer, length):
 * the text from its first character, blanks after it, cut when too long. */
KORVO_API void __TAVf2003_rtstring(char *buffer, int64_t length, int32_t number, ...);
KORVO_API void __TAVf2003_rtstringv(char *buffer, int64_t length, int32_t number, va_list args);

/* ------------------------------------------------------------------------
 * Program-unit tracking, traceback and exit procedures.
 * ------------------------------------------------------------------------ */

/* Source file and line of the running program unit; null and 0 on entry to
 * a unit until compiled code sets them.  Line 0 means no position known. */
KORVO_API extern const char *__TAVf2003_filename;
KORVO_API extern int32_t __TAVf2003_lineno;

/* Entry to and exit from a program unit: the caller's position is saved on
 * entry and restored on exit. */
KORVO_API void __TAVf2003_enter_pu(const char *name);
KORVO_API void __TAVf2003_exit_pu(void);
/* Releases the whole stack of saved positions. */
KORVO_API void __TAVf2003_delete_gline_stack(void);
/* Writes the traceback, newest unit first, to `stream`. */
KORVO_API void __TAVf2003_dump_gline_stack(FILE *stream);

/* Registers an exit procedure for the normal shutdown: 1, or 0 when no
 * memory was available. */
KORVO_API int32_t __TAVf2003_atexit(void (*proc)(void));
/* Hands the list over (newest first) and leaves it empty; the caller runs
 * each procedure and releases its node (16 bytes). */
KORVO_API atexit_proc_node *__TAVf2003_get_and_clear_atexit_procs(void);
/* Empties the list without running or releasing anything. */
KORVO_API void __TAVf2003_clear_atexit_procs(void);

/* ------------------------------------------------------------------------
 * Message catalogue.
 * ------------------------------------------------------------------------ */

/* Selects the language of messages and of the error prefix: 1 Japanese,
 * every other value English. */
KORVO_API void __TAVf2003_rt_set_language(int32_t language);

KORVO_EXTERN_C_END

#endif /* KORVO_DIAG_H */
