// The exported allocation, release and resizing entry points of the three
// categories.
#include <algorithm>
#include <cstring>

#include "alloc/front.h"
#include "alloc/page_colours.h"
#include "korvo/alloc.h"
#include "korvo/diag.h"

using namespace korvo::alloc;

extern "C" {

int32_t __TAVf2003_show_dangling = 0;
int32_t __TAVf2003_fast_deallocation_allowed = 1;

// The four ordinary entry points share one set of pools, so a block from any of them can go back
// through either ordinary release. The allocatable and pointer groups below work the same way,
// each with its own pools.
void *__TAVf2003_oAlloc(int64_t size) { return quick_pop(size, ordinary_pools); }
// The arguments after size are accepted and ignored.
void *__TAVf2003_loAlloc(int64_t size, ...) { return quick_pop(size, ordinary_pools); }
void *__TAVf2003_zoAlloc(int64_t size) { return quick_pop(size, ordinary_pools); }
void *__TAVf2003_lzoAlloc(int64_t size, ...) { return quick_pop(size, ordinary_pools); }
void *__TAVf2003_aAlloc(int64_t size) { return quick_pop(size, allocatable_pools); }
void *__TAVf2003_laAlloc(int64_t size, ...) { return quick_pop(size, allocatable_pools); }
void *__TAVf2003_zaAlloc(int64_t size) { return quick_pop(size, allocatable_pools); }
void *__TAVf2003_lzaAlloc(int64_t size, ...) { return quick_pop(size, allocatable_pools); }
void *__TAVf2003_pAlloc(int64_t size) { return quick_pop(size, pointer_pools); }
void *__TAVf2003_lpAlloc(int64_t size, ...) { return quick_pop(size, pointer_pools); }
void *__TAVf2003_zpAlloc(int64_t size) { return quick_pop(size, pointer_pools); }
void *__TAVf2003_lzpAlloc(int64_t size, ...) { return quick_pop(size, pointer_pools); }

// The size comes from the caller and is passed on as given, so it has to match the allocation.
void __TAVf2003_oDeAlloc(void *addr, int64_t size) { quick_push(addr, size, ordinary_pools); }
void __TAVf2003_loDeAlloc(void *addr, int64_t size, int32_t, const char *) {
    quick_push(addr, size, ordinary_pools);
}
void __TAVf2003_aDeAlloc(void *addr, int64_t size) { quick_push(addr, size, allocatable_pools); }
// Takes file and line first, unlike the ordinary form, which takes them last. Neither uses them.
void __TAVf2003_laDeAlloc(const char *, int32_t, void *addr, int64_t size) {
    quick_push(addr, size, allocatable_pools);
}

// For callers that don't know the category: the colour of the block's pages decides. Every colour
// but ordinary takes the allocatable path.
void __TAVf2003_oaDeAlloc(void *addr, int64_t size) {
    if (page_colour(addr, size) == ordinary_colour)
        __TAVf2003_oDeAlloc(addr, size);
    else
        __TAVf2003_aDeAlloc(addr, size);
}

void __TAVf2003_loaDeAlloc(void *addr, int64_t size, int32_t line, const char *file) {
    if (page_colour(addr, size) == ordinary_colour)
        __TAVf2003_loDeAlloc(addr, size, line, file);
    else
        __TAVf2003_laDeAlloc(file, line, addr, size);
}

}  // extern "C"

namespace {

// Message number of a failed pointer release, 0 when the block is released
// or the failure went to the stat variable.
int32_t release_pointer(void *addr, int64_t size, int32_t *stat) {
    // The all-ones low word is what an undefined pointer holds.
    if (reinterpret_cast<uintptr_t>(addr) == 0xFFFFFFFFu) return 49;
    // Only a block on pointer pages is pushed back; the other colours become a message number or a
    // status.
    switch (page_colour(addr, size)) {
        case pointer_colour:
            quick_push(addr, size, pointer_pools);
            return 0;
        case uncoloured:
        case ordinary_colour:
        case foreign_colour:
            if (stat == nullptr) return 50;
            *stat = 5;
            // Returning 0 keeps the callers from raising an error, as the program asked for a
            // status. Messages 49, 51 and 52 are returned even when stat is given.
            return 0;
        case allocatable_colour:
            return 51;
        case released_colour:
            return 52;
        default:
            return 49;
    }
}

// Block sizes as the resizing sees them: request sizes rounded to 16 bytes,
// whole pages for huge blocks.
int64_t granules(int64_t bytes) { return (bytes + 15) / 16 * 16; }
// With 4096-byte pages, 5000 bytes become 8192.
int64_t whole_pages(int64_t bytes) {
    auto pg = static_cast<int64_t>(page_size());
    return (bytes + pg - 1) / pg * pg;
}
int64_t block_bytes(int64_t rounded) { return rounded >= huge_threshold ? whole_pages(rounded) : rounded; }

// A byte count of e times m, or -1 when it cannot be a block's size.
int64_t product(int64_t e, int64_t m) {
    int64_t bytes;
    // The -1 covers products that don't fit in 64 bits. A negative product that does fit means a
    // negative factor and stops the program on the next line.
    if (__builtin_mul_overflow(e, m, &bytes)) return -1;
    if (bytes < 0) __TAVf2003_crash("Impossible negative allocation (please report this bug).");
    // The upper half of the range is refused so that rounding up to 16 bytes or to a page can't
    // overflow afterwards.
    if (bytes > INT64_MAX / 2) return -1;
    return bytes;
}

// The in-place results of resize end here, so hand_out learns both the bytes requested and the
// full block size, for example 20 and 32.
void *keep(void *p, int64_t used, int64_t rounded) {
    hand_out(p, static_cast<size_t>(used), static_cast<size_t>(block_bytes(rounded)));
    return p;
}

// Tries to keep the block where it is, by reusing its slack, giving back its end or growing into
// the region's tail. When none applies, it allocates, copies and releases.
void *resize(void *p, int64_t e, int64_t m, int64_t n) {
    int64_t old_bytes = product(e, m), new_bytes = product(e, n);
    if (old_bytes < 0 || new_bytes < 0) __TAVf2003_rtcrash(155);
    int64_t old_size = granules(old_bytes);
    // A result of zero bytes still gets one 16-byte granule.
    int64_t new_size = new_bytes == 0 ? 16 : granules(new_bytes);
    char *block = static_cast<char *>(p);
    if (p != nullptr) {
        if (old_size == new_size) return keep(p, new_bytes, new_size);
        if (new_size < old_size) {
            if (new_size >= huge_threshold) {
                int64_t old_pages = whole_pages(old_size), new_pages = whole_pages(new_size);
                if (old_pages == new_pages) return keep(p, new_bytes, new_size);
                // The surplus is split off only if it is large enough to be a huge block itself. A
                // smaller one falls through to the copy below.
                if (old_pages - new_pages >= huge_threshold) {
                    huge_deallocate(block + new_pages, old_pages - new_pages, ordinary_pools.huge);
                    return keep(p, new_bytes, new_size);
                }
            } else if (old_size < huge_threshold) {
                // Shrinking 96 bytes to 40 keeps 48 and gives the 48 behind them to the misc list.
                misc_deallocate(block + new_size, old_size - new_size, ordinary_pools.misc);
                return keep(p, new_bytes, new_size);
            }
        } else if (old_size >= huge_threshold) {
            if (whole_pages(old_size) == whole_pages(new_size)) return keep(p, new_bytes, new_size);
        } else if (new_size < huge_threshold) {
            pool_tail *tail = ordinary_pools.tail;
            // Growth in place needs the block to end exactly where the unused tail begins, and the
            // tail to hold the difference.
            if (block + old_size == tail->next && tail->remaining >= new_size - old_size) {
                tail->next = block + new_size;
                tail->remaining -= static_cast<int32_t>(new_size - old_size);
                return keep(p, new_bytes, new_size);
            }
        }
    }
    void *q = __TAVf2003_oAlloc(new_size);
    if (q == nullptr) __TAVf2003_rtcrash(155);
    if (p == nullptr) return q;
    // Bytes past the old request size were never the caller's.
    std::memcpy(q, p, static_cast<size_t>(std::min(old_bytes, new_bytes)));
    // Released only after the copy, since the pool may reuse the memory from then on.
    __TAVf2003_oDeAlloc(p, old_size);
    return q;
}

}  // namespace

extern "C" {

// Has no source position to report; the line form below adds file and line to the same message.
void __TAVf2003_pDeAlloc(void *addr, int64_t size, int32_t *stat) {
    if (int32_t message = release_pointer(addr, size, stat)) __TAVf2003_rtcrash(message);
}

void __TAVf2003_lpDeAlloc(void *addr, int64_t size, int32_t *stat, int32_t line, const char *file) {
    if (int32_t message = release_pointer(addr, size, stat)) __TAVf2003_rterr(file, line, message);
}

// Both counts are multiplied by elem_size. old_count has to be the block's real count, because the
// old size is worked out from it.
void *__TAVf2003_ReAlloc(void *addr, int64_t elem_size, int64_t old_count, int64_t new_count) {
    return resize(addr, elem_size, old_count, new_count);
}

void *__TAVf2003_line_ReAlloc(void *addr, int64_t elem_size, int64_t old_count, int64_t new_count) {
    return resize(addr, elem_size, old_count, new_count);
}

}  // extern "C"
