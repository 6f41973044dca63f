// WRITE (records, fmt) values for 1,000,000 doubles into a CHARACTER(32)
// array internal file, through the entry points as compiled code calls
// them: (ES24.16), (F20.6) and (RU,ES24.16).  The peers are the runtimes of
// gfortran and flang-new-19 running the same statements in the same program,
// when they are installed.  Items per second give the time per item.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "korvo/format.h"
#include "korvo/io.h"

#ifdef KORVO_GFORTRAN_PEER
extern "C" void peer_write(int which, const double *values, int64_t n, char *records);
#endif
#ifdef KORVO_FLANG_PEER
extern "C" void flang_peer_write(int which, const double *values, int64_t n, char *records);
#endif

namespace {

constexpr int64_t kItems = 1000000;
constexpr int64_t kRecordLength = 32;
const char *const kFormats[] = {"(ES24.16)", "(F20.6)", "(RU,ES24.16)"};

// Set 0: values of either sign and of magnitudes from 1e-5 to 1e9, where
// F20.6 shows their digits.  Set 1: random finite bit patterns, every
// magnitude (subnormals included).
const std::vector<double> &values(int64_t set) {
    static const std::vector<double> moderate = [] {
        std::mt19937_64 random(42);
        std::uniform_real_distribution<double> exponent(-5.0, 9.0);
        std::vector<double> out(kItems);
        for (double &x : out) x = std::pow(10.0, exponent(random)) * (random() % 2 ? 1 : -1);
        return out;
    }();
    static const std::vector<double> every = [] {
        std::mt19937_64 random(43);
        std::vector<double> out(kItems);
        for (double &x : out) {
            uint64_t bits;
            do bits = random();
            while (((bits >> 52) & 0x7FF) == 0x7FF);
            std::memcpy(&x, &bits, sizeof x);
        }
        return out;
    }();
    return set == 0 ? moderate : every;
}

const char *const kSets[] = {"moderate", "every magnitude"};

void korvo_write(int which, const std::vector<double> &v, char *records) {
    alignas(ifile_desc) unsigned char raw[sizeof(ifile_desc) + sizeof(ifile_dim)];
    auto *file = reinterpret_cast<ifile_desc *>(raw);
    const int64_t desc[6] = {reinterpret_cast<int64_t>(records), kRecordLength, 0,
                             static_cast<int64_t>(v.size()),     kRecordLength, 0};
    __TAVf2003_array_ifilex(file, 1, desc, 10);
    io_context ctx{};
    __TAVf2003_write_ifile(&ctx, file, nullptr, 0, 0);
    const char *fmt = kFormats[which];
    __TAVf2003_establish_format(&ctx, fmt, static_cast<int64_t>(std::strlen(fmt)), 2);
    for (double x : v) __TAVf2003_fmt_write_d(&ctx, x);
    __TAVf2003_end_write_ifile(&ctx);
}

void BM_Korvo(benchmark::State &state) {
    const int which = static_cast<int>(state.range(0));
    const std::vector<double> &v = values(state.range(1));
    std::vector<char> records(static_cast<size_t>(kItems * kRecordLength));
    for (auto _ : state) {
        korvo_write(which, v, records.data());
        benchmark::DoNotOptimize(records.data());
    }
#ifdef KORVO_GFORTRAN_PEER
    // Both runtimes write the same records.
    std::vector<char> peer(records.size());
    peer_write(which, v.data(), kItems, peer.data());
    if (peer != records) state.SkipWithError("the records differ from the peer's");
#endif
    state.SetItemsProcessed(state.iterations() * kItems);
    state.SetLabel(std::string(kFormats[which]) + ", " + kSets[state.range(1)]);
}

using peer_fn = void (*)(int, const double *, int64_t, char *);

[[maybe_unused]] void run_peer(benchmark::State &state, peer_fn peer) {
    const int which = static_cast<int>(state.range(0));
    const std::vector<double> &v = values(state.range(1));
    std::vector<char> records(static_cast<size_t>(kItems * kRecordLength));
    for (auto _ : state) {
        peer(which, v.data(), kItems, records.data());
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.SetLabel(std::string(kFormats[which]) + ", " + kSets[state.range(1)]);
}

#ifdef KORVO_GFORTRAN_PEER
void BM_Gfortran(benchmark::State &state) { run_peer(state, peer_write); }
BENCHMARK(BM_Gfortran)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
#endif
#ifdef KORVO_FLANG_PEER
void BM_Flang(benchmark::State &state) { run_peer(state, flang_peer_write); }
BENCHMARK(BM_Flang)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_Korvo)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
