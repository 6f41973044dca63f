// What the F and E formatters share: the sign, the rounding decision on the
// exact remainder, the work area of a sink field and its delivery.
#ifndef KORVO_DECIMAL_DD_FORMAT_FIELD_H
#define KORVO_DECIMAL_DD_FORMAT_FIELD_H

#include <cstdint>

#include "decimal/digits.h"
#include "korvo/records.h"

namespace korvo::decimal {

enum : uint32_t { kRoundUp = 1, kRoundDown = 2, kRoundZero = 3, kRoundCompatible = 5 };
enum : uint32_t { kSignPlus = 0 };

// The exponent field of hi is all ones.
bool is_inf_or_nan(double hi);

// What a field needs to know of the value hi + lo once its digit stream is
// started on the magnitude: its sign character ('-', '+' under SIGN=PLUS, or
// none; -0.0 is negative), whether it is zero, and its decimal exponent E
// (10^E <= magnitude < 10^(E+1); 0 for a zero).
struct field_value {
    bool negative;
    char sign;
    bool zero;
    int64_t exponent;
};
field_value start_digits(double hi, double lo, const real_mode *mode, digit_stream &digits);

// Should the magnitude printed so far be raised by one unit in its last
// place?  The digits after the field are `owed_zeros` zeros and then what is
// left in `digits`; field[0, end) is the field built so far, `decimal` its
// decimal symbol (ties to even look at the last digit printed).
bool wants_round_up(uint32_t round, bool negative, digit_stream &digits, int64_t owed_zeros,
                    const char *field, int64_t end, char decimal);

// Where a field to be delivered through a sink is built: a local array for
// short fields, otherwise memory of the ordinary category.
class work_area {
  public:
    work_area() = default;
    ~work_area();
    work_area(const work_area &) = delete;
    work_area &operator=(const work_area &) = delete;
    // Room for size characters, valid until the area goes.
    char *reserve(int64_t size);

  private:
    char local_[64];
    char *data_ = local_;
    int64_t size_ = 0;
};

// Clears the sink's status and delivers text[0, n) or n copies of c; a failing
// put ends the delivery.  Returns the status.
int32_t deliver(char_sink *sink, const char *text, int64_t n);
int32_t deliver_fill(char_sink *sink, char c, int64_t n);

}  // namespace korvo::decimal

#endif  // KORVO_DECIMAL_DD_FORMAT_FIELD_H
