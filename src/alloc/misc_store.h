// The misc store: the free ranges of a category that are on no quick list,
// not the tail and not on the huge list, kept as a B+ tree keyed by start
// address whose nodes are 3856-byte blocks of colour 6.
#ifndef KORVO_ALLOC_MISC_STORE_H
#define KORVO_ALLOC_MISC_STORE_H

#include <cstdint>

namespace korvo::alloc {

inline constexpr int32_t node_capacity = 120;
inline constexpr int32_t underflow_bound = 60;
inline constexpr uint64_t node_block_bytes = 3856;

struct misc_node;

struct misc_entry {
    char *start;       // leaf: first byte of the range; inner: lowest start of `child`'s subtree
    char *end;         // leaf: one past the range
    misc_node *child;  // inner: ranges from this key up to the next key
    int64_t size;      // leaf: end - start
};

struct misc_node {
    int32_t count;
    // No range of this subtree is larger than this (saturated at 2^32 - 1):
    // lets the first-fit search skip subtrees that cannot serve a request.
    // It is only ever an upper bound; the search tightens it.
    uint32_t max_size;
    misc_node *first_child;  // null in a leaf
    misc_entry entries[node_capacity];
};

static_assert(sizeof(misc_node) == node_block_bytes);

// How often the stores' trees changed shape, over every category: for the
// tests and for looking at a workload.
struct misc_shape_counts {
    uint64_t leaf_splits;
    uint64_t inner_splits;
    uint64_t new_roots;
    uint64_t rebalances;
    uint64_t joins;
    uint64_t compactions;  // compactions of a leaf that merged something
    uint64_t root_collapses;
};

extern misc_shape_counts misc_shapes;

// Adds the free range [a, a + n) to the store whose root pointer is *root.
void misc_deallocate(char *a, int64_t n, misc_node **root);

// Adds a range below `node`: 1 when done, 0 when `node` is full and its
// parent must split it first.
int misc_insert(char *start, char *end, int64_t n, misc_node *node);

// A block of exactly n bytes cut from the lowest range that holds n, or
// null.  Sets *underflow when `node` has dropped below 60 entries.
char *try_misc_allocate(int64_t n, misc_node *node, int *underflow);

// Moves entries between neighbours `left` and `right` of one parent so that
// the emptier regains some; `separator` is the parent's key for `right`.
void rebalance(misc_node *left, misc_node *right, char *separator);

// Merges touching ranges inside every leaf below `node`.
void maybe_coalesce(misc_node *node);

// Merges touching entries of a leaf; a leaf of more than 60 entries stops
// merging once a merge has brought it down to 60.
void compact_leaf(misc_node *leaf);

// The lowest start of any range below `node`.
char *lowest_start(const misc_node *node);

}  // namespace korvo::alloc

#endif
