// Exact decimal digits of a double-double magnitude, from the first
// significant digit down, without any rounding.
//
// The value is held as a binary fixed-point number (bit i of word k weighs
// 2^(64k + i - 1088), as in an extended real).  The integer part gives up 19
// digits per step: one quotient word by the exact power 10^(19i), estimated
// from the top words and corrected, and one multiply-subtract of that power.
// The fraction gives 19 digits per multiplication by 10^19; a value below 1
// is first brought to [0.1, 10) by one product with an exact power of ten.
// Every digit and the test of the remainder are exact, at every position.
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

    // The next n digits as characters.
    void take(char *out, int64_t n);

    // True when every digit after those taken is zero.
    bool rest_is_zero() const;

  private:
    static constexpr int kChunkDigits = 19;
    static constexpr int kWords = 35;  // one spare word above the top of an extended real
    static constexpr int kUnits = 17;  // index of the units word

    void refill();
    uint64_t integer_chunk(int32_t i);
    uint64_t fraction_times(uint64_t m);
    void scale_fraction_up(int32_t k);
    void add_bits(uint64_t m, int32_t position);
    void sub_bits(uint64_t m, int32_t position);

    uint64_t word_[kWords];
    int32_t top_ = -1;            // highest nonzero integer word, below kUnits when none
    int32_t next_chunk_ = -1;     // integer chunks next_chunk_..0 (of 19 digits) are still to come
    int32_t flo_ = 0, fhi_ = -1;  // nonzero fraction words lie in [flo_, fhi_]
    char digits_[kChunkDigits];
    int32_t pos_ = kChunkDigits;
    int32_t exponent_ = 0;
};

}  // namespace korvo::decimal

#endif  // KORVO_DECIMAL_DIGITS_H
