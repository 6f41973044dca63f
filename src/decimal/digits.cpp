// Exact digit generation for the real formatters.
#include "decimal/digits.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace korvo::decimal {
namespace {

using u128 = unsigned __int128;

constexpr uint64_t kTen19 = 10000000000000000000ull;

// q := (hi:lo) / d and *rem := the remainder, for hi < d.
inline uint64_t divide_step(uint64_t hi, uint64_t lo, uint64_t d, uint64_t *rem) {
#if defined(__x86_64__)
    uint64_t q, r;
    __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d) : "cc");
    *rem = r;
    return q;
#else
    const u128 n = (static_cast<u128>(hi) << 64) | lo;
    *rem = static_cast<uint64_t>(n % d);
    return static_cast<uint64_t>(n / d);
#endif
}

constexpr auto kDigitPairs = [] {
    struct table {
        char c[200];
    } t{};
    for (int i = 0; i < 100; ++i) {
        t.c[2 * i] = static_cast<char>('0' + i / 10);
        t.c[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

constexpr auto kPowers = [] {
    struct table {
        uint64_t p[20];
    } t{};
    uint64_t v = 1;
    for (int i = 0; i < 20; ++i, v *= 10) t.p[i] = v;
    return t;
}();

// Number of decimal digits of v (1 for 0).
inline int decimal_digits(uint64_t v) {
    int n = 1;
    while (n < 20 && v >= kPowers.p[n]) ++n;
    return n;
}

struct double_bits {
    uint64_t significand; // hidden bit included
    int32_t position;     // absolute bit position of its lowest bit
};

inline double_bits split(double x) {
    const uint64_t b = std::bit_cast<uint64_t>(x);
    const int32_t e = static_cast<int32_t>((b >> 52) & 0x7ff);
    const uint64_t f = b & ((uint64_t{1} << 52) - 1);
    if (e == 0) return {f, 14};
    return {f | (uint64_t{1} << 52), e + 13};
}

} // namespace

void put_chunk_digits(uint64_t v, char *out) {
    // 19 digits: one single digit, then nine pairs from the right.
    for (int i = 17; i >= 1; i -= 2) {
        const unsigned pair = static_cast<unsigned>(v % 100);
        v /= 100;
        out[i] = kDigitPairs.c[2 * pair];
        out[i + 1] = kDigitPairs.c[2 * pair + 1];
    }
    out[0] = static_cast<char>('0' + v);
}

void digit_stream::add_bits(uint64_t m, int32_t position) {
    int32_t i = position >> 6;
    const u128 v = static_cast<u128>(m) << (position & 63);
    u128 s = static_cast<u128>(word_[i]) + static_cast<uint64_t>(v);
    word_[i] = static_cast<uint64_t>(s);
    s = static_cast<u128>(word_[i + 1]) + static_cast<uint64_t>(v >> 64) + static_cast<uint64_t>(s >> 64);
    word_[i + 1] = static_cast<uint64_t>(s);
    uint64_t carry = static_cast<uint64_t>(s >> 64);
    for (i += 2; carry != 0 && i < kWords; ++i) carry = ++word_[i] == 0;
}

void digit_stream::sub_bits(uint64_t m, int32_t position) {
    int32_t i = position >> 6;
    const u128 v = static_cast<u128>(m) << (position & 63);
    const uint64_t low = static_cast<uint64_t>(v), high = static_cast<uint64_t>(v >> 64);
    uint64_t borrow = word_[i] < low;
    word_[i] -= low;
    const uint64_t top = word_[i + 1];
    word_[i + 1] = top - high - borrow;
    borrow = top < high || (top == high && borrow);
    for (i += 2; borrow != 0 && i < kWords; ++i) borrow = word_[i]-- == 0;
}

bool digit_stream::start(double hi, double lo) {
    std::memset(word_, 0, sizeof word_);
    const double_bits h = split(hi), l = split(lo);
    const bool same_sign = std::signbit(hi) == std::signbit(lo);
    if (same_sign) {
        add_bits(h.significand, h.position);
        add_bits(l.significand, l.position);
    } else if (std::bit_cast<uint64_t>(lo) << 1 > std::bit_cast<uint64_t>(hi) << 1) {
        add_bits(l.significand, l.position); // |lo| > |hi|
        sub_bits(h.significand, h.position);
    } else {
        add_bits(h.significand, h.position);
        sub_bits(l.significand, l.position);
    }

    // The integer part, as base-10^19 chunks from the bottom.
    int32_t top = kWords - 1;
    while (top >= kUnits && word_[top] == 0) --top;
    int32_t chunks = 0;
    while (top >= kUnits) {
        uint64_t rem = 0;
        for (int32_t i = top; i >= kUnits; --i) word_[i] = divide_step(rem, word_[i], kTen19, &rem);
        chunk_[chunks++] = rem;
        while (top >= kUnits && word_[top] == 0) --top;
    }
    lowest_nonzero_chunk_ = kMaxChunks;
    for (int32_t i = chunks - 1; i >= 0; --i)
        if (chunk_[i] != 0) lowest_nonzero_chunk_ = i;

    flo_ = 0;
    fhi_ = kUnits - 1;
    while (fhi_ >= 0 && word_[fhi_] == 0) --fhi_;
    while (flo_ <= fhi_ && word_[flo_] == 0) ++flo_;
    if (fhi_ < flo_) flo_ = 0, fhi_ = -1;

    if (chunks > 0) {
        const int t = decimal_digits(chunk_[chunks - 1]);
        exponent_ = kChunkDigits * (chunks - 1) + t - 1;
        put_chunk_digits(chunk_[chunks - 1], digits_);
        pos_ = kChunkDigits - t;
        next_chunk_ = chunks - 2;
        return true;
    }
    next_chunk_ = -1;
    if (fhi_ < flo_) return false;
    // Below 1: skip the zero chunks up to the first significant digit.
    int32_t zero_chunks = 0;
    uint64_t c;
    while ((c = fraction_times_chunk()) == 0) ++zero_chunks;
    const int t = decimal_digits(c);
    exponent_ = -kChunkDigits * zero_chunks - 20 + t;
    put_chunk_digits(c, digits_);
    pos_ = kChunkDigits - t;
    return true;
}

uint64_t digit_stream::fraction_times_chunk() {
    if (fhi_ < flo_) return 0;
    uint64_t carry = 0;
    for (int32_t i = flo_; i <= fhi_; ++i) {
        const u128 p = static_cast<u128>(word_[i]) * kTen19 + carry;
        word_[i] = static_cast<uint64_t>(p);
        carry = static_cast<uint64_t>(p >> 64);
    }
    uint64_t out = 0;
    if (fhi_ == kUnits - 1)
        out = carry;
    else if (carry != 0)
        word_[++fhi_] = carry;
    while (fhi_ >= flo_ && word_[fhi_] == 0) --fhi_;
    while (flo_ <= fhi_ && word_[flo_] == 0) ++flo_;
    if (fhi_ < flo_) flo_ = 0, fhi_ = -1;
    return out;
}

void digit_stream::refill() {
    if (next_chunk_ >= 0)
        put_chunk_digits(chunk_[next_chunk_--], digits_);
    else
        put_chunk_digits(fraction_times_chunk(), digits_);
    pos_ = 0;
}

bool digit_stream::rest_is_zero() const {
    for (int32_t i = pos_; i < kChunkDigits; ++i)
        if (digits_[i] != '0') return false;
    if (lowest_nonzero_chunk_ <= next_chunk_) return false;
    return fhi_ < flo_;
}

} // namespace korvo::decimal
