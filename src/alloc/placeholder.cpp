// Stand-in for the page-coloured allocator until it lands: plain malloc.
#include <cstdlib>

#include "korvo/alloc.h"

extern "C" {

void *__TAVf2003_oAlloc(int64_t size) { return std::aligned_alloc(16, size <= 0 ? 16 : (size + 15) & ~int64_t{15}); }
void *__TAVf2003_zoAlloc(int64_t size) { return __TAVf2003_oAlloc(size); }
void __TAVf2003_oDeAlloc(void *addr, int64_t) { std::free(addr); }
}
