// Scanning a real input field.  Blanks (space, tab) are skipped in front of
// the number; inside it they are ignored under BLANK=NULL and zero digits
// under BLANK=ZERO, with the exception of those right after an exponent
// letter, which are skipped in both modes.
#include "format/read_real_scan.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <type_traits>

namespace korvo::format {
namespace {

constexpr int32_t kSignAlone = 138;
constexpr int32_t kBadExponent = 139;
constexpr int32_t kBadRealChar = 140;

constexpr int kLeadDigits = 19;
// Exponent digits stop accumulating here: far outside every range, and
// far from the limits of the 64-bit sums they enter.
constexpr int64_t kExponentLimit = 1'000'000'000'000'000;
constexpr int64_t kTextExponentLimit = 2'000'000'000;

// Matches the letters of word (upper case) from index i on, in either case.
template <class Field>
bool matches(const Field &f, int64_t &i, const char *word) {
    for (; *word != 0; ++word, ++i)
        if (i >= f.width || upper(f.at(i)) != *word) return false;
    return true;
}

bool is_alnum(int32_t c) { return is_digit(c) || (upper(c) >= 'A' && upper(c) <= 'Z'); }

// NaN with an optional parenthesised run of letters and digits (blanks may
// come between), or INF or
// INFINITY; then blanks to the end of the field.
template <class Field>
int32_t scan_special(const Field &f, int64_t i, real_text &t) {
    if (upper(f.at(i)) == 'N') {
        if (!matches(f, i, "NAN")) return kBadRealChar;
        t.kind = real_kind::nan;
        while (i < f.width && is_blank(f.at(i))) ++i;
        if (i < f.width && f.at(i) == '(') {
            ++i;
            while (i < f.width && is_alnum(f.at(i))) ++i;
            if (i >= f.width || f.at(i) != ')') return kBadRealChar;
            ++i;
        }
    } else {
        if (!matches(f, i, "INF")) return kBadRealChar;
        t.kind = real_kind::infinity;
        if (i < f.width && upper(f.at(i)) == 'I' && !matches(f, i, "INITY")) return kBadRealChar;
    }
    while (i < f.width && is_blank(f.at(i))) ++i;
    return i == f.width ? 0 : kBadRealChar;
}

template <class Field>
int32_t scan(const Field &f, const real_field_modes &m, real_text &t) {
    t = real_text{};
    const int64_t n = f.width;
    int64_t i = skip_blanks(f, 0);
    if (i == n) return 0;  // an empty field is zero
    if (f.at(i) == '+' || f.at(i) == '-') {
        t.negative = f.at(i) == '-';
        ++i;
        if (!m.blank_zero)
            while (i < n && is_blank(f.at(i))) ++i;
        if (i == n) return kSignAlone;
    }
    if (upper(f.at(i)) == 'N' || upper(f.at(i)) == 'I') return scan_special(f, i, t);

    // The mantissa: every digit counts from the first nonzero one on.  The
    // loop keeps its state in locals (stores through t could alias the
    // field's characters and would be reloaded every time).
    t.mantissa_begin = i;
    bool point = false, any_digit = false, dropped = false;
    int64_t digits = 0, fraction = 0;
    uint64_t lead = 0;
    int lead_digits = 0;
    bool try_eight = true;  // once in each run of digits, and again after a success
    for (; i < n; ++i) {
        if constexpr (std::is_same_v<Field, byte_field>) {
            // Eight significant digits at a time where the record has them.
            if (try_eight && digits != 0) {
                if (lead_digits <= kLeadDigits - 8 && n - i >= 8) {
                    uint64_t eight;
                    std::memcpy(&eight, f.chars + i, 8);
                    if (all_digits(eight)) {
                        lead = lead * 100000000u + value_of_eight(eight);
                        lead_digits += 8;
                        digits += 8;
                        fraction += point ? 8 : 0;
                        i += 7;
                        continue;
                    }
                }
                try_eight = false;
            }
        }
        const int32_t c = f.at(i);
        auto d = static_cast<uint32_t>(c - '0');
        if (d > 9) {
            try_eight = true;
            if (is_blank(c)) {
                if (!m.blank_zero) continue;
                d = 0;
            } else if (c == m.decimal) {
                if (point) return kBadRealChar;
                point = true;
                continue;
            } else {
                break;
            }
        }
        any_digit = true;
        fraction += point ? 1 : 0;
        if (d == 0 && digits == 0) continue;
        ++digits;
        if (lead_digits < kLeadDigits) {
            lead = lead * 10 + d;
            ++lead_digits;
        } else {
            dropped |= d != 0;
        }
    }
    t.mantissa_end = i;
    t.lead = lead;
    t.lead_digits = lead_digits;
    t.dropped = dropped;
    t.digits = digits;
    t.exponent = -fraction;
    if (!any_digit) return kBadRealChar;

    // The exponent: a letter (and the blanks after it), a sign, or both.
    bool letter_or_sign = false, exponent_digits = false, exponent_negative = false;
    if (i < n && (upper(f.at(i)) == 'E' || upper(f.at(i)) == 'D')) {
        letter_or_sign = true;
        ++i;
        while (i < n && is_blank(f.at(i))) ++i;
    }
    if (i < n && (f.at(i) == '+' || f.at(i) == '-')) {
        letter_or_sign = true;
        exponent_negative = f.at(i) == '-';
        ++i;
    }
    int64_t x = 0;
    if (letter_or_sign) {
        for (; i < n; ++i) {
            const int32_t c = f.at(i);
            int d;
            if (is_digit(c)) {
                d = c - '0';
            } else if (is_blank(c)) {
                if (!m.blank_zero) continue;
                d = 0;
            } else {
                break;
            }
            exponent_digits = true;
            x = std::min(x * 10 + d, kExponentLimit);
        }
    }
    if (i < n) return kBadRealChar;
    if (letter_or_sign && !exponent_digits) return kBadExponent;

    if (exponent_digits)
        t.exponent += exponent_negative ? -x : x;
    else
        t.exponent -= m.scale;
    if (!point) t.exponent -= m.digits;
    return 0;
}

template <class Field>
void write_text(const Field &f, const real_field_modes &m, const real_text &t, char *text) {
    char *p = text;
    for (int64_t i = t.mantissa_begin; i < t.mantissa_end; ++i) {
        const int32_t c = f.at(i);
        char digit;
        if (is_digit(c))
            digit = static_cast<char>(c);
        else if (is_blank(c) && m.blank_zero)
            digit = '0';
        else
            continue;
        if (digit == '0' && p == text) continue;
        *p++ = digit;
    }
    const int64_t x = std::clamp(t.exponent, -kTextExponentLimit, kTextExponentLimit);
    *p++ = 'E';
    p = std::to_chars(p, p + 21, x).ptr;
    *p = 0;
}

}  // namespace

int32_t scan_real(const field_view &f, const real_field_modes &m, real_text &t) {
    return with_chars(f, [&](const auto &chars) { return scan(chars, m, t); });
}

void exact_text(const field_view &f, const real_field_modes &m, const real_text &t, char *text) {
    with_chars(f, [&](const auto &chars) { write_text(chars, m, t, text); });
}

}  // namespace korvo::format
