// Release: the checked release of POINTER targets, and the release that
// picks the category by the colour of the block's pages.
#include "alloc_fixture.h"

using namespace korvo::alloc;
using namespace korvo::alloc::testing;

namespace {

// Runs the release entry points against pools reset by fresh_pools and judges them by what the
// pools hold afterwards: the address the next allocation of the same size gets, the quick-list
// heads and the bytes left in the tail. The checked pointer releases end in one of three ways
// here: success, a stat of 5, or a fatal report that is caught by a death test.
int static_object[64];

TEST(PointerRelease, PointerBlocksGoBackToThePointerPools) {
    fresh_pools(pointer_pools);
    for (int64_t size : {0, 48, 3000, 500000}) {
        void *p = __TAVf2003_pAlloc(size);
        int32_t stat = -1;
        __TAVf2003_pDeAlloc(p, size, &stat);
        EXPECT_EQ(stat, -1);  // success leaves it alone
        // Getting the same address back shows that the block was released, and makes p live again
        // for the second form of the release below.
        EXPECT_EQ(__TAVf2003_pAlloc(size), p) << size;
        __TAVf2003_lpDeAlloc(p, size, nullptr, 3, "p.f90");
        EXPECT_EQ(__TAVf2003_pAlloc(size), p) << size;
    }
}

TEST(PointerRelease, MemoryNeverAllocatedAsPointerSetsStat) {
    fresh_pools(ordinary_pools);
    int local = 0;
    void *unrecorded = __TAVf2003_getmem(4096, 0);
    void *targets[] = {&local, static_object, __TAVf2003_oAlloc(64), unrecorded};
    for (void *target : targets) {
        int32_t stat = 0;
        __TAVf2003_pDeAlloc(target, 64, &stat);
        EXPECT_EQ(stat, 5);
        stat = 0;
        __TAVf2003_lpDeAlloc(target, 64, &stat, 9, "p.f90");
        EXPECT_EQ(stat, 5);
    }
    // Quick list 3 holds blocks of 16 * (3 + 1) = 64 bytes, so the block from oAlloc(64) would be
    // its head if either call had released it.
    EXPECT_EQ(__TAVf2003_ordinary_ql2[3], nullptr);  // nothing was released
}

struct pointer_failure {
    const char *what;
    // A function rather than an address, so that the block is made while the test runs and not
    // while the table is initialised.
    void *(*target)();
    int message;
    const char *text;
    // False for the address that was never allocated, because a stat would receive 5 there instead
    // of a report. The other cases stop even when a stat is passed.
    bool with_stat;
};

const pointer_failure pointer_failures[] = {
    {"undefined", [] { return reinterpret_cast<void *>(uintptr_t{0xFFFFFFFF}); }, 49,
     "Attempt to DEALLOCATE an undefined pointer", true},
    {"misc node", [] { return __TAVf2003_getmem(4096, misc_node_colour); }, 49,
     "Attempt to DEALLOCATE an undefined pointer", true},
    {"stack", [] { static int x; return static_cast<void *>(&x); }, 50,
     "Attempt to DEALLOCATE an object which was not ALLOCATEd", false},
    {"allocatable", [] { return __TAVf2003_aAlloc(64); }, 51,
     "Pointer in DEALLOCATE is ASSOCIATED with an ALLOCATABLE array", true},
    {"released",
     [] {
         void *p = __TAVf2003_getmem(8192, pointer_colour);
         // The pages stay recorded with the released colour, so the address is still recognised
         // after they are given back.
         __TAVf2003_freemem(p, 8192);
         return p;
     },
     52, "Pointer in DEALLOCATE refers to already-deallocated memory", true},
};

TEST(PointerReleaseDeath, ReportsWhatTheAddressIs) {
    for (const auto &f : pointer_failures) {
        SCOPED_TRACE(f.what);
        void *p = f.target();
        int32_t stat = 0;
        int32_t *stat_address = f.with_stat ? &stat : nullptr;
        const std::string message = exact(f.text) + "\n" + exact(fatal_tail);
        // The call runs in a child process, so p keeps its state here and the second form can be
        // given the same address.
        EXPECT_DEATH(__TAVf2003_pDeAlloc(p, 64, stat_address), "^Runtime Error: " + message + "$");
        EXPECT_DEATH(__TAVf2003_lpDeAlloc(p, 64, stat_address, 12, "prog.f90"),
                     "^Runtime Error: prog\\.f90, line 12: " + message + "$");
    }
}

TEST(ColourRelease, PicksOrdinaryOrAllocatablePools) {
    fresh_pools(ordinary_pools);
    fresh_pools(allocatable_pools);
    void *o = __TAVf2003_zoAlloc(40);
    void *a = __TAVf2003_aAlloc(40);
    __TAVf2003_oaDeAlloc(o, 40);
    __TAVf2003_oaDeAlloc(a, 40);
    // 40 bytes round up to 48, and 48 / 16 - 1 = 2 is the index of the quick list.
    EXPECT_EQ(__TAVf2003_ordinary_ql2[2], o);
    EXPECT_EQ(__TAVf2003_allocatable_ql2[2], a);
    o = __TAVf2003_oAlloc(40);
    a = __TAVf2003_aAlloc(40);
    __TAVf2003_loaDeAlloc(o, 40, 1, "f.f90");
    __TAVf2003_loaDeAlloc(a, 40, 1, "f.f90");
    EXPECT_EQ(__TAVf2003_ordinary_ql2[2], o);
    EXPECT_EQ(__TAVf2003_allocatable_ql2[2], a);
    __TAVf2003_loDeAlloc(__TAVf2003_oAlloc(2000), 2000, 1, "f.f90");
    __TAVf2003_laDeAlloc("f.f90", 1, __TAVf2003_aAlloc(2000), 2000);
    // The 40-byte requests share one 48-byte block, and the 2000 bytes cut after it have returned
    // to the tail; otherwise chunk_bytes - 2048 would remain.
    EXPECT_EQ(__TAVf2003_ordinary_tail2.remaining, chunk_bytes - 48);
    EXPECT_EQ(__TAVf2003_allocatable_tail2.remaining, chunk_bytes - 48);
}

}  // namespace
