// Exact digit generation for the real formatters.
#include "decimal/digits.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "decimal/freal.h"

namespace korvo::decimal {
namespace {

using u128 = unsigned __int128;

constexpr uint64_t kTen18 = 1000000000000000000ull;
constexpr uint64_t kTen19 = 10 * kTen18;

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

// floor(n * log10 2), exact for |n| < 1100.
inline int32_t floor_log10_pow2(int32_t n) { return (n * 78913) >> 18; }

struct double_bits {
    uint64_t significand;  // hidden bit included
    int32_t position;      // absolute bit position of its lowest bit
};

inline double_bits split(double x) {
    const uint64_t b = std::bit_cast<uint64_t>(x);
    const int32_t e = static_cast<int32_t>((b >> 52) & 0x7ff);
    const uint64_t f = b & ((uint64_t{1} << 52) - 1);
    if (e == 0) return {f, 14};
    return {f | (uint64_t{1} << 52), e + 13};
}

// Writes the 19 decimal digits of v < 10^19, leading zeros included.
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

}  // namespace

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
    const double_bits h = split(hi), l = split(lo);
    const bool has_lo = (std::bit_cast<uint64_t>(lo) << 1) != 0;
    // Clear only the words the two parts reach (a carry goes at most two
    // words above a part), and the integer words below them.
    const int32_t hw = h.position >> 6;
    int32_t first = hw, last = hw + 2;
    if (has_lo) {
        first = std::min(first, l.position >> 6);
        last = std::max(last, (l.position >> 6) + 2);
        for (int32_t i = first; i <= last; ++i) word_[i] = 0;
    } else {
        word_[hw] = word_[hw + 1] = word_[hw + 2] = 0;
    }
    for (int32_t i = kUnits; i < first; ++i) word_[i] = 0;

    if (!has_lo || std::signbit(hi) == std::signbit(lo)) {
        add_bits(h.significand, h.position);
        if (has_lo) add_bits(l.significand, l.position);
    } else if (std::bit_cast<uint64_t>(lo) << 1 > std::bit_cast<uint64_t>(hi) << 1) {
        add_bits(l.significand, l.position);  // |lo| > |hi|
        sub_bits(h.significand, h.position);
    } else {
        add_bits(h.significand, h.position);
        sub_bits(l.significand, l.position);
    }

    top_ = last;
    while (top_ >= kUnits && word_[top_] == 0) --top_;
    flo_ = first;
    fhi_ = std::min(last, kUnits - 1);
    while (fhi_ >= flo_ && word_[fhi_] == 0) --fhi_;
    while (flo_ <= fhi_ && word_[flo_] == 0) ++flo_;
    if (fhi_ < flo_) flo_ = 0, fhi_ = -1;

    if (top_ >= kUnits) {
        // At least 1: E from the bit length and one comparison.
        int32_t e = floor_log10_pow2(64 * (top_ - kUnits) + std::bit_width(word_[top_]) - 1);
        if (e + 1 < kTenPowerCount) {
            const packed_freal &p = ten_power[e + 1];
            bool below = top_ < p.highest;
            if (top_ == p.highest) {
                below = false;
                for (int32_t i = top_; i >= p.lowest; --i) {
                    const uint64_t pw = p.words[i - p.lowest];
                    if (word_[i] != pw) {
                        below = word_[i] < pw;
                        break;
                    }
                }
            }
            if (!below) ++e;
        }
        exponent_ = e;
        put_chunk_digits(integer_chunk(e / kChunkDigits), digits_);
        pos_ = kChunkDigits - (e % kChunkDigits + 1);
        next_chunk_ = e / kChunkDigits - 1;
        return true;
    }
    next_chunk_ = -1;
    if (fhi_ < flo_) return false;

    // Below 1: with 2^n <= value < 2^(n+1), E is low or low + 1; bring the
    // value to [0.1, 10) and take its first 18 or 19 digits.
    const int32_t low = floor_log10_pow2(64 * (fhi_ - kUnits) + std::bit_width(word_[fhi_]) - 1);
    scale_fraction_up(-low - 1);
    const uint64_t units = top_ >= kUnits ? word_[kUnits] : 0;
    top_ = kUnits - 1;
    const uint64_t c = units * kTen18 + fraction_times(kTen18);
    const int t = decimal_digits(c);
    exponent_ = low + 1 - (kChunkDigits - t);
    put_chunk_digits(c, digits_);
    pos_ = kChunkDigits - t;
    return true;
}

// Chunk i of the integer part, the digits at 10^(19i) to 10^(19i + 18): the
// integer part is below 10^(19(i+1)) and keeps its remainder modulo 10^(19i).
uint64_t digit_stream::integer_chunk(int32_t i) {
    if (top_ < kUnits) return 0;
    if (i == 0) {
        const uint64_t c = word_[kUnits];
        top_ = kUnits - 1;
        return c;
    }
    const packed_freal &p = ten_power[kChunkDigits * i];
    const int32_t lo = p.lowest, hi = p.highest;
    if (top_ < hi) return 0;
    auto x = [&](int32_t j) { return j >= kUnits && j <= top_ ? word_[j] : uint64_t{0}; };
    auto pw = [&](int32_t j) { return j >= lo ? p.words[j - lo] : uint64_t{0}; };

    // The quotient estimate from the top words of both, normalised, is at
    // most two above the true quotient.
    const int s = std::countl_zero(pw(hi));
    const uint64_t v1 = s ? (pw(hi) << s) | (pw(hi - 1) >> (64 - s)) : pw(hi);
    const uint64_t u0 = s ? (x(hi + 1) << s) | (x(hi) >> (64 - s)) : x(hi + 1);
    const uint64_t u1 = s ? (x(hi) << s) | (x(hi - 1) >> (64 - s)) : x(hi);
    uint64_t q = ~uint64_t{0}, rem;
    if (u0 < v1) q = divide_step(u0, u1, v1, &rem);

    // x := x - q * 10^(19i); while that is negative, add the power back.
    uint64_t carry = 0, borrow = 0;
    for (int32_t j = lo; j <= hi; ++j) {
        const u128 prod = static_cast<u128>(q) * pw(j) + carry;
        carry = static_cast<uint64_t>(prod >> 64);
        const u128 t = static_cast<u128>(x(j)) - static_cast<uint64_t>(prod) - borrow;
        word_[j] = static_cast<uint64_t>(t);
        borrow = static_cast<uint64_t>(t >> 64) != 0;
    }
    const u128 t = static_cast<u128>(x(hi + 1)) - carry - borrow;
    word_[hi + 1] = static_cast<uint64_t>(t);
    bool negative = static_cast<uint64_t>(t >> 64) != 0;
    while (negative) {
        --q;
        uint64_t c = 0;
        for (int32_t j = lo; j <= hi; ++j) {
            const u128 sum = static_cast<u128>(word_[j]) + pw(j) + c;
            word_[j] = static_cast<uint64_t>(sum);
            c = static_cast<uint64_t>(sum >> 64);
        }
        // Back to a non-negative value exactly when the top word carries out.
        const uint64_t before = word_[hi + 1];
        word_[hi + 1] = before + c;
        negative = !(c != 0 && before == ~uint64_t{0});
    }
    top_ = hi + 1;
    while (top_ >= kUnits && word_[top_] == 0) --top_;
    return q;
}

// Multiplies the fraction by m < 2^64 and returns the integer part produced.
uint64_t digit_stream::fraction_times(uint64_t m) {
    if (fhi_ < flo_) return 0;
    uint64_t carry = 0;
    for (int32_t i = flo_; i <= fhi_; ++i) {
        const u128 p = static_cast<u128>(word_[i]) * m + carry;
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

// value := value * 10^k for a value below 1 whose product stays below 10.
void digit_stream::scale_fraction_up(int32_t k) {
    if (k > 0 && k < 20) {  // one word: a single pass
        word_[kUnits] = fraction_times(kPowers.p[k]);
        top_ = word_[kUnits] != 0 ? kUnits : kUnits - 1;
        return;
    }
    while (k > 0) {
        const int32_t step = std::min(k, kLargestScale);
        k -= step;
        const packed_freal &p = ten_power[step];
        // Every partial sum is at most the product, which lies below 10, so
        // the words from the lowest product word to the units word suffice.
        const int32_t from = flo_ + p.lowest - kUnits;
        uint64_t out[kWords];
        for (int32_t j = from; j <= kUnits; ++j) out[j] = 0;
        for (int32_t i = flo_; i <= fhi_; ++i) {
            if (word_[i] == 0) continue;
            uint64_t carry = 0;
            int32_t j = i + p.lowest - kUnits;
            for (int32_t n = 0; n <= p.highest - p.lowest; ++n, ++j) {
                const u128 t = static_cast<u128>(word_[i]) * p.words[n] + out[j] + carry;
                out[j] = static_cast<uint64_t>(t);
                carry = static_cast<uint64_t>(t >> 64);
            }
            for (; carry != 0; ++j) {
                const u128 t = static_cast<u128>(out[j]) + carry;
                out[j] = static_cast<uint64_t>(t);
                carry = static_cast<uint64_t>(t >> 64);
            }
        }
        for (int32_t j = from; j <= kUnits; ++j) word_[j] = out[j];
        top_ = word_[kUnits] != 0 ? kUnits : kUnits - 1;
        flo_ = from;
        fhi_ = kUnits - 1;
        while (fhi_ >= flo_ && word_[fhi_] == 0) --fhi_;
        while (flo_ <= fhi_ && word_[flo_] == 0) ++flo_;
        if (fhi_ < flo_) flo_ = 0, fhi_ = -1;
    }
}

void digit_stream::refill() {
    if (next_chunk_ >= 0)
        put_chunk_digits(integer_chunk(next_chunk_--), digits_);
    else
        put_chunk_digits(fraction_times(kTen19), digits_);
    pos_ = 0;
}

void digit_stream::take(char *out, int64_t n) {
    while (n > 0) {
        if (pos_ == kChunkDigits) refill();
        const int64_t c = std::min<int64_t>(n, kChunkDigits - pos_);
        std::memcpy(out, digits_ + pos_, c);
        pos_ += static_cast<int32_t>(c);
        out += c;
        n -= c;
    }
}

bool digit_stream::rest_is_zero() const {
    for (int32_t i = pos_; i < kChunkDigits; ++i)
        if (digits_[i] != '0') return false;
    return top_ < kUnits && fhi_ < flo_;
}

}  // namespace korvo::decimal
