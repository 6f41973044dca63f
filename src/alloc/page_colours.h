// The colour of every 4 KiB page the allocator maps, kept in a two-level
// table: a hash table of 256 MiB regions, each with a byte array of its
// 65 536 page colours.
#ifndef KORVO_ALLOC_PAGE_COLOURS_H
#define KORVO_ALLOC_PAGE_COLOURS_H

#include <cstdint>

#include "korvo/alloc.h"

namespace korvo::alloc {

enum colour : int32_t {
    uncoloured = 0,
    ordinary_colour = 1,
    allocatable_colour = 2,
    pointer_colour = 3,
    released_colour = 4,
    colour_table_colour = 5,
    misc_node_colour = 6,
    foreign_colour = 7,
};

inline constexpr int region_shift = 28;
inline constexpr uint64_t region_bytes = uint64_t{1} << region_shift;
inline constexpr int colour_page_shift = 12;
inline constexpr uint64_t colour_page_bytes = uint64_t{1} << colour_page_shift;
inline constexpr uint64_t pages_per_region = region_bytes / colour_page_bytes;  // 65 536
inline constexpr int top_slots = 4096;

struct top_slot {
    uint8_t *colours;  // the region's colour array; null: never used
    uint64_t base;     // the region's first address
};

// The region that the colour query found last: a release checks the
// colour of a block in the region it checked before, nearly always, and
// this spares it the probe.  A region's colour array stays the same while
// its slot lives; only the sweep empties slots, and it forgets the region.
struct region_memo {
    uint64_t base;  // never a region's base (low bits set) while empty
    const uint8_t *colours;
};

extern region_memo last_region;

// __TAVf2003_pagecolour (a, n), without a call for a range of at most one
// colour page in the region found last.
inline int32_t page_colour(const void *a, int64_t n) {
    auto addr = reinterpret_cast<uint64_t>(a);
    if ((addr & ~(region_bytes - 1)) == last_region.base && n <= static_cast<int64_t>(colour_page_bytes))
        return last_region.colours[(addr >> colour_page_shift) % pages_per_region];
    return __TAVf2003_pagecolour(a, n);
}

// Records colour c for every page of [a, a + n); 1 when done, 0 when the
// table has no room for a region of the range.
int set_colour(const void *a, uint64_t n, int32_t c);

// For tests: the table itself, and the mark of a slot whose region was
// given back entirely (probes walk past it, new regions may reuse it).
top_slot *top_index_for_tests();
uint8_t *emptied_slot_mark();
void sweep_for_tests();

}  // namespace korvo::alloc

#endif
