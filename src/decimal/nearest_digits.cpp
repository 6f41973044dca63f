// Correctly rounded digits of a double from one short product.
//
// x = m * 2^e with m normalised to 64 bits is multiplied by the 128-bit
// significand P of the power of ten 10^q, truncated toward zero.  The
// 192-bit product Q = m * P is exact, and the true value x * 10^q is
// (Q + m * f) * 2^-s for some 0 <= f < 1 (f = 0 when 10^q is exact in 128
// bits), so it lies in [Q, Q + 2^64) in units of 2^-s.  When the scaled
// value is below 2^64 and s is at least 128 the integer part sits in the top
// word and the fraction in the 128 bits below it plus the low word; the
// rounding to nearest is decided unless the upper 128 bits of the fraction
// are exactly one below one half (a window of width 2^-63 relative to a unit
// of the last digit, next to never met), and then the exact conversion of
// the standard library decides.  An exact tie can only arise when the power
// is exact (a tie needs x * 10^q = n + 1/2, which for q < 0 needs 5^-q to
// divide the 53-bit significand and lands in the undecided window, and for
// q > 55 needs 5^q < 2^54), and then the product is exact and the tie is
// seen as such.
#include "decimal/nearest_digits.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

#include "decimal/nearest_pow10.h"

namespace korvo::decimal {
namespace {

using u128 = unsigned __int128;

constexpr std::array<uint64_t, 20> kPowersOfTen = [] {
    std::array<uint64_t, 20> p{};
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}();

// floor(b * log10(2)) for the binary exponents of doubles, checked below
// against the binary exponents of the table's powers.
constexpr int32_t decimal_exponent_of_binary(int32_t b) { return (b * 78913) >> 18; }

constexpr bool decimal_exponents_hold() {
    // 10^E <= 2^b < 10^(E+1) holds when floor(log2(10^E)) < b (E != 0) and
    // b <= floor(log2(10^(E+1))); floor(log2(10^q)) = pow10_exponent(q) + 127.
    for (int32_t b = -1140; b <= 1023; ++b) {
        const int32_t e = decimal_exponent_of_binary(b);
        if (e != 0 && !(pow10_exponent(e) + 127 < b)) return false;
        if (e == 0 && b < 0) return false;
        if (!(b <= pow10_exponent(e + 1) + 127)) return false;
    }
    return true;
}
static_assert(decimal_exponents_hold());

// |x| = m * 2^e with bit 63 of m set (x finite, nonzero).
struct normalised {
    uint64_t m;
    int32_t e;
};

[[gnu::always_inline]] inline normalised normalise(double x) {
    const uint64_t bits = std::bit_cast<uint64_t>(x) & ~(uint64_t{1} << 63);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    const int32_t biased = static_cast<int32_t>(bits >> 52);
    uint64_t m = biased != 0 ? fraction | uint64_t{1} << 52 : fraction;
    int32_t e = biased != 0 ? biased - 1075 : -1074;
    const int lz = std::countl_zero(m);
    m <<= lz;
    e -= lz;
    return {m, e};
}

// m * 2^e * 10^q split at the point: its integer part (when below 2^64),
// the first 64 bits of its fraction, and whether the exact product has
// nonzero bits below those.  With a truncated power the true value exceeds
// the product's by less than 2^(64-s) <= 2^-65, a fraction of the last of
// the 64 bits.
struct scaled {
    uint64_t integer;
    uint64_t fraction;
    bool rest;   // nonzero bits below the fraction's first 64 (exact power only)
    bool exact;  // the power, and so the product, is exact
};

[[gnu::always_inline]] inline bool scale(uint64_t m, int32_t e, int32_t q, scaled &out) {
    const int32_t s = -(e + pow10_exponent(q));
    if (s < 129 || s > 193) return false;
    const auto [w0, w1, w2] = multiply_pow10(m, pow10_significand(q));
    if (s >= 192) {  // below one: the fraction starts at bit s - 1 of the product
        const int sh = s - 192;  // 0 or 1
        out.integer = 0;
        out.fraction = w2 >> sh;
        out.rest = ((w2 & static_cast<uint64_t>(sh)) | w1 | w0) != 0;
    } else {
        const int sh = s - 128;  // 1..63: the integer part is the top 64 - sh bits of w2
        out.integer = w2 >> sh;
        out.fraction = w2 << (64 - sh) | w1 >> sh;
        out.rest = (w1 << (64 - sh) | w0) != 0;
    }
    out.exact = q >= 0 && q <= kPow10LastExact;
    // A fraction of 0.111...1 might carry into the integer part.
    return out.exact | (out.fraction != ~uint64_t{0});
}

constexpr uint64_t kHalf = uint64_t{1} << 63;

// Whether v.integer + v.fraction rounds up to nearest, ties to even; false
// in `decided` when the true value might lie on the other side of one half.
[[gnu::always_inline]] inline bool rounds_up(const scaled &v, bool &decided) {
    if (v.exact) return v.fraction > kHalf || (v.fraction == kHalf && (v.rest || (v.integer & 1) != 0));
    decided = v.fraction != kHalf - 1;  // only 0.0111...1 can reach one half
    return v.fraction >= kHalf;
}

// The eight decimal digits of v < 10^8 as ASCII bytes, the first digit in
// the lowest byte: the two halves of four digits side by side in 32-bit
// lanes, split into pairs in 16-bit lanes and digits in bytes, with
// multiplications by reciprocals that are exact in the lanes' ranges.
[[gnu::always_inline]] inline uint64_t ascii_eight(uint32_t v) {
    const uint64_t merged = (v / 10000) | static_cast<uint64_t>(v % 10000) << 32;
    const uint64_t hundreds_top = ((merged * 10486) >> 20) & 0x0000007F0000007F;  // lanes / 100
    const uint64_t pairs = ((merged - 100 * hundreds_top) << 16) + hundreds_top;
    uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000F;  // lanes / 10
    tens += (pairs - 10 * tens) << 8;
    return tens | 0x3030303030303030;
}

// The bytes word[0..n) at out[0..n), 1 <= n <= 8, without touching out[n].
[[gnu::always_inline]] inline void store_bytes(uint64_t word, int32_t n, char *out) {
    if (n >= 4) {
        const uint32_t head = static_cast<uint32_t>(word), tail = static_cast<uint32_t>(word >> (8 * (n - 4)));
        std::memcpy(out, &head, 4);
        std::memcpy(out + n - 4, &tail, 4);
    } else if (n >= 2) {
        const uint16_t head = static_cast<uint16_t>(word), tail = static_cast<uint16_t>(word >> (8 * (n - 2)));
        std::memcpy(out, &head, 2);
        std::memcpy(out + n - 2, &tail, 2);
    } else {
        out[0] = static_cast<char>(word);
    }
}

[[gnu::always_inline]] inline void store_eight(uint64_t word, char *out) { std::memcpy(out, &word, 8); }

// The sixteen decimal digits of v < 10^16 as ASCII bytes, the first digit in
// byte 0: the same steps as ascii_eight for both halves at once in SSE2
// lanes, the last one taking g / 1000, g / 100, g / 10 and g of each group
// of four digits side by side.
[[gnu::always_inline]] inline __m128i ascii_sixteen(uint64_t v) {
    const uint64_t high = v / 100000000, low = v % 100000000;
    const __m128i x = _mm_set_epi64x(static_cast<long long>(low), static_cast<long long>(high));
    // Each half split into two groups of four digits, side by side in 32-bit lanes.
    const __m128i upper = _mm_srli_epi64(_mm_mul_epu32(x, _mm_set1_epi32(static_cast<int>(0xd1b71759))), 45);
    const __m128i lower = _mm_sub_epi32(x, _mm_mul_epu32(upper, _mm_set1_epi32(10000)));
    const __m128i groups = _mm_or_si128(upper, _mm_slli_epi64(lower, 32));  // [A, B, C, D] as 32-bit lanes
    // 16-bit lanes [4A, 4B, 4C, 4D, ...], then each group four times over.
    const __m128i packed = _mm_slli_epi16(_mm_packs_epi32(groups, groups), 2);
    const __m128i pairs = _mm_unpacklo_epi16(packed, packed);  // 4A 4A 4B 4B 4C 4C 4D 4D
    const __m128i ab = _mm_unpacklo_epi32(pairs, pairs);
    const __m128i cd = _mm_unpackhi_epi32(pairs, pairs);
    // Lanes g / 1000, g / 100, g / 10, g by multiplications by reciprocals and
    // powers of two, then each minus ten times its left neighbour: the digits.
    const __m128i reciprocals = _mm_setr_epi16(8389, 5243, 13108, -32768, 8389, 5243, 13108, -32768);
    const __m128i shifts = _mm_setr_epi16(1 << 7, 1 << 11, 1 << 13, -32768, 1 << 7, 1 << 11, 1 << 13, -32768);
    const __m128i ten = _mm_set1_epi16(10);
    const __m128i q1 = _mm_mulhi_epu16(_mm_mulhi_epu16(ab, reciprocals), shifts);
    const __m128i q2 = _mm_mulhi_epu16(_mm_mulhi_epu16(cd, reciprocals), shifts);
    const __m128i d1 = _mm_sub_epi16(q1, _mm_slli_epi64(_mm_mullo_epi16(q1, ten), 16));
    const __m128i d2 = _mm_sub_epi16(q2, _mm_slli_epi64(_mm_mullo_epi16(q2, ten), 16));
    return _mm_add_epi8(_mm_packus_epi16(d1, d2), _mm_set1_epi8('0'));
}

// The last `count` decimal digits of d (1 <= count <= 20, d < 10^count) at
// out[0..count).
[[gnu::always_inline]] inline void write_digits(uint64_t d, int32_t count, char *out) {
    if (count <= 8) {
        store_bytes(ascii_eight(static_cast<uint32_t>(d)) >> (8 * (8 - count)), count, out);
    } else if (count <= 16) {
        const __m128i text = ascii_sixteen(d);
        const auto first = static_cast<uint64_t>(_mm_cvtsi128_si64(text));
        const auto second = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(text, text)));
        store_bytes(first >> (8 * (16 - count)), count - 8, out);
        store_eight(second, out + count - 8);
    } else if (count == 17) {
        const uint64_t top = d / 10000000000000000;  // one digit
        out[0] = static_cast<char>('0' + top);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 1), ascii_sixteen(d - top * 10000000000000000));
    } else {
        store_bytes(ascii_eight(static_cast<uint32_t>(d / 10000000000000000)) >> (8 * (24 - count)), count - 16,
                    out);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + count - 16), ascii_sixteen(d % 10000000000000000));
    }
}

// The number of decimal digits of d > 0.
[[gnu::always_inline]] inline int32_t digit_count(uint64_t d) {
    const int32_t guess = ((64 - std::countl_zero(d)) * 1233) >> 12;  // floor(bits * log10(2))
    return guess + (d >= kPowersOfTen[static_cast<size_t>(guess)] ? 1 : 0);
}

int32_t exact_scientific(double x, int32_t count, char *digits) {
    // "d.ddd...e+XXX": count digits, a point, and at most five exponent characters.
    char text[kMaxScientificDigits + 16];
    auto [end, ec] = std::to_chars(text, text + sizeof text, std::fabs(x), std::chars_format::scientific,
                                   count - 1);
    (void)ec;
    digits[0] = text[0];
    const char *p = text + 1;
    if (count > 1) {
        std::memcpy(digits + 1, p + 1, static_cast<size_t>(count - 1));
        p += count;
    }
    int32_t e = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), end, e);
    return e;
}

int32_t exact_fixed(double x, int32_t fraction, char *digits) {
    // "d...d.f...f", or "0.f...f" below one: the digits in two runs.
    char text[310 + kMaxFixedFraction + 2];
    auto [end, ec] = std::to_chars(text, text + sizeof text, std::fabs(x), std::chars_format::fixed, fraction);
    (void)ec;
    const char *point = fraction > 0 ? end - fraction - 1 : end;
    const auto whole = static_cast<size_t>(point - text);
    if (whole == 1 && text[0] == '0') {
        const char *p = fraction > 0 ? point + 1 : end;
        while (p < end && *p == '0') ++p;
        std::memcpy(digits, p, static_cast<size_t>(end - p));
        return static_cast<int32_t>(end - p);
    }
    std::memcpy(digits, text, whole);
    if (fraction > 0) std::memcpy(digits + whole, point + 1, static_cast<size_t>(fraction));
    return static_cast<int32_t>(whole) + fraction;
}

}  // namespace

int32_t nearest_scientific(double x, int32_t count, char *digits) {
    if (count <= 17) {
        const normalised v = normalise(x);
        // 10^e10 <= x < 10^(e10 + 2), so x * 10^(count - 1 - e10) has count
        // or count + 1 digits before the point; with count + 1, the digits
        // are its tenth, rounded.
        int32_t e10 = decimal_exponent_of_binary(v.e + 63);
        scaled p;
        if (scale(v.m, v.e, count - 1 - e10, p)) {
            const uint64_t longer = p.integer >= kPowersOfTen[static_cast<size_t>(count)];
            const uint64_t tenth = p.integer / 10, last = p.integer % 10;
            // The rounding of the value and of its tenth.  Without an exact
            // product (the powers 10^0..10^55 are exact) the true fraction
            // is above the product's: one half, or 5 and no fraction, round
            // up, and only 0.0111...1 might reach one half.  With one, those
            // are ties or above them by the rest.  Bit operations rather than
            // branches where the outcome follows the data.
            const uint64_t f = p.fraction;
            uint64_t whole_up = f >> 63;
            uint64_t tenth_up = last >= 5;
            if (f == kHalf) [[unlikely]]
                whole_up = !p.exact | p.rest | (p.integer & 1);
            if ((last == 5) & (f == 0)) [[unlikely]]
                tenth_up = !p.exact | p.rest | (tenth & 1);
            const bool decided = p.exact | (longer != 0) | (f != kHalf - 1);
            if (decided) {
                const uint64_t choose = 0 - longer;
                uint64_t d = ((tenth + tenth_up) & choose) | ((p.integer + whole_up) & ~choose);
                e10 += static_cast<int32_t>(longer);
                if (d == kPowersOfTen[static_cast<size_t>(count)]) {
                    d = kPowersOfTen[static_cast<size_t>(count - 1)];
                    ++e10;
                }
                write_digits(d, count, digits);
                return e10;
            }
        }
    }
    return exact_scientific(x, count, digits);
}

int32_t nearest_fixed(double x, int32_t fraction, char *digits) {
    if (x == 0) return 0;
    if (fraction <= kPow10Most) {
        const normalised v = normalise(x);
        const int32_t s = -(v.e + pow10_exponent(fraction));
        // Below 2^-2 (the product is below 2^192 + 2^64 units of 2^-s).
        if (s >= 194) return 0;
        scaled p;
        bool decided = true;
        if (scale(v.m, v.e, fraction, p)) {
            const bool up = rounds_up(p, decided);
            if (decided && !(up && p.integer == ~uint64_t{0})) {
                const uint64_t d = p.integer + up;
                if (d == 0) return 0;
                const int32_t n = digit_count(d);
                write_digits(d, n, digits);
                return n;
            }
        }
        // An integer below 2^64: its digits and `fraction` zeros.
        if (v.e <= 0 && v.e >= -63 && (v.e == 0 || (v.m << (64 + v.e)) == 0)) {
            const uint64_t n = v.m >> -v.e;
            const int32_t count = digit_count(n);
            write_digits(n, count, digits);
            std::memset(digits + count, '0', static_cast<size_t>(fraction));
            return count + fraction;
        }
    }
    return exact_fixed(x, fraction, digits);
}

}  // namespace korvo::decimal
