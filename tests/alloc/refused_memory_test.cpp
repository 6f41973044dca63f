// When the system refuses memory: null results, a store that drops a range
// rather than write through a missing node, and the resizing report.
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "alloc_fixture.h"

using namespace korvo::alloc;
using namespace korvo::alloc::testing;

namespace {

#ifndef KORVO_SANITIZE

// Caps the address space at what is mapped now, so that every new mapping
// fails.  The sanitizer runtime needs more address space than it has mapped,
// so these run in the plain build only.
void refuse_new_mappings() {
    std::ifstream status("/proc/self/status");
    std::string line;
    long kib = 0;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) kib = std::strtol(line.c_str() + 7, nullptr, 10);
    rlimit limit{static_cast<rlim_t>(kib) * 1024, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
}

void allocate_refused() {
    fresh_pools(ordinary_pools, 0);
    refuse_new_mappings();
    bool ok = __TAVf2003_oAlloc(100) == nullptr && __TAVf2003_oAlloc(5000) == nullptr &&
              __TAVf2003_oAlloc(1 << 22) == nullptr && __TAVf2003_getmem(4096, 1) == nullptr;
    std::exit(ok ? 0 : 1);
}

// The tail's rest goes to an empty store that gets no node block for it.
void hand_over_refused() {
    fresh_pools(ordinary_pools, 96);
    refuse_new_mappings();
    bool ok = __TAVf2003_oAlloc(100) == nullptr && *ordinary_pools.misc == nullptr;
    std::exit(ok ? 0 : 1);
}

void store_without_nodes() {
    auto *base = static_cast<char *>(__TAVf2003_getmem(1 << 20, 1));
    misc_node *empty = nullptr, *root = nullptr;
    for (int k = 0; k < 120; ++k) misc_deallocate(base + 64 * k, 32, &root);
    refuse_new_mappings();
    misc_deallocate(base + 64 * 200, 32, &empty);
    misc_deallocate(base + 64 * 120, 32, &root);  // the split finds no node block
    bool ok = empty == nullptr && root->count == 120 && root->first_child == nullptr &&
              ranges_of(root).back() == range{base + 64 * 119, base + 64 * 119 + 32};
    std::exit(ok ? 0 : 1);
}

void resize_refused() {
    fresh_pools(ordinary_pools);
    void *p = __TAVf2003_oAlloc(100);
    refuse_new_mappings();
    __TAVf2003_ReAlloc(p, 1, 100, 1 << 22);
}

TEST(RefusedMemoryDeath, AllocationGivesNull) {
    EXPECT_EXIT(allocate_refused(), ::testing::ExitedWithCode(0), "");
}

TEST(RefusedMemoryDeath, HandOverToAStoreWithoutNodesGivesNull) {
    EXPECT_EXIT(hand_over_refused(), ::testing::ExitedWithCode(0), "");
}

TEST(RefusedMemoryDeath, StoreDropsARangeItHasNoNodeFor) {
    EXPECT_EXIT(store_without_nodes(), ::testing::ExitedWithCode(0), "");
}

TEST(RefusedMemoryDeath, ResizingReportsOutOfMemory) {
    EXPECT_DEATH(resize_refused(), fatal_report("Runtime Error: Out of memory\n"));
}

#endif

}  // namespace
