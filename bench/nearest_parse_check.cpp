// A long differential check of the fast decimal-to-binary path against
// glibc, too long for the test suite: nearest_parse_check [texts] [seed]
// makes `texts` fixed-seed random decimal texts (the texts of random doubles
// and floats to 1 to 25 digits, and random strings of 1 to 40 digits across
// the exponent range), converts each in all five modes to double and to
// float, and compares every decided result with strtod / strtof under the
// matching rounding mode (ties away from zero through strtold).  Prints
// every mismatch, the totals and the share decided; exit status 1 on any
// mismatch.
#include <bit>
#include <cfenv>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "decimal/nearest_parse.h"

namespace {

using korvo::decimal::binary_rounding;

// Holds a decimal text exactly, with no point: 12.5 is digits "125" and exponent -1. The digits
// may start with zeros, which check strips.
struct text {
    std::string digits;  // the value is digits * 10^exponent
    int64_t exponent;
    bool negative;
};

// With sign false it gives the magnitude alone, which the ties-away branch of oracle needs.
std::string spelled(const text &t, bool sign) {
    return std::string(sign && t.negative ? "-" : "") + t.digits + "e" + std::to_string(t.exponent);
}

// Turns "%e" output into digits and an exponent. The loop stops only at an 'e', so infinities and
// NaNs must be filtered out by the caller.
text from_printf(const char *s) {
    text t{"", 0, false};
    if (*s == '-') t.negative = true, ++s;
    int64_t after = 0;
    bool point = false;
    for (; *s != 'e'; ++s) {
        if (*s == '.') {
            point = true;
            continue;
        }
        t.digits += *s;
        after += point;
    }
    // Each digit after the point lowers the exponent by one: "1.25e+01" gives digits "125" and 1 -
    // 2 = -1.
    t.exponent = std::strtoll(s + 1, nullptr, 10) - after;
    return t;
}

template <typename Float>
Float parse(const std::string &s, int mode) {
    // strtod and strtof in glibc follow the current rounding mode. Nearest is put back before
    // returning, so the conversions under test and snprintf never run in a directed mode.
    std::fesetround(mode);
    Float r;
    if constexpr (sizeof(Float) == 8)
        r = std::strtod(s.c_str(), nullptr);
    else
        r = std::strtof(s.c_str(), nullptr);
    std::fesetround(FE_TONEAREST);
    return r;
}

long double parse_long(const std::string &s, int mode) {
    std::fesetround(mode);
    const long double r = std::strtold(s.c_str(), nullptr);
    std::fesetround(FE_TONEAREST);
    return r;
}

// The directed modes parse the signed text, because up and down swap for negative values. C has no
// ties-away rounding mode, so that case is worked out on the magnitude and the sign is put back
// last.
template <typename Float>
Float oracle(const text &t, binary_rounding m) {
    switch (m) {
    case binary_rounding::nearest_even: return parse<Float>(spelled(t, true), FE_TONEAREST);
    case binary_rounding::up: return parse<Float>(spelled(t, true), FE_UPWARD);
    case binary_rounding::down: return parse<Float>(spelled(t, true), FE_DOWNWARD);
    case binary_rounding::zero: return parse<Float>(spelled(t, true), FE_TOWARDZERO);
    case binary_rounding::nearest_away: break;
    }
    const std::string magnitude = spelled(t, false);
    const Float even = parse<Float>(magnitude, FE_TONEAREST), truncated = parse<Float>(magnitude, FE_TOWARDZERO);
    constexpr bool wide = sizeof(Float) == 8;
    // Exponent of the last place of truncated. Below the smallest normal value the spacing is
    // constant, which also keeps ilogb away from zero.
    const int unit = truncated >= (wide ? DBL_MIN : FLT_MIN) ? std::ilogb(truncated) - (wide ? 52 : 23)
                                                            : (wide ? -1074 : -149);
    const long double midpoint = static_cast<long double>(truncated) + std::ldexp(0.5L, unit);
    // The text is a tie only if rounding it down and up both land on the midpoint; this needs a
    // long double with at least one bit more than Float. For float, 16777217 truncates to 16777216
    // with unit 1, so the midpoint is 16777217 and the result is 16777218, where ties-to-even
    // gives 16777216.
    const bool halfway =
        parse_long(magnitude, FE_DOWNWARD) == midpoint && parse_long(magnitude, FE_UPWARD) == midpoint;
    const Float r = halfway ? std::nextafter(truncated, static_cast<Float>(INFINITY)) : even;
    return t.negative ? -r : r;
}

// Totals over both Float types; each text adds ten to tried, five modes for each type.
uint64_t decided = 0, tried = 0, wrong = 0;

template <typename Float>
void check(const text &t) {
    size_t first = t.digits.find_first_not_of('0');
    uint64_t w = 0;
    int64_t e10 = t.exponent;
    bool dropped = false;
    if (first != std::string::npos) {
        // Nineteen digits always fit in 64 bits, twenty may not. Digits past them only set dropped
        // if nonzero, and each raises e10 by one: 21 significant digits add 2. An all-zero text
        // leaves w at 0.
        const size_t n = t.digits.size() - first, taken = n < 19 ? n : 19;
        for (size_t i = 0; i < taken; ++i) w = w * 10 + static_cast<uint64_t>(t.digits[first + i] - '0');
        for (size_t i = first + taken; i < t.digits.size(); ++i) dropped |= t.digits[i] != '0';
        e10 += static_cast<int64_t>(n - taken);
    }
    for (binary_rounding m : {binary_rounding::nearest_even, binary_rounding::up, binary_rounding::down,
                              binary_rounding::zero, binary_rounding::nearest_away}) {
        ++tried;
        Float got;
        bool ok;
        if constexpr (sizeof(Float) == 8)
            ok = korvo::decimal::fast_to_double(w, e10, dropped, t.negative, m, &got);
        else
            ok = korvo::decimal::fast_to_float(w, e10, dropped, t.negative, m, &got);
        // An undecided value is no mismatch; it only lowers the share printed at the end.
        if (!ok) continue;
        ++decided;
        const Float want = oracle<Float>(t, m);
        // Comparing bits also tells -0 from +0, which == would not.
        if (std::bit_cast<std::conditional_t<sizeof(Float) == 8, uint64_t, uint32_t>>(got) !=
            std::bit_cast<std::conditional_t<sizeof(Float) == 8, uint64_t, uint32_t>>(want)) {
            ++wrong;
            std::printf("%s %s mode %d: got %a want %a\n", spelled(t, true).c_str(), sizeof(Float) == 8 ? "double" : "float",
                        static_cast<int>(m), static_cast<double>(got), static_cast<double>(want));
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    const uint64_t texts = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000;
    std::mt19937_64 rng(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
    char buffer[64];
    for (uint64_t i = 0; i < texts; ++i) {
        text t;
        if (i % 3 == 0) {
            const double x = std::bit_cast<double>(rng());
            // Skipped patterns still use up an index, so slightly fewer texts than asked for are
            // converted.
            if (!std::isfinite(x)) continue;
            std::snprintf(buffer, sizeof buffer, "%.*e", static_cast<int>(rng() % 25), x);
            t = from_printf(buffer);
        } else if (i % 3 == 1) {
            const float x = std::bit_cast<float>(static_cast<uint32_t>(rng()));
            if (!std::isfinite(x)) continue;
            std::snprintf(buffer, sizeof buffer, "%.*e", static_cast<int>(rng() % 12), static_cast<double>(x));
            t = from_printf(buffer);
        } else {
            const size_t n = 1 + rng() % 40;
            for (size_t k = 0; k < n; ++k) t.digits += static_cast<char>('0' + rng() % 10);
            // Exponents run from -380 to 339, so with up to 40 digits the values reach past both
            // ends of the double range.
            t.exponent = static_cast<int64_t>(rng() % 720) - 380;
            t.negative = (rng() & 1) != 0;
        }
        check<double>(t);
        check<float>(t);
    }
    std::printf("%" PRIu64 " conversions, %" PRIu64 " decided (%.4f%%), %" PRIu64 " differ\n", tried, decided,
                100.0 * static_cast<double>(decided) / static_cast<double>(tried), wrong);
    return wrong == 0 ? 0 : 1;
}
