// A small unsigned big integer for the exact route of the decimal-to-binary
// conversion: little-endian 64-bit limbs in a fixed array, sized for the
// largest operand that route forms (see atodd_exact.cpp).
#ifndef KORVO_DECIMAL_ATODD_BIGINT_H
#define KORVO_DECIMAL_ATODD_BIGINT_H

#include <bit>
#include <cstdint>
#include <cstdlib>

namespace korvo::decimal {

// Does in-place arithmetic on a value kept in normal form: the top limb in use is nonzero, and
// zero has no limbs at all. Operations that may leave zero limbs on top end in trim(), and
// compare() and bit_length() rely on that. Growth past the capacity aborts instead of writing out
// of bounds. In the exact route, multiply_add() builds operands, shift_left() aligns them, and
// bits_from(), compare() and subtract() carry out the division.
class bigint {
public:
    static constexpr int capacity = 96;

    bigint() = default;
    explicit bigint(uint64_t v) {
        if (v != 0) limb_[size_++] = v;
    }

    bool is_zero() const { return size_ == 0; }
    int size() const { return size_; }
    // Reads past the top give zero, so callers can mix operands of different lengths without
    // touching unset storage.
    uint64_t limb(int i) const { return i < size_ ? limb_[i] : 0; }

    int bit_length() const {
        // With two limbs and a top limb of 1, this is 64 + 64 - 63 = 65.
        return size_ == 0 ? 0 : 64 * (size_ - 1) + 64 - std::countl_zero(limb_[size_ - 1]);
    }

    // this := this * m + add
    void multiply_add(uint64_t m, uint64_t add) {
        // The carry stays below 2^64, since (2^64 - 1)^2 + 2^64 - 1 is less than 2^128. On a zero
        // value the loop is skipped and add becomes the value.
        unsigned __int128 carry = add;
        for (int i = 0; i < size_; ++i) {
            const unsigned __int128 t = static_cast<unsigned __int128>(limb_[i]) * m + carry;
            limb_[i] = static_cast<uint64_t>(t);
            carry = t >> 64;
        }
        if (carry != 0) push(static_cast<uint64_t>(carry));
        trim();
    }

    void shift_left(int bits) {
        if (size_ == 0 || bits == 0) return;
        const int words = bits / 64;
        const int rest = bits % 64;
        // Demands a spare limb for the bits shifted out, even if trim() drops it afterwards.
        if (size_ + words + 1 > capacity) std::abort();
        // Handled apart because a shift by 64 - rest = 64 would be undefined.
        if (rest == 0) {
            limb_[size_ + words] = 0;
            for (int i = size_ - 1; i >= 0; --i) limb_[i + words] = limb_[i];
        } else {
            limb_[size_ + words] = limb_[size_ - 1] >> (64 - rest);
            // Runs from the top down, as the move is in place and would otherwise overwrite limbs
            // still to be read.
            for (int i = size_ - 1; i > 0; --i) limb_[i + words] = limb_[i] << rest | limb_[i - 1] >> (64 - rest);
            limb_[words] = limb_[0] << rest;
        }
        for (int i = 0; i < words; ++i) limb_[i] = 0;
        size_ += words + 1;
        trim();
    }

    // 128 bits of the value from bit `pos` upward (pos may be negative).
    unsigned __int128 bits_from(int pos) const {
        unsigned __int128 r = 0;
        for (int b = 0; b < 128; b += 64) {
            const int p = pos + b;
            uint64_t part;
            if (p >= 0) {
                const int i = p / 64, s = p % 64;
                part = s == 0 ? limb(i) : limb(i) >> s | limb(i + 1) << (64 - s);
            } else if (p > -64) {
                // For pos = -10 the low half is limb 0 shifted left by 10, and the high half
                // starts at bit 54.
                part = limb(0) << -p;
            } else {
                part = 0;
            }
            r |= static_cast<unsigned __int128>(part) << b;
        }
        return r;
    }

    friend int compare(const bigint &a, const bigint &b) {
        if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
        for (int i = a.size_ - 1; i >= 0; --i)
            if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i] ? -1 : 1;
        return 0;
    }

    // this := this - b, b <= this
    void subtract(const bigint &b) {
        uint64_t borrow = 0;
        for (int i = 0; i < size_; ++i) {
            const uint64_t bi = b.limb(i);
            const uint64_t d = limb_[i] - bi - borrow;
            // The old limb is needed here, so it is overwritten only afterwards.
            borrow = (limb_[i] < bi || (limb_[i] == bi && borrow)) ? 1 : 0;
            limb_[i] = d;
        }
        trim();
    }

    // this := this + b
    void add(const bigint &b) {
        const int n = size_ > b.size_ ? size_ : b.size_;
        if (n + 1 > capacity) std::abort();
        // Limbs above the old size hold leftovers or nothing, so they are cleared before being
        // summed.
        for (int i = size_; i < n; ++i) limb_[i] = 0;
        size_ = n;
        uint64_t carry = 0;
        for (int i = 0; i < n; ++i) {
            const unsigned __int128 t = static_cast<unsigned __int128>(limb_[i]) + b.limb(i) + carry;
            limb_[i] = static_cast<uint64_t>(t);
            carry = static_cast<uint64_t>(t >> 64);
        }
        // No trim is needed: a top limb that wraps to zero leaves a carry to go above it.
        if (carry != 0) push(carry);
    }

private:
    void push(uint64_t v) {
        if (size_ >= capacity) std::abort();
        limb_[size_++] = v;
    }
    void trim() {
        while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
    }

    int size_ = 0;
    // Only the first size_ limbs are meaningful; the rest are never initialized.
    uint64_t limb_[capacity];
};

} // namespace korvo::decimal

#endif
