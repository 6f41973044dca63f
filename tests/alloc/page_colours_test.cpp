// Page colours: recording, queries over one and several pages and regions,
// and the sweep of regions given back in full.
#include <sys/mman.h>

#include "alloc_fixture.h"

using namespace korvo::alloc;
using namespace korvo::alloc::testing;

namespace {

int static_object;

TEST(PageColours, UnknownAddressesAreForeign) {
    int local = 0;
    EXPECT_EQ(__TAVf2003_pagecolour(&local, 4), foreign_colour);
    EXPECT_EQ(__TAVf2003_pagecolour(&static_object, 4), foreign_colour);
}

TEST(PageColours, ChunkColourAndItsEdges) {
    // Two mapped megabytes of which only the first is recorded.
    void *raw = mmap(nullptr, 2 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(raw, MAP_FAILED);
    auto *chunk = static_cast<char *>(raw);
    ASSERT_EQ(set_colour(chunk, 1 << 20, pointer_colour), 1);
    EXPECT_EQ(__TAVf2003_pagecolour(chunk, 1), pointer_colour);
    EXPECT_EQ(__TAVf2003_pagecolour(chunk + 123456, 4096), pointer_colour);
    EXPECT_EQ(__TAVf2003_pagecolour(chunk, 1 << 20), pointer_colour);
    EXPECT_EQ(__TAVf2003_pagecolour(chunk + (1 << 20) - 4096, 4097), foreign_colour);
    if ((reinterpret_cast<uintptr_t>(chunk + (1 << 20)) >> region_shift) ==
        (reinterpret_cast<uintptr_t>(chunk) >> region_shift)) {
        EXPECT_EQ(__TAVf2003_pagecolour(chunk + (1 << 20), 16), uncoloured);
    }
    ASSERT_EQ(set_colour(chunk + 4096, 4096, ordinary_colour), 1);
    EXPECT_EQ(__TAVf2003_pagecolour(chunk, 4096), pointer_colour);
    EXPECT_EQ(__TAVf2003_pagecolour(chunk, 4097), foreign_colour);  // two pages
    munmap(raw, 2 << 20);
}

TEST(PageColours, GetmemRecordsAndFreememReleases) {
    char *p = static_cast<char *>(__TAVf2003_getmem(1 << 20, pointer_colour));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(__TAVf2003_pagecolour(p + 5000, 100), pointer_colour);
    EXPECT_EQ(__TAVf2003_freemem(p, 1 << 20), 1);
    EXPECT_EQ(__TAVf2003_pagecolour(p + 5000, 100), released_colour);
    EXPECT_EQ(__TAVf2003_pagecolour(p, 1 << 20), released_colour);
}

TEST(PageColoursDeath, FailingUnmapStops) {
    char *p = static_cast<char *>(__TAVf2003_getmem(8192, ordinary_colour));
    ASSERT_NE(p, nullptr);
    EXPECT_DEATH(__TAVf2003_freemem(p + 1, 4096), fatal_report("Runtime Error: Impossible failure from freemem\n"));
}

// An address range far from anything mapped (colours do not touch memory).
char *far_region(int k) { return reinterpret_cast<char *>(uint64_t{0x300000000000} + static_cast<uint64_t>(k) * region_bytes); }

const top_slot *slot_of(const void *a) {
    uint64_t base = reinterpret_cast<uint64_t>(a) & ~(region_bytes - 1);
    top_slot *table = top_index_for_tests();
    for (int i = 0; i < top_slots; ++i)
        if (table[i].colours && table[i].colours != emptied_slot_mark() && table[i].base == base) return &table[i];
    return nullptr;
}

TEST(PageColours, RangeAcrossRegionsIsRecordedInBoth) {
    char *edge = far_region(1);
    ASSERT_EQ(set_colour(edge - 4096, 8192, allocatable_colour), 1);
    EXPECT_EQ(__TAVf2003_pagecolour(edge - 4096, 8192), allocatable_colour);
    const top_slot *low = slot_of(edge - 4096), *high = slot_of(edge);
    ASSERT_TRUE(low && high);
    EXPECT_EQ(low->colours[pages_per_region - 1], allocatable_colour);
    EXPECT_EQ(high->colours[0], allocatable_colour);
    // Every colour array is itself recorded: 16 pages of colour 5.
    EXPECT_EQ(__TAVf2003_pagecolour(high->colours, pages_per_region), colour_table_colour);
    EXPECT_EQ(__TAVf2003_pagecolour(edge - 4096, 8193), foreign_colour);
}

TEST(PageColours, SweptRegionKeepsTheRegionsBehindItReachable) {
    // Two regions with the same home slot: the second is stored behind the first.
    char *first = far_region(8), *second = far_region(8 + top_slots);
    ASSERT_EQ(set_colour(first, region_bytes, released_colour), 1);
    ASSERT_EQ(set_colour(second, 4096, pointer_colour), 1);
    ASSERT_NE(slot_of(first), nullptr);
    sweep_for_tests();
    EXPECT_EQ(slot_of(first), nullptr);
    EXPECT_EQ(__TAVf2003_pagecolour(second, 16), pointer_colour);
    EXPECT_EQ(__TAVf2003_pagecolour(first, 16), foreign_colour);
    // A new region of the same home takes the emptied slot.
    char *third = far_region(8 + 2 * top_slots);
    ASSERT_EQ(set_colour(third, 4096, ordinary_colour), 1);
    EXPECT_EQ(__TAVf2003_pagecolour(third, 16), ordinary_colour);
    EXPECT_EQ(__TAVf2003_pagecolour(second, 16), pointer_colour);
}

// The releases' inline query answers as the exported one, from the region
// found last or through the probe, and forgets a region the sweep empties.
TEST(PageColours, InlineQueryAgreesAndForgetsSweptRegions) {
    char *a = far_region(40), *b = far_region(41);
    ASSERT_EQ(set_colour(a, 3 * 4096, pointer_colour), 1);
    ASSERT_EQ(set_colour(a + 3 * 4096, 4096, allocatable_colour), 1);
    ASSERT_EQ(set_colour(b, 4096, ordinary_colour), 1);
    const struct {
        const char *at;
        int64_t length;
    } queries[] = {{a, 16},        {a + 4095, 1},     {b + 100, 16},       {a + 3 * 4096, 4096}, {a, 4096},
                   {a, 4097},      {a + 8192, 8192},  {a + 5 * 4096, 16},  {b, 0},               {a, -1},
                   {b + 4096, 16}, {a + 12288, 1920}, {b, 1 << 20},        {a + 4096, 3 * 4096}};
    for (int round = 0; round < 2; ++round)
        for (const auto &q : queries) {
            int32_t want = __TAVf2003_pagecolour(q.at, q.length);
            EXPECT_EQ(page_colour(q.at, q.length), want) << static_cast<const void *>(q.at) << " " << q.length;
        }
    char *gone = far_region(42);
    ASSERT_EQ(set_colour(gone, region_bytes, released_colour), 1);
    EXPECT_EQ(page_colour(gone + 4096, 16), released_colour);
    EXPECT_EQ(page_colour(gone + 4096, 16), released_colour);  // from the region found last
    sweep_for_tests();
    EXPECT_EQ(page_colour(gone + 4096, 16), foreign_colour);
}

}  // namespace
