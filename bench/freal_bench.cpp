// Cost of the extended real operations that the exact conversions build
// on, next to one correctly rounded C library conversion for scale.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdio>
#include <random>
#include <vector>

#include "decimal/freal.h"

namespace kd = korvo::decimal;

namespace {

// Spreads the decimal exponents evenly between the bounds. The 256 entries match the & 255 index
// masks of the callers.
std::vector<double> values(double lo_exp, double hi_exp) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> e(lo_exp, hi_exp);
    std::vector<double> v(256);
    for (double &d : v) d = std::pow(10.0, e(rng)) * 1.2345678901234567;
    return v;
}

void PeerSnprintf17e(benchmark::State &state) {
    const auto v = values(-300, 300);
    char buf[64];
    size_t i = 0;
    for (auto _ : state) {
        std::snprintf(buf, sizeof buf, "%.17e", v[i++ & 255]);
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(PeerSnprintf17e);

// Scale a small value by 10^308 and find its decimal exponent.
void ScaleUp308AndExponent(benchmark::State &state) {
    const auto v = values(-300, -1);
    size_t i = 0;
    for (auto _ : state) {
        const double d = v[i++ & 255];
        freal x;
        __TAVf2003_d_to_freal(&x, d);
        __TAVf2003_decimal_scale_fr(&x, 308);
        // The last argument is an estimate of the scaled value's exponent. The logarithms here are
        // negative and the cast cuts toward zero, one above the floor, hence 307 and not 308: for
        // 1.23e-300, -299.9 becomes -299, and adding 307 gives 8, the exponent of 1.23e8.
        benchmark::DoNotOptimize(__TAVf2003_freal_exponent10(&x, static_cast<int32_t>(__TAVf2003_log10d(d)) + 307));
    }
}
BENCHMARK(ScaleUp308AndExponent);

void ScaleUp19(benchmark::State &state) {
    freal x;
    __TAVf2003_d_to_freal(&x, 1.2345678901234567e-200);
    for (auto _ : state) {
        // Scaling works in place, so each pass starts from a copy; otherwise the value would grow
        // by 10^19 every time.
        freal y = x;
        __TAVf2003_decimal_scale_fr(&y, 19);
        benchmark::DoNotOptimize(y.word[y.highest]);
    }
}
BENCHMARK(ScaleUp19);

void ScaleDown(benchmark::State &state) {
    const int32_t k = static_cast<int32_t>(state.range(0));
    freal x;
    __TAVf2003_word_to_freal(1234567890123456789u, &x);
    // The start value is about 1.23e318, beyond the range of a double. The arguments take it to
    // about 1.23e299, 1.23e218, 1.23e10 and, for 328, below one to 1.23e-10.
    __TAVf2003_decimal_scale_fr(&x, 300);
    for (auto _ : state) {
        freal y = x;
        benchmark::DoNotOptimize(__TAVf2003_decimal_scale_fr_down(&y, k));
        benchmark::DoNotOptimize(y.word[0]);
    }
}
BENCHMARK(ScaleDown)->Arg(19)->Arg(100)->Arg(308)->Arg(328);

// All the fraction digits of a small value, 19 at a time.
void FractionDigitsBy19(benchmark::State &state) {
    freal x;
    // The lowest set bit is 2^-1051, so the value has 1051 fraction digits and takes 56 steps of
    // 19. The first 15 steps yield zero, as the value is near 1.06e-301. The loop ends when
    // highest turns negative, with no fraction left.
    __TAVf2003_d_to_freal(&x, 0x1.23456789abcdep-1000);
    for (auto _ : state) {
        freal y = x;
        uint64_t sum = 0;
        while (y.highest >= 0) sum += kd::multiply_fraction_by_word(&y, 10000000000000000000u);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(FractionDigitsBy19);

// All the integer digits of the largest double, 19 at a time.
void IntegerDigitsBy19(benchmark::State &state) {
    freal x;
    // DBL_MAX has 309 integer digits, which makes 17 divisions by 10^19.
    __TAVf2003_d_to_freal(&x, DBL_MAX);
    for (auto _ : state) {
        freal y = x;
        uint64_t sum = 0;
        while (y.highest >= 0) sum += kd::divide_integer_by_word(&y, 10000000000000000000u);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(IntegerDigitsBy19);

void RoundToDoubleDouble(benchmark::State &state) {
    freal x;
    __TAVf2003_word_to_freal(1234567890123456789u, &x);
    __TAVf2003_decimal_scale_fr(&x, 40);
    __TAVf2003_decimal_scale_fr_down(&x, 100);
    for (auto _ : state) {
        double out[2];
        __TAVf2003_freal_to_dd(&x, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(RoundToDoubleDouble);

void AddSub(benchmark::State &state) {
    freal a, b;
    // The operands lie 200 decades apart, so the sum must span the wide gap between them; taking a
    // away again leaves b.
    __TAVf2003_dd_to_freal(&a, 1.2345678901234567e100, 3.1e83);
    __TAVf2003_dd_to_freal(&b, 1.2345678901234567e-100, 3.1e-117);
    for (auto _ : state) {
        freal y = a;
        __TAVf2003_add_fr_to_fr(&y, &b);
        __TAVf2003_sub_fr_from_fr(&y, &a);
        benchmark::DoNotOptimize(y.word[y.lowest]);
    }
}
BENCHMARK(AddSub);

}  // namespace

BENCHMARK_MAIN();
