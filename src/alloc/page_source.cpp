// Fresh memory from the system, one anonymous private mapping per request,
// with its pages' colour recorded.
#include <sys/mman.h>

#include "alloc/page_colours.h"
#include "alloc/poison.h"
#include "korvo/alloc.h"
#include "korvo/diag.h"

using namespace korvo::alloc;

extern "C" void *__TAVf2003_getmem(uint64_t length, int32_t colour) {
    void *p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    if (colour == colour_table_colour) return p;
    if (set_colour(p, length, colour)) return p;
    if (munmap(p, length) != 0) __TAVf2003_crash("Impossible failure from freemem");
    return nullptr;
}

extern "C" int32_t __TAVf2003_freemem(void *address, uint64_t length) {
    // The shadow of the range outlives the mapping; a later mapping at the
    // same address must not inherit our marks.
    unpoison(address, length);
    if (munmap(address, length) != 0) __TAVf2003_crash("Impossible failure from freemem");
    set_colour(address, length, released_colour);
    return 1;
}
