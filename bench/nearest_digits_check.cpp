// A long differential check of the nearest digits against std::to_chars with
// a precision, too long for the test suite: nearest_digits_check [values]
// [seed] converts `values` fixed-seed random doubles (bit patterns, every
// binary exponent equally likely) to 1..17 significant digits in turn, as
// many values of everyday magnitude (1e-8 to 1e19) and a tenth as many bit
// patterns to 0..20 fraction places in turn, printing every mismatch and the
// totals.  Exit status 1 on
// any mismatch.
#include <bit>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "decimal/nearest_digits.h"

namespace {

bool same_scientific(double x, int32_t count) {
    char mine[32], text[48];
    const int32_t e = korvo::decimal::nearest_scientific(x, count, mine);
    auto [end, ec] = std::to_chars(text, text + sizeof text, std::fabs(x), std::chars_format::scientific, count - 1);
    (void)ec;
    char want[32];
    int32_t n = 0;
    const char *p = text;
    for (; *p != 'e'; ++p)
        if (*p != '.') want[n++] = *p;
    int32_t want_e = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), end, want_e);
    return n == count && std::memcmp(mine, want, static_cast<size_t>(n)) == 0 && e == want_e;
}

bool same_fixed(double x, int32_t fraction) {
    char mine[400], text[400];
    const int32_t n = korvo::decimal::nearest_fixed(x, fraction, mine);
    auto [end, ec] = std::to_chars(text, text + sizeof text, std::fabs(x), std::chars_format::fixed, fraction);
    (void)ec;
    char want[400];
    int32_t m = 0;
    for (const char *p = text; p < end; ++p)
        if (*p != '.' && (m > 0 || *p != '0')) want[m++] = *p;
    return n == m && std::memcmp(mine, want, static_cast<size_t>(n)) == 0;
}

}  // namespace

int main(int argc, char **argv) {
    const uint64_t values = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000000;
    const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    std::mt19937_64 rng(seed);
    uint64_t scientific = 0, fixed = 0, wrong = 0;
    while (scientific < values) {
        const double x = std::bit_cast<double>(rng());
        if (!std::isfinite(x) || x == 0) continue;
        const int32_t count = static_cast<int32_t>(1 + scientific % 17);
        ++scientific;
        if (!same_scientific(x, count)) {
            ++wrong;
            std::printf("scientific %a to %d digits differs\n", x, count);
        }
    }
    std::uniform_real_distribution<double> decade(-8, 19);
    while (fixed < values) {
        // A random significand at a random decade.
        const double scale = std::pow(10.0, std::floor(decade(rng)));
        const double x = scale * (1 + static_cast<double>(rng() >> 11) * 0x1p-53 * 9);
        const int32_t fraction = static_cast<int32_t>(fixed % 21);
        ++fixed;
        if (!same_fixed(x, fraction)) {
            ++wrong;
            std::printf("fixed %a to %d places differs\n", x, fraction);
        }
    }
    // A tenth as many bit patterns of every magnitude to 0..20 places: the
    // exact route for the wide ones.
    uint64_t wide = 0;
    while (wide < values / 10) {
        const double x = std::bit_cast<double>(rng());
        if (!std::isfinite(x)) continue;
        const int32_t fraction = static_cast<int32_t>(wide % 21);
        ++wide;
        if (!same_fixed(x, fraction)) {
            ++wrong;
            std::printf("fixed %a to %d places differs\n", x, fraction);
        }
    }
    std::printf("%" PRIu64 " scientific, %" PRIu64 " fixed conversions, %" PRIu64 " differ\n", scientific,
                fixed + wide, wrong);
    return wrong == 0 ? 0 : 1;
}
