// The fast decimal-to-binary path against std::from_chars and strtod in the
// same run, on the texts READ (E24.16) meets: 17 significant digits of
// doubles of every binary exponent.  "Korvo" scans the digits into a 64-bit
// significand and a decimal exponent and calls the fast path (strtod stands
// in for the exact route on the rare undecided value); "Fast" times the fast
// path alone on scanned operands.
#include <benchmark/benchmark.h>

#include <bit>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decimal/nearest_parse.h"

namespace {

using korvo::decimal::binary_rounding;

constexpr size_t kTexts = 4096;

const std::vector<std::string> &texts() {
    static const std::vector<std::string> v = [] {
        std::mt19937_64 rng(44);
        std::vector<std::string> r;
        char text[40];
        while (r.size() < kTexts) {
            const double x = std::bit_cast<double>(rng());
            if (!std::isfinite(x) || x == 0) continue;
            std::snprintf(text, sizeof text, "%.16E", x);
            r.emplace_back(text);
        }
        return r;
    }();
    return v;
}

struct scanned {
    uint64_t w;
    int64_t e10;
    bool dropped;
    bool negative;
};

// Eight ASCII digits at p as their value, when they are all digits.
inline bool eight_digits(const char *p, uint64_t &value) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    const uint64_t d = v - 0x3030303030303030;
    if (((d | (d + 0x7676767676767676)) & 0x8080808080808080) != 0) return false;  // a byte outside '0'..'9'
    uint64_t x = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FF;
    x = (x * (1 + (uint64_t{100} << 16)) >> 16) & 0x0000FFFF0000FFFF;
    value = (x * (1 + (uint64_t{10000} << 32))) >> 32;
    return true;
}

// Sign, digits with one point, and an exponent after 'E', as E24.16 writes
// them; runs of eight digits at a time while they fit in 19.
inline scanned scan(const char *p, const char *end) {
    scanned s{0, 0, false, false};
    if (*p == '-' || *p == '+') s.negative = *p++ == '-';
    int digits = 0;  // significant digits in w
    int64_t scale = 0;
    bool point = false;
    while (p < end) {
        uint64_t eight;
        if (s.w != 0 && digits + 8 <= 19 && end - p >= 8 && eight_digits(p, eight)) {
            s.w = s.w * 100000000 + eight;
            digits += 8;
            scale -= point ? 8 : 0;
            p += 8;
            continue;
        }
        const char c = *p;
        if (c == '.') {
            point = true;
            ++p;
            continue;
        }
        if (c < '0' || c > '9') break;
        const uint64_t d = static_cast<uint64_t>(c - '0');
        if (digits < 19) {
            if (s.w != 0 || d != 0) s.w = s.w * 10 + d, ++digits;
            scale -= point ? 1 : 0;
        } else {
            s.dropped |= d != 0;
            scale += point ? 0 : 1;
        }
        ++p;
    }
    int64_t e = 0;
    bool minus = false;
    if (p < end && (*p == 'E' || *p == 'e')) {
        ++p;
        if (p < end && (*p == '-' || *p == '+')) minus = *p++ == '-';
        for (; p < end; ++p) e = e * 10 + (*p - '0');
    }
    s.e10 = (minus ? -e : e) + scale;
    return s;
}

// The scanned operands, each checked once against strtod: the timings are
// of conversions that give the right bits.
const std::vector<scanned> &operands() {
    static const std::vector<scanned> v = [] {
        std::vector<scanned> r;
        for (const std::string &t : texts()) {
            const scanned s = scan(t.data(), t.data() + t.size());
            double x;
            if (korvo::decimal::fast_to_double(s.w, s.e10, s.dropped, s.negative, binary_rounding::nearest_even, &x) &&
                std::bit_cast<uint64_t>(x) != std::bit_cast<uint64_t>(std::strtod(t.c_str(), nullptr))) {
                std::fprintf(stderr, "%s scanned wrongly\n", t.c_str());
                std::abort();
            }
            r.push_back(s);
        }
        return r;
    }();
    return v;
}

void KorvoText(benchmark::State &state) {
    const auto mode = static_cast<binary_rounding>(state.range(0));
    operands();  // checks the scan
    const std::vector<std::string> &v = texts();
    size_t i = 0, slow = 0;
    for (auto _ : state) {
        const std::string &t = v[i];
        const scanned s = scan(t.data(), t.data() + t.size());
        double x;
        if (!korvo::decimal::fast_to_double(s.w, s.e10, s.dropped, s.negative, mode, &x)) {
            x = std::strtod(t.c_str(), nullptr);
            ++slow;
        }
        benchmark::DoNotOptimize(x);
        i = (i + 1) % kTexts;
    }
    state.counters["undecided"] = static_cast<double>(slow);
}

void KorvoFast(benchmark::State &state) {
    const auto mode = static_cast<binary_rounding>(state.range(0));
    const std::vector<scanned> &v = operands();
    size_t i = 0;
    for (auto _ : state) {
        const scanned &s = v[i];
        double x;
        benchmark::DoNotOptimize(korvo::decimal::fast_to_double(s.w, s.e10, s.dropped, s.negative, mode, &x));
        benchmark::DoNotOptimize(x);
        i = (i + 1) % kTexts;
    }
}

void FromChars(benchmark::State &state) {
    const std::vector<std::string> &v = texts();
    size_t i = 0;
    for (auto _ : state) {
        const std::string &t = v[i];
        double x;
        benchmark::DoNotOptimize(std::from_chars(t.data(), t.data() + t.size(), x));
        benchmark::DoNotOptimize(x);
        i = (i + 1) % kTexts;
    }
}

void Strtod(benchmark::State &state) {
    const int mode = state.range(0) == 0 ? FE_TONEAREST : FE_UPWARD;
    const std::vector<std::string> &v = texts();
    std::fesetround(mode);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::strtod(v[i].c_str(), nullptr));
        i = (i + 1) % kTexts;
    }
    std::fesetround(FE_TONEAREST);
}

}  // namespace

// Arguments: 0 nearest with ties to even, 1 up.
BENCHMARK(KorvoText)->Arg(0)->Arg(1);
BENCHMARK(KorvoFast)->Arg(0)->Arg(1);
BENCHMARK(FromChars);
BENCHMARK(Strtod)->Arg(0)->Arg(1);
BENCHMARK_MAIN();
