// Test support for the extended real arithmetic: an independent signed big
// integer on 32-bit limbs (a freal's value times 2^1088), conversions to and
// from freal records and doubles, and the invariant check.
#ifndef KORVO_TESTS_DECIMAL_FREAL_SUPPORT_H
#define KORVO_TESTS_DECIMAL_FREAL_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "korvo/decimal.h"

namespace freal_test {

// sign * magnitude, magnitude little-endian in 32-bit limbs, no top zeros.
struct Big {
    // Holds -1, 0 or 1. Zero has sign 0 and no limbs at all, and add and compare rely on that
    // single form.
    int sign = 0;
    std::vector<uint32_t> mag;
};

// Functions that may leave a zero limb on top run this last, because compare_mag treats the longer
// vector as the larger number and a leftover zero limb would upset that order.
inline void trim(Big &b) {
    while (!b.mag.empty() && b.mag.back() == 0) b.mag.pop_back();
    if (b.mag.empty()) b.sign = 0;
}

// Both vectors must be trimmed: the limb count decides first, so {0, 1}, which is 2^32, beats {5}
// without a look at the limbs.
inline int compare_mag(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // The decrement sits in the condition so that the unsigned index can reach 0 without wrapping.
    for (size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

inline std::vector<uint32_t> add_mag(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
    // One limb more than the longer operand leaves room for the last carry. It is often zero, and
    // add trims it.
    std::vector<uint32_t> r(std::max(a.size(), b.size()) + 1, 0);
    uint64_t c = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        // The braces force a 64-bit sum. With a carry of at most 1, the total stays below 2^33, so
        // c never overflows.
        c += (i < a.size() ? a[i] : 0) + uint64_t{i < b.size() ? b[i] : 0u};
        r[i] = static_cast<uint32_t>(c);
        c >>= 32;
    }
    return r;
}

// a - b with a >= b.
inline std::vector<uint32_t> sub_mag(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
    std::vector<uint32_t> r(a.size(), 0);
    int64_t c = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // The difference is taken in signed 64 bits and lies between -2^32 and 2^32 - 1. For limbs
        // 0 and 1 it is -1, stored as 0xFFFFFFFF with a borrow of -1 into the next limb.
        c += int64_t{a[i]} - (i < b.size() ? b[i] : 0);
        r[i] = static_cast<uint32_t>(c);
        c = c < 0 ? -1 : 0;
    }
    return r;
}

inline Big add(const Big &a, const Big &b) {
    // With zeros returned here, both signs below are 1 or -1, so unequal signs mean a true
    // subtraction of magnitudes.
    if (a.sign == 0) return b;
    if (b.sign == 0) return a;
    Big r;
    if (a.sign == b.sign) {
        r.sign = a.sign;
        r.mag = add_mag(a.mag, b.mag);
    } else {
        const int c = compare_mag(a.mag, b.mag);
        if (c == 0) return Big{};
        r.sign = c > 0 ? a.sign : b.sign;
        // The larger magnitude goes first, as sub_mag requires, and the result takes its sign.
        r.mag = c > 0 ? sub_mag(a.mag, b.mag) : sub_mag(b.mag, a.mag);
    }
    trim(r);
    return r;
}

inline Big neg(Big a) {
    a.sign = -a.sign;
    return a;
}

inline Big sub(const Big &a, const Big &b) { return add(a, neg(b)); }

inline int compare(const Big &a, const Big &b) {
    // The signs order as -1 < 0 < 1 and settle most mixed pairs. For two negatives the magnitude
    // order is reversed below: 3 > 2 but -3 < -2.
    if (a.sign != b.sign) return a.sign < b.sign ? -1 : 1;
    const int c = compare_mag(a.mag, b.mag);
    return a.sign >= 0 ? c : -c;
}

inline Big mul(const Big &a, const Big &b) {
    Big r;
    if (a.sign == 0 || b.sign == 0) return r;
    r.mag.assign(a.mag.size() + b.mag.size(), 0);
    for (size_t i = 0; i < a.mag.size(); ++i) {
        uint64_t c = 0;
        for (size_t j = 0; j < b.mag.size(); ++j) {
            // The largest possible total is (2^32 - 1)^2 + 2 * (2^32 - 1) = 2^64 - 1, so product,
            // old limb and carry fit exactly in c.
            c += uint64_t{a.mag[i]} * b.mag[j] + r.mag[i + j];
            r.mag[i + j] = static_cast<uint32_t>(c);
            c >>= 32;
        }
        // Plain assignment is enough, since earlier rows end one limb below this one and have not
        // touched it.
        r.mag[i + b.mag.size()] = static_cast<uint32_t>(c);
    }
    r.sign = a.sign * b.sign;
    trim(r);
    return r;
}

inline Big from_u64(uint64_t v) {
    Big r;
    r.mag = {static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)};
    // For v = 0 the trim that follows drops both limbs and resets this sign to 0.
    r.sign = 1;
    trim(r);
    return r;
}

inline Big from_i64(int64_t v) {
    // Negating in unsigned arithmetic gives 2^63 for INT64_MIN, whose negation does not fit in an
    // int64_t.
    Big r = from_u64(v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
    if (v < 0) r.sign = -r.sign;
    return r;
}

inline Big shl(const Big &a, int bits) {
    EXPECT_GE(bits, 0);
    // EXPECT_GE only records the failure and carries on, so a negative count must still leave
    // before it is used as an index.
    if (bits < 0) return Big{};
    if (a.sign == 0) return a;
    Big r;
    r.sign = a.sign;
    r.mag.assign(a.mag.size() + bits / 32 + 1, 0);
    for (size_t i = 0; i < a.mag.size(); ++i) {
        // Shifting by 33 means one whole limb plus 1 bit. The low half of v lands in limb i + 1
        // and the bits pushed out go to limb i + 2, merged by OR because neighbouring limbs share
        // a target.
        const uint64_t v = uint64_t{a.mag[i]} << (bits % 32);
        r.mag[i + bits / 32] |= static_cast<uint32_t>(v);
        r.mag[i + bits / 32 + 1] |= static_cast<uint32_t>(v >> 32);
    }
    trim(r);
    return r;
}

inline Big power_of_ten(int k) {
    Big r = from_u64(1);
    for (int i = 0; i < k; ++i) r = mul(r, from_u64(10));
    return r;
}

// The value of a freal times 2^1088, read from all 34 words.
inline Big from_freal(const freal &x) {
    // The words alone define the value here; lowest and highest are ignored, so a stray word
    // outside the span shows up as a wrong number.
    Big r;
    for (int k = 0; k < FREAL_WORDS; ++k) {
        r.mag.push_back(static_cast<uint32_t>(x.word[k]));
        r.mag.push_back(static_cast<uint32_t>(x.word[k] >> 32));
    }
    // Sign 0 is read as positive. If every word is zero, trim sets the sign to 0, so a negative
    // zero becomes an ordinary one.
    r.sign = x.sign < 0 ? -1 : 1;
    trim(r);
    return r;
}

// A freal holding b (which must lie below 2^1088 in magnitude).
inline freal to_freal(const Big &b) {
    freal x{};
    // 35 means that no nonzero word has been found yet; the scan below replaces it with the first
    // one.
    x.lowest = 35;
    x.highest = -1;
    x.sign = b.sign;
    if (b.sign == 0) {
        // Zero gets the canonical form, lowest 0 and highest -1, not the cleared form with lowest
        // 35.
        x.lowest = 0;
        return x;
    }
    EXPECT_LE(b.mag.size(), 2u * FREAL_WORDS);
    // Two limbs make one word, the even one being the low half. The second bound keeps the write
    // inside the array even after the size check has failed.
    for (size_t i = 0; i < b.mag.size() && i < 2 * FREAL_WORDS; ++i) x.word[i / 2] |= uint64_t{b.mag[i]} << (32 * (i % 2));
    for (int k = 0; k < FREAL_WORDS; ++k)
        if (x.word[k] != 0) {
            if (x.lowest == 35) x.lowest = k;
            x.highest = k;
        }
    return x;
}

// The exact value of a double times 2^1088, from its "%a" spelling.
inline Big from_double(double d) {
    // d must be finite, because the digit loop stops only at the 'p' of the exponent.
    char text[64];
    std::snprintf(text, sizeof text, "%a", d);
    const char *p = text;
    int sign = 1;
    if (*p == '-') {
        sign = -1;
        ++p;
    }
    p += 2;  // "0x"
    Big m;
    int fraction_digits = 0;
    bool after_point = false;
    for (; *p != 'p'; ++p) {
        if (*p == '.') {
            after_point = true;
            continue;
        }
        const int digit = *p <= '9' ? *p - '0' : *p - 'a' + 10;
        m = add(mul(m, from_u64(16)), from_u64(static_cast<uint64_t>(digit)));
        if (after_point) ++fraction_digits;
    }
    // Each digit after the point is worth four binary places. For 3.0 spelled "0x1.8p+1", m is 24
    // and the exponent is 1 - 4 + 1088 = 1085, and 24 * 2^1085 equals 3 * 2^1088.
    const int exponent = std::atoi(p + 1) - 4 * fraction_digits + 1088;
    EXPECT_GE(exponent, 0) << text;
    Big r = shl(m, exponent);
    if (r.sign != 0) r.sign = sign;
    return r;
}

// "[-]0x<hex>p-1088": the C library's reader rounds it correctly.
inline std::string hex_text(const Big &b) {
    if (b.sign == 0) return "0x0p+0";
    std::string s = b.sign < 0 ? "-0x" : "0x";
    bool started = false;
    for (size_t i = b.mag.size(); i-- > 0;) {
        char part[16];
        // Only the top limb is printed without padding. The others need all eight digits, or {5,
        // 1} would read as 15 instead of 100000005.
        std::snprintf(part, sizeof part, started ? "%08x" : "%x", b.mag[i]);
        s += part;
        started = true;
    }
    return s + "p-1088";
}

// Values too large for a double come back as infinity, so callers that go on to from_double must
// check first.
inline double nearest_double(const Big &b) { return std::strtod(hex_text(b).c_str(), nullptr); }

// The states a freal may be in: nonzero with tight lowest/highest and zero
// words outside, cleared (lowest 35), canonical zero, negative zero.
inline ::testing::AssertionResult well_formed(const freal &x) {
    // The sign of a zero is not checked, since both 0 and -1 are in use.
    if (x.highest < 0) {
        for (int k = 0; k < FREAL_WORDS; ++k)
            if (x.word[k] != 0) return ::testing::AssertionFailure() << "zero with word " << k << " set";
        if (x.highest != -1) return ::testing::AssertionFailure() << "highest " << x.highest;
        if (x.lowest != 0 && x.lowest != 35) return ::testing::AssertionFailure() << "zero with lowest " << x.lowest;
        return ::testing::AssertionSuccess();
    }
    if (x.sign != 1 && x.sign != -1) return ::testing::AssertionFailure() << "nonzero with sign " << x.sign;
    // This range check must precede the reads of word[lowest] and word[highest] below.
    if (x.lowest < 0 || x.lowest > x.highest || x.highest >= FREAL_WORDS)
        return ::testing::AssertionFailure() << "span " << x.lowest << ".." << x.highest;
    if (x.word[x.lowest] == 0 || x.word[x.highest] == 0)
        return ::testing::AssertionFailure() << "end word of " << x.lowest << ".." << x.highest << " is zero";
    for (int k = 0; k < FREAL_WORDS; ++k)
        if ((k < x.lowest || k > x.highest) && x.word[k] != 0)
            return ::testing::AssertionFailure() << "word " << k << " outside " << x.lowest << ".." << x.highest;
    return ::testing::AssertionSuccess();
}

// Random nonzero values: spans of random words with runs of all-ones and
// zero words mixed in, so that carries and borrows travel.
struct RandomFreal {
    // The fixed seed makes each new RandomFreal repeat the same sequence, so a failing round can
    // be reproduced.
    std::mt19937_64 rng{20261223};

    uint64_t word() {
        switch (rng() % 6) {
            case 0: return 0;
            case 1: return ~uint64_t{0};
            case 2: return uint64_t{1} << (rng() % 64);
            default: return rng();
        }
    }

    freal span(int lo, int hi, int sign) {
        freal x{};
        for (int k = lo; k <= hi; ++k) x.word[k] = word();
        // Setting a bit guarantees nonzero end words, which well_formed demands. When lo equals
        // hi, the first patch already serves both.
        if (x.word[lo] == 0) x.word[lo] = rng() | 1;
        if (x.word[hi] == 0) x.word[hi] = rng() | (uint64_t{1} << 63);
        x.lowest = lo;
        x.highest = hi;
        x.sign = sign;
        return x;
    }

    // A nonzero value with its top word at most at index top.
    freal any(int top = FREAL_WORDS - 1) {
        const int hi = static_cast<int>(rng() % (top + 1));
        const int lo = static_cast<int>(rng() % (hi + 1));
        return span(lo, hi, rng() % 2 ? 1 : -1);
    }

    // Random bit patterns spread the values over all exponents, subnormals included. Only
    // infinities and NaNs are drawn again.
    double finite_double() {
        for (;;) {
            const double d = std::bit_cast<double>(rng());
            if (std::isfinite(d)) return d;
        }
    }
};

}  // namespace freal_test

#endif  // KORVO_TESTS_DECIMAL_FREAL_SUPPORT_H
