// Rounding an exact real value (a double-double and the sign of what lies
// beyond it) to the item's precision in a ROUND mode, on bit patterns, so
// that the caller's floating-point rounding mode plays no part.
#ifndef KORVO_FORMAT_READ_ROUNDING_H
#define KORVO_FORMAT_READ_ROUNDING_H

#include <cfenv>
#include <cstdint>

namespace korvo::format {

// The ROUND codes of the I/O context.
enum : int32_t {
    round_processor = 0,
    round_up = 1,
    round_down = 2,
    round_zero = 3,
    round_nearest = 4,
    round_compatible = 5,
};

// The direction in which the magnitude of a value is rounded.
enum class magnitude_direction { nearest_even, nearest_away, up, down };

constexpr magnitude_direction direction_of(int32_t code, bool negative) {
    switch (code) {
        case round_up:
            return negative ? magnitude_direction::down : magnitude_direction::up;
        case round_down:
            return negative ? magnitude_direction::up : magnitude_direction::down;
        case round_zero:
            return magnitude_direction::down;
        case round_compatible:
            return magnitude_direction::nearest_away;
        default:
            return magnitude_direction::nearest_even;
    }
}

// The floating-point environment rounds to nearest while this lives (the
// exact conversion's arithmetic assumes it), and is given back after.
class nearest_environment {
  public:
    nearest_environment() : saved_(std::fegetround()) {
        if (saved_ != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    }
    ~nearest_environment() {
        if (saved_ != FE_TONEAREST) std::fesetround(saved_);
    }
    nearest_environment(const nearest_environment &) = delete;
    nearest_environment &operator=(const nearest_environment &) = delete;

  private:
    int saved_;
};

// The double of a pair (hi, lo) stepped by the exact conversion for the
// directed or compatible ROUND code: hi, or its neighbour on the side that
// lo and the mode say.
double round_pair_to_double(const double pair[2], int32_t code);

// The single nearest in `dir` to the magnitude x = hi + lo + r (hi >= 0
// finite, |lo| at most half a unit of hi, r a rest far below lo's unit of
// which only the sign `rest` is known), as a bit pattern; magnitudes beyond
// the largest single give the infinity (or the largest single when rounded
// down).  When the result depends on a rest whose sign is not known (hi is
// halfway between two singles and lo is zero), *tie_unknown is set, if
// given.
uint32_t single_bits_of_magnitude(double hi, double lo, int rest, magnitude_direction dir, bool *tie_unknown);

}  // namespace korvo::format

#endif  // KORVO_FORMAT_READ_ROUNDING_H
