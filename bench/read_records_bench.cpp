// Reading the records of a formatted sequential file: OPEN, one READ
// statement per record taking the whole record, CLOSE; against the C
// library's getline over the same file in the same run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "io/shutdown.h"
#include "korvo/io.h"

namespace {

// Both benchmarks time whole passes over one generated text file, built on first use and removed
// when the program exits. An iteration opens the file, consumes its records until the reader
// reports no more, and closes it, so the cost of opening and closing is part of the time. Byte
// totals and record rates are reported the same way on both sides, which keeps the two comparable.
constexpr int kLines = 100000;

// A file of kLines lines of 40 to 79 characters, in its own directory.
struct fixture {
    fixture() {
        char pattern[] = "/tmp/korvo-bench-XXXXXX";
        // mkdtemp overwrites the X's in place, so the pattern must be a writable array.
        dir = mkdtemp(pattern);
        path = dir + "/lines.txt";
        FILE *out = std::fopen(path.c_str(), "w");
        for (int i = 0; i < kLines; ++i) {
            // Lengths vary but repeat on each run: i = 0 gives 40, i = 1 gives 40 + 39 = 79, i = 2
            // gives 78.
            const int length = 40 + (i * 7919) % 40;
            for (int j = 0; j < length; ++j) std::fputc('a' + (i + j) % 26, out);
            std::fputc('\n', out);
        }
        std::fclose(out);
    }
    ~fixture() {
        // The file goes first, because rmdir removes only an empty directory.
        unlink(path.c_str());
        rmdir(dir.c_str());
    }
    std::string dir, path;
};

fixture &data() {
    // Built on the first call, which both benchmarks make before their timed loop.
    static fixture f;
    return f;
}

void KorvoRead(benchmark::State &state) {
    const std::string &path = data().path;
    open_specs specs{};
    specs.version = KORVO_OPEN_SPEC_VERSION;
    int64_t bytes = 0;
    for (auto _ : state) {
        if (__TAVf2003_openf4("b", 1, 10, nullptr, 0, path.c_str(), static_cast<int64_t>(path.size()), &specs,
                              nullptr, nullptr, 0, 7) != 0)
            state.SkipWithError("OPEN failed");
        io_context ctx{};
        while (__TAVf2003_read_seq4("b", 2, &ctx, 10, nullptr, nullptr, 0, 7) == 0) {
            bytes += ctx.record_end;
            benchmark::DoNotOptimize(ctx.record[0]);
            ctx.pos = ctx.record_end;
            __TAVf2003_end_read_sequential(&ctx);
        }
        __TAVf2003_close4("b", 3, 10, nullptr, 0, nullptr, 0, 7);
    }
    state.SetBytesProcessed(bytes);
    state.counters["records"] = benchmark::Counter(static_cast<double>(kLines) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    korvo::io::shutdown_units();
}

void PeerGetline(benchmark::State &state) {
    const std::string &path = data().path;
    int64_t bytes = 0;
    // getline allocates and grows this buffer; it is reused across iterations and freed once.
    char *line = nullptr;
    size_t capacity = 0;
    for (auto _ : state) {
        FILE *in = std::fopen(path.c_str(), "r");
        ssize_t n;
        while ((n = getline(&line, &capacity, in)) > 0) {
            // n counts the newline that ends each line of the file.
            bytes += n - 1;
            benchmark::DoNotOptimize(line[0]);
        }
        std::fclose(in);
    }
    std::free(line);
    state.SetBytesProcessed(bytes);
    state.counters["records"] = benchmark::Counter(static_cast<double>(kLines) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}

BENCHMARK(KorvoRead)->Unit(benchmark::kMillisecond);
BENCHMARK(PeerGetline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
