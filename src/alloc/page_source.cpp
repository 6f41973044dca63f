// Fresh memory from the system, one anonymous private mapping per request,
// with its pages' colour recorded.
#include <sys/mman.h>

#include <cerrno>

#include "alloc/front.h"
#include "alloc/page_colours.h"
#include "alloc/poison.h"
#include "korvo/alloc.h"
#include "korvo/diag.h"

using namespace korvo::alloc;

namespace {

// Transparent huge pages are 2 MiB on x86-64; only a 2 MiB-aligned 2 MiB
// range inside a mapping can become one.
constexpr uint64_t huge_page_bytes = uint64_t{2} << 20;

bool holds_huge_page(const void *p, uint64_t n) {
    uint64_t start = reinterpret_cast<uint64_t>(p);
    uint64_t first = (start + huge_page_bytes - 1) & ~(huge_page_bytes - 1);
    return first + huge_page_bytes <= start + n;
}

// A category's mapping longer than a tail chunk holds a huge block, which a
// program allocates to fill.  Its pages are asked to be huge pages, and for a
// block of a size that the huge list keeps when it comes back, its pages are
// faulted in now, in one call, instead of one fault for each page as the
// program first writes it.  Both are only hints: where the system declines
// them, the pages arrive on first use as in any other mapping.  The caller's
// errno is kept.
void prepare_huge_block(void *p, uint64_t n) {
    int saved = errno;
    if (holds_huge_page(p, n)) madvise(p, n, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    if (n <= at_once_size) madvise(p, n, MADV_POPULATE_WRITE);
#endif
    errno = saved;
}

bool holds_huge_block(uint64_t n, int32_t colour) {
    bool category = colour == ordinary_colour || colour == allocatable_colour || colour == pointer_colour;
    return category && n > static_cast<uint64_t>(chunk_bytes);
}

}  // namespace

namespace korvo::alloc {

bool map_adjoining(char *at, uint64_t length, int32_t colour) {
#ifdef MAP_FIXED_NOREPLACE
    int saved = errno;
    void *p = mmap(at, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    errno = saved;
    if (p == MAP_FAILED) return false;
    // A system that does not know the flag takes the address as a hint only.
    if (p != at || !set_colour(p, length, colour)) {
        if (munmap(p, length) != 0) __TAVf2003_crash("Impossible failure from freemem");
        return false;
    }
    prepare_huge_block(p, length);
    return true;
#else
    (void)at, (void)length, (void)colour;
    return false;
#endif
}

}  // namespace korvo::alloc

extern "C" void *__TAVf2003_getmem(uint64_t length, int32_t colour) {
    void *p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    if (colour == colour_table_colour) return p;
    if (set_colour(p, length, colour)) {
        if (holds_huge_block(length, colour)) prepare_huge_block(p, length);
        return p;
    }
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
