// The statements of the peer suite through this library, called as compiled
// code calls it: the internal file described, the statement started, the
// format established, one item entry point per element, the statement ended.
//
//   peers_korvo gen DIR N          writes the fixed-seed values of the rows
//   peers_korvo ROW N INPUT OUTPUT as the Fortran peers do (peers.f90)
//
// The item entry points are looked up by name in the shared object, so that
// a row whose entry points the library does not export yet says so (exit
// status 3) instead of keeping the driver from building.
#include <dlfcn.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "korvo/format.h"
#include "korvo/io.h"

namespace {

constexpr int64_t kRecordLength = 32;
constexpr int32_t kKindDefault = 10;
constexpr int32_t kInput = 1;
constexpr int32_t kOutput = 2;

int64_t now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

[[noreturn]] void die(const char *what) {
    std::fprintf(stderr, "peers_korvo: %s\n", what);
    std::exit(1);
}

template <typename T>
std::vector<T> load(const char *path, int64_t n) {
    std::vector<T> v(static_cast<size_t>(n));
    FILE *f = std::fopen(path, "rb");
    if (f == nullptr || std::fread(v.data(), sizeof(T), v.size(), f) != v.size()) die("cannot read the input");
    std::fclose(f);
    return v;
}

void save(const char *path, const void *data, size_t bytes) {
    FILE *f = std::fopen(path, "wb");
    if (f == nullptr || std::fwrite(data, 1, bytes, f) != bytes) die("cannot write the output");
    std::fclose(f);
}

// The fixed-seed values: doubles of every magnitude (random finite bit
// patterns, subnormals included), doubles that F20.6 can show (magnitudes
// from 1e-7 to 1e12), and 4-byte integers of every size.
void generate(const std::string &dir, int64_t n) {
    std::mt19937_64 rng(20261225);
    std::vector<double> all(static_cast<size_t>(n)), fixed(static_cast<size_t>(n));
    std::vector<int32_t> ints(static_cast<size_t>(n));
    for (auto &x : all) {
        uint64_t bits;
        do bits = rng();
        while (((bits >> 52) & 0x7FF) == 0x7FF);
        std::memcpy(&x, &bits, sizeof x);
    }
    std::uniform_real_distribution<double> decades(-7.0, 12.0);
    for (auto &x : fixed) x = (rng() & 1 ? -1.0 : 1.0) * std::pow(10.0, decades(rng));
    for (auto &v : ints) {
        // Every length of digits equally often, and both signs.
        const int digits = static_cast<int>(rng() % 10);
        const uint64_t limit = digits == 9 ? 2147483647u : static_cast<uint64_t>(std::pow(10, digits + 1)) - 1;
        const auto m = static_cast<int64_t>(rng() % (limit + 1));
        v = static_cast<int32_t>(rng() & 1 ? -m : m);
    }
    save((dir + "/doubles_all.bin").c_str(), all.data(), all.size() * sizeof(double));
    save((dir + "/doubles_fixed.bin").c_str(), fixed.data(), fixed.size() * sizeof(double));
    save((dir + "/ints.bin").c_str(), ints.data(), ints.size() * sizeof(int32_t));
}

template <typename F>
F entry(const char *name) {
    void *p = dlsym(RTLD_DEFAULT, name);
    if (p == nullptr) {
        std::fprintf(stderr, "peers_korvo: the library does not export %s yet\n", name);
        std::exit(3);
    }
    return reinterpret_cast<F>(p);
}

// A CHARACTER(32) array of n elements as an internal file.
struct array_file {
    alignas(ifile_desc) unsigned char raw[sizeof(ifile_desc) + sizeof(ifile_dim)]{};
    ifile_desc *get() { return reinterpret_cast<ifile_desc *>(raw); }
    array_file(char *base, int64_t n) {
        const int64_t words[] = {reinterpret_cast<int64_t>(base), kRecordLength, 0, n, kRecordLength, 0};
        __TAVf2003_array_ifilex(get(), 1, words, kKindDefault);
    }
};

void check(int32_t rc, const char *what) {
    if (rc != 0) {
        std::fprintf(stderr, "peers_korvo: %s returned %" PRId32 "\n", what, rc);
        std::exit(1);
    }
}

template <typename T, typename Put>
void write_statement(std::vector<char> &texts, const char *format, const std::vector<T> &values, Put put) {
    const auto n = static_cast<int64_t>(values.size());
    array_file file(texts.data(), n);
    io_context ctx{};
    check(__TAVf2003_write_ifile(&ctx, file.get(), nullptr, 0, 0), "write_ifile");
    check(__TAVf2003_establish_format(&ctx, format, static_cast<int64_t>(std::strlen(format)), kOutput),
          "establish_format");
    for (const T &v : values) check(put(&ctx, v), "item");
    check(__TAVf2003_end_write_ifile(&ctx), "end_write_ifile");
}

template <typename T, typename Get>
void read_statement(std::vector<char> &texts, const char *format, std::vector<T> &values, Get get) {
    const auto n = static_cast<int64_t>(values.size());
    array_file file(texts.data(), n);
    io_context ctx{};
    check(__TAVf2003_read_internal_file(&ctx, file.get(), nullptr, 0, 0), "read_internal_file");
    check(__TAVf2003_establish_format(&ctx, format, static_cast<int64_t>(std::strlen(format)), kInput),
          "establish_format");
    for (T &v : values) check(get(&ctx, &v), "item");
    check(__TAVf2003_end_read_internal(&ctx), "end_read_internal");
}

using write_d_fn = int32_t (*)(io_context *, double);
using read_d_fn = int32_t (*)(io_context *, double *);
using read_i_fn = int32_t (*)(io_context *, int32_t *);

// Warm-up and timed run of one statement; the nanoseconds per item.
template <typename Run>
double timed(int64_t n, Run run) {
    run();
    const int64_t t0 = now_ns();
    run();
    const int64_t t1 = now_ns();
    return static_cast<double>(t1 - t0) / static_cast<double>(n);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "gen") == 0) {
        generate(argv[2], std::atoll(argv[3]));
        return 0;
    }
    if (argc != 5) die("usage: peers_korvo gen DIR N | peers_korvo ROW N INPUT OUTPUT");
    const char row = argv[1][0];
    const int64_t n = std::atoll(argv[2]);
    const char *in = argv[3];
    const char *out = argv[4];
    std::vector<char> texts(static_cast<size_t>(n * kRecordLength));
    double ns = 0;
    switch (row) {
        case 'a':
        case 'b':
        case 'c': {
            const auto put = entry<write_d_fn>("__TAVf2003_fmt_write_d");
            const auto values = load<double>(in, n);
            const char *format = row == 'a' ? "(ES24.16)" : row == 'b' ? "(F20.6)" : "(RU,ES24.16)";
            ns = timed(n, [&] { write_statement(texts, format, values, put); });
            save(out, texts.data(), texts.size());
            break;
        }
        case 'd': {
            const auto values = load<int32_t>(in, n);
            ns = timed(n, [&] { write_statement(texts, "(I12)", values, __TAVf2003_fmt_write_i); });
            save(out, texts.data(), texts.size());
            break;
        }
        case 'e':
        case 'f': {
            const auto get = entry<read_d_fn>("__TAVf2003_fmt_read_d");
            texts = load<char>(in, n * kRecordLength);
            std::vector<double> values(static_cast<size_t>(n));
            const char *format = row == 'e' ? "(E24.16)" : "(RU,E24.16)";
            ns = timed(n, [&] { read_statement(texts, format, values, get); });
            save(out, values.data(), values.size() * sizeof(double));
            break;
        }
        case 'g': {
            const auto get = entry<read_i_fn>("__TAVf2003_fmt_read_i");
            texts = load<char>(in, n * kRecordLength);
            std::vector<int32_t> values(static_cast<size_t>(n));
            ns = timed(n, [&] { read_statement(texts, "(I12)", values, get); });
            save(out, values.data(), values.size() * sizeof(int32_t));
            break;
        }
        default:
            die("unknown row");
    }
    std::printf("%.2f\n", ns);
    return 0;
}
