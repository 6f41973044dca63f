// Shared set-up for the allocator tests: a category's pools put into a known
// state through its exported heads and private roots.
#ifndef KORVO_TESTS_ALLOC_FIXTURE_H
#define KORVO_TESTS_ALLOC_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "alloc/front.h"
#include "alloc/page_colours.h"

namespace korvo::alloc::testing {

// Escapes a text for use as an exact death-test pattern.
inline std::string exact(const std::string &text) {
    std::string out;
    for (char ch : text) {
        if (std::string("\\^$.|?*+()[]{}").find(ch) != std::string::npos) out += '\\';
        out += ch;
    }
    return out;
}

// The pattern of a whole standard-error text that is exactly `line`.
// The whole standard-error text of a fatal report: its line, then the
// termination line (no traceback, since no source line is set).
inline const char fatal_tail[] = "Program terminated by fatal error\n";

inline std::string fatal_report(const std::string &line) {
    std::string out("^");
    out += exact(line);
    out += exact(fatal_tail);
    out += '$';
    return out;
}

inline std::string hex(const void *p) {
    char text[32];
    std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

// Gives the category a fresh chunk as its tail (or `bytes` of it), empty
// quick lists and an empty misc store.
inline char *fresh_pools(const category &cat, int32_t bytes = chunk_bytes) {
    (void)allocate(16, cat);  // the first tails, if they are still to come
    auto *chunk = static_cast<char *>(__TAVf2003_getmem(chunk_bytes, cat.colour));
    EXPECT_NE(chunk, nullptr);
    cat.tail->next = chunk;
    cat.tail->remaining = bytes;
    poison(chunk, static_cast<size_t>(bytes));
    for (int i = 0; i < size_classes; ++i) cat.quick[i] = nullptr;
    *cat.misc = nullptr;
    return chunk;
}

struct range {
    char *start;
    char *end;
    bool operator==(const range &) const = default;
};

// The leaf entries of a store in key order.
inline void collect(const misc_node *node, std::vector<range> &out) {
    if (node == nullptr) return;
    if (node->first_child == nullptr) {
        for (int i = 0; i < node->count; ++i) out.push_back({node->entries[i].start, node->entries[i].end});
        return;
    }
    collect(node->first_child, out);
    for (int i = 0; i < node->count; ++i) collect(node->entries[i].child, out);
}

inline std::vector<range> ranges_of(const misc_node *root) {
    std::vector<range> out;
    collect(root, out);
    return out;
}

// Checks the tree below `node` and returns the depth of its leaves.
inline int check_node(const misc_node *node, bool is_root, char *low, char *high) {
    EXPECT_LE(node->count, node_capacity);
    if (node->first_child == nullptr) {
        for (int i = 0; i < node->count; ++i) {
            const misc_entry &e = node->entries[i];
            EXPECT_LT(e.start, e.end);
            EXPECT_EQ(e.size, e.end - e.start);
            EXPECT_GE(e.start, low);
            EXPECT_LE(e.end, high);
            EXPECT_LE(static_cast<uint64_t>(e.size), node->max_size);
            if (i > 0) {
                EXPECT_LE(node->entries[i - 1].end, e.start);
            }
        }
        return 1;
    }
    EXPECT_TRUE(is_root || node->count >= 1);
    int depth = check_node(node->first_child, false, low, node->count ? node->entries[0].start : high);
    EXPECT_LE(node->first_child->max_size, node->max_size);
    for (int i = 0; i < node->count; ++i) {
        char *next = i + 1 < node->count ? node->entries[i + 1].start : high;
        EXPECT_EQ(check_node(node->entries[i].child, false, node->entries[i].start, next), depth);
        EXPECT_LE(node->entries[i].child->max_size, node->max_size);
        EXPECT_LE(node->entries[i].child->max_size, static_cast<uint64_t>(node->entries[i].size));
    }
    return depth + 1;
}

}  // namespace korvo::alloc::testing

#endif
