#ifndef KORVO_DIAG_H
#define KORVO_DIAG_H

#include "korvo/records.h"

KORVO_EXTERN_C_BEGIN

/* Reports catalogue message `number` with its insertions at a source
 * position and terminates (rterr) or returns (rterr1). */
KORVO_API __attribute__((noreturn)) void __TAVf2003_rterr(const char *file, int32_t line, int32_t number, ...);
KORVO_API void __TAVf2003_rterr1(const char *file, int32_t line, int32_t number, ...);
/* Reports catalogue message `number` without a position and terminates. */
KORVO_API __attribute__((noreturn)) void __TAVf2003_rtcrash(int32_t number, ...);

/* Reports an internal impossibility (printf-style text) and terminates. */
KORVO_API __attribute__((noreturn, format(printf, 1, 2))) void __TAVf2003_crash(const char *format, ...);

/* Selects the language of messages and of the error prefix: 1 Japanese,
 * every other value English. */
KORVO_API void __TAVf2003_rt_set_language(int32_t language);

KORVO_EXTERN_C_END

#endif /* KORVO_DIAG_H */
