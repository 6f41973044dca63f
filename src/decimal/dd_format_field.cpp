/*
 * Supplies the steps a real output field goes through around its digits. The value is split into
 * sign, zero flag and exponent while its digit stream is started; once the caller has taken the
 * field's digits, the same stream decides the rounding, so that decision must come last. A sink
 * field is built in the work area and then sent character by character.
 */
#include "decimal/dd_format_field.h"

#include <bit>
#include <cmath>

#include "korvo/alloc.h"
#include "korvo/diag.h"

namespace korvo::decimal {

bool is_inf_or_nan(double hi) { return ((std::bit_cast<uint64_t>(hi) >> 52) & 0x7ff) == 0x7ff; }

field_value start_digits(double hi, double lo, const real_mode *mode, digit_stream &digits) {
    field_value v{};
    v.negative = std::signbit(hi);
    // Both parts change sign together, so hi + lo stays the exact magnitude.
    if (v.negative) hi = -hi, lo = -lo;
    v.sign = v.negative ? '-' : mode->sign == kSignPlus ? '+' : '\0';
    v.zero = hi == 0 || !digits.start(hi, lo);
    v.exponent = v.zero ? 0 : digits.exponent();
    return v;
}

bool wants_round_up(uint32_t round, bool negative, digit_stream &digits, int64_t owed_zeros,
                    const char *field, int64_t end, char decimal) {
    switch (round) {
        case kRoundUp:
            return !negative && (owed_zeros > 0 || !digits.rest_is_zero());
        case kRoundDown:
            return negative && (owed_zeros > 0 || !digits.rest_is_zero());
        case kRoundZero:
            return false;
        default:
            break;
    }
    // To nearest: a leading zero still owed is the next digit.
    if (owed_zeros > 0) return false;
    // Taking this digit leaves rest_is_zero() to judge only what follows it, which tells a tie
    // from more than half.
    const int next = digits.next();
    if (round == kRoundCompatible) return next >= 5;
    if (next != 5) return next > 5;
    if (!digits.rest_is_zero()) return true;
    // An exact tie goes to the even neighbour.
    int64_t last = end - 1;
    // With no fraction digits the field ends in the symbol: 2.5 as "2." looks at the 2 and stays,
    // 3.5 as "3." goes up.
    if (last >= 0 && field[last] == decimal) --last;
    if (last < 0 || field[last] < '0' || field[last] > '9') return false;
    return (field[last] - '0') % 2 == 1;
}

char *work_area::reserve(int64_t size) {
    if (size <= static_cast<int64_t>(sizeof local_)) return local_;
    data_ = static_cast<char *>(__TAVf2003_oAlloc(size));
    if (data_ == nullptr)
        __TAVf2003_crash("No memory for a real output field of %lld characters", (long long)size);
    // The destructor hands this size back with the block.
    size_ = size;
    return data_;
}

work_area::~work_area() {
    if (data_ != local_) __TAVf2003_oDeAlloc(data_, size_);
}

namespace {
template <class Next>
int32_t deliver_each(char_sink *sink, int64_t n, Next next) {
    sink->status = 0;
    for (int64_t i = 0; i < n; ++i) {
        if (int32_t rc = sink->put(sink, next(i))) {
            // A writer that reports failure without recording it still fails.
            if (sink->status == 0) sink->status = static_cast<uint32_t>(rc);
            break;
        }
    }
    // Also reports a status that put recorded while returning 0.
    return static_cast<int32_t>(sink->status);
}
}  // namespace

int32_t deliver(char_sink *sink, const char *text, int64_t n) {
    return deliver_each(sink, n, [text](int64_t i) { return text[i]; });
}

int32_t deliver_fill(char_sink *sink, char c, int64_t n) {
    return deliver_each(sink, n, [c](int64_t) { return c; });
}

}  // namespace korvo::decimal
