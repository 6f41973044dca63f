#ifndef KORVO_ALLOC_H
#define KORVO_ALLOC_H

#include "korvo/records.h"

KORVO_EXTERN_C_BEGIN

/* Allocation: a block of `size` bytes, 16-byte aligned, or null when the
 * system refuses more memory.  Never cleared.  The `l` and `z` forms use
 * only the size and behave as the plain form of their category. */
KORVO_API void *__TAVf2003_oAlloc(int64_t size);
KORVO_API void *__TAVf2003_loAlloc(int64_t size, ...);
KORVO_API void *__TAVf2003_zoAlloc(int64_t size);
KORVO_API void *__TAVf2003_lzoAlloc(int64_t size, ...);
KORVO_API void *__TAVf2003_aAlloc(int64_t size);
KORVO_API void *__TAVf2003_laAlloc(int64_t size, ...);
KORVO_API void *__TAVf2003_zaAlloc(int64_t size);
KORVO_API void *__TAVf2003_lzaAlloc(int64_t size, ...);
KORVO_API void *__TAVf2003_pAlloc(int64_t size);
KORVO_API void *__TAVf2003_lpAlloc(int64_t size, ...);
KORVO_API void *__TAVf2003_zpAlloc(int64_t size);
KORVO_API void *__TAVf2003_lzpAlloc(int64_t size, ...);

/* Release, sized with the request size given at allocation. */
KORVO_API void __TAVf2003_oDeAlloc(void *addr, int64_t size);
KORVO_API void __TAVf2003_loDeAlloc(void *addr, int64_t size, int32_t line, const char *file);
KORVO_API void __TAVf2003_aDeAlloc(void *addr, int64_t size);
KORVO_API void __TAVf2003_laDeAlloc(const char *file, int32_t line, void *addr, int64_t size);
/* Ordinary or allocatable, by the colour of the block's pages. */
KORVO_API void __TAVf2003_oaDeAlloc(void *addr, int64_t size);
KORVO_API void __TAVf2003_loaDeAlloc(void *addr, int64_t size, int32_t line, const char *file);
/* Checked release of a POINTER target: stores 5 in *stat (when given) for
 * memory that was never allocated, else reports and terminates. */
KORVO_API void __TAVf2003_pDeAlloc(void *addr, int64_t size, int32_t *stat);
KORVO_API void __TAVf2003_lpDeAlloc(void *addr, int64_t size, int32_t *stat, int32_t line, const char *file);

/* Resizes an ordinary block from elem_size * old_count to
 * elem_size * new_count bytes, keeping its contents. */
KORVO_API void *__TAVf2003_ReAlloc(void *addr, int64_t elem_size, int64_t old_count, int64_t new_count);
KORVO_API void *__TAVf2003_line_ReAlloc(void *addr, int64_t elem_size, int64_t old_count, int64_t new_count);

/* Page source and page colours (1 ordinary, 2 allocatable, 3 pointer,
 * 4 released, 5 colour table, 6 misc node, 0 unrecorded, 7 unknown or
 * mixed). */
KORVO_API void *__TAVf2003_getmem(uint64_t length, int32_t colour);
KORVO_API int32_t __TAVf2003_freemem(void *addr, uint64_t length);
KORVO_API int32_t __TAVf2003_pagecolour(const void *addr, int64_t length);

/* Pool heads: quick list i holds free blocks of 16 (i + 1) bytes linked
 * through their first 8 bytes; the tail is the unused end of the current
 * chunk. */
KORVO_API extern void *__TAVf2003_ordinary_ql2[KORVO_QUICK_LISTS];
KORVO_API extern void *__TAVf2003_allocatable_ql2[KORVO_QUICK_LISTS];
KORVO_API extern void *__TAVf2003_pointer_ql2[KORVO_QUICK_LISTS];
KORVO_API extern pool_tail __TAVf2003_ordinary_tail2;
KORVO_API extern pool_tail __TAVf2003_allocatable_tail2;
KORVO_API extern pool_tail __TAVf2003_pointer_tail2;
/* Unused by the library; zero. */
KORVO_API extern void *__TAVf2003_ordinary_ql[KORVO_OLD_QUICK_LISTS];
KORVO_API extern void *__TAVf2003_allocatable_ql[KORVO_OLD_QUICK_LISTS];
KORVO_API extern pool_tail __TAVf2003_ordinary_tail;
KORVO_API extern pool_tail __TAVf2003_allocatable_tail;

/* Settings for compiled code; the library does not consult them. */
KORVO_API extern int32_t __TAVf2003_show_dangling;
KORVO_API extern int32_t __TAVf2003_fast_deallocation_allowed;

KORVO_EXTERN_C_END

#endif /* KORVO_ALLOC_H */
