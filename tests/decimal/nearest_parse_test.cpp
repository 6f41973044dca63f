// The fast decimal-to-binary path against glibc's strtod and strtof under
// the matching rounding mode (and, for halfway cases away from zero, an
// oracle built from them): whenever the fast path decides, its bits are the
// correctly rounded ones.  The caller's rounding mode is changed around the
// fast path to show that it plays no part.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "decimal/nearest_parse.h"

namespace {

using korvo::decimal::binary_rounding;

// value = (negative ? -1 : 1) * digits * 10^exponent
struct decimal {
    std::string digits;
    int64_t exponent;
    bool negative;
};

// The fast path's operands: the first 19 significant digits and whether
// nonzero digits follow them.
struct operands {
    uint64_t w;
    int64_t e10;
    bool dropped;
};

operands operands_of(const decimal &d) {
    size_t first = d.digits.find_first_not_of('0');
    if (first == std::string::npos) return {0, 0, false};
    const size_t n = d.digits.size() - first, taken = n < 19 ? n : 19;
    operands o{0, d.exponent + static_cast<int64_t>(n - taken), false};
    for (size_t i = 0; i < taken; ++i) o.w = o.w * 10 + static_cast<uint64_t>(d.digits[first + i] - '0');
    for (size_t i = first + taken; i < d.digits.size(); ++i) o.dropped |= d.digits[i] != '0';
    return o;
}

std::string text_of(const decimal &d, bool with_sign = true) {
    return std::string(with_sign && d.negative ? "-" : "") + d.digits + "e" + std::to_string(d.exponent);
}

// The digits and exponent of printf's "%e" text.
decimal decimal_of(const char *text) {
    decimal d{"", 0, false};
    const char *p = text;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    int64_t after_point = -1;
    for (; *p != 'e'; ++p) {
        if (*p == '.') {
            after_point = 0;
            continue;
        }
        d.digits += *p;
        if (after_point >= 0) ++after_point;
    }
    d.exponent = std::strtoll(p + 1, nullptr, 10) - (after_point > 0 ? after_point : 0);
    return d;
}

constexpr binary_rounding kModes[] = {binary_rounding::nearest_even, binary_rounding::up, binary_rounding::down,
                                      binary_rounding::zero, binary_rounding::nearest_away};

std::string mode_name(binary_rounding m) {
    switch (m) {
    case binary_rounding::nearest_even: return "nearest_even";
    case binary_rounding::up: return "up";
    case binary_rounding::down: return "down";
    case binary_rounding::zero: return "zero";
    case binary_rounding::nearest_away: return "nearest_away";
    }
    return "?";
}

int fe_mode(binary_rounding m) {
    switch (m) {
    case binary_rounding::up: return FE_UPWARD;
    case binary_rounding::down: return FE_DOWNWARD;
    case binary_rounding::zero: return FE_TOWARDZERO;
    default: return FE_TONEAREST;
    }
}

template <typename Float>
Float parse_in(const std::string &text, int mode) {
    std::fesetround(mode);
    Float r;
    if constexpr (sizeof(Float) == 8)
        r = std::strtod(text.c_str(), nullptr);
    else
        r = std::strtof(text.c_str(), nullptr);
    std::fesetround(FE_TONEAREST);
    return r;
}

long double parse_long_in(const std::string &text, int mode) {
    std::fesetround(mode);
    const long double r = std::strtold(text.c_str(), nullptr);
    std::fesetround(FE_TONEAREST);
    return r;
}

// The correctly rounded value of d in mode m.  Ties away from zero differ
// from ties to even only on an exact halfway point between the value
// truncated toward zero and its successor: the midpoint is exact in long
// double, and the value equals it when its roundings down and up to long
// double are both the midpoint.
template <typename Float>
Float oracle(const decimal &d, binary_rounding m) {
    if (m != binary_rounding::nearest_away) return parse_in<Float>(text_of(d), fe_mode(m));
    const std::string magnitude = text_of(d, false);
    const Float even = parse_in<Float>(magnitude, FE_TONEAREST);
    const Float truncated = parse_in<Float>(magnitude, FE_TOWARDZERO);
    constexpr int significand = sizeof(Float) == 8 ? DBL_MANT_DIG : FLT_MANT_DIG;
    constexpr int least = sizeof(Float) == 8 ? -1074 : -149;
    const int unit = truncated >= (sizeof(Float) == 8 ? DBL_MIN : FLT_MIN)
                         ? std::ilogb(truncated) - (significand - 1)
                         : least;
    const long double midpoint = static_cast<long double>(truncated) + std::ldexp(0.5L, unit);
    const bool halfway = parse_long_in(magnitude, FE_DOWNWARD) == midpoint &&
                         parse_long_in(magnitude, FE_UPWARD) == midpoint;
    const Float r = halfway ? std::nextafter(truncated, static_cast<Float>(INFINITY)) : even;
    return d.negative ? -r : r;
}

template <typename Float>
auto bits(Float x) {
    if constexpr (sizeof(Float) == 8)
        return std::bit_cast<uint64_t>(x);
    else
        return std::bit_cast<uint32_t>(x);
}

template <typename Float>
bool fast(const operands &o, bool negative, binary_rounding m, Float *out) {
    if constexpr (sizeof(Float) == 8)
        return korvo::decimal::fast_to_double(o.w, o.e10, o.dropped, negative, m, out);
    else
        return korvo::decimal::fast_to_float(o.w, o.e10, o.dropped, negative, m, out);
}

const int kCallerModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

// Checks d in every mode, the caller's rounding mode set to `caller` around
// the fast path; the number of modes the fast path decided.
template <typename Float>
int check(const decimal &d, int caller = FE_TONEAREST) {
    const operands o = operands_of(d);
    int decided = 0;
    for (binary_rounding m : kModes) {
        Float got;
        std::fesetround(caller);
        const bool ok = fast<Float>(o, d.negative, m, &got);
        std::fesetround(FE_TONEAREST);
        if (!ok) continue;
        ++decided;
        const Float want = oracle<Float>(d, m);
        EXPECT_EQ(bits(got), bits(want)) << text_of(d) << (sizeof(Float) == 8 ? " double " : " float ")
                                         << mode_name(m) << " got " << got << " want " << want;
    }
    return decided;
}

void check_both(const decimal &d, int caller = FE_TONEAREST) {
    check<double>(d, caller);
    check<float>(d, caller);
}

decimal parse_case(const std::string &text) {  // "[-]digits[.digits][e[-]n]"
    decimal d{"", 0, false};
    size_t i = 0;
    if (text[i] == '-') {
        d.negative = true;
        ++i;
    }
    int64_t after_point = 0;
    bool point = false;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] == '.') {
            point = true;
            continue;
        }
        d.digits += text[i];
        if (point) ++after_point;
    }
    d.exponent = (i < text.size() ? std::strtoll(text.c_str() + i + 1, nullptr, 10) : 0) - after_point;
    return d;
}

TEST(NearestParse, HardCasesMatchTheCLibrary) {
    const char *const cases[] = {
        "0", "-0", "1", "-1", "0.1", "1.5", "2.5", "-2.5", "9007199254740993", "9007199254740995",
        "9007199254740992", "9007199254740994", "-9007199254740993", "18014398509481986", "18014398509481990",
        "16777217", "16777219", "33554434", "-16777217", "4503599627370496.5", "4503599627370497.5",
        "1e23", "8.41e21", "5e-324", "2.4703282292062327e-324", "2.4703282292062328e-324",
        "2.470328229206232720882e-324", "4.9406564584124654e-324", "7.4109846876186982e-324",
        "2.2250738585072011e-308", "2.2250738585072014e-308", "2.2250738585072012e-308",
        "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308", "-1.7976931348623159e308",
        "1.797693134862315807e308", "1.797693134862315808e308", "1e308", "1e309", "1e310", "1e311", "1e400",
        "1e-320", "1e-340", "1e-360", "1e-361", "1e-362", "1e-400", "9999999999999999999e-381",
        "3.4028235677973366e38", "3.4028235677973367e38", "3.40282357e38", "3.4028234663852886e38",
        "3.4028236e38", "1.4e-45", "7e-46", "7.1e-46", "7.006492321624085e-46", "7.006492321624086e-46",
        "1.17549435e-38", "1.1754942e-38", "9999999999999999999", "18446744073709551615",
        "1844674407370955161", "12345678901234567890123", "0.000000000000000000000000000001",
        "1.00000000000000011102230246251565404236316680908203125",  // 1 + 2^-53, halfway
        "1.00000000000000011102230246251565404236316680908203124",
        "1.00000000000000011102230246251565404236316680908203126", "1.0000000000000001110223024625156540423631668090820312500000001",
        "0.500000000000000000000000000000000000001", "123456789012345678e-5", "7.2057594037927933e16",
        "72057594037927933", "72057594037927935", "1125899906842624.125", "1125899906842624.375",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        check_both(parse_case(text));
    }
}

TEST(NearestParse, DecidesOrdinaryValuesInEveryMode) {
    for (const char *text : {"1.5", "0.1", "-123.456e7", "3.14159", "1e22", "6.02214076e23", "-2.5e-300",
                             "1e-310", "3e-44"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(check<double>(parse_case(text)), 5);
        EXPECT_EQ(check<float>(parse_case(text)), 5);
    }
    // Exact halfway cases of short texts are decided too.
    for (const char *text : {"9007199254740993", "2.5", "16777217"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(check<double>(parse_case(text)), 5);
    }
    EXPECT_EQ(check<float>(parse_case("16777217")), 5);
}

// Exponents far outside the range, as a saturated exponent gives them.
TEST(NearestParse, ExtremeExponentsOverflowOrUnderflowByTheMode) {
    using korvo::decimal::fast_to_double;
    using korvo::decimal::fast_to_float;
    struct extreme {
        int64_t e10;
        bool negative;
        binary_rounding mode;
        double want;
        float want_single;
    };
    const extreme cases[] = {
        {INT64_MAX, false, binary_rounding::nearest_even, INFINITY, INFINITY},
        {INT64_MAX, false, binary_rounding::nearest_away, INFINITY, INFINITY},
        {INT64_MAX, false, binary_rounding::up, INFINITY, INFINITY},
        {INT64_MAX, false, binary_rounding::down, DBL_MAX, FLT_MAX},
        {INT64_MAX, true, binary_rounding::up, -DBL_MAX, -FLT_MAX},
        {INT64_MAX, true, binary_rounding::down, -INFINITY, -INFINITY},
        {INT64_MAX, true, binary_rounding::zero, -DBL_MAX, -FLT_MAX},
        {INT64_MIN, false, binary_rounding::nearest_even, 0.0, 0.0f},
        {INT64_MIN, true, binary_rounding::nearest_away, -0.0, -0.0f},
        {INT64_MIN, false, binary_rounding::up, DBL_TRUE_MIN, FLT_TRUE_MIN},
        {INT64_MIN, true, binary_rounding::up, -0.0, -0.0f},
        {INT64_MIN, true, binary_rounding::down, -DBL_TRUE_MIN, -FLT_TRUE_MIN},
        {INT64_MIN, false, binary_rounding::zero, 0.0, 0.0f},
        {-400, false, binary_rounding::up, DBL_TRUE_MIN, FLT_TRUE_MIN},
        {400, false, binary_rounding::zero, DBL_MAX, FLT_MAX},
    };
    for (const extreme &c : cases) {
        SCOPED_TRACE(std::to_string(c.e10) + (c.negative ? " negative " : " ") + mode_name(c.mode));
        double x = 1;
        float y = 1;
        ASSERT_TRUE(fast_to_double(1234567, c.e10, false, c.negative, c.mode, &x));
        EXPECT_EQ(bits(x), bits(c.want));
        ASSERT_TRUE(fast_to_float(1234567, c.e10, false, c.negative, c.mode, &y));
        EXPECT_EQ(bits(y), bits(c.want_single));
    }
    // A zero significand is a signed zero; with dropped digits it is not a
    // value the fast path can know.
    double x = 1;
    EXPECT_TRUE(fast_to_double(0, 5, false, true, binary_rounding::up, &x));
    EXPECT_EQ(bits(x), bits(-0.0));
    EXPECT_FALSE(fast_to_double(0, 5, true, false, binary_rounding::up, &x));
}

// Midpoints between neighbouring doubles and floats, exactly and cut to 17
// to 40 digits, with the last digit nudged either way.
TEST(NearestParse, MidpointsAndTheirNeighbours) {
    std::mt19937_64 rng(99);
    char text[1300];
    for (int i = 0; i < 3000; ++i) {
        const bool single = i % 2 == 1;
        long double low, midpoint;
        if (single) {
            const float x = std::bit_cast<float>(static_cast<uint32_t>(rng()) & 0x7fffffffu);
            if (!std::isfinite(x)) continue;
            const int unit = x >= FLT_MIN ? std::ilogb(x) - 23 : -149;
            low = x;
            midpoint = low + std::ldexp(0.5L, unit);
        } else {
            const double x = std::bit_cast<double>(rng() & 0x7fffffffffffffffu);
            if (!std::isfinite(x)) continue;
            const int unit = x >= DBL_MIN ? std::ilogb(x) - 52 : -1074;
            low = x;
            midpoint = low + std::ldexp(0.5L, unit);
        }
        (void)low;
        std::snprintf(text, sizeof text, "%.1200Le", midpoint);
        decimal exact = decimal_of(text);
        while (exact.digits.size() > 1 && exact.digits.back() == '0') {
            exact.digits.pop_back();
            ++exact.exponent;
        }
        check_both(exact);
        const int cut = 17 + static_cast<int>(rng() % 24);
        std::snprintf(text, sizeof text, "%.*Le", cut - 1, midpoint);
        decimal near = decimal_of(text);
        check_both(near);
        for (int step : {-1, 1}) {
            decimal nudged = near;
            char &last = nudged.digits.back();
            if ((step < 0 && last == '0') || (step > 0 && last == '9')) continue;
            last = static_cast<char>(last + step);
            check_both(nudged);
        }
        if (HasFailure()) return;
    }
}

// Fixed-seed random inputs: the texts of random doubles and floats to 1 to
// 25 digits, and random digit strings of 1 to 40 digits across the whole
// exponent range, the caller's rounding mode changing from one to the next.
TEST(NearestParse, RandomTextsMatchTheCLibrary) {
    std::mt19937_64 rng(20261227);
    char text[64];
    int decided = 0, tried = 0;
    for (int i = 0; i < 1000000; ++i) {
        decimal d;
        switch (i % 3) {
        case 0: {
            const double x = std::bit_cast<double>(rng());
            if (!std::isfinite(x)) continue;
            std::snprintf(text, sizeof text, "%.*e", static_cast<int>(rng() % 25), x);
            d = decimal_of(text);
            break;
        }
        case 1: {
            const float x = std::bit_cast<float>(static_cast<uint32_t>(rng()));
            if (!std::isfinite(x)) continue;
            std::snprintf(text, sizeof text, "%.*e", static_cast<int>(rng() % 12), static_cast<double>(x));
            d = decimal_of(text);
            break;
        }
        default: {
            const size_t n = 1 + rng() % 40;
            d.digits.clear();
            for (size_t k = 0; k < n; ++k) d.digits += static_cast<char>('0' + rng() % 10);
            d.exponent = static_cast<int64_t>(rng() % 720) - 380;
            d.negative = (rng() & 1) != 0;
        }
        }
        const int caller = kCallerModes[i % 4];
        decided += check<double>(d, caller);
        if (i % 3 != 0) decided += check<float>(d, caller);
        tried += i % 3 != 0 ? 10 : 5;
        if (HasFailure()) return;
    }
    // The fast path is a fast path: it decides nearly every random text.
    EXPECT_GT(decided, tried / 100 * 95);
}

}  // namespace
