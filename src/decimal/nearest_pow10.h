// Powers of ten 10^q, q = kPow10Least..kPow10Most, as 128-bit significands
// truncated toward zero, for the short products of the fast conversions:
// 10^q = (high * 2^64 + low + f) * 2^pow10_exponent(q) with 0 <= f < 1 and
// bit 63 of high set; f = 0 exactly when 0 <= q <= kPow10LastExact.  The
// table is computed at compile time: 5^q exactly for q >= 0, and
// floor(2^1280 / 5^m) by repeated exact division by 5 for q = -m.
#ifndef KORVO_SRC_DECIMAL_NEAREST_POW10_H
#define KORVO_SRC_DECIMAL_NEAREST_POW10_H

#include <array>
#include <bit>
#include <cstdint>

namespace korvo::decimal {

struct pow10_wide {
    uint64_t high;
    uint64_t low;
};

inline constexpr int32_t kPow10Least = -372;
inline constexpr int32_t kPow10Most = 348;
// 5^55 < 2^128 <= 5^56: the powers up to 10^55 are exact.
inline constexpr int32_t kPow10LastExact = 55;

// floor(log2(10^q)) - 127, the binary exponent of the table's entry for q
// (exact for |q| <= 1650).
constexpr int32_t pow10_exponent(int32_t q) { return ((q * 217706) >> 16) - 127; }

namespace pow10_wide_detail {

inline constexpr int kLimbs = 20;  // 1280 bits: 2^1280 / 5^372 keeps over 400 bits

struct number {
    std::array<uint64_t, kLimbs> limb{};  // least significant first
};

constexpr int bit_length(const number &x) {
    for (int i = kLimbs - 1; i >= 0; --i)
        if (x.limb[i] != 0) return 64 * i + 64 - std::countl_zero(x.limb[i]);
    return 0;
}

// The 64 bits of x from bit `from` upward (bits below 0 read as zero).
constexpr uint64_t bits_from(const number &x, int from) {
    auto limb = [&x](int i) { return i >= 0 && i < kLimbs ? x.limb[i] : uint64_t{0}; };
    const int i = from >= 0 ? from / 64 : -((-from + 63) / 64);
    const int shift = from - 64 * i;  // 0..63
    const uint64_t low = limb(i) >> shift;
    return shift == 0 ? low : low | limb(i + 1) << (64 - shift);
}

struct entry {
    pow10_wide value;
    int32_t exponent;  // of the unit of the 128-bit significand
};

constexpr entry top_128(const number &x, int32_t scale) {  // x * 2^scale
    const int low_bit = bit_length(x) - 128;
    return entry{{bits_from(x, low_bit + 64), bits_from(x, low_bit)}, scale + low_bit};
}

struct tables {
    std::array<pow10_wide, kPow10Most - kPow10Least + 1> value{};
    std::array<int32_t, kPow10Most - kPow10Least + 1> exponent{};
};

constexpr tables make() {
    tables t{};
    number five{};  // 5^q
    five.limb[0] = 1;
    for (int32_t q = 0; q <= kPow10Most; ++q) {
        const entry e = top_128(five, q);
        t.value[q - kPow10Least] = e.value;
        t.exponent[q - kPow10Least] = e.exponent;
        unsigned __int128 carry = 0;
        for (auto &limb : five.limb) {
            const unsigned __int128 s = static_cast<unsigned __int128>(limb) * 5 + carry;
            limb = static_cast<uint64_t>(s);
            carry = s >> 64;
        }
    }
    number inverse{};  // floor(2^1280 / 5^m); 2^1280 - 1 has the same quotients
    for (auto &limb : inverse.limb) limb = ~uint64_t{0};
    for (int32_t m = 1; m <= -kPow10Least; ++m) {
        unsigned __int128 rest = 0;
        for (int i = kLimbs - 1; i >= 0; --i) {
            const unsigned __int128 s = rest << 64 | inverse.limb[i];
            inverse.limb[i] = static_cast<uint64_t>(s / 5);
            rest = s % 5;
        }
        const entry e = top_128(inverse, -64 * kLimbs - m);
        t.value[-m - kPow10Least] = e.value;
        t.exponent[-m - kPow10Least] = e.exponent;
    }
    return t;
}

inline constexpr tables kTables = make();

constexpr bool exponents_follow_the_formula() {
    for (int32_t q = kPow10Least; q <= kPow10Most; ++q)
        if (kTables.exponent[q - kPow10Least] != pow10_exponent(q)) return false;
    return true;
}
static_assert(exponents_follow_the_formula());

}  // namespace pow10_wide_detail

inline constexpr std::array<pow10_wide, kPow10Most - kPow10Least + 1> kPow10Wide =
    pow10_wide_detail::kTables.value;

inline const pow10_wide &pow10_significand(int32_t q) { return kPow10Wide[q - kPow10Least]; }

// The 192-bit product m * (high * 2^64 + low) of a significand and a table
// entry, in three words from the lowest: the short product of the fast
// conversions.
struct pow10_product {
    uint64_t w0, w1, w2;
};

[[gnu::always_inline]] inline pow10_product multiply_pow10(uint64_t m, const pow10_wide &p) {
    using u128 = unsigned __int128;
    const u128 low = static_cast<u128>(m) * p.low;
    const u128 high = static_cast<u128>(m) * p.high;
    const u128 middle = (low >> 64) + static_cast<uint64_t>(high);
    return {static_cast<uint64_t>(low), static_cast<uint64_t>(middle),
            static_cast<uint64_t>(high >> 64) + static_cast<uint64_t>(middle >> 64)};
}

}  // namespace korvo::decimal

#endif  // KORVO_SRC_DECIMAL_NEAREST_POW10_H
