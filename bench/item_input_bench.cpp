// Item input: READ of 1,000,000 items from a CHARACTER(32) array internal
// file under (E24.16), (RU,E24.16) and (I12), one statement per iteration,
// reported per item.  Peers in the same run: the C library converting the
// same fields (strtod, strtol), and, when a Fortran compiler was found,
// another compiler's READ of the same array (its own timing, best of five).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "korvo/format.h"
#include "korvo/io.h"

namespace {

constexpr int64_t kItems = 1000000;
constexpr int64_t kLength = 32;

enum class field { real, integer };

// The records, as the peer program writes them.
const std::vector<char> &records(field f) {
    // Both sets are built once and kept. Every record starts as 32 blanks, so the columns after
    // the 24 or 12 of the field stay blank.
    static std::vector<char> reals, integers;
    std::vector<char> &v = f == field::real ? reals : integers;
    if (v.empty()) {
        v.assign(static_cast<size_t>(kItems * kLength), ' ');
        char buf[64];
        for (int64_t i = 1; i <= kItems; ++i) {
            int n;
            if (f == field::real) {
                const double x = static_cast<double>(i) * 0.7310585786300049;
                n = std::snprintf(buf, sizeof buf, "%24.16E", x * x * x / 7.0);
            } else {
                // Spreads the integers from -1000000000 to 999999999, which fits int32_t and the
                // 12 columns; the first is 654435761 - 1000000000 = -345564239. The product stays
                // below 2.7e15, well inside 64 bits.
                const int64_t k = (i * 2654435761LL) % 2000000000LL - 1000000000LL;
                n = std::snprintf(buf, sizeof buf, "%12lld", static_cast<long long>(k));
            }
            // Copies n characters without the NUL, so records follow one another at exact
            // multiples of 32.
            std::memcpy(v.data() + (i - 1) * kLength, buf, static_cast<size_t>(n));
        }
    }
    return v;
}

// Raw storage for a descriptor followed by one dimension, enough for the rank 1 passed to the
// array call, and aligned for the descriptor.
struct ifile_storage {
    alignas(ifile_desc) unsigned char raw[sizeof(ifile_desc) + sizeof(ifile_dim)];
    ifile_desc *get() { return reinterpret_cast<ifile_desc *>(raw); }
};

// Each iteration is one whole READ statement: describe the array, start the read, establish the
// format, take a million items, end the statement. The item type picks the reader, so double goes
// with the real records and int32_t with the integers.
template <class T>
void read_statement(benchmark::State &state, const char *format, field f) {
    std::vector<char> data = records(f);
    std::vector<T> items(static_cast<size_t>(kItems));
    ifile_storage d;
    // Holds the raw address of data, which must therefore outlive the loop, and the same item
    // count and 32-byte spacing that records() used.
    const int64_t words[] = {reinterpret_cast<int64_t>(data.data()), kLength, 0, kItems, kLength, 0};
    const auto len = static_cast<int64_t>(std::strlen(format));
    for (auto _ : state) {
        io_context ctx;
        // Clears what the previous statement left in the context.
        std::memset(&ctx, 0, sizeof ctx);
        __TAVf2003_array_ifilex(d.get(), 1, words, 10);
        if (__TAVf2003_read_internal_file(&ctx, d.get(), nullptr, 0, KORVO_COND_ERR) != 0 ||
            __TAVf2003_establish_format(&ctx, format, len, 1) != 0) {
            state.SkipWithError("statement not started");
            // SkipWithError does not leave a range-based loop by itself.
            break;
        }
        for (T &item : items) {
            int32_t rc;
            // Chosen at compile time, because the reader for the other type would not accept this
            // pointer.
            if constexpr (sizeof(T) == 8)
                rc = __TAVf2003_fmt_read_d(&ctx, &item);
            else
                rc = __TAVf2003_fmt_read_i(&ctx, &item);
            if (rc != 0) {
                state.SkipWithError("item failed");
                // Leaves the item loop only, so the statement is still ended below.
                break;
            }
        }
        __TAVf2003_end_read_internal(&ctx);
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    // The two flags turn items per second into seconds per item: 50 ms for a million items shows
    // as 50n.
    state.counters["ns_per_item"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kItems),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Read_E24_16(benchmark::State &state) { read_statement<double>(state, "(E24.16)", field::real); }
void BM_Read_RU_E24_16(benchmark::State &state) { read_statement<double>(state, "(RU,E24.16)", field::real); }
void BM_Read_I12(benchmark::State &state) { read_statement<int32_t>(state, "(I12)", field::integer); }

// The C library on the same fields.
void BM_Strtod(benchmark::State &state) {
    const std::vector<char> &data = records(field::real);
    for (auto _ : state) {
        double sum = 0;
        char buf[kLength + 1];
        for (int64_t i = 0; i < kItems; ++i) {
            // The records hold no NUL, so each field is copied out and ended first; that copy is
            // part of the time measured.
            std::memcpy(buf, data.data() + i * kLength, 24);
            buf[24] = 0;
            sum += std::strtod(buf, nullptr);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns_per_item"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kItems),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Strtol(benchmark::State &state) {
    const std::vector<char> &data = records(field::integer);
    for (auto _ : state) {
        // A million values of at most 1e9 in size keep the sum within 1e15, which a 64-bit long
        // holds.
        long sum = 0;
        char buf[kLength + 1];
        for (int64_t i = 0; i < kItems; ++i) {
            std::memcpy(buf, data.data() + i * kLength, 12);
            buf[12] = 0;
            sum += std::strtol(buf, nullptr, 10);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns_per_item"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kItems),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

#ifdef KORVO_INPUT_PEER
// Another compiler's READ of the same array: the peer program times itself.
void BM_Peer(benchmark::State &state) {
    const std::string command = std::string(KORVO_INPUT_PEER) + " " + std::to_string(state.range(0));
    double ns = 0;
    for (auto _ : state) {
        FILE *p = popen(command.c_str(), "r");
        if (p == nullptr || std::fscanf(p, "%lf", &ns) != 1) state.SkipWithError("peer did not run");
        // Closed even when no number could be read, but not when popen failed.
        if (p != nullptr) pclose(p);
    }
    // Taken as the peer printed it, without rate flags, so starting the process does not count.
    state.counters["ns_per_item"] = ns;
    state.SetLabel(state.range(0) == 1 ? "(E24.16)" : state.range(0) == 2 ? "(RU,E24.16)" : "(I12)");
}
// One iteration is enough, since the peer does its own timing; otherwise the library could start
// the process repeatedly to fill its minimum time.
BENCHMARK(BM_Peer)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_Read_E24_16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_RU_E24_16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_I12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strtod)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strtol)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
