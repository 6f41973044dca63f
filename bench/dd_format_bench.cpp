// The exact E formatter under a directed rounding mode against the C
// library's "%.*e" under the matching IEEE mode, on the same values.
#include <benchmark/benchmark.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "korvo/decimal.h"

namespace {

// Bit patterns: every binary exponent equally likely, 1e-308 to 1e308.
std::vector<double> whole_range() {
    std::mt19937_64 rng(42);
    std::vector<double> v;
    while (v.size() < 1024) {
        const double x = std::bit_cast<double>(rng());
        if (std::isfinite(x) && x != 0) v.push_back(x);
    }
    return v;
}

// Values of everyday size, 1e-5 to 1e5.
std::vector<double> moderate() {
    std::mt19937_64 rng(43);
    std::uniform_real_distribution<double> exponent(-5, 5);
    std::vector<double> v;
    for (int i = 0; i < 1024; ++i) v.push_back(std::pow(10.0, exponent(rng)) * (i % 2 ? 1 : -1));
    return v;
}

const std::vector<double> &values(int set) {
    static const std::vector<double> a = whole_range(), b = moderate();
    return set == 0 ? a : b;
}

void KorvoE(benchmark::State &state) {
    const int digits = static_cast<int>(state.range(0));
    const std::vector<double> &v = values(static_cast<int>(state.range(1)));
    const edit_operands ops{digits + 8, digits - 1, 3, 1};
    const real_mode mode{1, 2, '.'};  // UP
    char text[64];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            __TAVf2003_dd_format_E(text, nullptr, &ops, &mode, 'E', sizeof text, v[i], 0));
        benchmark::DoNotOptimize(text);
        i = (i + 1) & 1023;
    }
}

void SnprintfE(benchmark::State &state) {
    const int digits = static_cast<int>(state.range(0));
    const std::vector<double> &v = values(static_cast<int>(state.range(1)));
    char text[64];
    size_t i = 0;
    std::fesetround(FE_UPWARD);
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.*e", digits - 1, v[i]));
        benchmark::DoNotOptimize(text);
        i = (i + 1) & 1023;
    }
    std::fesetround(FE_TONEAREST);
}

// Arguments: significant digits, value set (0 whole range, 1 moderate).
void Cases(benchmark::internal::Benchmark *b) {
    for (int set : {0, 1})
        for (int digits : {6, 17, 40}) b->Args({digits, set});
}

}  // namespace

BENCHMARK(KorvoE)->Apply(Cases);
BENCHMARK(SnprintfE)->Apply(Cases);
BENCHMARK_MAIN();
