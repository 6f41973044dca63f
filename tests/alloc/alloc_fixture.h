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

}  // namespace korvo::alloc::testing

#endif
