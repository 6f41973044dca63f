// The huge list: reuse, splitting, merging, giving back and the overlap
// checks, on a private list over pages mapped here.
#include <algorithm>
#include <vector>

#include "alloc_fixture.h"

using namespace korvo::alloc;
using namespace korvo::alloc::testing;

namespace {

class HugeList : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(page_size(), 4096u);
        base = static_cast<char *>(__TAVf2003_getmem(space, ordinary_colour));
        ASSERT_NE(base, nullptr);
    }
    char *at(int64_t pages) { return base + pages * 4096; }
    std::vector<range> blocks() const {
        std::vector<range> out;
        for (huge_record *r = h.by_address; r; r = r->next) out.push_back({r->address, r->address + r->size});
        return out;
    }
    // The recency list, newest first, checked against its back links.
    std::vector<char *> by_recency() const {
        std::vector<char *> out;
        huge_record *newer = nullptr;
        for (huge_record *r = h.newest; r; newer = r, r = r->older) {
            EXPECT_EQ(r->newer, newer);
            out.push_back(r->address);
        }
        EXPECT_EQ(h.oldest, newer);
        return out;
    }
    static constexpr uint64_t space = 64 << 20;
    char *base = nullptr;
    huge_list h{};
};

TEST_F(HugeList, TakesAnExactFitOrSplitsOnlyWithEnoughSlack) {
    huge_deallocate(at(0), 1003520, &h);
    huge_deallocate(at(1000), 1208320, &h);
    EXPECT_EQ(h.total, 1003520 + 1208320);
    EXPECT_EQ(huge_take(1003520, &h), at(0));
    EXPECT_EQ(huge_take(1003520, &h), nullptr);  // 204 800 bytes over: not split
    huge_deallocate(at(2000), 1269760, &h);
    EXPECT_EQ(huge_take(1003520, &h), at(2000));
    EXPECT_EQ(blocks(), (std::vector<range>{{at(1000), at(1000) + 1208320}, {at(2245), at(2245) + 266240}}));
    EXPECT_EQ(by_recency(), (std::vector<char *>{at(2245), at(1000)}));
    EXPECT_EQ(h.total, 1208320 + 266240);
}

TEST_F(HugeList, ReusesTheNewestFit) {
    huge_deallocate(at(0), 1 << 20, &h);
    huge_deallocate(at(1000), 1 << 20, &h);
    EXPECT_EQ(huge_take(1 << 20, &h), at(1000));
    EXPECT_EQ(huge_take(1 << 20, &h), at(0));
}

TEST_F(HugeList, TouchingBlocksMerge) {
    huge_deallocate(at(0), 300000, &h);   // 74 pages
    huge_deallocate(at(74), 300000, &h);  // directly after
    EXPECT_EQ(blocks(), (std::vector<range>{{at(0), at(148)}}));
    huge_deallocate(at(300), 262144, &h);
    huge_deallocate(at(200), 262144, &h);
    huge_deallocate(at(264), 147456, &h);  // between the two: all three merge
    EXPECT_EQ(blocks(), (std::vector<range>{{at(0), at(148)}, {at(200), at(364)}}));
    huge_deallocate(at(148), 212992, &h);  // fills the gap
    EXPECT_EQ(blocks(), (std::vector<range>{{at(0), at(364)}}));
    EXPECT_EQ(by_recency().size(), 1u);
    EXPECT_EQ(h.total, 364 * 4096);
    // A block that grew downwards keeps its record inside it.
    EXPECT_EQ(huge_take(364 * 4096, &h), at(0));
    EXPECT_EQ(h.total, 0);
    EXPECT_EQ(h.by_address, nullptr);
}

TEST_F(HugeList, GivesBackOldestBlocksBeyondTheKeepLimit) {
    for (int i = 0; i < 8; ++i) huge_deallocate(at(300 * i), 1 << 20, &h);  // 8 MiB: kept
    EXPECT_EQ(h.total, 8 << 20);
    EXPECT_EQ(blocks().size(), 8u);
    huge_deallocate(at(3000), 1 << 20, &h);  // 8 MiB held before it: still kept
    EXPECT_EQ(h.total, 9 << 20);
    huge_deallocate(at(3300), 1 << 20, &h);  // more than 8 MiB held: back to 2 MiB
    EXPECT_EQ(h.total, 2 << 20);
    EXPECT_EQ(by_recency(), (std::vector<char *>{at(3300), at(3000)}));
    EXPECT_EQ(__TAVf2003_pagecolour(at(0), 4096), released_colour);
    EXPECT_EQ(__TAVf2003_pagecolour(at(2100), 4096), released_colour);
    EXPECT_EQ(__TAVf2003_pagecolour(at(3000), 4096), ordinary_colour);
}

TEST_F(HugeList, AVeryLargeBlockEmptiesTheList) {
    huge_deallocate(at(0), 1 << 20, &h);
    huge_deallocate(at(1000), 40 << 20, &h);
    EXPECT_EQ(h.total, 0);
    EXPECT_EQ(h.by_address, nullptr);
    EXPECT_EQ(h.newest, nullptr);
    EXPECT_EQ(__TAVf2003_pagecolour(at(1000), 40 << 20), released_colour);
}

TEST_F(HugeList, OverlapsStop) {
    const std::string text = fatal_report("Runtime Error: huge_deallocate: overlapping free items\n");
    huge_deallocate(at(0), 1 << 20, &h);
    EXPECT_DEATH(huge_deallocate(at(0), 1 << 20, &h), text);
    EXPECT_DEATH(huge_deallocate(at(100), 1 << 20, &h), text);
    // Joining the end of one free block while running into the next one.
    huge_deallocate(at(512), 1 << 20, &h);
    EXPECT_DEATH(huge_deallocate(at(256), 1 << 21, &h), text);
}

// While other huge blocks are live, the list keeps up to 8 MiB more than
// twice their bytes and gives back down to 2 MiB more than one and a half
// times them: cycling several big arrays reuses their memory.
TEST_F(HugeList, KeepsMoreWhileOtherHugeBlocksAreLive) {
    huge_handed_out(20 << 20, &h);  // 20 blocks of 1 MiB are out
    for (int k = 1; k <= 16; ++k) huge_deallocate(at(300 * k), 1 << 20, &h);
    EXPECT_EQ(h.total, 16 << 20);  // the plain limits would have given back at the 10th
    EXPECT_EQ(h.live, 4 << 20);
    huge_deallocate(at(300 * 17), 1 << 20, &h);  // 16 MiB held is more than 8 + 2 x 3
    EXPECT_EQ(h.live, 3 << 20);
    EXPECT_EQ(h.total, 6 << 20);  // at most 2 + 4.5 MiB remain
    EXPECT_EQ(by_recency(), (std::vector<char *>{at(300 * 17), at(300 * 16), at(300 * 15), at(300 * 14),
                                                  at(300 * 13), at(300 * 12)}));
    EXPECT_EQ(__TAVf2003_pagecolour(at(300), 4096), released_colour);
}

TEST_F(HugeList, CompletesTheLargestSmallerBlockWithAdjoiningPages) {
    // Free addresses below a free block of 100 pages: a request of 150
    // pages gets the block with 50 fresh pages in front of it.
    huge_deallocate(at(200), 100 * 4096, &h);
    __TAVf2003_freemem(at(100), 100 * 4096);
    char *p = huge_take_extended(150 * 4096, pointer_colour, &h);
    EXPECT_EQ(p, at(150));
    EXPECT_EQ(h.by_address, nullptr);
    EXPECT_EQ(h.total, 0);
    EXPECT_EQ(__TAVf2003_pagecolour(at(150), 50 * 4096), pointer_colour);
    std::fill(p, p + 150 * 4096, 'x');  // every page is there
    // Taken addresses on both sides of the larger block: the smaller one,
    // with free addresses behind it, is completed there instead.
    huge_deallocate(at(500), 60 * 4096, &h);
    huge_deallocate(at(700), 40 * 4096, &h);
    __TAVf2003_freemem(at(740), 100 * 4096);
    EXPECT_EQ(huge_take_extended(80 * 4096, ordinary_colour, &h), at(700));
    EXPECT_EQ(blocks(), (std::vector<range>{{at(500), at(560)}}));
    EXPECT_EQ(__TAVf2003_pagecolour(at(740), 40 * 4096), ordinary_colour);
    // Nothing free next to the last block, and none at all larger: null.
    EXPECT_EQ(huge_take_extended(80 * 4096, ordinary_colour, &h), nullptr);
    EXPECT_EQ(blocks(), (std::vector<range>{{at(500), at(560)}}));
    EXPECT_EQ(huge_take_extended(60 * 4096, ordinary_colour, &h), nullptr);
}

}  // namespace
