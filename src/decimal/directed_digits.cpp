#include "decimal/directed_digits.h"

#include <array>
#include <bit>
#include <cstring>

#include "decimal/nearest_digits.h"
#include "decimal/nearest_pow10.h"

namespace korvo::decimal {
namespace {

// The three digits at text[0, 3) as a number.
int three_digits(const char *text) { return (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0'); }

// Adds one unit in the last place of digits[0, n); true when every digit
// was a 9 (the digits are then 1 and zeros, one more place being needed).
bool increment(char *digits, int32_t n) {
    for (int32_t i = n - 1; i >= 0; --i) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

using u128 = unsigned __int128;

constexpr uint64_t kHalf = uint64_t{1} << 63;

constexpr std::array<uint64_t, 20> kPowersOfTen = [] {
    std::array<uint64_t, 20> p{};
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}();
static_assert(kPowersOfTen[19] == 10000000000000000000u);

// "00" "01" ... "99".
constexpr std::array<char, 200> kPairs = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[2 * i] = static_cast<char>('0' + i / 10);
        t[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

// The eight digits of v < 10^8 at out[0, 8), in two independent halves.
inline void write_eight(uint32_t v, char *out) {
    const uint32_t high = v / 10000, low = v % 10000;
    std::memcpy(out, &kPairs[2 * (high / 100)], 2);
    std::memcpy(out + 2, &kPairs[2 * (high % 100)], 2);
    std::memcpy(out + 4, &kPairs[2 * (low / 100)], 2);
    std::memcpy(out + 6, &kPairs[2 * (low % 100)], 2);
}

// The last `count` digits of v (count <= 20, v < 10^count) at
// out[0, count), leading zeros included.
inline void write_digits(uint64_t v, int32_t count, char *out) {
    char text[24];
    write_eight(static_cast<uint32_t>(v / 10000000000000000u), text);
    write_eight(static_cast<uint32_t>(v / 100000000u % 100000000u), text + 8);
    write_eight(static_cast<uint32_t>(v % 100000000u), text + 16);
    std::memcpy(out, text + 24 - count, static_cast<size_t>(count));
}

// The short product of the nearest conversion (nearest_digits.cpp), read
// for a directed rounding: |x| = m * 2^e times the 128-bit power of ten
// 10^q truncated toward zero.  The true value lies in [Q, Q + m) units of
// 2^-s of the 192-bit product Q, and strictly above Q when the power is
// not exact; with s in [129, 191] the integer part is the top word's upper
// bits and the rest can carry into the first 64 fraction bits only, never
// into the integer part unless those bits are all ones (refused).
struct truncated {
    uint64_t integer;   // the integer part of |x| * 10^q
    uint64_t fraction;  // its first 64 fraction bits (of the product)
    bool nonzero;       // the true fraction is not zero
    bool exact;         // the product is the true value
};

bool scale(double x, int32_t q, truncated &out) {
    uint64_t bits = std::bit_cast<uint64_t>(x) & ~(uint64_t{1} << 63);
    const uint64_t f = bits & ((uint64_t{1} << 52) - 1);
    const auto biased = static_cast<int32_t>(bits >> 52);
    uint64_t m = biased != 0 ? f | uint64_t{1} << 52 : f;
    int32_t e = biased != 0 ? biased - 1075 : -1074;
    const int lz = std::countl_zero(m);
    m <<= lz;
    e -= lz;
    if (q < kPow10Least || q > kPow10Most) return false;
    const int32_t s = -(e + pow10_exponent(q));
    if (s < 129 || s > 191) return false;
    const auto [w0, w1, w2] = multiply_pow10(m, pow10_significand(q));
    const int sh = s - 128;
    out.integer = w2 >> sh;
    out.fraction = w2 << (64 - sh) | w1 >> sh;
    out.exact = q >= 0 && q <= kPow10LastExact;
    out.nonzero = !out.exact || out.fraction != 0 || (w1 << (64 - sh) | w0) != 0;
    return out.exact || out.fraction != ~uint64_t{0};
}

// Whether the magnitude rounds away from zero: `nonzero` says the
// discarded part is not zero, `half` whether it is at least one half (-1
// when that is undecided, which matters to COMPATIBLE only).  -1 when
// undecided.
int away_from(uint32_t round, bool negative, bool nonzero, int half) {
    if (round == 5) return half;
    return nonzero && ((round == 1 && !negative) || (round == 2 && negative)) ? 1 : 0;
}

// Whether the discarded fraction is at least one half: exact products
// compare exactly; a truncated power leaves the true fraction just above
// the product's, which decides unless the first bits are 0.0111...1.
int at_least_half(const truncated &t) {
    if (t.exact || t.fraction != kHalf - 1) return t.fraction >= kHalf ? 1 : 0;
    return -1;
}

// The short-product route for up to 17 digits; false when it does not
// apply or cannot decide.
bool short_scientific(double x, int32_t count, uint32_t round, char *digits, int32_t *exponent) {
    const uint64_t bits = std::bit_cast<uint64_t>(x) & ~(uint64_t{1} << 63);
    const auto biased = static_cast<int32_t>(bits >> 52);
    // The binary exponent of the leading bit, subnormals included.
    const int32_t binary = biased != 0 ? biased - 1023 : -1011 - std::countl_zero(bits);
    int32_t e10 = (binary * 78913) >> 18;  // 10^e10 <= |x| < 10^(e10 + 2)
    truncated t;
    if (!scale(x, count - 1 - e10, t)) return false;
    const uint64_t limit = kPowersOfTen[static_cast<size_t>(count)];
    uint64_t kept = t.integer;
    bool nonzero = t.nonzero;
    int half = at_least_half(t);
    if (kept >= limit) {
        // One digit more than wanted: it joins the discarded part (a last
        // digit of 4 with any fraction stays below one half).
        const uint64_t last = kept % 10;
        kept /= 10;
        ++e10;
        nonzero = nonzero || last != 0;
        half = last >= 5 ? 1 : 0;
    }
    const int away = away_from(round, x < 0, nonzero, half);
    if (away < 0) return false;
    kept += static_cast<uint64_t>(away);
    if (kept == limit) {
        kept = limit / 10;
        ++e10;
    }
    write_digits(kept, count, digits);
    *exponent = e10;
    return true;
}

bool short_fixed(double x, int32_t fraction, uint32_t round, char *digits, int32_t *n) {
    truncated t;
    if (!scale(x, fraction, t)) return false;
    const int away = away_from(round, x < 0, t.nonzero, at_least_half(t));
    if (away < 0 || (away != 0 && t.integer == ~uint64_t{0})) return false;
    const uint64_t value = t.integer + static_cast<uint64_t>(away);
    int32_t count = 0;
    while (count < 20 && value >= kPowersOfTen[static_cast<size_t>(count)]) ++count;
    write_digits(value, count, digits);
    *n = count;
    return true;
}

}  // namespace

bool directed_scientific(double x, int32_t count, uint32_t round, char *digits, int32_t *exponent) {
    if (count <= 17 && short_scientific(x, count, round, digits, exponent)) return true;
    char text[48];
    int32_t e = nearest_scientific(x, count + 3, text);
    const int away = rounds_away(round, x < 0, three_digits(text + count));
    if (away < 0) return false;
    std::memcpy(digits, text, static_cast<size_t>(count));
    if (away != 0 && increment(digits, count)) {
        digits[0] = '1';
        ++e;
    }
    *exponent = e;
    return true;
}

bool directed_fixed(double x, int32_t fraction, uint32_t round, char *digits, int32_t *n) {
    if (short_fixed(x, fraction, round, digits, n)) return true;
    int32_t len = nearest_fixed(x, fraction + 3, digits);
    char tail[3] = {'0', '0', '0'};
    const int32_t kept = len > 3 ? len - 3 : 0;
    std::memcpy(tail + (3 - (len - kept)), digits + kept, static_cast<size_t>(len - kept));
    const int away = rounds_away(round, x < 0, three_digits(tail));
    if (away < 0) return false;
    len = kept;
    if (away != 0) {
        if (len == 0) {
            digits[len++] = '1';
        } else if (increment(digits, len)) {
            digits[0] = '1';
            digits[len++] = '0';
        }
    }
    *n = len;
    return true;
}

}  // namespace korvo::decimal
