#ifndef KORVO_ALLOC_H
#define KORVO_ALLOC_H

#include "korvo/records.h"

KORVO_EXTERN_C_BEGIN

/* Allocation in the ordinary category (the library's own working memory). */
KORVO_API void *__TAVf2003_oAlloc(int64_t size);
KORVO_API void *__TAVf2003_zoAlloc(int64_t size);
KORVO_API void __TAVf2003_oDeAlloc(void *addr, int64_t size);

KORVO_EXTERN_C_END

#endif /* KORVO_ALLOC_H */
