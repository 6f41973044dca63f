// Huge free blocks: merging on release, newest-first reuse, and giving the
// oldest back to the system once too much is held.
#include "alloc/huge_blocks.h"

#include <unistd.h>

#include <algorithm>

#include "alloc/poison.h"
#include "korvo/alloc.h"
#include "korvo/diag.h"

namespace korvo::alloc {
namespace {

uint64_t pgsize = 0;

// A free block is poisoned except for its record, which the lists read.
void poison_free_block(const huge_record *r) {
    poison(r->address, r->size);
    unpoison(r, sizeof *r);
}

void unlink_recency(huge_record *r, huge_list *h) {
    (r->newer ? r->newer->older : h->newest) = r->older;
    (r->older ? r->older->newer : h->oldest) = r->newer;
}

void push_newest(huge_record *r, huge_list *h) {
    r->newer = nullptr;
    r->older = h->newest;
    (h->newest ? h->newest->newer : h->oldest) = r;
    h->newest = r;
}

// The link that points at `r` in the address list.
huge_record **address_link(huge_record *r, huge_list *h) {
    huge_record **link = &h->by_address;
    while (*link != r) link = &(*link)->next;
    return link;
}

huge_record *write_record(char *address, uint64_t size) {
    unpoison(address, sizeof(huge_record));
    auto *r = reinterpret_cast<huge_record *>(address);
    r->address = address;
    r->size = size;
    return r;
}

// Gives blocks back to the system, oldest first, until at most `low`
// bytes remain held.
void give_back(huge_list *h, int64_t low) {
    do {
        huge_record *r = h->oldest;
        // The record lives inside the block: read it before the unmapping.
        char *address = r->address;
        uint64_t size = r->size;
        unlink_recency(r, h);
        *address_link(r, h) = r->next;
        h->total -= static_cast<int64_t>(size);
        __TAVf2003_freemem(address, size);
    } while (h->oldest != nullptr && h->total > low);
}

[[noreturn]] void overlapping() { __TAVf2003_crash("huge_deallocate: overlapping free items"); }

}  // namespace

uint64_t page_size() {
    if (pgsize == 0) pgsize = static_cast<uint64_t>(getpagesize());
    return pgsize;
}

char *huge_take(uint64_t rounded, huge_list *h) {
    huge_record *r = h->newest;
    while (r && r->size != rounded && !(r->size > rounded + (huge_threshold - 1))) r = r->older;
    if (r == nullptr) return nullptr;
    char *address = r->address;
    uint64_t size = r->size;
    huge_record **link = address_link(r, h);
    huge_record *next = r->next;
    unlink_recency(r, h);
    h->total -= static_cast<int64_t>(rounded);
    if (size == rounded) {
        *link = next;
    } else {
        huge_record *rest = write_record(address + rounded, size - rounded);
        rest->next = next;
        *link = rest;
        push_newest(rest, h);
    }
    unpoison(address, rounded);
    return address;
}

char *huge_take_extended(uint64_t rounded, int32_t colour, huge_list *h) {
    // The largest few free blocks below the size, largest first: each needs
    // the fewest fresh pages, and a neighbour's mapping may be in the way.
    constexpr int tries = 4;
    huge_record *best[tries] = {};
    for (huge_record *c = h->by_address; c; c = c->next) {
        if (c->size >= rounded) continue;
        huge_record *carry = c;
        for (int i = 0; i < tries && carry != nullptr; ++i)
            if (best[i] == nullptr || carry->size > best[i]->size) std::swap(best[i], carry);
    }
    for (huge_record *r : best) {
        if (r == nullptr) break;
        char *start = r->address;
        uint64_t extra = rounded - r->size;
        char *block;
        if (reinterpret_cast<uintptr_t>(start) > extra && map_adjoining(start - extra, extra, colour))
            block = start - extra;
        else if (map_adjoining(start + r->size, extra, colour))
            block = start;
        else
            continue;
        *address_link(r, h) = r->next;
        unlink_recency(r, h);
        h->total -= static_cast<int64_t>(r->size);
        unpoison(block, rounded);
        return block;
    }
    return nullptr;
}

void huge_deallocate(char *a, int64_t s, huge_list *h) {
    uint64_t pg = page_size();
    uint64_t rounded = (static_cast<uint64_t>(s) + pg - 1) / pg * pg;
    char *end = a + rounded;
    huge_record **link = &h->by_address;
    while (*link && (*link)->address + (*link)->size < a) link = &(*link)->next;
    huge_record *n = *link;
    if (n && end >= n->address) {
        if (a == n->address + n->size) {
            huge_record *after = n->next;
            // The block must also end before the next free block starts.
            if (after && after->address < end) overlapping();
            n->size += rounded;
            if (after && after->address == end) {
                n->size += after->size;
                n->next = after->next;
                unlink_recency(after, h);
            }
        } else if (end == n->address) {
            n->address = a;
            n->size += rounded;
        } else {
            overlapping();
        }
        poison_free_block(n);
    } else {
        huge_record *r = write_record(a, rounded);
        r->next = n;
        *link = r;
        push_newest(r, h);
        poison_free_block(r);
    }
    // Blocks given to a list that never handed them out (the tail end of a
    // resized block is counted when the whole block was) leave `live` at 0.
    h->live = std::max<int64_t>(0, h->live - static_cast<int64_t>(rounded));
    bool keep = static_cast<uint64_t>(h->total) <= keep_limit + 2 * static_cast<uint64_t>(h->live) &&
                rounded <= at_once_size;
    h->total += static_cast<int64_t>(rounded);
    if (!keep) give_back(h, static_cast<int64_t>(low_water_mark) + h->live + h->live / 2);
}

}  // namespace korvo::alloc
