// Bit-pattern access to doubles and floats for the NEAREST family, the
// binary exponent and the power-of-two scaling.
#ifndef KORVO_DECIMAL_NEAREST_BITS_H
#define KORVO_DECIMAL_NEAREST_BITS_H

#include <bit>
#include <cstdint>

namespace korvo::decimal {

constexpr uint64_t double_sign_bit = 0x8000000000000000u;
constexpr uint64_t double_exponent_mask = 0x7FF0000000000000u;
constexpr uint64_t double_fraction_mask = 0x000FFFFFFFFFFFFFu;
constexpr uint32_t float_sign_bit = 0x80000000u;
constexpr uint32_t float_exponent_mask = 0x7F800000u;

inline uint64_t bits_of(double x) { return std::bit_cast<uint64_t>(x); }
inline double double_of(uint64_t b) { return std::bit_cast<double>(b); }
inline uint32_t bits_of(float x) { return std::bit_cast<uint32_t>(x); }
inline float float_of(uint32_t b) { return std::bit_cast<float>(b); }

} // namespace korvo::decimal

#endif
