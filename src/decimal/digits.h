// Exact decimal digits of a double-double magnitude, from the first
// significant digit down, without any rounding.
//
// The value is held as a binary fixed-point number (bit i of word k weighs
// 2^(64k + i - 1088), as in an extended real).  The integer part is turned
// into base-10^19 chunks once, by division; the fraction yields 19 digits per
// multiplication by 10^19.  Every digit and the test of the remainder are
// exact, at every position.
#ifndef KORVO_DECIMAL_DIGITS_H
#define KORVO_DECIMAL_DIGITS_H

#include <cstdint>

namespace korvo::decimal {

class digit_stream {
public:
    // Loads |hi + lo| (both finite) and finds its decimal exponent.  Returns
    // false when the magnitude is zero; the stream is then unusable.
    bool start(double hi, double lo);

    // E with 10^E <= value < 10^(E+1).
    int32_t exponent() const { return exponent_; }

    // The digit at the next position, starting at E and going down; zeros
    // once the expansion has ended.
    int next() {
        if (pos_ == kChunkDigits) refill();
        return digits_[pos_++] - '0';
    }

    // True when every digit after those taken is zero.
    bool rest_is_zero() const;

private:
    static constexpr int kChunkDigits = 19;
    static constexpr int kWords = 35;     // one spare word above the top of an extended real
    static constexpr int kUnits = 17;     // index of the units word
    static constexpr int kMaxChunks = 18; // 10^(19*18) exceeds every loaded value

    void refill();
    uint64_t fraction_times_chunk();
    void add_bits(uint64_t m, int32_t position);
    void sub_bits(uint64_t m, int32_t position);

    uint64_t word_[kWords];
    uint64_t chunk_[kMaxChunks]; // integer part in base 10^19, chunk_[0] lowest
    int32_t next_chunk_ = -1;    // integer chunks 0..next_chunk_ are still to come
    int32_t lowest_nonzero_chunk_ = kMaxChunks;
    int32_t flo_ = 0, fhi_ = -1; // nonzero fraction words lie in [flo_, fhi_]
    char digits_[kChunkDigits];
    int32_t pos_ = kChunkDigits;
    int32_t exponent_ = 0;
};

// Writes the 19 decimal digits of v < 10^19, leading zeros included.
void put_chunk_digits(uint64_t v, char *out);

} // namespace korvo::decimal

#endif // KORVO_DECIMAL_DIGITS_H
