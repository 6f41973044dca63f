// The tables of the natural logarithm behind __TAVf2003_log10d:
// L = ln(1 + j/64) for j = 0..64, split into a lead that is a multiple of
// 2^-24 and a tail rounded to a double.  Computed at compile time in 192-bit
// fixed point from ln(1 + j/64) = 2 atanh(j / (128 + j)).
#include <array>
#include <cstdint>

#include "korvo/decimal.h"

namespace {

using u128 = unsigned __int128;

// X / 2^192 in four words, word 0 lowest.
struct fixed {
    std::array<uint64_t, 4> w{};
};

constexpr fixed ratio(uint64_t num, uint64_t den) {  // num / den, num < den
    fixed r{};
    u128 rem = num;
    for (int k = 2; k >= 0; --k) {
        const u128 cur = rem << 64;
        r.w[k] = static_cast<uint64_t>(cur / den);
        rem = cur % den;
    }
    return r;
}

constexpr void multiply(fixed &x, uint64_t m) {
    uint64_t carry = 0;
    for (auto &word : x.w) {
        const u128 t = u128{word} * m + carry;
        word = static_cast<uint64_t>(t);
        carry = static_cast<uint64_t>(t >> 64);
    }
}

constexpr void divide(fixed &x, uint64_t d) {
    u128 rem = 0;
    for (int k = 3; k >= 0; --k) {
        const u128 cur = (rem << 64) | x.w[k];
        x.w[k] = static_cast<uint64_t>(cur / d);
        rem = cur % d;
    }
}

constexpr void add(fixed &x, const fixed &y) {
    uint64_t carry = 0;
    for (int k = 0; k < 4; ++k) {
        const u128 t = u128{x.w[k]} + y.w[k] + carry;
        x.w[k] = static_cast<uint64_t>(t);
        carry = static_cast<uint64_t>(t >> 64);
    }
}

constexpr bool is_zero(const fixed &x) { return (x.w[0] | x.w[1] | x.w[2] | x.w[3]) == 0; }

constexpr fixed ln_one_plus(int j) {  // ln(1 + j/64) to within a few 2^-192
    fixed sum{};
    if (j == 0) return sum;
    const uint64_t den = 128 + static_cast<uint64_t>(j);
    fixed power = ratio(static_cast<uint64_t>(j), den);  // t^(2n+1)
    for (uint64_t n = 0; !is_zero(power); ++n) {
        fixed term = power;
        divide(term, 2 * n + 1);
        add(sum, term);
        multiply(power, static_cast<uint64_t>(j * j));
        divide(power, den * den);
    }
    multiply(sum, 2);
    return sum;
}

constexpr double power_of_two(int e) {
    double r = 1.0;
    for (; e > 0; --e) r *= 2.0;
    for (; e < 0; ++e) r *= 0.5;
    return r;
}

// The value X * 2^(scale) of an integer X below 2^192 (words 0..2), rounded
// to the nearest double, ties to even.
constexpr double to_double(const fixed &x, int scale) {
    int length = 0;
    for (int k = 2; k >= 0 && length == 0; --k)
        if (x.w[k] != 0) length = 64 * k + 64 - __builtin_clzll(x.w[k]);
    if (length == 0) return 0.0;
    auto bit = [&](int p) { return p >= 0 && ((x.w[p / 64] >> (p % 64)) & 1); };
    const int low = length > 53 ? length - 53 : 0;
    uint64_t m = 0;
    for (int p = length - 1; p >= low; --p) m = (m << 1) | (bit(p) ? 1 : 0);
    if (low > 0 && bit(low - 1)) {
        bool sticky = false;
        for (int p = 0; p < low - 1; ++p) sticky = sticky || bit(p);
        if (sticky || (m & 1)) ++m;
    }
    return static_cast<double>(m) * power_of_two(low + scale);
}

struct split {
    std::array<double, 65> lead{};
    std::array<double, 65> tail{};
};

constexpr split make_tables() {
    split s{};
    for (int j = 0; j <= 64; ++j) {
        fixed l = ln_one_plus(j);  // below 1: word 3 is zero
        const uint64_t lead = l.w[2] >> 40;  // L truncated to a multiple of 2^-24
        s.lead[j] = static_cast<double>(lead) * power_of_two(-24);
        l.w[2] &= (uint64_t{1} << 40) - 1;
        s.tail[j] = to_double(l, -192);
    }
    return s;
}

constexpr split kTables = make_tables();

}  // namespace

extern "C" {

#define KORVO_ROW(t, i) t[i], t[i + 1], t[i + 2], t[i + 3], t[i + 4], t[i + 5], t[i + 6], t[i + 7]
#define KORVO_TABLE(t)                                                                                     \
    KORVO_ROW(t, 0), KORVO_ROW(t, 8), KORVO_ROW(t, 16), KORVO_ROW(t, 24), KORVO_ROW(t, 32), KORVO_ROW(t, 40), \
        KORVO_ROW(t, 48), KORVO_ROW(t, 56), t[64]

constinit const double __TAVf2003_ln_lead_table[65] = {KORVO_TABLE(kTables.lead)};
constinit const double __TAVf2003_ln_tail_table[65] = {KORVO_TABLE(kTables.tail)};

#undef KORVO_TABLE
#undef KORVO_ROW
}
