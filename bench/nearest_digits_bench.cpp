// Correctly rounded digits of doubles against the standard library's
// conversions with a precision, on the same values in the same run:
// 17 significant digits (ES24.16) over every binary exponent, and 6 fraction
// places (F20.6) over values that fit such a field.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <random>
#include <vector>

#include "decimal/nearest_digits.h"

namespace {

constexpr size_t kValues = 4096;

// Bit patterns: every binary exponent equally likely, 1e-308 to 1e308.
const std::vector<double> &all_magnitudes() {
    static const std::vector<double> v = [] {
        std::mt19937_64 rng(42);
        std::vector<double> r;
        while (r.size() < kValues) {
            const double x = std::bit_cast<double>(rng());
            if (std::isfinite(x) && x != 0) r.push_back(x);
        }
        return r;
    }();
    return v;
}

// |x| from 1e-3 to 1e12, every decade equally likely: what F20.6 shows.
const std::vector<double> &field_magnitudes() {
    static const std::vector<double> v = [] {
        std::mt19937_64 rng(43);
        std::uniform_real_distribution<double> decade(-3, 12);
        std::vector<double> r;
        for (size_t i = 0; i < kValues; ++i) r.push_back(std::pow(10.0, decade(rng)) * (i % 2 ? 1 : -1));
        return r;
    }();
    return v;
}

// Arguments: the digit count, and 0 for every magnitude, 1 for |x| from
// 1e-3 to 1e12.
void KorvoScientific(benchmark::State &state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    const std::vector<double> &v = state.range(1) == 0 ? all_magnitudes() : field_magnitudes();
    char digits[32];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(korvo::decimal::nearest_scientific(v[i], count, digits));
        benchmark::DoNotOptimize(digits);
        i = (i + 1) % kValues;
    }
}

void ToCharsScientific(benchmark::State &state) {
    const int precision = static_cast<int>(state.range(0)) - 1;
    const std::vector<double> &v = state.range(1) == 0 ? all_magnitudes() : field_magnitudes();
    char text[48];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            std::to_chars(text, text + sizeof text, v[i], std::chars_format::scientific, precision));
        benchmark::DoNotOptimize(text);
        i = (i + 1) % kValues;
    }
}

void KorvoFixed(benchmark::State &state) {
    const int32_t fraction = static_cast<int32_t>(state.range(0));
    const std::vector<double> &v = field_magnitudes();
    char digits[64];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(korvo::decimal::nearest_fixed(v[i], fraction, digits));
        benchmark::DoNotOptimize(digits);
        i = (i + 1) % kValues;
    }
}

// Fixed places of every magnitude (most of them too wide for an F20.6 field).
void KorvoFixedAllMagnitudes(benchmark::State &state) {
    const int32_t fraction = static_cast<int32_t>(state.range(0));
    const std::vector<double> &v = all_magnitudes();
    char digits[400];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(korvo::decimal::nearest_fixed(v[i], fraction, digits));
        benchmark::DoNotOptimize(digits);
        i = (i + 1) % kValues;
    }
}

void ToCharsFixedAllMagnitudes(benchmark::State &state) {
    const int precision = static_cast<int>(state.range(0));
    const std::vector<double> &v = all_magnitudes();
    char text[400];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text, v[i], std::chars_format::fixed, precision));
        benchmark::DoNotOptimize(text);
        i = (i + 1) % kValues;
    }
}

void ToCharsFixed(benchmark::State &state) {
    const int precision = static_cast<int>(state.range(0));
    const std::vector<double> &v = field_magnitudes();
    char text[64];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text, v[i], std::chars_format::fixed, precision));
        benchmark::DoNotOptimize(text);
        i = (i + 1) % kValues;
    }
}

}  // namespace

BENCHMARK(KorvoScientific)->Args({17, 0})->Args({9, 0})->Args({1, 0})->Args({17, 1});
BENCHMARK(ToCharsScientific)->Args({17, 0})->Args({9, 0})->Args({1, 0})->Args({17, 1});
BENCHMARK(KorvoFixed)->Arg(6)->Arg(0);
BENCHMARK(ToCharsFixed)->Arg(6)->Arg(0);
BENCHMARK(KorvoFixedAllMagnitudes)->Arg(6);
BENCHMARK(ToCharsFixedAllMagnitudes)->Arg(6);
BENCHMARK_MAIN();
