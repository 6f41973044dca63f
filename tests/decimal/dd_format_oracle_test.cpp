// The exact formatters against the C library's conversions, which round the
// exact binary value in the current rounding mode: the same digits for 1 to
// 40 digits over the whole range of doubles, in every mode that has an IEEE
// counterpart, and ties away from zero on exact ties.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "dd_format_support.h"

using namespace dd_format_test;

namespace {

// Formats the same value with the formatter under test and with snprintf, then requires equal
// texts. For the C side, a helper switches the floating-point environment to the paired direction
// and puts it back to nearest; the formatter gets its mode through the spec. E texts are first
// reduced to significand and exponent, because the two sides lay out exponents differently, while
// F texts are compared character by character. Inputs are edge cases plus seeded random values,
// constructed exact ties, and pairs whose sum a 64-bit long double significand holds exactly.
struct mode_pair {
    uint32_t korvo;
    int ieee;
    const char *name;
};
// COMPAT has no row because none of the four standard fenv directions rounds ties away from zero;
// the tie test derives its expected text another way.
constexpr mode_pair kModes[] = {{UP, FE_UPWARD, "UP"},
                                {DOWN, FE_DOWNWARD, "DOWN"},
                                {ZERO, FE_TOWARDZERO, "ZERO"},
                                {NEAREST, FE_TONEAREST, "NEAREST"}};

// Expects to be called in nearest mode, since it restores that and not the caller's mode. The
// longest text asked for, -DBL_MAX with 40 decimals, takes 351 characters and fits the buffer.
std::string c_format(int ieee, const char *format, int precision, double x) {
    std::fesetround(ieee);
    char text[512];
    std::snprintf(text, sizeof text, format, precision, x);
    // Without this, later arithmetic such as std::pow and the formatter calls themselves would run
    // in a directed mode.
    std::fesetround(FE_TONEAREST);
    return text;
}

// "d.ddd" and the exponent of a "%.*e" text or of an E field with 1P.
struct e_text {
    std::string significand;
    int exponent;
    bool operator==(const e_text &) const = default;
};
std::ostream &operator<<(std::ostream &os, const e_text &t) {
    return os << t.significand << " e" << t.exponent;
}

// The exponent goes through stoi, so its sign, leading zeros and digit count don't affect the
// comparison.
e_text split_c(const std::string &s) {
    const size_t at = s.find('e');
    return {s.substr(0, at), std::stoi(s.substr(at + 1))};
}

// Keeps a leading minus but drops blanks. "  5.E+000" gives {"5", 0}, the same as "5e+00" from C.
e_text split_korvo(const std::string &s) {
    size_t at = s.find('E');
    // The last sign is taken, because the first may belong to the number: "-1.5+100" splits before
    // "+100".
    if (at == std::string::npos) at = s.find_last_of("+-");  // three exponent digits without the letter
    size_t begin = s.find_first_not_of(' ');
    const std::string exp = s.substr(s[at] == 'E' ? at + 1 : at);
    std::string significand = s.substr(begin, at - begin);
    if (significand.back() == '.') significand.pop_back();  // one digit: the C text has no point
    return {significand, std::stoi(exp)};
}

std::vector<double> sample_values() {
    std::vector<double> v = {DBL_TRUE_MIN,
                             2 * DBL_TRUE_MIN,
                             DBL_MIN,
                             std::nextafter(DBL_MIN, 0.0),
                             std::nextafter(DBL_MIN, 1.0),
                             DBL_MAX,
                             std::nextafter(DBL_MAX, 0.0),
                             1.0,
                             std::nextafter(1.0, 0.0),
                             std::nextafter(1.0, 2.0),
                             0.5,
                             0.1,
                             0.3,
                             2.5,
                             9.5,
                             0x1p53,
                             0x1p64,
                             0x1p-64,
                             1e23,
                             9.999999999999999e22,
                             5e-324,
                             1e-310,
                             4.35e-318};
    // The steps run from 1e-320, a subnormal, to 1e307. The neighbours on both sides of each power
    // test where the decimal exponent changes.
    for (int e = -320; e <= 308; e += 19) {
        const double p = std::pow(10.0, e);
        v.insert(v.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)});
    }
    std::mt19937_64 rng(20261223);
    for (int i = 0; i < 110; ++i) {  // bit patterns: every exponent equally likely
        double x;
        // The mask clears the sign bit, since the tests try both signs themselves; infinities,
        // NaNs and zero are drawn again.
        do x = std::bit_cast<double>(rng() & 0x7fffffffffffffffull);
        while (!std::isfinite(x) || x == 0);
        v.push_back(x);
    }
    std::uniform_real_distribution<double> moderate(-1e6, 1e6);
    for (int i = 0; i < 30; ++i) v.push_back(moderate(rng));
    return v;
}

}  // namespace

TEST(DdFormatOracle, EFieldsMatchTheCLibraryInEveryMode) {
    for (double x : sample_values()) {
        // Directed modes treat the signs differently: to one digit, UP takes 2.5 to 3 but -2.5 to
        // -2.
        for (double value : {x, -x}) {
            for (const mode_pair &m : kModes) {
                for (int digits = 1; digits <= 40; ++digits) {
                    // Scale factor 1 puts one digit before the point as "%e" does, so digits - 1
                    // decimals make `digits` significant ones on both sides.
                    const spec s{0, digits - 1, 3, 1, m.korvo};
                    const e_text mine = split_korvo(sink_E(s, 'E', value));
                    const e_text theirs = split_c(c_format(m.ieee, "%.*e", digits - 1, value));
                    ASSERT_EQ(mine, theirs)
                        << m.name << " " << digits << " digits of " << std::hexfloat << value;
                }
            }
        }
    }
}

TEST(DdFormatOracle, FFieldsMatchTheCLibraryInEveryMode) {
    for (double x : sample_values()) {
        for (double value : {x, -x}) {
            for (const mode_pair &m : kModes) {
                for (int digits = 0; digits <= 40; ++digits) {
                    // The whole text is compared, so width -1 must give no padding, a leading zero
                    // below 1, and the minus even when all digits round to zero.
                    std::string mine = sink_F({-1, digits, -1, 0, m.korvo}, value);
                    if (digits == 0) mine.pop_back();  // the C text has no decimal point
                    const std::string theirs = c_format(m.ieee, "%.*f", digits, value);
                    ASSERT_EQ(mine, theirs)
                        << m.name << " " << digits << " digits of " << std::hexfloat << value;
                }
            }
        }
    }
}

// (2a + 1) / 2^j has exactly j fraction digits, the last a 5: printed with
// j - 1 of them it is an exact tie.
TEST(DdFormatOracle, ExactTiesGoToEvenUnderNearestAndAwayUnderCompatible) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 400; ++i) {
        const int j = 1 + static_cast<int>(rng() % 30);
        // The odd numerator stays below 2^23, so x is exact. With j = 2 and numerator 1, x is
        // 0.25: one decimal gives 0.3 away from zero and 0.2 to even.
        const double x = std::ldexp(static_cast<double>(2 * (rng() % (uint64_t{1} << 22)) + 1), -j);
        for (double value : {x, -x}) {
            // The dropped part of a tie is never zero, so rounding towards the infinity of the
            // value's own sign always raises the magnitude, which is what ties away from zero
            // requires.
            const std::string away = c_format(value > 0 ? FE_UPWARD : FE_DOWNWARD, "%.*f", j - 1, value);
            const std::string even = c_format(FE_TONEAREST, "%.*f", j - 1, value);
            std::string compat = sink_F({-1, j - 1, -1, 0, COMPAT}, value);
            std::string nearest = sink_F({-1, j - 1, -1, 0, NEAREST}, value);
            std::string proc = sink_F({-1, j - 1, -1, 0, PROC}, value);
            if (j == 1) compat.pop_back(), nearest.pop_back(), proc.pop_back();
            ASSERT_EQ(compat, away) << std::hexfloat << value;
            ASSERT_EQ(nearest, even) << std::hexfloat << value;
            ASSERT_EQ(proc, even) << std::hexfloat << value;

            // For 0.5, `kept` below would be 0 and the precision -1.
            if (std::fabs(value) < 1) continue;
            const int p = static_cast<int>(std::floor(std::log10(std::fabs(value))));
            // There are p + 1 integer digits and j decimals, less the final 5. 12.75 has p = 1 and
            // j = 2, so 3 digits are kept and the tie goes to 1.28e+01.
            const int kept = p + j;  // significant digits before the final 5
            if (kept > 40) continue;
            const e_text e_away =
                split_c(c_format(value > 0 ? FE_UPWARD : FE_DOWNWARD, "%.*e", kept - 1, value));
            ASSERT_EQ(split_korvo(sink_E({0, kept - 1, 3, 1, COMPAT}, 'E', value)), e_away)
                << std::hexfloat << value;
        }
    }
}

namespace {

// A separate function is needed because the "L" formats read a long double from the variable
// arguments; passing a double there is undefined.
std::string c_format_long(int ieee, const char *format, int precision, long double x) {
    std::fesetround(ieee);
    char text[512];
    std::snprintf(text, sizeof text, format, precision, x);
    std::fesetround(FE_TONEAREST);
    return text;
}

}  // namespace

// A low part less than 2^11 units below the last place of the high part gives
// a sum with at most 64 significant bits, exact in a long double.
TEST(DdFormatOracle, DoubleDoublesMatchTheCLibraryOnTheirExactSum) {
    std::mt19937_64 rng(11);
    for (int i = 0; i < 150; ++i) {
        double hi;
        // The exponent bound keeps the unit of the low part, 2^(ilogb(hi) - 63), at 2^-1073 or
        // more, which a subnormal double still holds exactly.
        do hi = std::bit_cast<double>(rng());
        while (!std::isfinite(hi) || hi == 0 || std::ilogb(hi) < -1010);
        // Ranges over -1023 to 1023, in units of 1/2048 of the last place of hi. The low part thus
        // stays under half a place, and hi + lo rounds back to hi.
        const int spread = static_cast<int>(rng() % 2047) - 1023;
        const double lo = std::ldexp(static_cast<double>(spread == 0 ? 1 : spread), std::ilogb(hi) - 63);
        const long double sum = static_cast<long double>(hi) + static_cast<long double>(lo);
        for (const mode_pair &m : kModes) {
            const int digits = 1 + static_cast<int>(rng() % 40);
            const e_text mine = split_korvo(sink_E({0, digits - 1, 3, 1, m.korvo}, 'E', hi, lo));
            const e_text theirs = split_c(c_format_long(m.ieee, "%.*Le", digits - 1, sum));
            ASSERT_EQ(mine, theirs) << m.name << " " << digits << " digits of " << std::hexfloat << hi
                                    << " + " << lo;
            if (std::fabs(hi) > 1e30) continue;
            // At least one place is asked for, so both texts have a decimal point and need no
            // trimming.
            const int places = 1 + static_cast<int>(rng() % 40);
            ASSERT_EQ(sink_F({-1, places, -1, 0, m.korvo}, hi, lo),
                      c_format_long(m.ieee, "%.*Lf", places, sum))
                << m.name << " " << places << " places of " << std::hexfloat << hi << " + " << lo;
        }
    }
}
