// The first allocation of a process maps one chunk for each category.
#include <gtest/gtest.h>

#include "alloc/front.h"
#include "alloc/page_colours.h"

using namespace korvo::alloc;

// Takes one 16-byte block from the pointer pool in an untouched process and checks what that
// leaves in all three pools: a chunk each, with only the pointer one cut. The pending flag is
// shared by the process, so nothing may allocate before this test.
TEST(FirstAllocation, MapsThreeChunksAndCarvesThePointerOne) {
    ASSERT_TRUE(first_allocation_pending());
    char *p = static_cast<char *>(__TAVf2003_pAlloc(16));
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(first_allocation_pending());
    EXPECT_EQ(__TAVf2003_pointer_tail2.next, p + 16);
    // 1048576 minus the 16 bytes just carved.
    EXPECT_EQ(__TAVf2003_pointer_tail2.remaining, 1048560);
    EXPECT_EQ(__TAVf2003_ordinary_tail2.remaining, 1048576);
    EXPECT_EQ(__TAVf2003_allocatable_tail2.remaining, 1048576);
    EXPECT_EQ(__TAVf2003_pagecolour(p, 1048576), pointer_colour);
    EXPECT_EQ(__TAVf2003_pagecolour(__TAVf2003_ordinary_tail2.next, 1048576), ordinary_colour);
    EXPECT_EQ(__TAVf2003_pagecolour(__TAVf2003_allocatable_tail2.next, 1048576), allocatable_colour);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
}

// The unsuffixed tails stay zero although the `_tail2` ones were filled.
TEST(FirstAllocation, UnusedHeadsStayZero) {
    for (void *head : __TAVf2003_ordinary_ql) EXPECT_EQ(head, nullptr);
    for (void *head : __TAVf2003_allocatable_ql) EXPECT_EQ(head, nullptr);
    EXPECT_EQ(__TAVf2003_ordinary_tail.next, nullptr);
    EXPECT_EQ(__TAVf2003_allocatable_tail.remaining, 0);
    EXPECT_EQ(__TAVf2003_show_dangling, 0);
    EXPECT_EQ(__TAVf2003_fast_deallocation_allowed, 1);
}
