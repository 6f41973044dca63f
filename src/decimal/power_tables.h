// Compile-time construction of the exact powers of ten: a small
// fixed-width big integer in constexpr arithmetic, the 310 powers 10^0 to
// 10^309 in the word layout of an extended real, and the 64-bit truncated
// significands of 10^(2^i) and 10^(-2^i).
#ifndef KORVO_DECIMAL_POWER_TABLES_H
#define KORVO_DECIMAL_POWER_TABLES_H

#include <array>
#include <cstdint>

#include "decimal/freal.h"

namespace korvo::decimal::power_tables {

// An unsigned integer of kWords words, word 0 lowest.
struct big {
    std::array<uint64_t, kWords> w{};
};

constexpr int32_t bit_length(const big &x) {
    for (int32_t k = kWords - 1; k >= 0; --k)
        if (x.w[k] != 0) return 64 * k + 64 - __builtin_clzll(x.w[k]);
    return 0;
}

constexpr void multiply_small(big &x, uint64_t m) {
    uint64_t carry = 0;
    for (auto &word : x.w) {
        const unsigned __int128 t = static_cast<unsigned __int128>(word) * m + carry;
        word = static_cast<uint64_t>(t);
        carry = static_cast<uint64_t>(t >> 64);
    }
}

constexpr bool less(const big &a, const big &b) {
    for (int32_t k = kWords - 1; k >= 0; --k)
        if (a.w[k] != b.w[k]) return a.w[k] < b.w[k];
    return false;
}

constexpr void subtract(big &a, const big &b) {
    uint64_t borrow = 0;
    for (int32_t k = 0; k < kWords; ++k) {
        const uint64_t t = a.w[k] - b.w[k];
        const uint64_t next = (a.w[k] < b.w[k]) | (t < borrow);
        a.w[k] = t - borrow;
        borrow = next;
    }
}

constexpr void double_it(big &a) {
    for (int32_t k = kWords - 1; k > 0; --k) a.w[k] = (a.w[k] << 1) | (a.w[k - 1] >> 63);
    a.w[0] <<= 1;
}

constexpr bool bit(const big &x, int32_t p) { return (x.w[p / 64] >> (p % 64)) & 1; }

// The 64 bits of x from position p upward (p + 64 <= bit_length region).
constexpr uint64_t bits_from(const big &x, int32_t p) {
    uint64_t r = 0;
    for (int32_t i = 63; i >= 0; --i) r = (r << 1) | (p + i >= 0 && bit(x, p + i) ? 1 : 0);
    return r;
}

// 10^k as a freal's words: the integer sits from the units word up, so 10^k
// occupies word indices 17.. and is stored here from index 0.
struct power {
    big value;  // 10^k
    int32_t lowest;
    int32_t highest;
};

constexpr std::array<power, kTenPowerCount> make_powers() {
    std::array<power, kTenPowerCount> table{};
    big x{};
    x.w[0] = 1;
    for (int32_t k = 0; k < kTenPowerCount; ++k) {
        if (k > 0) multiply_small(x, 10);
        int32_t lo = 0;
        while (x.w[lo] == 0) ++lo;
        table[k] = power{x, kUnitsWord + lo, kUnitsWord + (bit_length(x) - 1) / 64};
    }
    return table;
}

inline constexpr std::array<power, kTenPowerCount> powers = make_powers();

// The stored (nonzero-span) words of 10^K: word 0 is the one at index lowest.
template <int32_t K>
inline constexpr auto iten_power = [] {
    constexpr power p = powers[K];
    std::array<uint64_t, p.highest - p.lowest + 1> words{};
    for (int32_t i = 0; i < p.highest - p.lowest + 1; ++i) words[i] = p.value.w[p.lowest - kUnitsWord + i];
    return words;
}();

template <int32_t... K>
constexpr std::array<packed_freal, sizeof...(K)> make_ten_power(std::integer_sequence<int32_t, K...>) {
    return {packed_freal{1, powers[K].lowest, powers[K].highest, iten_power<K>.data()}...};
}

// 10^(2^i) truncated to a 64-bit significand with its top bit set.
constexpr ext_double positive_power(int32_t i) {
    const big &x = powers[1 << i].value;
    const int32_t n = bit_length(x);
    return ext_double{bits_from(x, n - 64), n - 64};
}

// 10^(-2^i) truncated: floor(2^(n + 63) / 10^(2^i)) with n the bit length of
// 10^(2^i), a 64-bit quotient with its top bit set, times 2^-(n + 63).
constexpr ext_double negative_power(int32_t i) {
    const big &p = powers[1 << i].value;
    const int32_t n = bit_length(p);
    big r{};
    r.w[(n - 1) / 64] = uint64_t{1} << ((n - 1) % 64);  // 2^(n-1) < p
    uint64_t q = 0;
    for (int32_t step = 0; step < 64; ++step) {
        double_it(r);
        q <<= 1;
        if (!less(r, p)) {
            subtract(r, p);
            q |= 1;
        }
    }
    return ext_double{q, -(n + 63)};
}

template <int32_t... I>
constexpr std::array<ext_double, sizeof...(I)> make_ext(bool negative, std::integer_sequence<int32_t, I...>) {
    return {(negative ? negative_power(I) : positive_power(I))...};
}

}  // namespace korvo::decimal::power_tables

#endif  // KORVO_DECIMAL_POWER_TABLES_H
