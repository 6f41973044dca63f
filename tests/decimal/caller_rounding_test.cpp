// Conversions do not depend on the floating-point rounding mode that the
// calling program has set: decimal input, the NEAREST step and the F and E
// fields give the same bits and characters under every fesetround mode of
// the caller as under round-to-nearest, and the caller's mode is left as it
// was.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "korvo/decimal.h"

namespace {

// fe is the value given to fesetround, and name becomes the suffix of the test's name, so it must
// keep to letters, digits and underscores.
struct caller_mode {
    int fe;
    const char *name;
};
// Round-to-nearest is left out because it is the reference the other modes are compared with.
const caller_mode kCallerModes[] = {{FE_UPWARD, "Upward"}, {FE_DOWNWARD, "Downward"}, {FE_TOWARDZERO, "TowardZero"}};

// Runs f with the caller's rounding mode set to fe; checks it is still set
// afterwards.
template <typename F>
auto under(int fe, F f) {
    std::fesetround(fe);
    auto r = f();
    // The mode is read before it is restored, and restored before the check, so that the test
    // framework and the next reference run work under round-to-nearest. f must return a value.
    const int after = std::fegetround();
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(after, fe) << "the caller's rounding mode was changed";
    return r;
}

// The parts are kept as bit patterns, so that 0.0 and -0.0 count as different and a NaN equals
// itself.
struct pair_result {
    int32_t code;
    uint64_t hi, lo;
    bool operator==(const pair_result &o) const { return code == o.code && hi == o.hi && lo == o.lo; }
};

int32_t next_char(dd_reader *r) {
    auto *p = static_cast<const char **>(r->context);
    r->character = static_cast<unsigned char>(**p);
    // At the terminating zero the pointer stays put, so further reads deliver 0 again instead of
    // running past the text.
    if (**p) ++*p;
    return 0;
}

pair_result convert(const std::string &text, int32_t round) {
    const char *p = text.c_str();
    dd_reader reader{};
    // The context is the address of the local pointer, which next_char moves forward; it is valid
    // for this one call.
    reader.context = &p;
    reader.next = next_char;
    reader.round = round;
    reader.decimal = '.';
    double out[2] = {0, 0};
    pair_result r{};
    r.code = __TAVf2003_atodd(nullptr, &reader, out);
    std::memcpy(&r.hi, &out[0], 8);
    std::memcpy(&r.lo, &out[1], 8);
    return r;
}

// Decimal texts of every shape: short and long digit strings, exponents
// from the subnormal range to overflow, halfway cases.
std::vector<std::string> texts() {
    // The fixed texts sit on edges: 9007199254740993 is 2^53 + 1, a tie between two doubles;
    // 2.4703282292062327e-324 is just below half the smallest subnormal; 1.7976931348623159e308
    // lies beyond the point where nearest rounding overflows.
    std::vector<std::string> v = {"1",    "0.1", "-0.1", "2.5",    "1e23",   "9007199254740993", "4.9e-324",
                                  "2.4703282292062327e-324", "1.7976931348623157e308", "1.7976931348623159e308",
                                  "123456789012345678901234567890123456789", "0.30000000000000004441"};
    std::mt19937_64 rng(13);
    for (int i = 0; i < 3000; ++i) {
        char s[100];
        int n = 0;
        if (rng() & 1) s[n++] = '-';
        // One text in ten has up to 60 digits, the others up to 19. With sign, point and exponent
        // that stays well inside the 100 characters.
        const int digits = 1 + static_cast<int>(rng() % (i % 10 == 0 ? 60 : 19));
        // Index 0 puts the point before the first digit, and -1 leaves it out.
        const int point = (rng() & 1) ? static_cast<int>(rng() % digits) : -1;
        for (int d = 0; d < digits; ++d) {
            if (d == point) s[n++] = '.';
            s[n++] = static_cast<char>('0' + rng() % 10);
        }
        n += std::snprintf(s + n, sizeof s - n, "e%d", static_cast<int>(rng() % 660) - 340);
        v.emplace_back(s, static_cast<size_t>(n));
    }
    return v;
}

class CallerRounding : public ::testing::TestWithParam<caller_mode> {};

TEST_P(CallerRounding, DecimalInputUnderEveryRoundMode) {
    const int fe = GetParam().fe;
    int differ = 0;
    for (const std::string &t : texts())
        for (int32_t round = 0; round <= 5; ++round) {
            const pair_result nearest = convert(t, round);
            // The reference was taken first under round-to-nearest; under() puts that mode back,
            // so the next reference is not affected.
            const pair_result caller = under(fe, [&] { return convert(t, round); });
            // The counter moves on a mismatch alone. The first five are printed and the rest just
            // counted, which keeps a broad failure readable.
            if (!(caller == nearest) && ++differ <= 5)
                ADD_FAILURE() << t << " ROUND " << round << ": " << std::hex << caller.hi << " " << caller.lo
                              << " instead of " << nearest.hi << " " << nearest.lo;
        }
    EXPECT_EQ(differ, 0);
}

TEST_P(CallerRounding, NearestStepOfADoubleDouble) {
    const int fe = GetParam().fe;
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const double hi = std::ldexp(1.0 + static_cast<double>(rng() % (1u << 30)) / (1u << 30),
                                     static_cast<int>(rng() % 200) - 100);
        // The factor runs from -500 to 499 times 2^-62, so lo has either sign or is zero and stays
        // just under 2^-53 of hi in size.
        const double lo = hi * std::ldexp(static_cast<double>(rng() % 1000) - 500, -62);
        const double s = (rng() & 1) ? 1.0 : -1.0;
        const dd nearest = __TAVf2003_nearest_dd(hi, lo, s);
        const dd caller = under(fe, [&] { return __TAVf2003_nearest_dd(hi, lo, s); });
        // Comparing bytes catches a zero of the wrong sign, which == would let through.
        ASSERT_EQ(std::memcmp(&nearest, &caller, sizeof nearest), 0) << hi << " " << lo << " " << s;
    }
}

std::string field(char letter, const edit_operands &ops, uint32_t round, double hi, double lo) {
    char buffer[80];
    // The fill makes characters that the formatter leaves alone the same in both runs, so the
    // whole 60 characters can be compared along with the return code.
    std::memset(buffer, '#', sizeof buffer);
    const real_mode mode{round, 1, '.'};
    const int32_t rc = letter == 'F' ? __TAVf2003_dd_format_F(buffer, nullptr, &ops, &mode, 60, hi, lo)
                                     : __TAVf2003_dd_format_E(buffer, nullptr, &ops, &mode, letter, 60, hi, lo);
    return std::to_string(rc) + ":" + std::string(buffer, 60);
}

TEST_P(CallerRounding, FAndEFieldsUnderEveryRoundMode) {
    const int fe = GetParam().fe;
    std::mt19937_64 rng(11);
    // The forms mix a zero width, explicit and default exponent widths, and scale factors 0, 1, 2
    // and -3.
    const edit_operands forms[] = {{25, 17, -1, 0}, {30, 20, 3, 1}, {12, 3, -1, 2}, {0, 5, -1, 0}, {22, 12, 2, -3}};
    const char letters[] = {'F', 'E', 'N', 'D'};
    for (int i = 0; i < 2000; ++i) {
        // A 53-bit integer converts to double exactly, whatever the mode. Scaled by 2^-120 to 2^19
        // it reaches almost 2^72, too large for the narrow F forms, so their asterisks are
        // compared as well.
        const double hi = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 140) - 120);
        const double lo = hi * std::ldexp(static_cast<double>(rng() % 1000) - 500, -64);
        for (const edit_operands &ops : forms)
            for (char letter : letters)
                for (uint32_t round = 0; round <= 5; ++round) {
                    const std::string nearest = field(letter, ops, round, hi, lo);
                    const std::string caller = under(fe, [&] { return field(letter, ops, round, hi, lo); });
                    ASSERT_EQ(caller, nearest) << letter << " " << hi << " " << lo << " ROUND " << round;
                }
    }
}

// The generator turns the mode's name into the test suffix, so a failure names the caller's mode.
INSTANTIATE_TEST_SUITE_P(Modes, CallerRounding, ::testing::ValuesIn(kCallerModes),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
