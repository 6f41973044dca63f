// Free huge blocks (whole pages, 262 144 bytes and more) of a category, kept
// for reuse on two lists: by address, to merge neighbours, and by recency,
// to reuse the newest and give back the oldest.
#ifndef KORVO_ALLOC_HUGE_BLOCKS_H
#define KORVO_ALLOC_HUGE_BLOCKS_H

#include <cstdint>

namespace korvo::alloc {

inline constexpr int64_t huge_threshold = 262144;
inline constexpr uint64_t keep_limit = 8388608;
inline constexpr uint64_t at_once_size = 33554431;
inline constexpr uint64_t low_water_mark = 2097152;

// Lives inside the free block it describes.
struct huge_record {
    huge_record *next;   // by address
    huge_record *older;  // by recency: given back earlier
    huge_record *newer;
    char *address;
    uint64_t size;
};

struct huge_list {
    huge_record *by_address;
    huge_record *oldest;
    huge_record *newest;
    int64_t total;
};

// The system page size, read on first use.
uint64_t page_size();

// A block of `rounded` bytes (a multiple of the page size) from the list,
// or null when none fits.
char *huge_take(uint64_t rounded, huge_list *h);

// Takes back the block [a, a + s), s rounded up to whole pages.
void huge_deallocate(char *a, int64_t s, huge_list *h);

}  // namespace korvo::alloc

#endif
