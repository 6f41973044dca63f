// Real input against the C library's strtod and strtof under the matching
// floating-point rounding mode, on the hard cases: points halfway between
// neighbours (exact, and just above and below at 40 and at 800 digits), the
// subnormal end and the overflow end, and random texts of 1 to 40 digits.
// COMPATIBLE differs from NEAREST only at an exact tie, where it goes away
// from zero.  Every case also runs under each rounding mode of the caller.
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "korvo/format.h"
#include "read_statement.h"

namespace {

using namespace korvo::read_test;

struct text_case {
    std::string text;
    bool tie;  // exactly halfway between two neighbours of the item's kind
};

// The exact decimal expansion of a long double (which holds every double
// and every halfway point of doubles), without trailing zeros.
std::string exact_digits(long double x) {
    std::vector<char> buf(1300);
    std::snprintf(buf.data(), buf.size(), "%.1100Le", x);
    std::string s(buf.data());
    const size_t e = s.find('e');
    std::string mant = s.substr(0, e), exp = s.substr(e);
    mant.erase(mant.find_last_not_of('0') + 1);
    if (mant.back() == '.') mant.pop_back();
    return mant + exp;
}

// The text just above (+1) or below (-1) the exact text, at `digits`
// significant digits: the exact digits cut or padded to that length, with
// the last digit moved.
std::string nudged(const std::string &exact, int digits, int direction) {
    const size_t e = exact.find('e');
    std::string mant = exact.substr(0, e), exp = exact.substr(e);
    const bool negative = mant[0] == '-';
    std::string d;
    for (char c : mant)
        if (c >= '0' && c <= '9') d.push_back(c);
    const int point_after = 1;
    if (static_cast<int>(d.size()) >= digits) {
        // Too long: the text is cut (below the value) or cut and raised.
        d.resize(static_cast<size_t>(digits));
        if (direction > 0) {
            int i = digits - 1;
            while (i >= 0 && d[static_cast<size_t>(i)] == '9') d[static_cast<size_t>(i--)] = '0';
            if (i < 0) return exact;  // not worth the carry
            ++d[static_cast<size_t>(i)];
        }
    } else if (direction > 0) {
        d.append(static_cast<size_t>(digits) - d.size() - 1, '0');
        d.push_back('1');
    } else {
        int i = static_cast<int>(d.size()) - 1;
        while (d[static_cast<size_t>(i)] == '0') d[static_cast<size_t>(i--)] = '9';
        --d[static_cast<size_t>(i)];
        d.append(static_cast<size_t>(digits) - d.size(), '9');
    }
    return std::string(negative ? "-" : "") + d.substr(0, point_after) + "." + d.substr(point_after) + exp;
}

// n random significant digits, the first nonzero, and an exponent.
std::string random_text(std::mt19937_64 &rng, int n, int exponent) {
    std::string t(1, static_cast<char>('1' + rng() % 9));
    t.push_back('.');
    for (int k = 1; k < n; ++k) t.push_back(static_cast<char>('0' + rng() % 10));
    t.push_back('e');
    t.append(std::to_string(exponent));
    return t;
}

void add_midpoints(std::vector<text_case> &out, long double below, long double above) {
    const long double mid = (below + above) / 2;  // exact in the 64-bit significand
    const std::string exact = exact_digits(mid);
    out.push_back({exact, true});
    for (int digits : {40, 800}) {
        out.push_back({nudged(exact, digits, 1), false});
        out.push_back({nudged(exact, digits, -1), false});
    }
}

std::vector<text_case> double_cases() {
    std::vector<text_case> out;
    std::mt19937_64 rng(20261225);
    auto add_around = [&](double d) {
        add_midpoints(out, d, std::nextafter(d, HUGE_VAL));
        out.push_back({exact_digits(d), false});
    };
    for (int i = 0; i < 500; ++i) {
        const uint64_t bits = rng() & 0x7FEFFFFFFFFFFFFFu;
        add_around(std::bit_cast<double>(bits));
    }
    // The subnormal end: the smallest subnormals, halfway to zero, the
    // boundary with the normal numbers.
    for (uint64_t bits : {0ull, 1ull, 2ull, 3ull, 0x000FFFFFFFFFFFFFull, 0x0010000000000000ull, 0x0000000080000000ull})
        add_around(std::bit_cast<double>(bits));
    // The overflow end: the largest double and halfway past it.
    add_around(std::nextafter(DBL_MAX, 0.0));
    {
        const long double max = DBL_MAX, past = max + (max - std::nextafter(DBL_MAX, 0.0));
        add_midpoints(out, max, past);
    }
    for (const char *t : {"1e308", "1.8e308", "2e308", "1e-324", "2.4703282292062327e-324",
                          "2.4703282292062328e-324", "4.9406564584124654e-324", "0.1", "8.5e-323"})
        out.push_back({t, false});
    out.push_back({"1e23", true});  // exactly halfway between two doubles
    // Random texts of 1 to 40 digits across the range.
    std::uniform_int_distribution<int> ndig(1, 40), exp10(-345, 310);
    for (int i = 0; i < 1500; ++i) {
        const int n = ndig(rng);
        out.push_back({random_text(rng, n, exp10(rng)), false});
    }
    // Both signs.
    const size_t n = out.size();
    for (size_t i = 0; i < n; i += 3) out.push_back({"-" + out[i].text, out[i].tie});
    return out;
}

std::vector<text_case> single_cases() {
    std::vector<text_case> out;
    std::mt19937_64 rng(1225);
    auto add_around = [&](float f) {
        add_midpoints(out, f, std::nextafter(f, HUGE_VALF));
        out.push_back({exact_digits(f), false});
    };
    for (int i = 0; i < 400; ++i) add_around(std::bit_cast<float>(static_cast<uint32_t>(rng()) & 0x7F7FFFFFu));
    for (uint32_t bits : {0u, 1u, 2u, 0x007FFFFFu, 0x00800000u, 0x7F7FFFFEu}) add_around(std::bit_cast<float>(bits));
    {
        const long double max = FLT_MAX, past = max + (max - std::nextafter(FLT_MAX, 0.0f));
        add_midpoints(out, max, past);
    }
    for (const char *t : {"3.4028235677973366e38", "3.4028235677973367e38", "1e39", "1e-46", "7e-46", "0.1",
                          "1.00000005960464477539062500000001"})
        out.push_back({t, false});
    std::uniform_int_distribution<int> ndig(1, 40), exp10(-50, 40);
    for (int i = 0; i < 1000; ++i) {
        const int n = ndig(rng);
        out.push_back({random_text(rng, n, exp10(rng)), false});
    }
    const size_t n = out.size();
    for (size_t i = 0; i < n; i += 3) out.push_back({"-" + out[i].text, out[i].tie});
    return out;
}

struct round_mode {
    const char *keyword;
    int fe;  // the matching mode of the C library, -1 for COMPATIBLE
};
const round_mode kModes[] = {{"PROCESSOR_DEFINED", FE_TONEAREST}, {"NEAREST", FE_TONEAREST},
                             {"UP", FE_UPWARD},                   {"DOWN", FE_DOWNWARD},
                             {"ZERO", FE_TOWARDZERO},             {"COMPATIBLE", -1}};
constexpr int kCallerModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

template <class T>
T library_value(const std::string &text, int fe) {
    std::fesetround(fe);
    T v;
    if constexpr (sizeof(T) == 4)
        v = std::strtof(text.c_str(), nullptr);
    else
        v = std::strtod(text.c_str(), nullptr);
    std::fesetround(FE_TONEAREST);
    return v;
}

// What the item should hold: the library's value in the matching mode; for
// COMPATIBLE the nearest value, or at a tie the neighbour away from zero.
template <class T>
T expected_value(const text_case &c, int fe) {
    if (fe != -1) return library_value<T>(c.text, fe);
    if (!c.tie) return library_value<T>(c.text, FE_TONEAREST);
    return library_value<T>(c.text, c.text[0] == '-' ? FE_DOWNWARD : FE_UPWARD);
}

template <class T>
int32_t read_item(const std::string &text, const char *round, int caller, T &v) {
    const std::string fmt = "(E" + std::to_string(text.size()) + ".0)";
    read_statement s({text}, fmt);
    EXPECT_EQ(s.established, 0);
    s.modes(nullptr, nullptr, nullptr, round);
    std::fesetround(caller);
    int32_t rc;
    if constexpr (sizeof(T) == 4)
        rc = __TAVf2003_fmt_read_r(s.get(), &v);
    else
        rc = __TAVf2003_fmt_read_d(s.get(), &v);
    std::fesetround(FE_TONEAREST);
    return rc;
}

template <class T>
void compare_all(const std::vector<text_case> &cases) {
    using bits_t = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
    int failures = 0;
    for (const text_case &c : cases) {
        for (const round_mode &m : kModes) {
            const T want = expected_value<T>(c, m.fe);
            const bool processor = m.keyword[0] == 'P';
            // Doubles overflow with an error only in the processor-defined
            // mode; singles whenever their value is infinite.
            const bool error = std::isinf(want) && (sizeof(T) == 4 || processor);
            for (int caller : kCallerModes) {
                T got = T(7);
                const int32_t rc = read_item<T>(c.text, m.keyword, caller, got);
                const bool ok = error ? rc == 215 && got == T(7)
                                      : rc == 0 && std::bit_cast<bits_t>(got) == std::bit_cast<bits_t>(want);
                if (!ok && ++failures <= 20)
                    ADD_FAILURE() << c.text << " ROUND=" << m.keyword << " caller " << caller << ": rc " << rc
                                  << std::hexfloat << " got " << got << " want " << want;
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(AgainstTheLibrary, Doubles) { compare_all<double>(double_cases()); }
TEST(AgainstTheLibrary, Singles) { compare_all<float>(single_cases()); }

// The generator's halfway texts are halfway: the library's nearest value
// is one of the two directed ones and they differ.
TEST(AgainstTheLibrary, TiesAreTies) {
    for (const text_case &c : double_cases()) {
        if (!c.tie) continue;
        EXPECT_NE(library_value<double>(c.text, FE_UPWARD), library_value<double>(c.text, FE_DOWNWARD)) << c.text;
    }
}

}  // namespace
