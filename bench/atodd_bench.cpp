// The decimal-to-binary conversion under a directed ROUND mode against
// glibc's strtod under the matching rounding mode, on short texts (the
// common case of real input) and on long ones.
#include <benchmark/benchmark.h>

#include <cfenv>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "korvo/decimal.h"

namespace {

// Each text is a nonzero digit, a point, digits - 1 further digits and an exponent from -40 to 39.
// The fixed seed gives the same texts in each run.
std::vector<std::string> texts(int digits, int count) {
    std::mt19937_64 rng(7);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        std::string t(1, static_cast<char>('1' + rng() % 9));
        t += '.';
        for (int d = 1; d < digits; ++d) t.push_back(static_cast<char>('0' + rng() % 10));
        const int exponent = static_cast<int>(rng() % 80) - 40;
        t += 'E';
        t += std::to_string(exponent);
        out.push_back(t);
    }
    return out;
}

// Keeps each set after its first use, so both benchmarks read the same 1024 texts. The first digit
// count asked for within a range fixes that slot: 7 and 17 would share slot 1, while the
// registered 6, 17, 19, 40 and 800 fall into separate slots.
const std::vector<std::string> &set_of(int digits) {
    static std::vector<std::string> sets[5];
    const int index = digits <= 6 ? 0 : digits <= 17 ? 1 : digits <= 19 ? 2 : digits <= 40 ? 3 : 4;
    if (sets[index].empty()) sets[index] = texts(digits, 1024);
    return sets[index];
}

// The reader must stay the first member: next_character casts the dd_reader pointer back to the
// whole struct.
struct text_reader {
    dd_reader reader;
    const char *text;
};

int32_t next_character(dd_reader *r) {
    auto *s = reinterpret_cast<text_reader *>(r);
    r->character = static_cast<unsigned char>(*s->text);
    // The pointer stays on the NUL, so further calls keep delivering 0.
    if (*s->text != 0) ++s->text;
    return 0;
}

void atodd_up(benchmark::State &state) {
    const auto &set = set_of(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        text_reader r{};
        r.reader.next = next_character;
        r.reader.round = 1; // UP
        r.reader.decimal = '.';
        r.text = set[i++ & 1023].c_str();
        double out[2];
        benchmark::DoNotOptimize(__TAVf2003_atodd(nullptr, &r.reader, out));
        benchmark::DoNotOptimize(out[0]);
    }
}

void strtod_upward(benchmark::State &state) {
    const auto &set = set_of(static_cast<int>(state.range(0)));
    // glibc's strtod follows the current rounding mode, set outside the timed loop and put back
    // for later benchmarks.
    std::fesetround(FE_UPWARD);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(std::strtod(set[i++ & 1023].c_str(), nullptr));
    std::fesetround(FE_TONEAREST);
}

} // namespace

BENCHMARK(atodd_up)->Arg(6)->Arg(17)->Arg(19)->Arg(40)->Arg(800);
BENCHMARK(strtod_upward)->Arg(6)->Arg(17)->Arg(19)->Arg(40)->Arg(800);

BENCHMARK_MAIN();
