// The whole allocator against a reference model: a million random
// allocations, resizings and releases over the three categories and every
// size range.  Each block is filled with a pattern of its own and checked
// before it is released or moved, its pages carry its category's colour,
// no two live blocks ever overlap, and no free range of any pool (quick
// lists, tails, misc stores, huge lists) ever overlaps a live block.  The
// live set rises and falls in waves, with enough medium blocks that the
// misc stores' trees grow several levels, split, join and compact.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "alloc_fixture.h"

using namespace korvo::alloc;
using namespace korvo::alloc::testing;

namespace {

constexpr int operations = 1000000;
constexpr int wave = 125000;         // operations per rising or falling wave
constexpr int sweep_every = 100000;  // full checks of every live and free byte
constexpr size_t huge_live_limit = 12;

const category *const categories[] = {&ordinary_pools, &allocatable_pools, &pointer_pools};

struct block {
    char *p;
    int64_t size;  // the request size, as the release is told
    int cat;       // index into `categories`
    uint64_t word; // the pattern: this word repeated, its low bytes at the end
};

// The bytes a block takes out of its pool.
int64_t footprint(int64_t s) {
    int64_t b = s == 0 ? 16 : (s + 15) / 16 * 16;
    if (b >= huge_threshold) b = (b + 4095) / 4096 * 4096;
    return b;
}

void fill(const block &b) {
    auto *w = reinterpret_cast<uint64_t *>(b.p);
    int64_t words = b.size / 8;
    for (int64_t i = 0; i < words; ++i) w[i] = b.word;
    std::memcpy(b.p + words * 8, &b.word, static_cast<size_t>(b.size % 8));
}

// True when the first `n` bytes of the block still hold its pattern.
bool intact(const block &b, int64_t n) {
    const auto *w = reinterpret_cast<const uint64_t *>(b.p);
    int64_t words = n / 8;
    uint64_t differ = 0;
    for (int64_t i = 0; i < words; ++i) differ |= w[i] ^ b.word;
    return differ == 0 && std::memcmp(b.p + words * 8, &b.word, static_cast<size_t>(n % 8)) == 0;
}

class Model {
public:
    // Records a new block, checking its alignment, colour and that it
    // overlaps no live block.
    void add(const block &b) {
        ASSERT_NE(b.p, nullptr) << b.size;
        ASSERT_EQ(reinterpret_cast<uintptr_t>(b.p) % 16, 0u);
        ASSERT_EQ(__TAVf2003_pagecolour(b.p, std::max<int64_t>(b.size, 1)), categories[b.cat]->colour);
        ASSERT_TRUE(free_of_live(b.p, b.p + footprint(b.size))) << "block of " << b.size << " overlaps a live block";
        extent[b.p] = b.p + footprint(b.size);
        live.push_back(b);
        if (b.size >= huge_threshold - 15) ++huge_live;
    }
    // Takes the block at `i` out of the model, after checking it.
    block take(size_t i) {
        block b = live[i];
        EXPECT_TRUE(intact(b, b.size)) << "block of " << b.size << " lost its contents";
        EXPECT_EQ(__TAVf2003_pagecolour(b.p, std::max<int64_t>(b.size, 1)), categories[b.cat]->colour);
        live[i] = live.back();
        live.pop_back();
        extent.erase(b.p);
        if (b.size >= huge_threshold - 15) --huge_live;
        return b;
    }
    // Whether [a, e) overlaps no live block.
    bool free_of_live(const char *a, const char *e) const {
        auto next = extent.lower_bound(const_cast<char *>(a));
        if (next != extent.end() && next->first < e) return false;
        return next == extent.begin() || std::prev(next)->second <= a;
    }

    std::vector<block> live;
    std::map<char *, char *> extent;  // start and end of every live block
    size_t huge_live = 0;
};

// Sizes over every range, the edges of each included.
class Sizes {
public:
    explicit Sizes(std::mt19937_64 &rng) : rng(rng) {}
    int64_t operator()(bool allow_huge) {
        static const int64_t edges[] = {0,      1,      15,     16,     17,     1919,   1920,   1921,
                                        1936,   262112, 262127, 262128, 262129, 262132, 262143, 262144,
                                        262145, 266240, 524288};
        uint32_t r = rng() % 10000;
        if (r < 100) {
            int64_t s = edges[rng() % std::size(edges)];
            return allow_huge || s < huge_threshold - 15 ? s : 1921;
        }
        if (r < 4600) return r % 3 ? uniform(0, 256) : uniform(0, 1920);
        // Few distinct medium sizes, so that requests often fit a free range
        // exactly and remove it from the store.
        if (r < 9500) return 1921 + 16 * uniform(0, 400);
        if (r < 9985 || !allow_huge) return log_uniform(8192, 262143);
        return log_uniform(262129, 1536 * 1024);
    }

private:
    int64_t uniform(int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(rng); }
    int64_t log_uniform(int64_t low, int64_t high) {
        double x = std::uniform_real_distribution<double>(std::log(low), std::log(high))(rng);
        return std::clamp(static_cast<int64_t>(std::exp(x)), low, high);
    }
    std::mt19937_64 &rng;
};

void *allocate_in(int cat, int64_t s, unsigned form) {
    using alloc_fn = void *(*)(int64_t);
    static const alloc_fn forms[3][4] = {
        {__TAVf2003_oAlloc, __TAVf2003_zoAlloc, [](int64_t n) { return __TAVf2003_loAlloc(n, 1, "s.f90"); },
         [](int64_t n) { return __TAVf2003_lzoAlloc(n, 2, "s.f90"); }},
        {__TAVf2003_aAlloc, __TAVf2003_zaAlloc, [](int64_t n) { return __TAVf2003_laAlloc(n, 3, "s.f90"); },
         [](int64_t n) { return __TAVf2003_lzaAlloc(n, 4, "s.f90"); }},
        {__TAVf2003_pAlloc, __TAVf2003_zpAlloc, [](int64_t n) { return __TAVf2003_lpAlloc(n, 5, "s.f90"); },
         [](int64_t n) { return __TAVf2003_lzpAlloc(n, 6, "s.f90"); }},
    };
    return forms[cat][form % 4](s);
}

void release(const block &b, unsigned form) {
    switch (b.cat * 4 + form % 4) {
        case 0: __TAVf2003_oDeAlloc(b.p, b.size); break;
        case 1: __TAVf2003_loDeAlloc(b.p, b.size, 7, "s.f90"); break;
        case 4: __TAVf2003_aDeAlloc(b.p, b.size); break;
        case 5: __TAVf2003_laDeAlloc("s.f90", 8, b.p, b.size); break;
        case 2:
        case 6: __TAVf2003_oaDeAlloc(b.p, b.size); break;
        case 3:
        case 7: __TAVf2003_loaDeAlloc(b.p, b.size, 9, "s.f90"); break;
        default: {
            int32_t stat = -1;
            if (form % 2)
                __TAVf2003_lpDeAlloc(b.p, b.size, &stat, 10, "s.f90");
            else
                __TAVf2003_pDeAlloc(b.p, b.size, &stat);
            EXPECT_EQ(stat, -1);  // a successful release leaves it alone
        }
    }
}

// Every free range of every pool, checked against the live blocks.
void check_pools(const Model &model, int *max_depth) {
    char *const low = nullptr, *const high = reinterpret_cast<char *>(UINTPTR_MAX);
    for (const category *cat : categories) {
        if (*cat->misc) *max_depth = std::max(*max_depth, check_node(*cat->misc, true, low, high));
        for (const range &r : ranges_of(*cat->misc))
            ASSERT_TRUE(model.free_of_live(r.start, r.end)) << "a misc-store range overlaps a live block";
        ASSERT_TRUE(model.free_of_live(cat->tail->next, cat->tail->next + cat->tail->remaining));
        for (int i = 0; i < size_classes; ++i)
            for (void *p = cat->quick[i]; p;) {
                ASSERT_TRUE(model.free_of_live(static_cast<char *>(p), static_cast<char *>(p) + 16 * (i + 1)));
                unpoison(p, sizeof p);
                void *next = *static_cast<void **>(p);
                poison(p, sizeof p);
                p = next;
            }
        for (huge_record *r = cat->huge->by_address; r; r = r->next)
            ASSERT_TRUE(model.free_of_live(r->address, r->address + r->size));
    }
}

int depth_of(const misc_node *root) {
    int depth = 0;
    for (; root; root = root->first_child) ++depth;
    return depth;
}

void check_live(const Model &model) {
    for (const block &b : model.live) {
        ASSERT_TRUE(intact(b, b.size)) << "block of " << b.size << " lost its contents";
        ASSERT_EQ(__TAVf2003_pagecolour(b.p, std::max<int64_t>(b.size, 1)), categories[b.cat]->colour);
    }
}

TEST(AllocatorStress, RandomWorkAgainstAReferenceModel) {
    std::mt19937_64 rng(20261225);
    Sizes pick_size(rng);
    Model model;
    uint64_t next_word = 0x0123456789ABCDEFu;
    auto new_word = [&] { return next_word += 0x9E3779B97F4A7C15u; };
    const misc_shape_counts before = misc_shapes;
    int max_depth = 0;
    size_t most_live = 0;

    for (int op = 0; op < operations; ++op) {
        bool rising = (op / wave) % 2 == 0;
        uint32_t r = rng() % 100;
        bool allocating = model.live.empty() || r < (rising ? 62u : 38u);
        if (allocating) {
            block b{nullptr, pick_size(model.huge_live < huge_live_limit), static_cast<int>(rng() % 3), new_word()};
            b.p = static_cast<char *>(allocate_in(b.cat, b.size, static_cast<unsigned>(rng())));
            fill(b);
            ASSERT_NO_FATAL_FAILURE(model.add(b)) << "operation " << op;
            most_live = std::max(most_live, model.live.size());
            continue;
        }
        size_t i = rng() % model.live.size();
        if (r >= 90 && model.live[i].cat == 0) {
            // Resizing an ordinary block, in elements of 1 or 8 bytes.
            block old = model.live[i];
            int64_t want = pick_size(model.huge_live < huge_live_limit);
            int64_t e = old.size % 8 == 0 && want % 8 == 0 ? 8 : 1;
            model.take(i);
            auto *q = static_cast<char *>(__TAVf2003_ReAlloc(old.p, e, old.size / e, want / e));
            block b{q, want, 0, old.word};
            ASSERT_TRUE(intact(b, std::min(old.size, want))) << "resizing " << old.size << " to " << want;
            b.word = new_word();
            fill(b);
            ASSERT_NO_FATAL_FAILURE(model.add(b)) << "operation " << op;
            continue;
        }
        block b = model.take(i);
        ASSERT_FALSE(::testing::Test::HasFailure()) << "operation " << op;
        release(b, static_cast<unsigned>(rng()));
        for (const category *cat : categories) max_depth = std::max(max_depth, depth_of(*cat->misc));
        if (op % sweep_every == sweep_every - 1) {
            ASSERT_NO_FATAL_FAILURE(check_live(model)) << "operation " << op;
            ASSERT_NO_FATAL_FAILURE(check_pools(model, &max_depth)) << "operation " << op;
        }
    }
    while (!model.live.empty()) release(model.take(model.live.size() - 1), 0);
    ASSERT_NO_FATAL_FAILURE(check_pools(model, &max_depth));

    const misc_shape_counts &after = misc_shapes;
    std::printf("most live %zu, deepest tree %d; leaf splits %lu, inner splits %lu, new roots %lu, rebalances %lu, "
                "joins %lu, compactions %lu, root collapses %lu\n",
                most_live, max_depth, after.leaf_splits - before.leaf_splits,
                after.inner_splits - before.inner_splits, after.new_roots - before.new_roots,
                after.rebalances - before.rebalances, after.joins - before.joins,
                after.compactions - before.compactions, after.root_collapses - before.root_collapses);
    // The trees took every shape change on the way.
    EXPECT_GE(max_depth, 3);
    EXPECT_GT(after.inner_splits, before.inner_splits);
    EXPECT_GT(after.joins, before.joins);
    EXPECT_GT(after.rebalances, before.rebalances);
    EXPECT_GT(after.compactions, before.compactions);
    EXPECT_GT(after.root_collapses, before.root_collapses);
}

}  // namespace
