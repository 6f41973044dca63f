// Powers of ten 10^q, q = -360..308, as 128-bit significands truncated
// toward zero: 10^q = (high * 2^64 + low + f) * 2^exponent with 0 <= f < 1
// and bit 63 of high set.  `exact` marks the entries with f = 0.  The table
// is computed at compile time: 5^q exactly for q >= 0, and floor(2^1024 / 5^m)
// by repeated exact division by 5 for q = -m.
#ifndef KORVO_DECIMAL_ATODD_POW10_H
#define KORVO_DECIMAL_ATODD_POW10_H

#include <array>
#include <cstdint>

namespace korvo::decimal {

struct pow10_128 {
    uint64_t high;
    uint64_t low;
    int32_t exponent;
    bool exact;
};

constexpr int pow10_min = -360;
constexpr int pow10_max = 308;

namespace pow10_detail {

constexpr int limbs = 16; // 1024 bits: 2^1024 / 5^360 still has over 180 bits

struct wide {
    std::array<uint64_t, limbs> w{}; // little-endian limbs
};

constexpr int bit_length(const wide &x) {
    for (int i = limbs - 1; i >= 0; --i)
        if (x.w[i] != 0) {
            int b = 63;
            while (((x.w[i] >> b) & 1) == 0) --b;
            return 64 * i + b + 1;
        }
    return 0;
}

constexpr uint64_t bits_at(const wide &x, int pos) { // 64 bits from bit pos upward
    uint64_t r = 0;
    for (int i = 0; i < 64; ++i) {
        const int p = pos + i;
        if (p >= 0 && p < 64 * limbs && ((x.w[p / 64] >> (p % 64)) & 1)) r |= uint64_t{1} << i;
    }
    return r;
}

constexpr bool any_below(const wide &x, int pos) {
    for (int p = 0; p < pos && p < 64 * limbs; ++p)
        if ((x.w[p / 64] >> (p % 64)) & 1) return true;
    return false;
}

constexpr pow10_128 top_bits(const wide &x, int scale) { // value x * 2^scale
    const int b = bit_length(x);
    const int low_pos = b - 128;
    return pow10_128{bits_at(x, low_pos + 64), bits_at(x, low_pos), scale + low_pos, !any_below(x, low_pos)};
}

constexpr std::array<pow10_128, pow10_max - pow10_min + 1> make_table() {
    std::array<pow10_128, pow10_max - pow10_min + 1> table{};
    wide five{}; // 5^q
    five.w[0] = 1;
    for (int q = 0; q <= pow10_max; ++q) {
        table[q - pow10_min] = top_bits(five, q);
        unsigned __int128 carry = 0;
        for (auto &limb : five.w) {
            const unsigned __int128 t = static_cast<unsigned __int128>(limb) * 5 + carry;
            limb = static_cast<uint64_t>(t);
            carry = t >> 64;
        }
    }
    wide inverse{}; // floor(2^1024 / 5^m)
    for (auto &limb : inverse.w) limb = ~uint64_t{0}; // 2^1024 - 1: same floor for m >= 1
    for (int m = 1; m <= -pow10_min; ++m) {
        unsigned __int128 rest = 0;
        for (int i = limbs - 1; i >= 0; --i) {
            const unsigned __int128 t = rest << 64 | inverse.w[i];
            inverse.w[i] = static_cast<uint64_t>(t / 5);
            rest = t % 5;
        }
        pow10_128 entry = top_bits(inverse, -1024 - m);
        entry.exact = false; // 5^-m is never a finite binary fraction
        table[-m - pow10_min] = entry;
    }
    return table;
}

} // namespace pow10_detail

inline constexpr std::array<pow10_128, pow10_max - pow10_min + 1> pow10_table = pow10_detail::make_table();

inline const pow10_128 &pow10_entry(int q) { return pow10_table[q - pow10_min]; }

} // namespace korvo::decimal

#endif
