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

// The common number field, as the quick scan reads it: D * 10^exponent with
// D = lead, all its digits (at most 19, leading zeros included) held.
struct quick_real {
    uint64_t lead;
    int64_t exponent;
    bool negative;
};

// Reads the common number field: spaces, an optional sign, digits with an
// optional decimal symbol (19 digits at most, at least one), and an
// optional exponent (a letter E or D with an optional sign, or a sign, then
// 1 to 15 digits) ending the field.  False for every other field, which
// scan_real reads; for a field it reads, lead and exponent are those that
// scan_real gives (lead with its lead_exponent), as no digit is dropped.
inline bool quick_scan_real(const record_field &f, const real_field_modes &m, quick_real &q) {
    const int64_t n = f.width;
    int64_t i = skip_spaces(f, 0);
    if (i == n) return false;
    const char sign = f.chars[i];
    q.negative = sign == '-';
    if (q.negative || sign == '+') ++i;
    uint64_t v = 0;
    int64_t digits = append_digits(f, i, v);
    i += digits;
    int64_t fraction = 0;
    const bool point = i < n && static_cast<signed char>(f.chars[i]) == m.decimal;
    if (point) {
        fraction = append_digits(f, i + 1, v);
        i += 1 + fraction;
        digits += fraction;
    }
    if (digits == 0 || digits > 19) return false;
    q.lead = v;
    q.exponent = -fraction;
    if (i == n) {
        q.exponent -= m.scale;
    } else {
        const char c = f.chars[i];
        const int32_t letter = c | 0x20;
        if (letter == 'e' || letter == 'd') ++i;
        bool exponent_negative = false;
        if (i < n && (f.chars[i] == '+' || f.chars[i] == '-')) {
            exponent_negative = f.chars[i] == '-';
            ++i;
        } else if (letter != 'e' && letter != 'd') {
            return false;
        }
        uint64_t x;
        if (n - i > 15 || !digits_to_end(f, i, x)) return false;
        q.exponent += exponent_negative ? -static_cast<int64_t>(x) : static_cast<int64_t>(x);
    }
    if (!point) q.exponent -= m.digits;
    return true;
}

// Writes the digits of t and its exponent as "D...DE[-]X" with a closing NUL
// into text (room for t.digits + 24 bytes).  An exponent beyond any
// meaningful range is written as +-2000000000.
void exact_text(const field_view &f, const real_field_modes &m, const real_text &t, char *text);

}  // namespace korvo::format

#endif  // KORVO_FORMAT_READ_REAL_SCAN_H
