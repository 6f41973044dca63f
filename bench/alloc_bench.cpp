// The allocator, in each of its three categories, against the C library's
// malloc and free on the same work, and against jemalloc and mimalloc where
// the build found them.  Each peer is called through its own names
// (glibc's __libc_malloc, jemalloc's mallocx and sdallocx, mimalloc's
// mi_malloc and mi_free_size), so that none depends on which of them
// serves the process's own malloc.
// Run `alloc_bench --peak=korvo` and `alloc_bench --peak=glibc` for the peak
// resident memory of the live-set work, `--peak-huge=korvo` and
// `--peak-huge=glibc` for that of the huge work with eight blocks live, each
// in its own process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "korvo/alloc.h"

extern "C" {
void *__libc_malloc(size_t);
void __libc_free(void *);
#ifdef KORVO_HAVE_JEMALLOC
void *mallocx(size_t, int);
void sdallocx(void *, size_t, int);
#endif
#ifdef KORVO_HAVE_MIMALLOC
void *mi_malloc(size_t);
void mi_free_size(void *, size_t);
#endif
}

namespace {

struct korvo_heap {
    static void *get(int64_t n) { return __TAVf2003_oAlloc(n); }
    static void put(void *p, int64_t n) { __TAVf2003_oDeAlloc(p, n); }
};

struct korvo_allocatable {
    static void *get(int64_t n) { return __TAVf2003_aAlloc(n); }
    static void put(void *p, int64_t n) { __TAVf2003_aDeAlloc(p, n); }
};

// DEALLOCATE of a POINTER target: the checked release.
struct korvo_pointer {
    static void *get(int64_t n) { return __TAVf2003_pAlloc(n); }
    static void put(void *p, int64_t n) { __TAVf2003_pDeAlloc(p, n, nullptr); }
};

struct c_heap {
    static void *get(int64_t n) { return __libc_malloc(static_cast<size_t>(n)); }
    static void put(void *p, int64_t) { __libc_free(p); }
};

#ifdef KORVO_HAVE_JEMALLOC
struct jemalloc_heap {
    static void *get(int64_t n) { return mallocx(static_cast<size_t>(n), 0); }
    static void put(void *p, int64_t n) { sdallocx(p, static_cast<size_t>(n), 0); }
};
#endif

#ifdef KORVO_HAVE_MIMALLOC
struct mimalloc_heap {
    static void *get(int64_t n) { return mi_malloc(static_cast<size_t>(n)); }
    static void put(void *p, int64_t n) { mi_free_size(p, static_cast<size_t>(n)); }
};
#endif

std::vector<int64_t> sizes(size_t count, int64_t low, int64_t high, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int64_t> pick(low, high);
    std::vector<int64_t> out(count);
    for (auto &s : out) s = pick(rng);
    return out;
}

// Allocation and release of 16 to 1920 bytes, a few blocks live at a time.
template <class Heap>
void small_loop(benchmark::State &state) {
    const auto n = sizes(4096, 16, 1920, 1);
    void *live[4] = {};
    size_t i = 0;
    for (auto _ : state) {
        for (int k = 0; k < 4; ++k) {
            live[k] = Heap::get(n[(i + k) & 4095]);
            benchmark::DoNotOptimize(live[k]);
        }
        for (int k = 3; k >= 0; --k) Heap::put(live[k], n[(i + k) & 4095]);
        i += 4;
    }
    state.SetItemsProcessed(state.iterations() * 4);
}

// A live set of 100 000 blocks of 16 to 4096 bytes, released in random order.
template <class Heap>
void live_set_round(const std::vector<int64_t> &n, std::vector<uint32_t> &order, std::vector<void *> &live,
                    std::mt19937 &rng) {
    for (size_t k = 0; k < n.size(); ++k) {
        live[k] = Heap::get(n[k]);
        *static_cast<char *>(live[k]) = 1;
    }
    std::shuffle(order.begin(), order.end(), rng);
    for (uint32_t k : order) Heap::put(live[k], n[k]);
}

template <class Heap>
void live_set(benchmark::State &state) {
    const auto n = sizes(100000, 16, 4096, 2);
    std::vector<uint32_t> order(n.size());
    for (uint32_t k = 0; k < order.size(); ++k) order[k] = k;
    std::vector<void *> live(n.size());
    std::mt19937 rng(3);
    for (auto _ : state) live_set_round<Heap>(n, order, live, rng);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n.size()));
}

// Blocks of `low` to `high` bytes, `width` (1 to 8) live at a time, each
// written in full as a program fills the array it allocated: a heap that
// hands out pages it has never touched pays for their first use here, as it
// would in the program.
template <class Heap>
struct ring_work {
    ring_work(int64_t low, int64_t high, size_t width) : n(sizes(1024, low, high, 4)), width(width) {}
    ~ring_work() {
        for (size_t slot = 0; slot < 8; ++slot)
            if (live[slot]) Heap::put(live[slot], held[slot]);
    }
    void step() {
        size_t slot = i % width;
        if (live[slot]) Heap::put(live[slot], held[slot]);
        held[slot] = n[i & 1023];
        live[slot] = Heap::get(held[slot]);
        std::memset(live[slot], static_cast<int>(i), static_cast<size_t>(held[slot]));
        benchmark::DoNotOptimize(live[slot]);
        benchmark::ClobberMemory();  // the writes must not die with the release
        ++i;
    }
    std::vector<int64_t> n;
    size_t width;
    size_t i = 0;
    void *live[8] = {};
    int64_t held[8] = {};
};

template <class Heap>
void ring(benchmark::State &state, int64_t low, int64_t high) {
    ring_work<Heap> work(low, high, static_cast<size_t>(state.range(0)));
    for (auto _ : state) work.step();
    state.SetItemsProcessed(state.iterations());
}

template <class Heap>
void medium(benchmark::State &state) {
    ring<Heap>(state, 2048, 262144);
}
template <class Heap>
void huge(benchmark::State &state) {
    ring<Heap>(state, 1 << 20, 16 << 20);
}

#define KORVO_ALLOC_BENCHES(heap)                                  \
    BENCHMARK(small_loop<heap>);                                   \
    BENCHMARK(live_set<heap>)->Unit(benchmark::kMillisecond);      \
    BENCHMARK(medium<heap>)->Arg(1)->Arg(8);                       \
    BENCHMARK(huge<heap>)->Arg(1)->Arg(8)

KORVO_ALLOC_BENCHES(korvo_heap);
KORVO_ALLOC_BENCHES(korvo_allocatable);
KORVO_ALLOC_BENCHES(korvo_pointer);
KORVO_ALLOC_BENCHES(c_heap);
#ifdef KORVO_HAVE_JEMALLOC
KORVO_ALLOC_BENCHES(jemalloc_heap);
#endif
#ifdef KORVO_HAVE_MIMALLOC
KORVO_ALLOC_BENCHES(mimalloc_heap);
#endif

long peak_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

template <class Heap>
void peak_live_set() {
    const auto n = sizes(100000, 16, 4096, 2);
    std::vector<uint32_t> order(n.size());
    for (uint32_t k = 0; k < order.size(); ++k) order[k] = k;
    std::vector<void *> live(n.size());
    std::mt19937 rng(3);
    for (int round = 0; round < 5; ++round) live_set_round<Heap>(n, order, live, rng);
}

// The huge work with eight blocks live.
template <class Heap>
void peak_huge() {
    ring_work<Heap> work(1 << 20, 16 << 20, 8);
    for (int round = 0; round < 400; ++round) work.step();
}

}  // namespace

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool huge = arg.rfind("--peak-huge=", 0) == 0;
        if (!huge && arg.rfind("--peak=", 0) != 0) continue;
        std::string heap = arg.substr(arg.find('=') + 1);
        if (heap != "korvo" && heap != "glibc") continue;
        long before = peak_kib();
        if (heap == "korvo")
            huge ? peak_huge<korvo_heap>() : peak_live_set<korvo_heap>();
        else
            huge ? peak_huge<c_heap>() : peak_live_set<c_heap>();
        std::printf("%s peak resident (%s): %ld KiB (%ld KiB before the work)\n", heap.c_str(),
                    huge ? "huge blocks" : "live set", peak_kib(), before);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
