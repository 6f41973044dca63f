#ifndef KORVO_DIAG_H
#define KORVO_DIAG_H

#include "korvo/records.h"

KORVO_EXTERN_C_BEGIN

/* Reports an internal impossibility (printf-style text) and terminates. */
KORVO_API __attribute__((noreturn, format(printf, 1, 2))) void __TAVf2003_crash(const char *format, ...);

KORVO_EXTERN_C_END

#endif /* KORVO_DIAG_H */
