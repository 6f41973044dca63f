// Sizes and addresses of the allocation front: quick lists, the tail, the
// hand-over to the misc store, huge requests and resizing.
#include <cstring>

#include "alloc_fixture.h"

using namespace korvo::alloc;
using namespace korvo::alloc::testing;

namespace {

// Drives the allocation, release and resize entry points and follows each block through the pools:
// carved from the tail, then returned to a quick list, the misc store, the tail or the huge list
// according to its size. The pools belong to the process, so tests that expect exact addresses
// first call fresh_pools. That call leaves the huge list alone, which is why huge totals are
// compared as differences.
struct size_class_case {
    int64_t size;
    int index;  // quick list head; -1 for a medium block
    int64_t block;
};

// Sizes round up to a multiple of 16, with zero counted as 16, and the head is block / 16 - 1: 17
// gives 32 and head 1, 1905 gives 1920 and head 119. From 1921 on there is no head, and 262128 is
// the largest size that is not huge.
const size_class_case size_class_cases[] = {
    {0, 0, 16}, {1, 0, 16}, {16, 0, 16}, {17, 1, 32}, {24, 1, 32}, {1905, 119, 1920}, {1920, 119, 1920},
    {1921, -1, 1936}, {5000, -1, 5008}, {262128, -1, 262128},
};

TEST(Front, RequestsAreCarvedFromTheTailAndReleasedToTheirPool) {
    for (const auto &c : size_class_cases) {
        SCOPED_TRACE(c.size);
        char *chunk = fresh_pools(ordinary_pools);
        char *p = static_cast<char *>(__TAVf2003_oAlloc(c.size));
        EXPECT_EQ(p, chunk);
        EXPECT_EQ(__TAVf2003_ordinary_tail2.next, chunk + c.block);
        EXPECT_EQ(__TAVf2003_ordinary_tail2.remaining, chunk_bytes - c.block);
        // This second block lies between p and the tail, so a medium p released first cannot
        // rejoin the tail and has to show up in the store.
        char *q = static_cast<char *>(__TAVf2003_oAlloc(c.size));
        EXPECT_EQ(q, chunk + c.block);
        __TAVf2003_oDeAlloc(p, c.size);
        if (c.index >= 0) {
            EXPECT_EQ(__TAVf2003_ordinary_ql2[c.index], p);
            EXPECT_EQ(__TAVf2003_oAlloc(c.size), p);  // last in, first out
        } else {
            ASSERT_EQ(ranges_of(*ordinary_pools.misc), (std::vector<range>{{p, p + c.block}}));
            // A medium block that ends where the tail starts goes back to it.
            __TAVf2003_oDeAlloc(q, c.size);
            EXPECT_EQ(__TAVf2003_ordinary_tail2.next, q);
        }
    }
}

TEST(Front, HugeRequestsTakeWholePages) {
    fresh_pools(ordinary_pools);
    pool_tail before = __TAVf2003_ordinary_tail2;
    char *p = static_cast<char *>(__TAVf2003_oAlloc(262129));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % page_size(), 0u);
    EXPECT_EQ(__TAVf2003_ordinary_tail2.next, before.next);
    int64_t total = ordinary_pools.huge->total;
    char *q = static_cast<char *>(__TAVf2003_oAlloc(1000000));
    __TAVf2003_oDeAlloc(q, 1000000);
    // 1000000 bytes take 245 pages of 4096, which is 1003520. The total was read before the
    // request, so it grows by the whole block only if q did not come from the list itself.
    EXPECT_EQ(ordinary_pools.huge->total - total, 1003520);
    EXPECT_EQ(__TAVf2003_oAlloc(1000000), q);
    // Given back to the huge list that served it, as whole pages; the misc
    // store never sees it.
    total = ordinary_pools.huge->total;
    __TAVf2003_oDeAlloc(p, 262129);
    // 262129 bytes take 64 pages, 262144 bytes.
    EXPECT_EQ(ordinary_pools.huge->total - total, 262144);
    EXPECT_EQ(*ordinary_pools.misc, nullptr);
    EXPECT_EQ(__TAVf2003_oAlloc(262129), p);
}

// An ALLOCATE/DEALLOCATE loop of one size gets the same block back every
// time, on either side of the line between medium and huge blocks: the
// memory held stays flat.
struct cycle_case {
    const char *name;
    void *(*get)(int64_t);
    // The pointer release takes a third argument, so the table wraps it in a lambda that passes
    // null.
    void (*put)(void *, int64_t);
    const category *cat;
};

const cycle_case cycle_cases[] = {
    {"ordinary", __TAVf2003_oAlloc, __TAVf2003_oDeAlloc, &ordinary_pools},
    {"allocatable", __TAVf2003_aAlloc, __TAVf2003_aDeAlloc, &allocatable_pools},
    {"pointer", __TAVf2003_pAlloc, [](void *p, int64_t s) { __TAVf2003_pDeAlloc(p, s, nullptr); }, &pointer_pools},
};

class AllocationCycle : public ::testing::TestWithParam<std::tuple<cycle_case, int64_t>> {};

TEST_P(AllocationCycle, ReusesOneBlock) {
    auto [c, size] = GetParam();
    fresh_pools(*c.cat);
    void *first = c.get(size);
    ASSERT_NE(first, nullptr);
    std::memset(first, 0x5A, static_cast<size_t>(size));
    c.put(first, size);
    // Read after the first release, so a huge block is already counted here; for the medium sizes
    // the total must simply not move.
    int64_t held = c.cat->huge->total;
    for (int k = 0; k < 2000; ++k) {
        void *p = c.get(size);
        ASSERT_EQ(p, first) << "cycle " << k;
        c.put(p, size);
        ASSERT_EQ(c.cat->huge->total, held) << "cycle " << k;
    }
}

// 262127 and 262128 are medium and share a block size of 262128. 262129 to 262144 are huge and
// take 64 pages, and 262145 needs a 65th.
INSTANTIATE_TEST_SUITE_P(AroundTheHugeLine, AllocationCycle,
                         ::testing::Combine(::testing::ValuesIn(cycle_cases),
                                            ::testing::Values(262127, 262128, 262129, 262132, 262143, 262144,
                                                              262145)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(Front, ExhaustedTailHandsEverythingToTheStoreBeforeMapping) {
    // 96 bytes of tail and a 16-byte quick-list block right behind them
    // make the 112 bytes that a request of 100 needs, once coalesced.
    char *chunk = fresh_pools(ordinary_pools, 96);
    // The null written next ends the list after this one block. fresh_pools poisons only the 96
    // tail bytes, so the link behind them can be written.
    __TAVf2003_ordinary_ql2[0] = chunk + 96;
    *reinterpret_cast<void **>(chunk + 96) = nullptr;
    EXPECT_EQ(__TAVf2003_oAlloc(100), chunk);
    // An empty tail shows that no chunk was mapped: its 96 bytes went to the store and were served
    // from there.
    EXPECT_EQ(__TAVf2003_ordinary_tail2.next, nullptr);
    EXPECT_EQ(__TAVf2003_ordinary_ql2[0], nullptr);

    // Nothing the store holds fits: a new chunk becomes the tail.
    chunk = fresh_pools(ordinary_pools, 96);
    // At 4096 bytes from the tail's remainder this block cannot join it, so the store holds 96 and
    // 16 bytes but no 112.
    char *far = chunk + 4096;
    __TAVf2003_ordinary_ql2[0] = far;
    *reinterpret_cast<void **>(far) = nullptr;
    char *p = static_cast<char *>(__TAVf2003_oAlloc(100));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, chunk);
    EXPECT_EQ(__TAVf2003_ordinary_tail2.next, p + 112);
    EXPECT_EQ(__TAVf2003_ordinary_tail2.remaining, chunk_bytes - 112);
    EXPECT_EQ(__TAVf2003_pagecolour(p, chunk_bytes), ordinary_colour);
    EXPECT_EQ(ranges_of(*ordinary_pools.misc), (std::vector<range>{{chunk, chunk + 96}, {far, far + 16}}));
}

TEST(Front, MediumRequestIsServedFirstFitFromTheStore) {
    // With no bytes in the tail and empty quick lists, only the store can serve what follows.
    char *chunk = fresh_pools(ordinary_pools, 0);
    misc_deallocate(chunk + 100000, 100000, ordinary_pools.misc);
    misc_deallocate(chunk, 2000, ordinary_pools.misc);
    // 1921 needs 1936 bytes and takes them from the lower range, although that one was released
    // last. The 64 bytes left are too few for 2000, so the next request goes to the higher range.
    EXPECT_EQ(__TAVf2003_oAlloc(1921), chunk);
    EXPECT_EQ(__TAVf2003_oAlloc(2000), chunk + 100000);
}

TEST(Front, RecycledBlockKeepsItsContentsBehindTheLink) {
    fresh_pools(allocatable_pools);
    auto *p = static_cast<unsigned char *>(__TAVf2003_zaAlloc(64));
    std::memset(p, 0xAB, 64);
    __TAVf2003_aDeAlloc(p, 64);
    auto *q = static_cast<unsigned char *>(__TAVf2003_lzaAlloc(64, 7, "x.f90"));
    ASSERT_EQ(q, p);
    // Starts at 8 because the quick-list link overwrites the first pointer of a released block.
    // The other bytes survive, so no caller may expect a reused block to be cleared.
    for (int i = 8; i < 64; ++i) EXPECT_EQ(q[i], 0xAB) << i;
}

TEST(Front, EveryFormServesItsOwnCategory) {
    using form = void *(*)(int64_t);
    struct {
        // Takes the size alone; lzaAlloc also accepts two more arguments, so it is called through
        // a lambda.
        form alloc;
        int32_t colour;
    } forms[] = {
        {__TAVf2003_oAlloc, 1}, {__TAVf2003_zoAlloc, 1}, {[](int64_t s) { return __TAVf2003_loAlloc(s); }, 1},
        {[](int64_t s) { return __TAVf2003_lzoAlloc(s); }, 1}, {__TAVf2003_aAlloc, 2}, {__TAVf2003_zaAlloc, 2},
        {[](int64_t s) { return __TAVf2003_laAlloc(s); }, 2}, {[](int64_t s) { return __TAVf2003_lzaAlloc(s); }, 2},
        {__TAVf2003_pAlloc, 3}, {__TAVf2003_zpAlloc, 3}, {[](int64_t s) { return __TAVf2003_lpAlloc(s); }, 3},
        {[](int64_t s) { return __TAVf2003_lzpAlloc(s); }, 3},
    };
    // The four sizes cover a zero request, a quick-list size, a medium one and a huge one. Even
    // zero bytes must give an aligned block in a page of the right colour.
    for (const auto &f : forms)
        for (int64_t size : {0, 100, 5000, 300000}) {
            void *p = f.alloc(size);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
            EXPECT_EQ(__TAVf2003_pagecolour(p, size), f.colour) << size;
        }
}

// INT64_MAX cannot be rounded up to 16 within 64 signed bits. INT64_MAX - 20 can, to 2^63 - 16,
// but not to a whole page, and 2^62 rounds without overflow and fails on its size alone. The
// result is null, not a fatal stop.
TEST(Front, RequestsBeyondAnyAddressSpaceGiveNull) {
    EXPECT_EQ(__TAVf2003_oAlloc(INT64_MAX), nullptr);
    EXPECT_EQ(__TAVf2003_aAlloc(INT64_MAX - 20), nullptr);
    EXPECT_EQ(__TAVf2003_pAlloc(int64_t{1} << 62), nullptr);
}

TEST(FrontDeath, NegativeRequestStops) {
    EXPECT_DEATH(__TAVf2003_oAlloc(-1),
                 fatal_report("Runtime Error: Impossible negative allocation (please report this bug).\n"));
}

TEST(Resize, ShrinkingKeepsTheBlockAndGivesUpItsEnd) {
    fresh_pools(ordinary_pools);
    char *p = static_cast<char *>(__TAVf2003_oAlloc(100));
    __TAVf2003_oAlloc(16);  // the block no longer ends at the tail
    // The arguments after the pointer are element size, old count and new count. The block shrinks
    // from 112 to 96 bytes, and the 16 cut off go to the misc store, not to a quick list.
    EXPECT_EQ(__TAVf2003_ReAlloc(p, 1, 100, 90), p);
    EXPECT_EQ(ranges_of(*ordinary_pools.misc), (std::vector<range>{{p + 96, p + 112}}));
    EXPECT_EQ(__TAVf2003_line_ReAlloc(p, 1, 90, 85), p);  // equal block sizes
}

TEST(Resize, GrowingTakesFromTheTailOnlyWhenTheBlockEndsThere) {
    fresh_pools(ordinary_pools);
    char *p = static_cast<char *>(__TAVf2003_oAlloc(100));
    std::memcpy(p, "contents", 9);
    // Grows from 112 to 208 bytes by taking the next 96 from the tail.
    EXPECT_EQ(__TAVf2003_ReAlloc(p, 1, 100, 200), p);
    EXPECT_EQ(__TAVf2003_ordinary_tail2.next, p + 208);
    __TAVf2003_oAlloc(16);
    // Two-byte elements: the old size is 200 bytes, matching the resize above, and the new one is
    // 300. The 16-byte block now behind p forces a move.
    char *q = static_cast<char *>(__TAVf2003_ReAlloc(p, 2, 100, 150));
    EXPECT_NE(q, p);
    EXPECT_STREQ(q, "contents");
    // Head 12 is 208 / 16 - 1.
    EXPECT_EQ(__TAVf2003_ordinary_ql2[12], p);  // released with its 208 bytes
}

TEST(Resize, HugeBlocksGiveUpWholePagesOrMove) {
    fresh_pools(ordinary_pools);
    char *p = static_cast<char *>(__TAVf2003_oAlloc(1000000));
    // Both sizes need 245 pages, so nothing changes.
    EXPECT_EQ(__TAVf2003_ReAlloc(p, 1, 1000000, 1003000), p);  // the same pages
    int64_t total = ordinary_pools.huge->total;
    // Keeps 64 pages and hands the other 181, 741376 bytes, to the huge list.
    EXPECT_EQ(__TAVf2003_ReAlloc(p, 1, 1003000, 262144), p);
    EXPECT_EQ(ordinary_pools.huge->total - total, 1003520 - 262144);
    // Other page counts, and fewer than 262 144 bytes to give up: moved.
    char *grown = static_cast<char *>(__TAVf2003_ReAlloc(p, 1, 262144, 600000));
    EXPECT_NE(grown, p);
    // From 147 pages to 123 only 98304 bytes would come free, so the contents move instead.
    p = static_cast<char *>(__TAVf2003_ReAlloc(grown, 1, 600000, 500000));
    EXPECT_NE(p, grown);
    p[1000] = 'x';
    char *q = static_cast<char *>(__TAVf2003_ReAlloc(p, 1, 262144, 10000));
    EXPECT_NE(q, p);
    EXPECT_EQ(q[1000], 'x');
    // A null pointer with an old count of zero acts as a plain request, here for 8 x 3 = 24 bytes
    // from the ordinary pools.
    char *r = static_cast<char *>(__TAVf2003_ReAlloc(nullptr, 8, 0, 3));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(__TAVf2003_pagecolour(r, 24), ordinary_colour);
}

TEST(ResizeDeath, NegativeSizesStop) {
    fresh_pools(ordinary_pools);
    void *p = __TAVf2003_oAlloc(100);
    const std::string text =
        fatal_report("Runtime Error: Impossible negative allocation (please report this bug).\n");
    EXPECT_DEATH(__TAVf2003_ReAlloc(p, 1, 100, -5), text);
    // The counts are positive here, but the element size makes the new size -40.
    EXPECT_DEATH(__TAVf2003_ReAlloc(p, -4, 25, 10), text);
}

}  // namespace

#ifdef KORVO_SANITIZE
namespace {

// The volatile access keeps the compiler from dropping a store whose value is never read.
void touch(void *p, int64_t offset) { static_cast<volatile char *>(p)[offset] = 1; }

TEST(PoisonDeath, FreeMemoryOfThePoolsIsPoisoned) {
    fresh_pools(ordinary_pools);
    const char *poisoned = "AddressSanitizer: use-after-poison";
    char *small = static_cast<char *>(__TAVf2003_oAlloc(20));
    char *medium = static_cast<char *>(__TAVf2003_oAlloc(3000));
    char *huge = static_cast<char *>(__TAVf2003_oAlloc(300000));
    touch(small, 19);
    touch(medium, 2999);
    touch(huge, 299999);
    // 20 bytes occupy a 32-byte block, and bytes 20 to 31 stay poisoned while it is in use.
    EXPECT_DEATH(touch(small, 20), poisoned);  // the slack of the size class
    // Still inside the last of the 74 pages, which end at 303104, but past the requested bytes.
    EXPECT_DEATH(touch(huge, 300000), poisoned);
    EXPECT_DEATH(touch(__TAVf2003_ordinary_tail2.next, 0), poisoned);
    __TAVf2003_oAlloc(16);  // keeps the medium block from going back to the tail
    __TAVf2003_oDeAlloc(small, 20);
    __TAVf2003_oDeAlloc(medium, 3000);
    __TAVf2003_oDeAlloc(huge, 300000);
    // The offsets in these three probes stay clear of the block's start, where a released
    // quick-list block holds its link.
    EXPECT_DEATH(touch(small, 8), poisoned);
    EXPECT_DEATH(touch(medium, 100), poisoned);
    EXPECT_DEATH(touch(huge, 8192), poisoned);
    // Handed out again, the requested bytes are usable.
    char *again = static_cast<char *>(__TAVf2003_oAlloc(32));
    // 20 and 32 share a size class, so the block comes back, now with all 32 bytes usable.
    EXPECT_EQ(again, small);
    touch(again, 31);
}

}  // namespace
#endif
