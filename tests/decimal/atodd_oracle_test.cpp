// The conversion against glibc's strtod on a fixed-seed set of texts, with
// no reader (to nearest) and through a reader in each ROUND mode, and the
// low part against an exact decimal computation of the rest.
#include <gtest/gtest.h>

#include <cfloat>
#include <random>
#include <vector>

#include "atodd_support.h"
#include "decimal/atodd_digits.h"

namespace {

using namespace atodd_test;

// The conversion under test reads text, while the oracles work from value, so both must describe
// the same number.
struct sample {
    std::string text;
    decimal value;
};

// The text of digits * 10^exponent in one of several shapes.
sample shaped(bool negative, const std::string &digits, int64_t exponent, std::mt19937_64 &rng) {
    sample s;
    // Normalising moves trailing zeros into the exponent, while the text below keeps the digits as
    // they were passed in.
    s.value = normalised(decimal{negative, digits, exponent});
    std::string t = negative ? "-" : (rng() % 4 == 0 ? "+" : "");
    const int64_t n = static_cast<int64_t>(digits.size());
    switch (rng() % 3) {
    case 0: t += digits + "E" + std::to_string(exponent); break;
    // The exponent grows by the digits moved behind the point. Digits 123 with exponent 5 give
    // 123E5 in the first shape and 1.23e7 here; a single digit gives a bare trailing point, as in
    // 7.e5.
    case 1: t += digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exponent + n - 1); break;
    default: {
        // The point may fall anywhere from before the first digit to after the last. For 123 with
        // exponent 5, point 0 gives 000.123d8, point 1 gives 0001.23d7 and point 3 gives
        // 000123.d5.
        const int64_t point = static_cast<int64_t>(rng() % static_cast<uint64_t>(n + 1));
        t += "000" + digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point)) +
             "d" + std::to_string(exponent + n - point);
    }
    }
    s.text = t;
    return s;
}

// Needs n of at least 1. A leading zero is turned into 1 so that the string has exactly n
// significant digits and the callers' choice of leading power of ten holds.
std::string random_digits(std::mt19937_64 &rng, size_t n) {
    std::string d;
    for (size_t i = 0; i < n; ++i) d.push_back(static_cast<char>('0' + rng() % 10));
    if (d[0] == '0') d[0] = '1';
    return d;
}

// Decimal expansions of doubles that lie halfway between neighbours, and
// just above and below the halfway point.
void halfway(std::vector<sample> &out, double x, std::mt19937_64 &rng) {
    const double next = std::nextafter(x, INFINITY);
    // The largest double has no finite neighbour above it. The exact expansion is read up to an
    // 'e', which the printed form of an infinity lacks, so it must not get that far.
    if (std::isinf(next)) return;
    decimal mid = add(exact(x), exact(next));
    // halve: multiply by 5 and lower the exponent
    decimal five = mid;
    // mid is the sum of the neighbours, twice the halfway point. Four additions to a copy make
    // five times the sum, and lowering the exponent divides by ten: a sum of 3 becomes 15 and then
    // 1.5.
    for (int i = 0; i < 4; ++i) five = add(five, mid);
    five.exponent -= 1;
    five = normalised(five);
    out.push_back(shaped(false, five.digits, five.exponent, rng));
    // One unit in the 25th further digit puts this value just beyond the tie in magnitude; it is
    // negative so that both signs occur.
    out.push_back(shaped(true, five.digits + "0000000000000000000000001", five.exponent - 25, rng));
    std::string below = five.digits;
    // Normalised digits do not end in 0, so the last one can drop by one without a borrow. With
    // the nines appended, 1.5 would become 1.4999..., just below the tie.
    below.back() = static_cast<char>(below.back() - 1);
    out.push_back(shaped(false, below + "999999999999999999999", five.exponent - 21, rng));
}

std::vector<sample> samples() {
    // The fixed seed makes repeated calls return the same list, so the tests that call this work
    // on the same texts.
    std::mt19937_64 rng(20261223);
    std::vector<sample> out;
    for (int i = 0; i < 2500; ++i) { // short and long digit strings over the whole range
        const size_t n = i % 5 == 0 ? 1 + rng() % 800 : 1 + rng() % 20;
        const std::string d = random_digits(rng, n);
        // lead is the power of ten of the first digit, from -330 to 319, which reaches past both
        // ends of the double range. The exponent follows as lead - n + 1: three digits with lead 2
        // get exponent 0.
        const int64_t lead = static_cast<int64_t>(rng() % 650) - 330;
        out.push_back(shaped(rng() % 2 == 0, d, lead - static_cast<int64_t>(n) + 1, rng));
    }
    for (int i = 0; i < 400; ++i) { // halfway cases among normal and subnormal doubles
        // The mask clears the sign and the lowest exponent bit, so the exponent field cannot be
        // all ones and x is neither an infinity nor a NaN.
        double x = std::bit_cast<double>(rng() & 0x7FEFFFFFFFFFFFFFu);
        // Bit patterns below 2^52 have a zero exponent field, which makes x subnormal or zero.
        if (i % 4 == 0) x = std::bit_cast<double>(rng() % 0x0010000000000000u);
        halfway(out, x, rng);
    }
    // DBL_MAX itself adds nothing, since its upper neighbour is infinite; the double below it
    // supplies the last finite halfway point.
    for (double x : {DBL_MIN, DBL_TRUE_MIN, std::nextafter(DBL_MIN, 0.0), DBL_MAX, std::nextafter(DBL_MAX, 0.0), 1.0,
                     0.5, 2.0})
        halfway(out, x, rng);
    for (int i = 0; i < 300; ++i) { // near the ends of the range
        // Lead 313 straddles overflow_limit(), about 1.404e313, so these texts fall on both sides
        // of it.
        const int64_t leads[] = {-324, -323, -308, -307, 307, 308, 309, 313};
        const int64_t lead = leads[i % 8];
        const size_t n = 1 + rng() % (i % 3 == 0 ? 400 : 25);
        out.push_back(shaped(false, random_digits(rng, n), lead - static_cast<int64_t>(n) + 1, rng));
    }
    for (int i = 0; i < 200; ++i) { // trailing zeros beyond every block
        // Up to 419 zeros stay in the text but vanish from the normalised value, so the conversion
        // has to account for them through the exponent alone.
        const std::string d = random_digits(rng, 1 + rng() % 17) + std::string(rng() % 420, '0');
        const int64_t lead = static_cast<int64_t>(rng() % 620) - 310;
        out.push_back(shaped(false, d, lead - static_cast<int64_t>(d.size()) + 1, rng));
    }
    return out;
}

const decimal &overflow_limit() { // largest double * 10^7 / 128
    // Dividing by 128 is exact for a double of this size, and the power of ten is added to the
    // decimal exponent, so the limit carries no rounding error.
    static const decimal limit = [] {
        decimal d = exact(DBL_MAX / 128);
        d.exponent += 7;
        return d;
    }();
    return limit;
}

// Zeros of either sign count as equal here. This is used for low parts; high parts are compared
// bit by bit, so there the sign of a zero matters.
bool same(double a, double b) { return bits(a) == bits(b) || (a == 0 && b == 0); }

double expected_in(const sample &s, int round) {
    // The text is rebuilt from the value because the sample may use a 'd' exponent, which strtod
    // does not read.
    const std::string t = text(s.value);
    switch (round) {
    case 1: return strtod_in(t, FE_UPWARD);
    case 2: return strtod_in(t, FE_DOWNWARD);
    case 3: return strtod_in(t, FE_TOWARDZERO);
    case 5: return nearest_away(s.value);
    default: return strtod_in(t, FE_TONEAREST);
    }
}

TEST(AtoddOracle, NearestPairEqualsStrtodAndTheExactRest) {
    for (const sample &s : samples()) {
        SCOPED_TRACE(s.text);
        // The preset -1 values show up in the comparisons if a part is not written.
        double out[2] = {-1, -1};
        const int32_t rc = __TAVf2003_atodd(s.text.c_str(), nullptr, out);
        // Above the limit the code must be 6 and the pair is not looked at. Between DBL_MAX and
        // the limit, as for 1e310, the code is 0 and the high part is infinite.
        if (compare_magnitude(s.value, overflow_limit()) > 0) {
            EXPECT_EQ(rc, 6);
            continue;
        }
        const double hi = expected_in(s, 0);
        // Code 7 goes with a value that rounds to zero, such as 1e-330.
        ASSERT_EQ(rc, hi == 0 ? 7 : 0);
        ASSERT_EQ(bits(out[0]), bits(hi));
        if (std::isinf(hi)) {
            EXPECT_EQ(out[1], 0.0);
            continue;
        }
        // The difference is exact, so the low part is expected to be the rest rounded once, to
        // nearest.
        const decimal rest = add(s.value, negated(exact(hi)));
        const double lo = strtod_in(text(rest), FE_TONEAREST);
        ASSERT_TRUE(same(out[1], lo)) << out[1] << " != " << lo;
    }
}

TEST(AtoddOracle, EachRoundModeThroughAReaderEqualsStrtodInThatMode) {
    const std::vector<sample> all = samples();
    for (int round : {1, 2, 3, 4, 5, 0}) {
        for (size_t i = 0; i < all.size(); ++i) {
            const sample &s = all[i];
            SCOPED_TRACE(s.text + " round " + std::to_string(round));
            // Reading advances the reader's text pointer, so a conversion needs a fresh reader.
            string_reader r = make_reader(s.text.c_str(), round);
            double out[2] = {-1, -1};
            // Every other text comes as the string with the reader's settings.
            const int32_t rc = i % 2 == 0 ? __TAVf2003_atodd(nullptr, &r.reader, out)
                                          : __TAVf2003_atodd(s.text.c_str(), &r.reader, out);
            if (compare_magnitude(s.value, overflow_limit()) > 0) {
                EXPECT_EQ(rc, 6);
                continue;
            }
            const double want = expected_in(s, round);
            // In the directed modes the pair is judged by the double it folds to. In mode 3 a text
            // such as 1e310 must fold to DBL_MAX, not to infinity.
            const double got = round_pair(out[0], out[1], round);
            ASSERT_EQ(rc, got == 0 ? 7 : 0);
            ASSERT_EQ(bits(got), bits(want)) << got << " != " << want;
            if (round == 0 || round == 4) {
                ASSERT_EQ(bits(out[0]), bits(want));
            }
        }
    }
}

// The digits of a decimal as the conversion's block chain.
struct blocks {
    // digits points into this vector's storage. Moving the struct keeps that storage, but a copy
    // would still point to the original's blocks.
    std::vector<korvo::decimal::digit_block> chain;
    korvo::decimal::digit_string digits{};
};

// Cuts the digits into groups of 18 from the front, which fit a uint64_t; the last group takes
// what is left. Forty digits give blocks of 18, 18 and 4, so last is 40 - 36 = 4. The digits must
// not be empty, or the count of full blocks would wrap.
blocks chain_of(const decimal &d) {
    blocks b;
    const size_t n = d.digits.size();
    for (size_t i = 0; i < n; i += 18) {
        uint64_t v = 0;
        for (size_t j = i; j < std::min(n, i + 18); ++j) v = v * 10 + static_cast<uint64_t>(d.digits[j] - '0');
        b.chain.push_back({v, nullptr});
    }
    // The links are set after the last push_back, because growing the vector can move the blocks.
    for (size_t i = 0; i + 1 < b.chain.size(); ++i) b.chain[i].next = &b.chain[i + 1];
    const int last = static_cast<int>(n - 18 * (b.chain.size() - 1));
    b.digits = {b.chain.data(), static_cast<int64_t>(b.chain.size()), last, static_cast<int64_t>(n), d.exponent};
    return b;
}

TEST(AtoddOracle, ExactRouteAloneGivesTheNearestPairAndTheSignOfTheRest) {
    for (const sample &s : samples()) {
        const decimal magnitude = normalised(decimal{false, s.value.digits, s.value.exponent});
        if (magnitude.digits.empty()) continue;
        const int64_t lead = magnitude.exponent + static_cast<int64_t>(magnitude.digits.size()) - 1;
        // Values with a lead of 308 may still exceed DBL_MAX, which is how the overflow branch
        // below is reached.
        if (lead < -324 || lead > 308) continue;
        SCOPED_TRACE(s.text);
        const blocks b = chain_of(magnitude);
        korvo::decimal::nearest_pair pair{};
        ASSERT_TRUE(korvo::decimal::exact_nearest_pair(b.digits, false, pair));
        const double hi = strtod_in(text(magnitude), FE_TONEAREST);
        if (std::isinf(hi)) {
            EXPECT_TRUE(pair.overflow);
            continue;
        }
        ASSERT_FALSE(pair.overflow);
        ASSERT_EQ(pair.hi, bits(hi));
        const decimal rest = add(magnitude, negated(exact(hi)));
        const double lo = strtod_in(text(rest), FE_TONEAREST);
        ASSERT_TRUE(same(std::bit_cast<double>(pair.lo), lo));
        // rest_sign tells on which side of hi + lo the true value lies, with 0 when the pair is
        // exact.
        EXPECT_EQ(pair.rest_sign, sign(add(rest, negated(exact(lo)))));
    }
}

TEST(AtoddOracle, FastRouteAgreesWithTheExactRouteWheneverItDecides) {
    std::mt19937_64 rng(4711);
    for (int i = 0; i < 100000; ++i) {
        const size_t n = 1 + rng() % 60;
        std::string d = random_digits(rng, n);
        // Starting at index 1 or later leaves the nonzero first digit alone; a start equal to n
        // changes nothing.
        if (i % 3 == 0) // runs of zeros and nines make values close to short ones
            for (size_t j = 1 + rng() % n; j < n; ++j) d[j] = i % 2 ? '0' : '9';
        const decimal value = normalised(decimal{false, d, 0});
        const int64_t lead = static_cast<int64_t>(rng() % 633) - 324;
        const decimal scaled{false, value.digits, lead - static_cast<int64_t>(value.digits.size()) + 1};
        // Thirty-six digits fit in 128 bits. For 50 digits with lead 0, w holds the first 36, the
        // exponent passed is -35, and the flag says that digits were dropped.
        const size_t taken = std::min<size_t>(scaled.digits.size(), 36);
        unsigned __int128 w = 0;
        for (size_t j = 0; j < taken; ++j) w = w * 10 + static_cast<unsigned>(scaled.digits[j] - '0');
        // Inside this loop exact is the pair and hides the helper function of that name.
        korvo::decimal::nearest_pair fast{}, exact{};
        const bool decided = korvo::decimal::fast_nearest_pair(w, static_cast<int>(lead - static_cast<int64_t>(taken) + 1),
                                                               scaled.digits.size() > taken, fast);
        const blocks b = chain_of(scaled);
        ASSERT_TRUE(korvo::decimal::exact_nearest_pair(b.digits, false, exact));
        // The fast route may decline; a result it does give has to match in all four fields.
        if (!decided) continue;
        SCOPED_TRACE(text(scaled));
        ASSERT_EQ(fast.hi, exact.hi);
        ASSERT_EQ(fast.lo, exact.lo);
        ASSERT_EQ(fast.rest_sign, exact.rest_sign);
        ASSERT_EQ(fast.tie_below, exact.tie_below);
    }
}

} // namespace
