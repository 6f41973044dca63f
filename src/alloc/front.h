// The allocation front: per category the quick lists, the tail, the misc
// store and the huge list, and the routine that serves every category.
#ifndef KORVO_ALLOC_FRONT_H
#define KORVO_ALLOC_FRONT_H

#include <cstdint>

#include "alloc/huge_blocks.h"
#include "alloc/misc_store.h"
#include "alloc/poison.h"
#include "korvo/alloc.h"

namespace korvo::alloc {

inline constexpr int64_t granule = 16;
inline constexpr int32_t size_classes = KORVO_QUICK_LISTS;
inline constexpr int64_t largest_small = granule * size_classes;  // 1920
inline constexpr int32_t chunk_bytes = 1048576;

struct category {
    void **quick;  // 120 heads; head i holds blocks of 16 (i + 1) bytes
    pool_tail *tail;
    misc_node **misc;
    huge_list *huge;
    int32_t colour;
};

extern const category ordinary_pools, allocatable_pools, pointer_pools;

// Serves a request of s bytes from the pools of `cat`; null when the
// system refuses more memory.
void *allocate(int64_t s, const category &cat);

// The quick list of a request size: 0 for sizes 0 to 16 ... 119 for 1905 to
// 1920; sizes 0 and above 1920 (and negative ones) give 120 or more, so one
// unsigned compare picks the fast path.
inline uint64_t quick_index(int64_t s) { return (static_cast<uint64_t>(s) - 1) >> 4; }

inline void *quick_pop(int64_t s, const category &cat) {
    uint64_t i = quick_index(s);
    if (i < static_cast<uint64_t>(size_classes)) {
        void **head = &cat.quick[i];
        if (void *p = *head) {
            unpoison(p, sizeof(void *));
            *head = *static_cast<void **>(p);
            hand_out(p, static_cast<size_t>(s), (i + 1) * granule);
            return p;
        }
    }
    return allocate(s, cat);
}

// Unchecked release of a block of request size s.
void release_slow(void *p, int64_t s, const category &cat);

inline void quick_push(void *p, int64_t s, const category &cat) {
    uint64_t i = quick_index(s);
    if (i < static_cast<uint64_t>(size_classes)) {
        void **head = &cat.quick[i];
        unpoison(p, sizeof(void *));
        *static_cast<void **>(p) = *head;
        *head = p;
        poison(p, (i + 1) * granule);
        return;
    }
    release_slow(p, s, cat);
}

// For tests: whether the next allocation maps the first tails.
bool first_allocation_pending();

}  // namespace korvo::alloc

#endif
