// The misc store: first fit in address order over a B+ tree of free ranges.
#include "alloc/misc_store.h"

#include <algorithm>
#include <cstring>

#include "alloc/page_colours.h"
#include "alloc/poison.h"
#include "korvo/alloc.h"
#include "korvo/diag.h"

namespace korvo::alloc {

misc_shape_counts misc_shapes;

namespace {

bool is_leaf(const misc_node *node) { return node->first_child == nullptr; }

uint32_t saturated(int64_t size) {
    return size > static_cast<int64_t>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(size);
}

void raise_bound(misc_node *node, int64_t size) { node->max_size = std::max(node->max_size, saturated(size)); }

misc_node *child_at(const misc_node *node, int32_t pos) {
    return pos < 0 ? node->first_child : node->entries[pos].child;
}

// An inner entry keeps the bound of its child's ranges in its otherwise
// unused size field, so that the search skips children without touching
// their nodes; the first child has only its own.
uint64_t child_bound(const misc_node *node, int32_t pos) {
    return pos < 0 ? node->first_child->max_size : static_cast<uint64_t>(node->entries[pos].size);
}

void set_child_bound(misc_node *node, int32_t pos) {
    if (pos >= 0) node->entries[pos].size = child_at(node, pos)->max_size;
}

misc_entry inner_entry(char *key, misc_node *child) { return misc_entry{key, nullptr, child, child->max_size}; }

misc_node *new_node() {
    void *block = __TAVf2003_getmem(node_block_bytes, misc_node_colour);
    if (block == nullptr) return nullptr;
    auto *node = static_cast<misc_node *>(block);
    node->count = 0;
    node->max_size = 0;
    node->first_child = nullptr;
    return node;
}

void release_node(misc_node *node) { __TAVf2003_freemem(node, node_block_bytes); }

void insert_entry(misc_node *node, int32_t k, const misc_entry &entry) {
    std::memmove(&node->entries[k + 1], &node->entries[k], (node->count - k) * sizeof(misc_entry));
    node->entries[k] = entry;
    ++node->count;
}

void remove_entry(misc_node *node, int32_t k) {
    std::memmove(&node->entries[k], &node->entries[k + 1], (node->count - k - 1) * sizeof(misc_entry));
    --node->count;
}

// First entry of a leaf whose start is at least `e`.
int32_t first_at_or_after(const misc_node *leaf, const char *e) {
    const misc_entry *begin = leaf->entries, *end = leaf->entries + leaf->count;
    return static_cast<int32_t>(
        std::lower_bound(begin, end, e, [](const misc_entry &x, const char *v) { return x.start < v; }) -
        begin);
}

// The child of an inner node that holds keys up to `a`: the last entry whose
// key is at most `a`, -1 (the first child) when `a` is below every key.
int32_t route(const misc_node *node, const char *a) {
    const misc_entry *begin = node->entries, *end = node->entries + node->count;
    return static_cast<int32_t>(
               std::upper_bound(begin, end, a, [](const char *v, const misc_entry &x) { return v < x.start; }) -
               begin) -
           1;
}

[[noreturn]] void report_overlap(const char *a, const char *e, const misc_entry &free_range) {
    auto hex = [](const void *p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); };
    if (a == free_range.start) __TAVf2003_rtcrash(352, hex(a));
    __TAVf2003_rtcrash(353, hex(a), hex(e), hex(free_range.start), hex(free_range.end));
}

int leaf_insert(char *a, char *e, int64_t n, misc_node *leaf) {
    int32_t k = first_at_or_after(leaf, e);
    misc_entry *entries = leaf->entries;
    // A range that falls into the free range before it was released twice
    // (or with a wrong size); it must never be merged with its other side.
    if (k > 0 && a < entries[k - 1].end) report_overlap(a, e, entries[k - 1]);
    int64_t grown = n;
    if (k < leaf->count && entries[k].start == e) {
        entries[k].start = a;
        grown = entries[k].size += n;
    } else if (k > 0 && entries[k - 1].end == a) {
        entries[k - 1].end = e;
        grown = entries[k - 1].size += n;
    } else {
        if (leaf->count == node_capacity) {
            compact_leaf(leaf);
            if (leaf->count == node_capacity) return 0;
            k = first_at_or_after(leaf, e);  // the merges moved the entries down
        }
        insert_entry(leaf, k, misc_entry{a, e, nullptr, n});
    }
    raise_bound(leaf, grown);
    return 1;
}

// Splits the full child at `pos` of `parent` (which has room) into two
// nodes; the right half enters `parent` right after the child.  False when
// no node block could be mapped (the tree is left as it was).
bool split_child(misc_node *parent, int32_t pos) {
    misc_node *left = child_at(parent, pos);
    misc_node *right = new_node();
    if (right == nullptr) return false;
    char *key;
    if (is_leaf(left)) {
        ++misc_shapes.leaf_splits;
        std::memcpy(right->entries, &left->entries[60], 60 * sizeof(misc_entry));
        right->count = 60;
        left->count = 60;
        key = right->entries[0].start;
    } else {
        ++misc_shapes.inner_splits;
        right->first_child = left->entries[59].child;
        key = left->entries[59].start;
        std::memcpy(right->entries, &left->entries[60], 60 * sizeof(misc_entry));
        right->count = 60;
        left->count = 59;
    }
    right->max_size = left->max_size;
    insert_entry(parent, pos + 1, inner_entry(key, right));
    return true;
}

int insert_below(char *a, char *e, int64_t n, misc_node *node) {
    if (is_leaf(node)) return leaf_insert(a, e, n, node);
    int32_t pos = route(node, a);
    misc_node *child = child_at(node, pos);
    if (!insert_below(a, e, n, child)) {
        if (node->count == node_capacity) return 0;
        if (!split_child(node, pos)) return 1;  // no node block: the range is dropped
        if (a >= node->entries[pos + 1].start) child = node->entries[pos + 1].child;
        insert_below(a, e, n, child);
        set_child_bound(node, pos + 1);
    }
    set_child_bound(node, pos);
    // Not just the inserted length: compacting a full leaf on the way may
    // have merged larger ranges below.
    raise_bound(node, child->max_size);
    return 1;
}

// Repairs the child at `pos` of `parent`, which dropped below 60 entries,
// with its right neighbour (the last child with its left one).  True when
// the two were merged and `parent` lost an entry.
bool repair(misc_node *parent, int32_t pos) {
    if (parent->count == 0) return false;
    int32_t rpos = pos < parent->count - 1 ? pos + 1 : pos;
    misc_node *left = child_at(parent, rpos - 1);
    misc_node *right = child_at(parent, rpos);
    misc_node *neighbour = rpos == pos ? left : right;
    char *separator = parent->entries[rpos].start;
    if (neighbour->count > underflow_bound) {
        ++misc_shapes.rebalances;
        rebalance(left, right, separator);
        if (char *low = lowest_start(right)) parent->entries[rpos].start = low;
        set_child_bound(parent, rpos - 1);
        set_child_bound(parent, rpos);
        return false;
    }
    ++misc_shapes.joins;
    if (!is_leaf(left)) left->entries[left->count++] = inner_entry(separator, right->first_child);
    std::memcpy(&left->entries[left->count], right->entries, right->count * sizeof(misc_entry));
    left->count += right->count;
    left->max_size = std::max(left->max_size, right->max_size);
    remove_entry(parent, rpos);
    set_child_bound(parent, rpos - 1);
    release_node(right);
    return true;
}

}  // namespace

char *lowest_start(const misc_node *node) {
    while (!is_leaf(node)) node = node->first_child;
    return node->count > 0 ? node->entries[0].start : nullptr;
}

void compact_leaf(misc_node *leaf) {
    int32_t count = leaf->count;
    if (count < 2) return;
    misc_entry *entries = leaf->entries;
    // A full leaf is compacted on every insertion that finds no neighbour,
    // and mostly has nothing to merge: look for the first touching pair
    // before moving anything.
    int32_t r = 1;
    while (r < count && entries[r - 1].end != entries[r].start) ++r;
    if (r == count) return;
    ++misc_shapes.compactions;
    // Merging stops once a merge has brought the count down to 60; a leaf
    // that starts at 60 or fewer never gets there and is merged completely.
    int32_t w = r - 1, left = count;
    for (; r < count; ++r) {
        if (entries[w].end == entries[r].start) {
            entries[w].end = entries[r].end;
            entries[w].size += entries[r].size;
            raise_bound(leaf, entries[w].size);
            if (--left == underflow_bound) {
                ++r;
                break;
            }
        } else {
            entries[++w] = entries[r];
        }
    }
    std::memmove(&entries[w + 1], &entries[r], (count - r) * sizeof(misc_entry));
    leaf->count = w + 1 + (count - r);
}

void misc_deallocate(char *a, int64_t n, misc_node **root) {
    char *e = a + n;
    poison(a, n);
    if (*root == nullptr) {
        misc_node *node = new_node();
        if (node == nullptr) return;  // no node block: the range is dropped
        node->entries[0] = misc_entry{a, e, nullptr, n};
        node->count = 1;
        node->max_size = saturated(n);
        *root = node;
        return;
    }
    if (misc_insert(a, e, n, *root)) return;
    // The root is full: a new root grows above it.
    misc_node *top = new_node();
    if (top == nullptr) return;  // no node block: the range is dropped
    ++misc_shapes.new_roots;
    top->first_child = *root;
    top->max_size = (*root)->max_size;
    *root = top;
    if (split_child(top, -1)) misc_insert(a, e, n, top);
}

int misc_insert(char *start, char *end, int64_t n, misc_node *node) { return insert_below(start, end, n, node); }

namespace {

// Sizes are scanned four entries at a time: one compare of their largest
// against the request decides for all four, which halves the work of a
// first-fit scan over the many ranges too small for it.
inline constexpr int32_t scan_step = 4;

// The first position from `pos` whose bound holds n, or `count` when none
// does; *largest is raised to the bounds passed over.
template <class Bound>
int32_t first_fit(int32_t pos, int32_t count, uint64_t n, Bound bound, uint64_t *largest) {
    uint64_t passed = *largest;
    for (; pos + scan_step <= count; pos += scan_step) {
        uint64_t a = bound(pos), b = bound(pos + 1), c = bound(pos + 2), d = bound(pos + 3);
        uint64_t most = std::max(std::max(a, b), std::max(c, d));
        if (most >= n) break;
        passed = std::max(passed, most);
    }
    for (; pos < count; ++pos) {
        uint64_t x = bound(pos);
        if (x >= n) break;
        passed = std::max(passed, x);
    }
    *largest = passed;
    return pos;
}

}  // namespace

char *try_misc_allocate(int64_t n, misc_node *node, int *underflow) {
    if (static_cast<uint64_t>(n) > node->max_size) return nullptr;
    auto want = static_cast<uint64_t>(n);
    if (is_leaf(node)) {
        misc_entry *entries = node->entries;
        uint64_t largest = 0;
        int32_t i = first_fit(0, node->count, want,
                              [entries](int32_t k) { return static_cast<uint64_t>(entries[k].size); }, &largest);
        if (i == node->count) {
            node->max_size = saturated(static_cast<int64_t>(largest));
            return nullptr;
        }
        char *block = entries[i].start;
        if (entries[i].size == n) {
            remove_entry(node, i);
            if (node->count < underflow_bound) *underflow = 1;
        } else {
            entries[i].start += n;
            entries[i].size -= n;
        }
        return block;
    }
    uint64_t largest = 0;
    for (int32_t pos = -1; pos < node->count; ++pos) {
        if (pos >= 0)
            pos = first_fit(pos, node->count, want, [node](int32_t k) { return child_bound(node, k); }, &largest);
        if (pos == node->count) break;
        uint64_t bound = child_bound(node, pos);
        if (want <= bound) {
            misc_node *child = child_at(node, pos);
            int child_underflow = 0;
            if (char *block = try_misc_allocate(n, child, &child_underflow)) {
                if (child_underflow && repair(node, pos) && node->count < underflow_bound) *underflow = 1;
                return block;
            }
            set_child_bound(node, pos);
            bound = child->max_size;
        }
        largest = std::max(largest, bound);
    }
    node->max_size = static_cast<uint32_t>(largest);
    return nullptr;
}

void rebalance(misc_node *left, misc_node *right, char *separator) {
    int32_t m = std::max<int32_t>(1, (std::max(left->count, right->count) - underflow_bound) / 2);
    bool inner = !is_leaf(left);
    if (right->count < left->count) {
        // The last m children of `left` move to the front of `right`.
        std::memmove(&right->entries[m], right->entries, right->count * sizeof(misc_entry));
        int32_t from = left->count - m;
        if (inner) {
            std::memcpy(right->entries, &left->entries[from + 1], (m - 1) * sizeof(misc_entry));
            right->entries[m - 1] = inner_entry(separator, right->first_child);
            right->first_child = left->entries[from].child;
        } else {
            std::memcpy(right->entries, &left->entries[from], m * sizeof(misc_entry));
        }
        left->count -= m;
        right->count += m;
    } else {
        // The first m children of `right` move to the end of `left`.
        if (inner) {
            left->entries[left->count] = inner_entry(separator, right->first_child);
            std::memcpy(&left->entries[left->count + 1], right->entries, (m - 1) * sizeof(misc_entry));
            right->first_child = right->entries[m - 1].child;
        } else {
            std::memcpy(&left->entries[left->count], right->entries, m * sizeof(misc_entry));
        }
        std::memmove(right->entries, &right->entries[m], (right->count - m) * sizeof(misc_entry));
        left->count += m;
        right->count -= m;
    }
    left->max_size = right->max_size = std::max(left->max_size, right->max_size);
}

void maybe_coalesce(misc_node *node) {
    if (is_leaf(node)) {
        compact_leaf(node);
        return;
    }
    for (int32_t pos = -1; pos < node->count; ++pos) {
        misc_node *child = child_at(node, pos);
        maybe_coalesce(child);
        set_child_bound(node, pos);
        node->max_size = std::max(node->max_size, child->max_size);
    }
}

}  // namespace korvo::alloc
