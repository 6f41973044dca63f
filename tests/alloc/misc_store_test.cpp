// The misc store: joins, first fit, overlap reports, splits, compaction,
// and a long random run against a plain set of free cells.
#include <algorithm>
#include <random>
#include <vector>

#include "alloc_fixture.h"

using namespace korvo::alloc;
using namespace korvo::alloc::testing;

namespace {

class MiscStore : public ::testing::Test {
protected:
    void SetUp() override {
        base = static_cast<char *>(__TAVf2003_getmem(space, ordinary_colour));
        ASSERT_NE(base, nullptr);
    }
    void release(int64_t offset, int64_t n) { misc_deallocate(base + offset, n, &root); }
    char *take(int64_t n) {
        if (root == nullptr) return nullptr;
        int underflow = 0;
        char *p = try_misc_allocate(n, root, &underflow);
        if (root->count == 0 && root->first_child != nullptr) {
            misc_node *old = root;
            root = root->first_child;
            __TAVf2003_freemem(old, node_block_bytes);
        }
        return p;
    }
    range at(int64_t from, int64_t to) const { return {base + from, base + to}; }
    static constexpr uint64_t space = 8 << 20;
    char *base = nullptr;
    misc_node *root = nullptr;
};

TEST_F(MiscStore, AdjacentReleasesJoin) {
    for (int k : {0, 1, 2}) release(1936 * k, 1936);  // each joins the previous from above
    EXPECT_EQ(ranges_of(root), (std::vector<range>{at(0, 5808)}));
    for (int k : {2, 1, 0}) release(10000 + 1936 * k, 1936);  // each joins the next from below
    EXPECT_EQ(ranges_of(root), (std::vector<range>{at(0, 5808), at(10000, 15808)}));
    release(20000, 1936);
    release(20000 + 3872, 1936);
    release(20000 + 1936, 1936);  // joins the upper one; the lower one now touches it
    EXPECT_EQ(ranges_of(root),
              (std::vector<range>{at(0, 5808), at(10000, 15808), at(20000, 21936), at(21936, 25808)}));
    maybe_coalesce(root);
    EXPECT_EQ(ranges_of(root), (std::vector<range>{at(0, 5808), at(10000, 15808), at(20000, 25808)}));
    EXPECT_EQ(root->entries[2].size, 5808);
}

TEST_F(MiscStore, FirstFitCutsOrRemoves) {
    release(0, 2000);
    release(100000, 100000);
    EXPECT_EQ(take(1936), base);
    EXPECT_EQ(ranges_of(root), (std::vector<range>{at(1936, 2000), at(100000, 200000)}));
    EXPECT_EQ(take(64), base + 1936);
    EXPECT_EQ(ranges_of(root), (std::vector<range>{at(100000, 200000)}));
    EXPECT_EQ(take(100001), nullptr);
    EXPECT_EQ(take(100000), base + 100000);
    EXPECT_TRUE(ranges_of(root).empty());
}

TEST_F(MiscStore, DoubleReleasesAreReported) {
    release(4096, 2000);
    std::string a = hex(base + 4096), inner = hex(base + 4112), inner_end = hex(base + 4112 + 32),
                end = hex(base + 6096);
    EXPECT_DEATH(release(4096, 2000),
                 "^Runtime Error: Memory block at Z'" + a + "' already deallocated\n" + fatal_tail + "$");
    EXPECT_DEATH(release(4112, 32), "^Runtime Error: Deallocation of Z'" + inner + "'-Z'" +
                                        inner_end + "' overlaps Z'" + a + "'-Z'" + end + "'\n" + fatal_tail + "$");
}

TEST_F(MiscStore, DoubleReleaseNextToATouchingRangeIsReported) {
    // [0, 1000) and [1000, 3000) touch but stay two entries.
    release(0, 1000);
    release(2000, 1000);
    release(1000, 1000);
    ASSERT_EQ(ranges_of(root), (std::vector<range>{at(0, 1000), at(1000, 3000)}));
    // Released again, [0, 1000) ends where the next range starts; it must be
    // reported, not joined to it.
    EXPECT_DEATH(release(0, 1000), "^Runtime Error: Memory block at Z'" + hex(base) +
                                       "' already deallocated\n" + fatal_tail + "$");
    EXPECT_DEATH(release(500, 500), "^Runtime Error: Deallocation of Z'" + hex(base + 500) + "'-Z'" +
                                        hex(base + 1000) + "' overlaps Z'" + hex(base) + "'-Z'" +
                                        hex(base + 1000) + "'\n" + fatal_tail + "$");
}

TEST_F(MiscStore, TheHundredAndTwentyFirstRangeSplitsTheLeaf) {
    for (int k = 0; k < 120; ++k) release(64 * k, 32);
    ASSERT_EQ(root->first_child, nullptr);
    ASSERT_EQ(root->count, 120);
    release(64 * 120, 32);
    ASSERT_NE(root->first_child, nullptr);
    ASSERT_EQ(root->count, 1);
    EXPECT_EQ(root->first_child->count, 60);
    EXPECT_EQ(root->entries[0].child->count, 61);
    EXPECT_EQ(root->entries[0].start, base + 64 * 60);
    EXPECT_EQ(__TAVf2003_pagecolour(root, node_block_bytes), misc_node_colour);
}

TEST_F(MiscStore, CompactionStopsAtSixtyAndTheRangeGoesInOrder) {
    // A full leaf: 71 touching entries (70 touching pairs), 49 separate ones.
    release(0, 32);
    root->count = 0;  // the leaf, rebuilt by hand
    for (int k = 0; k < 71; ++k) root->entries[root->count++] = {base + 32 * k, base + 32 * k + 32, nullptr, 32};
    for (int k = 0; k < 49; ++k) {
        char *s = base + 10000 + 100 * k;
        root->entries[root->count++] = {s, s + 32, nullptr, 32};
    }
    root->max_size = 32;
    release(10000 + 100 * 30 + 50, 16);  // between separate entries 30 and 31
    ASSERT_EQ(root->first_child, nullptr);
    EXPECT_EQ(root->count, 61);
    std::vector<range> got = ranges_of(root);
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [](auto &x, auto &y) { return x.start < y.start; }));
    EXPECT_EQ(got[0], at(0, 32 * 61));  // 60 merges brought the count to 60
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(got[k], at(32 * (60 + k), 32 * (61 + k)));
    EXPECT_EQ(got[11 + 31], at(10000 + 3050, 10000 + 3066));
}

TEST_F(MiscStore, CompactionOfSixtyOrFewerMergesEverything) {
    // 60 entries, 30 touching pairs: no merge can bring the count to 60.
    release(0, 32);
    root->count = 0;
    for (int k = 0; k < 60; ++k) {
        char *s = base + 100 * (k / 2) + 32 * (k % 2);
        root->entries[root->count++] = {s, s + 32, nullptr, 32};
    }
    maybe_coalesce(root);
    ASSERT_EQ(root->count, 30);
    for (int k = 0; k < 30; ++k) EXPECT_EQ(ranges_of(root)[k], at(100 * k, 100 * k + 64));
    EXPECT_EQ(take(64), base);  // a request that only the merged ranges can serve
}

TEST_F(MiscStore, RangesMergedByAnInsertionAreFoundFromTheRoot) {
    for (int k = 0; k < 121; ++k) release(64 * k, 32);  // two leaves under the root
    // The right leaf, rebuilt by hand: full, 60 touching pairs of 32 bytes.
    misc_node *right = root->entries[0].child;
    right->count = 0;
    for (int k = 0; k < 120; ++k) {
        char *s = base + 100000 + 100 * (k / 2) + 32 * (k % 2);
        right->entries[right->count++] = {s, s + 32, nullptr, 32};
    }
    release(200000, 16);  // a new entry there: the leaf is compacted first
    ASSERT_EQ(right->count, 61);
    EXPECT_EQ(take(64), base + 100000);
}

TEST_F(MiscStore, RandomReleasesAndRequestsKeepTheFreeSet) {
    constexpr int cells = 32768, cell = 32;
    std::vector<bool> is_free(cells, false);
    std::vector<int> held(cells);
    for (int i = 0; i < cells; ++i) held[i] = i;
    std::mt19937 rng(2026);
    auto release_cell = [&](size_t which) {
        int c = held[which];
        held[which] = held.back();
        held.pop_back();
        is_free[c] = true;
        release(int64_t{c} * cell, cell);
    };
    int max_depth = 0;
    auto check = [&] {
        std::vector<bool> seen(cells, false);
        for (const range &r : ranges_of(root))
            for (char *p = r.start; p < r.end; p += cell) seen[(p - base) / cell] = true;
        EXPECT_EQ(seen, is_free);
        if (root) max_depth = std::max(max_depth, check_node(root, true, base, base + space));
    };
    // Every other cell, in random order: 16 384 separate ranges, more leaves
    // than one inner node holds.
    std::shuffle(held.begin(), held.end(), rng);
    for (size_t i = 0; i < held.size();)
        if (held[i] % 2 == 0) release_cell(i); else ++i;
    check();
    EXPECT_EQ(max_depth, 3);
    for (int op = 0; op < 6000; ++op) {
        if (rng() % 2 && !held.empty()) {
            release_cell(rng() % held.size());
        } else {
            int64_t n = cell * (1 + rng() % 3);
            // Now and then the block must be the start of the lowest range
            // that holds it (null when none does).
            bool check_fit = op % 4 == 1;
            char *lowest_fit = nullptr;
            if (check_fit)
                for (const range &r : ranges_of(root))
                    if (r.end - r.start >= n) {
                        lowest_fit = r.start;
                        break;
                    }
            char *p = take(n);
            if (check_fit) {
                ASSERT_EQ(p, lowest_fit) << op;
            }
            if (p) {
                int first = static_cast<int>((p - base) / cell);
                for (int c = first; c < first + n / cell; ++c) {
                    ASSERT_TRUE(is_free[c]) << c;
                    is_free[c] = false;
                    held.push_back(c);
                }
            }
        }
        if (op % 1000 == 999) maybe_coalesce(root);
        if (op % 500 == 0) check();
    }
    check();
    // Draining it merges the nodes back into one leaf.
    while (take(cell)) {}
    EXPECT_TRUE(ranges_of(root).empty());
    EXPECT_EQ(root->first_child, nullptr);
}

}  // namespace
