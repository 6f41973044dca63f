// Extended real arithmetic against an independent big-integer model and the
// C library's correctly rounded reading of hexadecimal values.
#include <cfloat>
#include <cmath>

#include "decimal/freal.h"
#include "freal_support.h"

using namespace freal_test;
namespace kd = korvo::decimal;

namespace {

// e must be at least -1088. two_to(-1088) is the integer 1, the lowest bit a freal can hold.
Big two_to(int e) { return shl(from_u64(1), e + 1088); }  // 2^e times 2^1088
Big ten_to(int k) { return shl(power_of_ten(k), 1088); }  // 10^k times 2^1088

// Used where a helper's sign is not under test: only the size of the value is kept, and zero keeps
// sign 0.
Big magnitude(Big b) {
    b.sign = b.mag.empty() ? 0 : 1;
    return b;
}

// x starts uninitialised, so a well_formed check on the result also covers the words outside the
// span of d.
freal load(double d) {
    freal x;
    __TAVf2003_d_to_freal(&x, d);
    return x;
}

// The form that exact cancellation produces, as ZeroResultsAreCanonical checks.
freal canonical_zero() {
    freal x{};
    x.lowest = 0;
    x.highest = -1;
    return x;
}

// The form that loading the integer word 0 gives, also used as the start of an accumulator.
freal cleared_zero() {
    freal x{};
    x.lowest = 35;
    x.highest = -1;
    return x;
}

// Only the pair loader keeps the sign of a zero; load(-0.0) gives sign 0.
freal negative_zero() {
    freal x;
    __TAVf2003_dd_to_freal(&x, -0.0, 0.0);
    return x;
}

}  // namespace

// ---------------------------------------------------------------- loading

TEST(FrealLoad, PlacesTheBitsOfADouble) {
    struct Case {
        double d;
        int sign, lowest, highest;
        uint64_t low_word, high_word;
    };
    // Word k weighs 2^(64 * (k - 17)), so 1.0 is bit 0 of word 17 and 0.5 is the top bit of word
    // 16. In units of 2^-1088, 2^-1074 is bit 14 of word 0, and 2^-1022 is bit 66, which is bit 2
    // of word 1. DBL_MAX fills bits 11 to 63 of word 32.
    const Case cases[] = {
        {1.0, 1, 17, 17, 1, 1},
        {-2.0, -1, 17, 17, 2, 2},
        {0.5, 1, 16, 16, uint64_t{1} << 63, uint64_t{1} << 63},
        {0x1p-1074, 1, 0, 0, uint64_t{1} << 14, uint64_t{1} << 14},
        {0x1p-1022, 1, 1, 1, uint64_t{1} << 2, uint64_t{1} << 2},
        {DBL_MAX, 1, 32, 32, ~uint64_t{0} << 11, ~uint64_t{0} << 11},
        {1.0 + 0x1p-52, 1, 16, 17, uint64_t{1} << 12, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.d);
        const freal x = load(c.d);
        EXPECT_TRUE(well_formed(x));
        EXPECT_EQ(x.sign, c.sign);
        EXPECT_EQ(x.lowest, c.lowest);
        EXPECT_EQ(x.highest, c.highest);
        EXPECT_EQ(x.word[c.lowest], c.low_word);
        EXPECT_EQ(x.word[c.highest], c.high_word);
    }
}

TEST(FrealLoad, ZerosOfEveryKind) {
    // Loading a single double drops the sign of zero, while the pair loader below keeps it.
    const freal minus = load(-0.0);
    EXPECT_EQ(minus.sign, 0);
    EXPECT_EQ(minus.lowest, 0);
    EXPECT_EQ(minus.highest, -1);
    EXPECT_TRUE(well_formed(minus));

    const freal nz = negative_zero();
    EXPECT_EQ(nz.sign, -1);
    EXPECT_EQ(nz.highest, -1);
    EXPECT_TRUE(well_formed(nz));
    EXPECT_TRUE(__TAVf2003_fr_eq_zero(&nz));
    // Starting from 1.0 shows that the conversion really writes its result.
    double d = 1.0;
    __TAVf2003_freal_to_d(&nz, &d);
    EXPECT_EQ(d, 0.0);
    // -0.0 == 0.0 holds, so the equality above cannot tell the two apart and the sign bit needs
    // its own check.
    EXPECT_TRUE(std::signbit(d));

    freal plus;
    __TAVf2003_dd_to_freal(&plus, 0.0, 0.0);
    EXPECT_EQ(plus.sign, 0);
    EXPECT_TRUE(__TAVf2003_fr_eq_zero(&plus));

    freal w;
    __TAVf2003_word_to_freal(0, &w);
    EXPECT_EQ(w.sign, 0);
    // A zero word leaves the cleared state, with lowest 35, where load(-0.0) gives lowest 0.
    EXPECT_EQ(w.lowest, 35);
    EXPECT_EQ(w.highest, -1);
    EXPECT_TRUE(well_formed(w));
    __TAVf2003_word_to_freal(0xFEDCBA9876543210, &w);
    EXPECT_EQ(w.sign, 1);
    EXPECT_EQ(w.lowest, 17);
    EXPECT_EQ(w.highest, 17);
    // The integer goes unchanged into word 17, the units word.
    EXPECT_EQ(w.word[17], 0xFEDCBA9876543210u);
}

TEST(FrealLoad, InfinitiesAndNaNsLoadTheirBitPatterns) {
    // The exponent field 2047 loads like any other: 2^1024 * 1.f.
    const freal inf = load(-INFINITY);
    EXPECT_TRUE(well_formed(inf));
    EXPECT_EQ(inf.sign, -1);
    // Exponent field 2047 stands for 2^(2047 - 1023) = 2^1024, and the fraction of an infinity is
    // zero, so the loaded value is exactly -2^1024.
    EXPECT_EQ(compare(from_freal(inf), neg(two_to(1024))), 0);
    const freal nan = load(std::bit_cast<double>(uint64_t{0x7FF8000000000000}));
    // The top fraction bit of this NaN adds one half: 1.5 * 2^1024 = 2^1024 + 2^1023.
    EXPECT_EQ(compare(from_freal(nan), add(two_to(1024), two_to(1023))), 0);
    freal x;
    __TAVf2003_dd_to_freal(&x, 1.0, std::bit_cast<double>(uint64_t{0xFFF8000000000000}));  // a NaN lo loads too
    EXPECT_TRUE(well_formed(x));
    __TAVf2003_dd_to_freal(&x, 1.0, std::bit_cast<double>(uint64_t{0x7FF8000000000000}));
    EXPECT_TRUE(well_formed(x));
}

TEST(FrealLoad, EqZeroReadsTheIndices) {
    freal x = load(3.0);
    EXPECT_FALSE(__TAVf2003_fr_eq_zero(&x));
    // Word 17 still holds 3, yet the value now counts as zero: the test goes by the indices and
    // not by the words.
    x.lowest = -1;
    EXPECT_TRUE(__TAVf2003_fr_eq_zero(&x));
    freal y = canonical_zero();
    EXPECT_TRUE(__TAVf2003_fr_eq_zero(&y));
    y = cleared_zero();
    EXPECT_TRUE(__TAVf2003_fr_eq_zero(&y));
}

TEST(FrealLoad, RandomDoublesLoadExactly) {
    RandomFreal r;
    for (int i = 0; i < 3000; ++i) {
        const double d = r.finite_double();
        // Zeros are skipped because load drops the sign of -0.0, and the bit comparison below
        // would then fail.
        if (d == 0.0) continue;
        const freal x = load(d);
        ASSERT_TRUE(well_formed(x)) << d;
        ASSERT_EQ(compare(from_freal(x), from_double(d)), 0) << d;
        double back;
        __TAVf2003_freal_to_d(&x, &back);
        // Comparing bits makes this an exact round trip, subnormals included.
        ASSERT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(d));
    }
}

TEST(FrealLoad, DoubleDoublesLoadTheirExactSum) {
    struct Case {
        double hi, lo;
    };
    // Opposite signs force a borrow across the words. 1 + 2^-80 occupies words 15 and 17 with a
    // zero word between them, and DBL_MAX + 2^970 is a sum that no single double can hold.
    const Case table[] = {{1.0, -0x1p-60}, {1.0, 0x1p-80}, {-1.0, 0x1p-60}, {-3.0, -0x1p-100},
                          {0x1p-1000, -0x1p-1074}, {DBL_MAX, 0x1p970}, {DBL_MAX, -0x1p969}};
    for (const Case &c : table) {
        freal x;
        __TAVf2003_dd_to_freal(&x, c.hi, c.lo);
        EXPECT_TRUE(well_formed(x));
        EXPECT_EQ(compare(from_freal(x), add(from_double(c.hi), from_double(c.lo))), 0) << c.hi << " " << c.lo;
    }
    RandomFreal r;
    // With a gap of at least 54 and a factor below 2, lo stays below 2^-53 times |hi|.
    std::uniform_int_distribution<int> gap(54, 200);
    for (int i = 0; i < 2000; ++i) {
        // Shifting right by 12 leaves 52 random bits, a full fraction, so the first factor lies in
        // [1, 2). The exponent runs from -900 to 899.
        const double hi = std::ldexp(1.0 + std::ldexp(static_cast<double>(r.rng() >> 12), -52), int(r.rng() % 1800) - 900) *
                          (r.rng() % 2 ? 1 : -1);
        // For the smallest hi and a large gap lo can become subnormal or zero. The expected sum
        // still holds, because it is built from the lo that was really produced.
        const double lo = std::ldexp(std::abs(hi), -gap(r.rng)) * (1.0 + std::ldexp(double(r.rng() >> 12), -52)) *
                          (r.rng() % 2 ? 1 : -1);
        freal x;
        __TAVf2003_dd_to_freal(&x, hi, lo);
        ASSERT_TRUE(well_formed(x));
        ASSERT_EQ(compare(from_freal(x), add(from_double(hi), from_double(lo))), 0) << hi << " " << lo;
    }
}

// ---------------------------------------------------------------- rounding

TEST(FrealRound, ToNearestEvenOnTheDoubleGrid) {
    struct Case {
        const char *what;
        Big value;
        double expected;
    };
    const Big one = two_to(0);
    const Big max = from_double(DBL_MAX);
    // The last bit of DBL_MAX is worth 2^971, so 2^970 is half of it and DBL_MAX + 2^970 is the
    // exact point where rounding goes to infinity.
    const Big half_ulp_max = two_to(970);
    // Ties go to the even neighbour: 5 * 2^-1075 is 2.5 units of 2^-1074 and becomes 2 units,
    // 2^-1073. In the "rounded once" case, rounding first to 53 bits would drop 2^-1088 and leave
    // a false tie that goes down to 2^-1030, while a single rounding goes up.
    const Case cases[] = {
        {"1 + 2^-53 ties to even", add(one, two_to(-53)), 1.0},
        {"1 + 2^-53 + 2^-200 is above the tie", add(add(one, two_to(-53)), two_to(-200)), 1.0 + 0x1p-52},
        {"1 + 3*2^-53 ties up to even", add(one, mul(from_u64(3), two_to(-53))), 1.0 + 0x1p-51},
        {"2^1024", two_to(1024), INFINITY},
        {"-2^1024", neg(two_to(1024)), -INFINITY},
        {"largest + half an ulp rounds to infinity", add(max, half_ulp_max), INFINITY},
        {"just below that stays finite", sub(add(max, half_ulp_max), two_to(-1088)), DBL_MAX},
        {"2^-1087", two_to(-1087), 0.0},
        {"2^-1075 ties to zero", two_to(-1075), 0.0},
        {"2^-1075 and a sticky bit", add(two_to(-1075), two_to(-1088)), 0x1p-1074},
        {"a sticky bit beyond the 53 bits of a subnormal (rounded once)",
         add(add(two_to(-1030), two_to(-1075)), two_to(-1088)), 0x1p-1030 + 0x1p-1074},
        {"3*2^-1075 ties up to even", mul(from_u64(3), two_to(-1075)), 0x1p-1073},
        {"5*2^-1075 ties down to even", mul(from_u64(5), two_to(-1075)), 0x1p-1073},
        {"halfway below the smallest normal", sub(two_to(-1022), two_to(-1075)), 0x1p-1022},
        {"a subnormal above a tie", add(mul(from_u64(0x123457), two_to(-1075)), two_to(-1088)), 0x91a2cp-1074},
    };
    for (const Case &c : cases) {
        const freal x = to_freal(c.value);
        double d;
        __TAVf2003_freal_to_d(&x, &d);
        // Bits are compared instead of values so that 0.0 and -0.0 count as different.
        EXPECT_EQ(std::bit_cast<uint64_t>(d), std::bit_cast<uint64_t>(c.expected)) << c.what << ": " << d;
        // Negation must mirror the result exactly; a tiny negative value such as -2^-1087 has to
        // round to -0.0.
        const freal y = to_freal(neg(c.value));
        __TAVf2003_freal_to_d(&y, &d);
        EXPECT_EQ(std::bit_cast<uint64_t>(d), std::bit_cast<uint64_t>(-c.expected)) << c.what << " (negated)";
    }
}

TEST(FrealRound, RandomValuesMatchTheLibraryReader) {
    RandomFreal r;
    for (int i = 0; i < 3000; ++i) {
        // The span may reach word 33, whose lowest bit is 2^1024, so results that overflow to
        // infinity are covered along with those that round to zero.
        const freal x = r.any();
        const Big v = from_freal(x);
        double d;
        __TAVf2003_freal_to_d(&x, &d);
        const double expected = nearest_double(v);
        ASSERT_EQ(std::bit_cast<uint64_t>(d), std::bit_cast<uint64_t>(expected)) << hex_text(v);
    }
}

TEST(FrealRound, DoubleDoubleAndRemainder) {
    {
        const freal x = load(3.75);
        double out[2], rem;
        __TAVf2003_freal_to_dd_and_remainder(&x, out, &rem);
        EXPECT_EQ(out[0], 3.75);
        EXPECT_EQ(out[1], 0.0);
        EXPECT_EQ(rem, 0.0);
    }
    {
        // 2^-80 is far below the last bit of 1.0, so the first part rounds to 1.0 and the second
        // carries the whole rest.
        const freal x = to_freal(add(two_to(0), two_to(-80)));
        double out[2];
        __TAVf2003_freal_to_dd(&x, out);
        EXPECT_EQ(out[0], 1.0);
        EXPECT_EQ(out[1], 0x1p-80);
    }
    {
        const freal x = to_freal(two_to(1030));
        // The outputs start at 1 to prove that an overflow writes zeros to the low part and the
        // remainder.
        double out[2] = {1, 1}, rem = 1;
        __TAVf2003_freal_to_dd_and_remainder(&x, out, &rem);
        EXPECT_EQ(out[0], INFINITY);
        EXPECT_EQ(out[1], 0.0);
        EXPECT_EQ(rem, 0.0);
    }
    RandomFreal r;
    for (int i = 0; i < 1500; ++i) {
        // With the top word at most 32 the value is below 2^1024, so the high part can become
        // infinite only by rounding up.
        const freal x = r.any(32);
        const Big v = from_freal(x);
        double out[2], rem, plain[2];
        __TAVf2003_freal_to_dd_and_remainder(&x, out, &rem);
        __TAVf2003_freal_to_dd(&x, plain);
        const double hi = nearest_double(v);
        ASSERT_EQ(out[0], hi);
        // from_double cannot read an infinity, so the low part and the remainder are left out for
        // such values.
        if (std::isinf(hi)) continue;
        // The model repeats the definition: hi is the rounded value, lo the rounded exact rest,
        // and the remainder the rounded rest after that. An exact step leaves a zero Big, which
        // reads as +0.0, so the bit checks also fix the sign of a zero part.
        const Big t = sub(v, from_double(hi));
        const double lo = nearest_double(t);
        ASSERT_EQ(std::bit_cast<uint64_t>(out[1]), std::bit_cast<uint64_t>(lo)) << hex_text(v);
        ASSERT_EQ(std::bit_cast<uint64_t>(rem), std::bit_cast<uint64_t>(nearest_double(sub(t, from_double(lo)))));
        ASSERT_EQ(plain[0], out[0]);
        ASSERT_EQ(std::bit_cast<uint64_t>(plain[1]), std::bit_cast<uint64_t>(out[1]));
    }
}

// ---------------------------------------------------------------- addition

namespace {

// Random operands with zeros of every kind and pairs that cancel.
struct OperandPairs {
    RandomFreal r;

    // Three draws in twelve replace x by one of the three zero forms.
    freal zero_or(freal x) {
        switch (r.rng() % 12) {
            case 0: return canonical_zero();
            case 1: return cleared_zero();
            case 2: return negative_zero();
            default: return x;
        }
    }

    // Both operands stay below 2^1024, which leaves word 33 free for the carry, so no sum or
    // difference outgrows the record.
    std::pair<freal, freal> next() {
        freal a = r.any(32);
        freal b = r.any(32);
        if (r.rng() % 3 == 0) {  // b close to a or -a: long borrows, cancellation
            b = a;
            if (r.rng() % 2) b.sign = -b.sign;
            const int k = b.lowest + static_cast<int>(r.rng() % (b.highest - b.lowest + 1));
            // One flipped bit leaves magnitudes that differ by a single power of two, so nearly
            // everything cancels in a subtraction or in a sum with opposite signs.
            b.word[k] ^= uint64_t{1} << (r.rng() % 64);
            // A word that the flip cleared is set to 1, so an end word of the span cannot turn
            // zero.
            if (b.word[k] == 0 || (k == b.lowest && b.word[k] == 0)) b.word[k] = 1;
            // Going through Big derives lowest and highest anew from the words.
            b = to_freal(from_freal(b));
            b.sign = b.sign == 0 ? 1 : b.sign;
        }
        return {zero_or(a), zero_or(b)};
    }
};

// All zero forms read as the one zero of the model, so comparisons through value do not depend on
// which form an operation returned.
Big value(const freal &x) { return x.highest < 0 ? Big{} : from_freal(x); }

}  // namespace

TEST(FrealAdd, SignedSumsAndDifferencesAreExact) {
    OperandPairs pairs;
    for (int i = 0; i < 4000; ++i) {
        const auto [a, b] = pairs.next();
        const Big va = value(a), vb = value(b);
        freal s = a;
        __TAVf2003_add_fr_to_fr(&s, &b);
        ASSERT_TRUE(well_formed(s));
        ASSERT_EQ(compare(value(s), add(va, vb)), 0) << i;
        freal d = a;
        __TAVf2003_sub_fr_from_fr(&d, &b);
        ASSERT_TRUE(well_formed(d));
        ASSERT_EQ(compare(value(d), sub(va, vb)), 0) << i;
        // The reversed subtraction leaves b - a in its first argument, so the expected operands
        // swap places.
        freal rv = a;
        reverse_sub_fr_to_fr(&rv, &b);
        ASSERT_TRUE(well_formed(rv));
        ASSERT_EQ(compare(value(rv), sub(vb, va)), 0) << i;
        // The three-operand sum must also work when the destination is the same record as its
        // first operand (ra) or its second (rb).
        freal r, ra = a, rb = b;
        __TAVf2003_fr_plus_fr(&a, &b, &r);
        __TAVf2003_fr_plus_fr(&ra, &b, &ra);
        __TAVf2003_fr_plus_fr(&a, &rb, &rb);
        ASSERT_EQ(compare(value(r), add(va, vb)), 0);
        ASSERT_EQ(compare(value(ra), add(va, vb)), 0);
        ASSERT_EQ(compare(value(rb), add(va, vb)), 0);
    }
}

TEST(FrealAdd, ZeroResultsAreCanonical) {
    RandomFreal r;
    for (int i = 0; i < 50; ++i) {
        // Full-range values are fine here, since x - x cannot carry out of the top word.
        freal a = r.any();
        const freal b = a;
        __TAVf2003_sub_fr_from_fr(&a, &b);
        EXPECT_EQ(a.sign, 0);
        EXPECT_EQ(a.lowest, 0);
        EXPECT_EQ(a.highest, -1);
        EXPECT_TRUE(well_formed(a));
        // The same cancellation is reached by adding the negated value, which must end in the same
        // canonical zero and not in the cleared or negative form.
        freal c = b, m = b;
        m.sign = -m.sign;
        __TAVf2003_add_fr_to_fr(&c, &m);
        EXPECT_EQ(c.sign, 0);
        EXPECT_EQ(c.lowest, 0);
        EXPECT_EQ(c.highest, -1);
    }
}

TEST(FrealAdd, AccumulatorStartsCleared) {
    freal acc = cleared_zero();
    // The sign is set by hand while the span is still empty, so the sum starts from a zero whose
    // sign is 1.
    acc.sign = 1;  // about to receive words
    Big expected;
    RandomFreal r;
    for (int i = 0; i < 20; ++i) {
        // Each term is below 2^896, so twenty of them stay below 2^901 and need at most word 31.
        freal t = r.any(30);
        t.sign = 1;
        __TAVf2003_add_fr_to_fr(&acc, &t);
        expected = add(expected, from_freal(t));
        ASSERT_TRUE(well_formed(acc));
    }
    EXPECT_EQ(compare(from_freal(acc), expected), 0);
}

TEST(FrealAdd, PackedPowersOfTen) {
    RandomFreal r;
    for (int i = 0; i < 1500; ++i) {
        // 10^299 is below 2^994, so adding it even twice to a value below 2^1024 keeps well within
        // the 34 words.
        const int k = static_cast<int>(r.rng() % 300);
        const packed_freal &p = kd::ten_power[k];
        const Big vp = ten_to(k);
        freal a = r.rng() % 8 == 0 ? canonical_zero() : r.any(32);
        // The other half of the rounds leave a as drawn, possibly smaller than p, zero or
        // negative, so the subtraction also has to change the sign or add magnitudes.
        if (r.rng() % 2) {  // the digit-removal shape: a positive value no smaller than p
            a.sign = 1;
            freal pp = to_freal(vp);
            __TAVf2003_add_fr_to_fr(&a, &pp);
        }
        const Big va = value(a);
        freal s = a, d = a;
        __TAVf2003_add_packed_fr_to_fr(&s, &p);
        __TAVf2003_sub_packed_fr_from_fr(&d, &p);
        ASSERT_TRUE(well_formed(s));
        ASSERT_TRUE(well_formed(d));
        ASSERT_EQ(compare(value(s), add(va, vp)), 0) << k;
        ASSERT_EQ(compare(value(d), sub(va, vp)), 0) << k;
    }
}

// ---------------------------------------------------------------- comparison

TEST(FrealCompare, ZerosAndSigns) {
    // Every pairing of these zeros must count as equal, whatever sign or lowest they carry.
    const freal zeros[] = {canonical_zero(), cleared_zero(), negative_zero(), load(-0.0)};
    for (const freal &a : zeros)
        for (const freal &b : zeros) {
            EXPECT_TRUE(__TAVf2003_fr_le_fr(&a, &b)) << a.sign << " " << b.sign;
            // ten_power[0] is 1, so each zero must come out strictly below it.
            EXPECT_FALSE(__TAVf2003_fr_lt_pfr(&a, &kd::ten_power[0]) == 0);
        }
    // Tiny values of both signs check that zero lies between them even though their nonzero words
    // are far below the units word.
    const freal pos = load(1e-300), negv = load(-1e-300);
    for (const freal &z : zeros) {
        EXPECT_TRUE(__TAVf2003_fr_le_fr(&z, &pos));
        EXPECT_FALSE(__TAVf2003_fr_le_fr(&pos, &z));
        EXPECT_TRUE(__TAVf2003_fr_le_fr(&negv, &z));
        EXPECT_FALSE(__TAVf2003_fr_le_fr(&z, &negv));
        EXPECT_TRUE(__TAVf2003_fr_le_pfr(&z, &kd::ten_power[0]));
    }
    const freal ten = load(10.0);
    EXPECT_TRUE(__TAVf2003_fr_le_fr(&ten, &ten));
    // Equality separates the two packed comparisons: 10 <= 10 holds but 10 < 10 does not.
    EXPECT_TRUE(__TAVf2003_fr_le_pfr(&ten, &kd::ten_power[1]));
    EXPECT_FALSE(__TAVf2003_fr_lt_pfr(&ten, &kd::ten_power[1]));
    EXPECT_TRUE(__TAVf2003_fr_lt_pfr(&ten, &kd::ten_power[2]));
    const freal just_below = load(std::nextafter(10.0, 0.0));
    EXPECT_TRUE(__TAVf2003_fr_lt_pfr(&just_below, &kd::ten_power[1]));
    // The extra bit sits in word 0, sixteen words below the next one up, so a comparison that
    // stopped at word 17 would call the two equal.
    const freal above = to_freal(add(from_double(10.0), two_to(-1088)));  // more low words
    EXPECT_FALSE(__TAVf2003_fr_le_pfr(&above, &kd::ten_power[1]));
    EXPECT_FALSE(__TAVf2003_fr_le_fr(&above, &ten));
    EXPECT_TRUE(__TAVf2003_fr_le_fr(&ten, &above));
}

TEST(FrealCompare, RandomPairs) {
    OperandPairs pairs;
    for (int i = 0; i < 4000; ++i) {
        const auto [a, b] = pairs.next();
        const int c = compare(value(a), value(b));
        // Testing both directions pins down equality too: only when c is 0 must both calls return
        // 1.
        ASSERT_EQ(__TAVf2003_fr_le_fr(&a, &b), c <= 0 ? 1 : 0) << i;
        ASSERT_EQ(__TAVf2003_fr_le_fr(&b, &a), c >= 0 ? 1 : 0) << i;
        // The packed powers are compared only with values whose sign is 0 or 1, which leaves out
        // negative zero as well.
        if (a.sign >= 0) {
            // k reaches 309, and 10^309 exceeds 2^1024, so its top word is word 33, above any that
            // a can have.
            const int k = static_cast<int>(pairs.r.rng() % 310);
            const int cp = compare(value(a), ten_to(k));
            ASSERT_EQ(__TAVf2003_fr_le_pfr(&a, &kd::ten_power[k]), cp <= 0 ? 1 : 0);
            ASSERT_EQ(__TAVf2003_fr_lt_pfr(&a, &kd::ten_power[k]), cp < 0 ? 1 : 0);
        }
    }
}

// ---------------------------------------------------------------- products

TEST(FrealMultiply, ByInt32) {
    RandomFreal r;
    const int32_t factors[] = {1, -1, 2, 10, 10000000, INT32_MAX, INT32_MIN, -10, 3};
    for (int i = 0; i < 3000; ++i) {
        const freal a = r.any(32);
        // The first 450 rounds use each listed factor 50 times, and the later ones use random
        // factors. INT32_MIN is listed because its magnitude, 2^31, does not fit in an int32_t.
        const int32_t m = i < 9 * 50 ? factors[i % 9] : static_cast<int32_t>(r.rng());
        // A zero factor is skipped, since this test expects a nonzero product: from_freal reads
        // the words and the sign directly.
        if (m == 0) continue;
        freal x = a;
        __TAVf2003_multiply_fr_by_i32(&x, m);
        ASSERT_TRUE(well_formed(x)) << m;
        ASSERT_EQ(compare(from_freal(x), mul(from_freal(a), from_i64(m))), 0) << m;
    }
}

TEST(FrealMultiply, MinusOneOnlyFlipsTheSign) {
    RandomFreal r;
    const freal a = r.any();
    freal x = a;
    __TAVf2003_multiply_fr_by_i32(&x, -1);
    EXPECT_EQ(x.sign, -a.sign);
    // The digits must be bit for bit the same, with the span below unchanged as well.
    EXPECT_EQ(std::memcmp(x.word, a.word, sizeof a.word), 0);
    EXPECT_EQ(x.lowest, a.lowest);
    EXPECT_EQ(x.highest, a.highest);
}

TEST(FrealMultiply, ZerosStayUntouched) {
    const freal zeros[] = {canonical_zero(), cleared_zero(), negative_zero()};
    for (const freal &z : zeros)
        for (int32_t m : {-7, 7, INT32_MIN}) {
            freal x = z;
            __TAVf2003_multiply_fr_by_i32(&x, m);
            // The whole record is compared, so not even the sign may change: a negative zero times
            // -7 stays negative.
            EXPECT_EQ(std::memcmp(&x, &z, sizeof z), 0) << m;
        }
}

TEST(FrealMultiply, WordSequenceHighestNamesTheTopNonzeroWord) {
    const uint64_t five = 5;
    freal out;
    // The arguments are the multiplier with its word index, then the other factor's words with
    // their lowest and highest index. Units times units lands at 17 + 17 - 17 = 17, and the zero
    // high half of the product must not raise highest to 18.
    kd::wordsequence_multiply_once(1, 17, &five, 17, 17, &out);  // no carry out of the top
    EXPECT_TRUE(well_formed(out));
    EXPECT_EQ(out.highest, 17);
    EXPECT_EQ(out.word[17], 5u);

    // 2^63 at word 18 times 3 at word 18 is 3 * 2^191, that is 2^192 + 2^191, which fills words 19
    // and 20. The zero at word 17 gives a zero product word 18, which lowest must skip.
    const uint64_t w[] = {0, 3};  // low product word zero
    kd::wordsequence_multiply_once(uint64_t{1} << 63, 18, w, 17, 18, &out);
    EXPECT_TRUE(well_formed(out));
    EXPECT_EQ(compare(from_freal(out), mul(shl(from_u64(uint64_t{1} << 63), 64), shl(from_u64(3), 64 + 1088))), 0);

    RandomFreal r;
    for (int i = 0; i < 1000; ++i) {
        const freal a = r.any(20);
        const uint64_t m = r.word() | 1;
        const int index = 17 + static_cast<int>(r.rng() % 13);
        // The product can reach word index + highest - 17 and one more for the carry, and that
        // must not pass 33. The largest draw, 29 + 20 - 16, is exactly 33.
        if (index + a.highest - 16 > 33) continue;
        kd::wordsequence_multiply_once(m, index, a.word + a.lowest, a.lowest, a.highest, &out);
        ASSERT_TRUE(well_formed(out));
        Big expected = mul(shl(from_u64(m), 64 * (index - 17)), from_freal(a));
        // The routine receives no sign, so its result counts as positive even when a is negative.
        expected.sign = 1;
        ASSERT_EQ(compare(from_freal(out), expected), 0);
    }
}

TEST(FrealMultiply, ByPackedAndByWord) {
    RandomFreal r;
    for (int i = 0; i < 1500; ++i) {
        const int k = static_cast<int>(r.rng() % 200);
        // 10 / 3 slightly exceeds log2(10), so k * 10 / 3 bounds the bits of 10^k from above. For
        // k = 199 the expression gives 33 - 11 - 1 = 21: a is below 2^320, the power below 2^662,
        // and the product fits.
        freal a = r.any(33 - (k * 10 / 3 + 64) / 64 - 1);
        const Big va = from_freal(a);
        freal x = a;
        kd::multiply_fr_by_packed(&x, &kd::ten_power[k]);
        ASSERT_TRUE(well_formed(x));
        Big expected = mul(va, power_of_ten(k));
        // The product with a packed power comes out positive whatever the sign of a, while the
        // product with a word below keeps that sign.
        expected.sign = 1;
        ASSERT_EQ(compare(from_freal(x), expected), 0) << k;
        // m can be 0 here, and the product must then be a well-formed zero.
        const uint64_t m = r.word();
        if (a.highest == 33) continue;
        freal y = a;
        kd::multiply_fr_by_word(&y, m);
        ASSERT_TRUE(well_formed(y));
        ASSERT_EQ(compare(value(y), mul(va, from_u64(m))), 0);
    }
}

TEST(FrealMultiply, ShiftUp) {
    RandomFreal r;
    for (int i = 0; i < 2000; ++i) {
        const freal a = r.any(32);
        // Shifts cover 0 to 63 bits. With a's top word at most 32, the bits pushed out still have
        // word 33 to go to.
        const int s = static_cast<int>(r.rng() % 64);
        freal x = a;
        kd::shift_freal_up(&x, s);
        ASSERT_TRUE(well_formed(x));
        ASSERT_EQ(compare(from_freal(x), shl(from_freal(a), s)), 0) << s;
    }
}

TEST(FrealMultiply, DigitPeelingHelpers) {
    RandomFreal r;
    // 10^19 is the largest power of ten that fits in 64 bits, so one multiplication or division by
    // it moves 19 decimal digits.
    const uint64_t ten19 = 10000000000000000000u;
    for (int i = 0; i < 1500; ++i) {
        const freal a = r.any(33);
        Big va = from_freal(a);
        va.sign = 1;
        // integer part I and fraction F (times 2^1088)
        freal ip = a, fp = a;
        // Word 17 is the units word, so clearing words 0 to 16 leaves the integer part and
        // clearing 17 to 33 leaves the fraction.
        for (int k = 0; k < 17; ++k) ip.word[k] = 0;
        for (int k = 17; k < 34; ++k) fp.word[k] = 0;
        const Big vi = magnitude(from_freal(ip)), vf = magnitude(from_freal(fp));

        freal x = a;
        const uint64_t m = i % 2 ? ten19 : r.rng();
        // The integer part of x is dropped, the fraction is multiplied, the whole part of the
        // product is returned and the new fraction stays in x. For 7.25 and m = 10 that means
        // returning 2 and keeping 0.5.
        const uint64_t top = kd::multiply_fraction_by_word(&x, m);
        ASSERT_TRUE(well_formed(x));
        Big prod = mul(vf, from_u64(m));  // = top * 2^1088 + rest
        const Big rest = magnitude(value(x));
        ASSERT_EQ(compare(add(shl(from_u64(top), 1088), rest), prod), 0);
        // The rest must stay below 1, otherwise some of the whole part was left behind in x.
        ASSERT_LT(compare(rest, two_to(0)), 0);

        freal y = a;
        // Setting the low bit keeps the random divisor from being zero.
        const uint64_t d = i % 2 ? ten19 : (r.rng() | 1);
        // Only the integer part is divided and the fraction stays in place: 25.5 divided by 10
        // leaves 2.5 in y and returns 5.
        const uint64_t rem = kd::divide_integer_by_word(&y, d);
        ASSERT_TRUE(well_formed(y));
        ASSERT_LT(rem, d);
        const Big vy = magnitude(value(y));
        // y = floor(I / d) + F and I = floor(I / d) * d + rem
        const Big quotient = sub(vy, vf);
        // Both sides carry the factor 2^1088, so the plain remainder has to be shifted up before
        // it is added.
        ASSERT_EQ(compare(add(mul(quotient, from_u64(d)), shl(from_u64(rem), 1088)), vi), 0);
    }
}

// ---------------------------------------------------------------- division

TEST(FrealDivide, EdgeCases) {
    freal q;
    const freal one = load(1.0), three = load(3.0), zero = canonical_zero();
    // A zero divisor is reported by returning 0, for the canonical form and for negative zero
    // alike.
    EXPECT_EQ(__TAVf2003_fr_div_fr(&q, &one, &zero), 0);
    const freal nz = negative_zero();
    EXPECT_EQ(__TAVf2003_fr_div_fr(&q, &one, &nz), 0);

    q = load(5.0);  // a zero quotient clears every word of q
    EXPECT_EQ(__TAVf2003_fr_div_fr(&q, &zero, &three), 1);
    EXPECT_TRUE(__TAVf2003_fr_eq_zero(&q));
    EXPECT_TRUE(well_formed(q));

    EXPECT_EQ(__TAVf2003_fr_div_fr(&q, &one, &three), 1);  // 0.010101... truncated at 2^-1088
    EXPECT_TRUE(well_formed(q));
    EXPECT_EQ(q.lowest, 0);
    EXPECT_EQ(q.highest, 16);
    // One third is 0.0101... in binary, so each of the 17 fraction words holds the same pattern,
    // and the bits beyond 2^-1088 are cut off, not rounded.
    for (int k = 0; k <= 16; ++k) EXPECT_EQ(q.word[k], 0x5555555555555555u) << k;

    // The top words are 17 apart and the call refuses anything above 16. It goes by the indices
    // alone: the quotient, 2^1080, would itself fit in a freal.
    freal big = to_freal(two_to(1000)), tiny = to_freal(two_to(-80));  // highest 32 vs 15
    EXPECT_EQ(__TAVf2003_fr_div_fr(&q, &big, &tiny), 0);

    const freal m6 = load(-6.0);
    EXPECT_EQ(__TAVf2003_fr_div_fr(&q, &m6, &three), 1);
    EXPECT_EQ(compare(from_freal(q), from_double(-2.0)), 0);
}

TEST(FrealDivide, QuotientBelowTheLastBitIsCanonicalZero) {
    struct Case {
        const char *what;
        Big a, b;
    };
    // Each exact quotient is above zero but below 2^-1088, so truncation leaves nothing. For
    // instance 10^-300 / 10^28 is 10^-328, while 2^-1088 is about 3 * 10^-328.
    const Case cases[] = {
        {"2^-1088 / 2", two_to(-1088), from_u64(2)},
        {"2^-1083 / 2^60", two_to(-1083), from_u64(uint64_t{1} << 60)},
        {"10^-300 (truncated) / 10^28", Big{}, power_of_ten(28)},
        {"2^-1088 / (2^64 - 1)", two_to(-1088), from_u64(~uint64_t{0})},
    };
    // The case is taken by value because the third one has its dividend filled in here; the empty
    // Big marks it.
    for (Case c : cases) {
        if (c.a.sign == 0) {  // floor(2^1088 / 10^300) units of 2^-1088
            freal t = load(1.0);
            ASSERT_EQ(__TAVf2003_decimal_scale_fr_down(&t, 300), 1);
            c.a = from_freal(t);
        }
        const freal a = to_freal(c.a);
        // c.b is a plain integer and needs the scale factor, while c.a already counts units of
        // 2^-1088.
        const freal b = to_freal(shl(c.b, 1088));
        // Old digits in q show whether the zero result really clears them.
        freal q = load(7.0);
        EXPECT_EQ(__TAVf2003_fr_div_fr(&q, &a, &b), 1) << c.what;
        EXPECT_EQ(q.sign, 0) << c.what;
        EXPECT_EQ(q.lowest, 0) << c.what;
        EXPECT_EQ(q.highest, -1) << c.what;
        EXPECT_TRUE(well_formed(q)) << c.what;
    }
}

TEST(FrealDivide, QuotientWordEstimatesThatNeedCorrection) {
    // Word patterns whose first quotient-word estimate is two too large
    // (one correction by the second word, one by adding the divisor back).
    struct Case {
        uint64_t a[4];
        uint64_t b[3];
    };
    const uint64_t h = uint64_t{1} << 63;
    const Case cases[] = {
        {{0, 0, h, h - 1}, {1, 0, h}},
        {{0, 0, h, h}, {~uint64_t{0}, ~uint64_t{0}, h}},
        {{3, 0, h, h - 1}, {0, h, h}},
        {{0, ~uint64_t{0}, ~uint64_t{0}, 1}, {~uint64_t{0}, 0, 2}},
    };
    for (const Case &c : cases) {
        freal a{}, b{};
        // The dividend fills words 20 to 23 and the divisor words 17 to 19, lowest word first as
        // in the tables.
        for (int k = 0; k < 4; ++k) a.word[20 + k] = c.a[k];
        for (int k = 0; k < 3; ++k) b.word[17 + k] = c.b[k];
        // The spans are not set yet. Going through Big finds tight ones, so in the first case
        // lowest becomes 22 because words 20 and 21 are zero.
        a = to_freal(from_freal([&] { a.sign = 1; return a; }()));
        b = to_freal(from_freal([&] { b.sign = 1; return b; }()));
        freal q;
        ASSERT_EQ(__TAVf2003_fr_div_fr(&q, &a, &b), 1);
        EXPECT_TRUE(well_formed(q));
        const Big n = shl(from_freal(a), 1088), vb = from_freal(b), vq = from_freal(q);
        // Together these two checks define the truncated quotient: q * b <= a * 2^1088 < (q + 1) *
        // b. A quotient word off by one in either direction breaks one of them.
        EXPECT_LE(compare(mul(vq, vb), n), 0);
        EXPECT_GT(compare(mul(add(vq, from_u64(1)), vb), n), 0);
    }
}

TEST(FrealDivide, RandomQuotientsAreTruncatedExactly) {
    RandomFreal r;
    for (int i = 0; i < 1500; ++i) {
        const freal a = r.any();
        // Every third divisor starts at word 17 and has one to three words, so it is an integer;
        // the others range over all words.
        const freal b = i % 3 == 0 ? r.span(17, 17 + static_cast<int>(r.rng() % 3), 1) : r.any();
        freal q;
        const int32_t ok = __TAVf2003_fr_div_fr(&q, &a, &b);
        // When the tops are at most 16 words apart the quotient is below 2^(64 * 17) = 2^1088 and
        // fits, so the call must succeed.
        if (a.highest - b.highest > 16) {
            ASSERT_EQ(ok, 0);
            continue;
        }
        ASSERT_EQ(ok, 1);
        ASSERT_TRUE(well_formed(q));
        Big va = from_freal(a), vb = from_freal(b), vq = value(q);
        // The quotient may be truncated to zero, which has no sign to compare.
        if (vq.sign != 0) {
            ASSERT_EQ(vq.sign, a.sign * b.sign);
        }
        // From here on only magnitudes count, so that the floor inequalities hold for negative
        // operands too.
        va.sign = vb.sign = 1;
        vq.sign = vq.mag.empty() ? 0 : 1;
        const Big n = shl(va, 1088);  // |a| * 2^1088 in units: floor(n / |b|) = |q|
        ASSERT_LE(compare(mul(vq, vb), n), 0) << i;
        ASSERT_GT(compare(mul(add(vq, from_u64(1)), vb), n), 0) << i;
        // q may be either operand
        freal qa = a, qb = b, work_a = a, work_b = b, qd;
        ASSERT_EQ(__TAVf2003_fr_div_fr(&qa, &qa, &b), 1);
        ASSERT_EQ(__TAVf2003_fr_div_fr(&qb, &a, &qb), 1);
        ASSERT_EQ(__TAVf2003_fr_div_fr_destructive(&qd, &work_a, &work_b), 1);
        ASSERT_EQ(compare(value(qa), value(q)), 0);
        ASSERT_EQ(compare(value(qb), value(q)), 0);
        ASSERT_EQ(compare(value(qd), value(q)), 0);
    }
}

// ---------------------------------------------------------------- internal errors

TEST(FrealDeathTest, ProductsAbove2To1088Abort) {
    // The value is 2^1087 less one unit of the last place, so every bit below 2^1087 is set. It
    // still fits, but four or ten times as much passes 2^1088.
    freal x = to_freal(sub(two_to(1087), from_u64(1)));
    x.sign = 1;
    // The pattern demands that nothing be printed before the abort. Each death check runs in a
    // child process, so x keeps its value for the next one.
    EXPECT_DEATH(__TAVf2003_multiply_fr_by_i32(&x, 4), "^$");
    EXPECT_DEATH(kd::shift_freal_up(&x, 2), "^$");
    EXPECT_DEATH(kd::multiply_fr_by_packed(&x, &kd::ten_power[1]), "^$");
    // Both factors fit by themselves, but 10^340 is above 2^1088, which is about 3 * 10^327.
    freal y = load(1e300);
    EXPECT_DEATH(kd::multiply_fr_by_packed(&y, &kd::ten_power[40]), "^$");
}
