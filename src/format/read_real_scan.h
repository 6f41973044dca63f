// The scan of a real input field: its sign, special value or significant
// digits and decimal exponent, or the condition of a malformed field.
#ifndef KORVO_FORMAT_READ_REAL_SCAN_H
#define KORVO_FORMAT_READ_REAL_SCAN_H

#include <cstdint>

#include "format/read_field.h"

namespace korvo::format {

// The modes and operands a real field is read under.
struct real_field_modes {
    bool blank_zero;  // BLANK=ZERO
    int32_t decimal;  // the decimal symbol
    int64_t digits;   // d: implied decimal places of a field without one
    int64_t scale;    // k: applies to a field without an exponent
};

enum class real_kind : uint8_t { number, nan, infinity };

// A scanned field.  A number is D * 10^exponent, D the integer of its
// `digits` significant digits (from the first nonzero one; 0 digits for a
// zero); `lead` holds the first `lead_digits` (at most 19) of them and
// `dropped` says that a nonzero digit follows those.
struct real_text {
    real_kind kind = real_kind::number;
    bool negative = false;
    uint64_t lead = 0;
    int lead_digits = 0;
    bool dropped = false;
    int64_t digits = 0;
    int64_t exponent = 0;
    int64_t mantissa_begin = 0;  // the characters that hold the digits
    int64_t mantissa_end = 0;
};

// Scans the field: 0, or the code of a malformed field: 138 (a sign without
// digits), 139 (an exponent letter or sign without exponent digits), 140
// (an invalid character, no digit at all, a second decimal symbol, a
// malformed special value).
int32_t scan_real(const field_view &f, const real_field_modes &m, real_text &t);

// Writes the digits of t and its exponent as "D...DE[-]X" with a closing NUL
// into text (room for t.digits + 24 bytes).  An exponent beyond any
// meaningful range is written as +-2000000000.
void exact_text(const field_view &f, const real_field_modes &m, const real_text &t, char *text);

}  // namespace korvo::format

#endif  // KORVO_FORMAT_READ_REAL_SCAN_H
