// The allocation front: quick lists, tails, and the way from them to the
// misc store, the huge list and fresh chunks.
#include "alloc/front.h"

#include "alloc/page_colours.h"
#include "korvo/diag.h"

extern "C" {
void *__TAVf2003_ordinary_ql2[KORVO_QUICK_LISTS];
void *__TAVf2003_allocatable_ql2[KORVO_QUICK_LISTS];
void *__TAVf2003_pointer_ql2[KORVO_QUICK_LISTS];
pool_tail __TAVf2003_ordinary_tail2;
pool_tail __TAVf2003_allocatable_tail2;
pool_tail __TAVf2003_pointer_tail2;

// Heads of an older layout: exported for compiled code, never used here.
void *__TAVf2003_ordinary_ql[KORVO_OLD_QUICK_LISTS];
void *__TAVf2003_allocatable_ql[KORVO_OLD_QUICK_LISTS];
pool_tail __TAVf2003_ordinary_tail;
pool_tail __TAVf2003_allocatable_tail;
}

namespace korvo::alloc {
namespace {

misc_node *ordinary_misc, *allocatable_misc, *pointer_misc;
huge_list ordinary_huge, allocatable_huge, pointer_huge;
bool first_allocation = true;

void map_first_tail(pool_tail *tail, int32_t colour) {
    void *chunk = __TAVf2003_getmem(chunk_bytes, colour);
    if (chunk == nullptr) return;
    tail->next = static_cast<char *>(chunk);
    tail->remaining = chunk_bytes;
    poison(chunk, chunk_bytes);
}

// Searches the store for b bytes, then lets a root that has lost all its
// entries to merges hand over to its only child.
char *search_store(int64_t b, const category &cat) {
    if (*cat.misc == nullptr) return nullptr;
    int underflow = 0;
    char *block = try_misc_allocate(b, *cat.misc, &underflow);
    misc_node *root = *cat.misc;
    if (root->count == 0 && root->first_child != nullptr) {
        ++misc_shapes.root_collapses;
        *cat.misc = root->first_child;
        __TAVf2003_freemem(root, node_block_bytes);
    }
    return block;
}

// Moves the rest of the tail and every quick-list block into the store;
// true when anything moved.
bool hand_over(const category &cat) {
    bool moved = false;
    pool_tail *tail = cat.tail;
    if (tail->remaining > 0) {
        misc_deallocate(tail->next, tail->remaining, cat.misc);
        moved = true;
    }
    tail->next = nullptr;
    tail->remaining = 0;
    for (int32_t k = 1; k <= size_classes; ++k) {
        void *p = cat.quick[k - 1];
        cat.quick[k - 1] = nullptr;
        while (p != nullptr) {
            unpoison(p, sizeof(void *));
            void *next = *static_cast<void **>(p);
            misc_deallocate(static_cast<char *>(p), k * granule, cat.misc);
            moved = true;
            p = next;
        }
    }
    return moved;
}

void *allocate_huge(int64_t s, uint64_t b, const category &cat) {
    uint64_t pg = page_size();
    uint64_t rounded = (b + pg - 1) / pg * pg;
    if (rounded > static_cast<uint64_t>(INT64_MAX)) return nullptr;  // beyond any address space
    void *p = huge_take(rounded, cat.huge);
    if (p == nullptr) p = huge_take_extended(rounded, cat.colour, cat.huge);
    if (p == nullptr) p = __TAVf2003_getmem(rounded, cat.colour);
    if (p == nullptr) return nullptr;
    huge_handed_out(rounded, cat.huge);
    hand_out(p, static_cast<size_t>(s), rounded);
    return p;
}

}  // namespace

const category ordinary_pools{__TAVf2003_ordinary_ql2, &__TAVf2003_ordinary_tail2, &ordinary_misc, &ordinary_huge,
                              ordinary_colour};
const category allocatable_pools{__TAVf2003_allocatable_ql2, &__TAVf2003_allocatable_tail2, &allocatable_misc,
                                 &allocatable_huge, allocatable_colour};
const category pointer_pools{__TAVf2003_pointer_ql2, &__TAVf2003_pointer_tail2, &pointer_misc, &pointer_huge,
                             pointer_colour};

bool first_allocation_pending() { return first_allocation; }

void *allocate(int64_t s, const category &cat) {
    if (first_allocation) {
        map_first_tail(&__TAVf2003_ordinary_tail2, ordinary_colour);
        map_first_tail(&__TAVf2003_pointer_tail2, pointer_colour);
        map_first_tail(&__TAVf2003_allocatable_tail2, allocatable_colour);
        first_allocation = false;
    }
    if (s < 0) __TAVf2003_crash("Impossible negative allocation (please report this bug).");
    uint64_t n = s == 0 ? 1 : (static_cast<uint64_t>(s) + 15) / 16;
    if (n <= static_cast<uint64_t>(size_classes)) {
        void **head = &cat.quick[n - 1];
        if (void *p = *head) {
            unpoison(p, sizeof(void *));
            *head = *static_cast<void **>(p);
            hand_out(p, static_cast<size_t>(s), n * granule);
            return p;
        }
    }
    uint64_t b = n * granule;
    if (b >= static_cast<uint64_t>(huge_threshold)) return allocate_huge(s, b, cat);

    auto bytes = static_cast<int64_t>(b);
    pool_tail *tail = cat.tail;
    if (tail->remaining >= bytes) {
        char *p = tail->next;
        tail->next += bytes;
        tail->remaining -= static_cast<int32_t>(bytes);
        hand_out(p, static_cast<size_t>(s), b);
        return p;
    }
    char *p = search_store(bytes, cat);
    // The store may still be empty: ranges it had no node block for are dropped.
    if (p == nullptr && hand_over(cat) && *cat.misc != nullptr) {
        maybe_coalesce(*cat.misc);
        p = search_store(bytes, cat);
    }
    if (p == nullptr) {
        auto *chunk = static_cast<char *>(__TAVf2003_getmem(chunk_bytes, cat.colour));
        if (chunk == nullptr) return nullptr;
        tail->next = chunk + bytes;
        tail->remaining = chunk_bytes - static_cast<int32_t>(bytes);
        poison(tail->next, tail->remaining);
        p = chunk;
    }
    hand_out(p, static_cast<size_t>(s), b);
    return p;
}

void release_slow(void *p, int64_t s, const category &cat) {
    if (s == 0) {
        quick_push(p, 1, cat);
        return;
    }
    // The block goes back to the path that served it, which its rounded
    // size decides: 262 129 to 262 143 bytes round to 262 144 and were
    // served whole pages from the huge path.
    int64_t b = (s + 15) / 16 * granule;
    if (b < huge_threshold) {
        auto *block = static_cast<char *>(p);
        pool_tail *tail = cat.tail;
        if (block + b == tail->next) {
            tail->next = block;
            tail->remaining += static_cast<int32_t>(b);
            poison(block, b);
        } else {
            misc_deallocate(block, b, cat.misc);
        }
        return;
    }
    huge_deallocate(static_cast<char *>(p), s, cat.huge);
}

}  // namespace korvo::alloc
