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
    // Bytes of the category's huge blocks handed out and not yet back: the
    // list may hold that much more than the keep limit (see huge_deallocate).
    int64_t live;
};

// Counts a block of `rounded` bytes handed out from the list or fresh pages.
inline void huge_handed_out(uint64_t rounded, huge_list *h) { h->live += static_cast<int64_t>(rounded); }

// The system page size, read on first use.
uint64_t page_size();

// A block of `rounded` bytes (a multiple of the page size) from the list,
// or null when none fits.
char *huge_take(uint64_t rounded, huge_list *h);

// When no free block fits: the largest free block smaller than `rounded`,
// completed to `rounded` bytes by fresh pages mapped right below or right
// above it, or null when the list has none or the addresses next to it are
// taken.  Only the added pages are new to the program and the system has
// to clear only those; the block's own pages are reused as they are.
char *huge_take_extended(uint64_t rounded, int32_t colour, huge_list *h);

// Maps `length` fresh bytes at exactly `at`, with `colour` recorded; false
// when anything is mapped there already or the system refuses.
bool map_adjoining(char *at, uint64_t length, int32_t colour);

// Takes back the block [a, a + s), s rounded up to whole pages.  The list
// keeps what it holds while that is at most 8 MiB more than the blocks
// still live; beyond that, or for a block of 32 MiB and more, it gives the
// oldest blocks back until at most 2 MiB more than half the live bytes
// remain.  With no other huge block live these are the plain limits; a
// program that cycles several big arrays gets their memory back for the
// next ones instead of fresh pages that the system must clear.
void huge_deallocate(char *a, int64_t s, huge_list *h);

}  // namespace korvo::alloc

#endif
