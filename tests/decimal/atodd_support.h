// Oracles for the decimal-to-binary tests: exact decimal arithmetic on digit
// strings, glibc's strtod under a rounding mode, and the rounding of a
// double-double to a double in a ROUND mode.
#ifndef KORVO_TESTS_ATODD_SUPPORT_H
#define KORVO_TESTS_ATODD_SUPPORT_H

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "korvo/decimal.h"

namespace atodd_test {

// An exact decimal: (-1)^negative * digits * 10^exponent, digits without
// leading zeros ("" for zero).
struct decimal {
    bool negative = false;
    std::string digits;
    int64_t exponent = 0;
};

inline decimal normalised(decimal d) {
    const size_t first = d.digits.find_first_not_of('0');
    if (first == std::string::npos) return decimal{};
    d.digits.erase(0, first);
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
        ++d.exponent;
    }
    return d;
}

// The exact decimal value of a double.
inline decimal exact(double x) {
    if (x == 0) return decimal{};
    static char text[1300];
    std::snprintf(text, sizeof text, "%.1100e", x);
    decimal d;
    const char *p = text;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p != 'e'; ++p)
        if (*p != '.') d.digits.push_back(*p);
    d.exponent = std::atoll(p + 1) - 1100;
    return normalised(d);
}

inline std::string aligned(const decimal &d, int64_t e, size_t width) {
    std::string s = d.digits + std::string(static_cast<size_t>(d.exponent - e), '0');
    return std::string(width - s.size(), '0') + s;
}

inline int compare_magnitude(const decimal &a, const decimal &b) {
    if (a.digits.empty() || b.digits.empty()) return a.digits.empty() ? (b.digits.empty() ? 0 : -1) : 1;
    const int64_t la = a.exponent + static_cast<int64_t>(a.digits.size());
    const int64_t lb = b.exponent + static_cast<int64_t>(b.digits.size());
    if (la != lb) return la < lb ? -1 : 1;
    const int64_t e = std::min(a.exponent, b.exponent);
    const size_t w = static_cast<size_t>(la - e);
    const int c = aligned(a, e, w).compare(aligned(b, e, w));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

inline decimal add(decimal a, decimal b) {
    if (a.digits.empty()) return b;
    if (b.digits.empty()) return a;
    const int64_t e = std::min(a.exponent, b.exponent);
    const size_t w = static_cast<size_t>(std::max(a.exponent + static_cast<int64_t>(a.digits.size()),
                                                  b.exponent + static_cast<int64_t>(b.digits.size())) - e) + 1;
    std::string x = aligned(a, e, w), y = aligned(b, e, w), r(w, '0');
    if (a.negative == b.negative) {
        int carry = 0;
        for (size_t i = w; i-- > 0;) {
            const int t = x[i] - '0' + y[i] - '0' + carry;
            r[i] = static_cast<char>('0' + t % 10);
            carry = t / 10;
        }
        return normalised(decimal{a.negative, r, e});
    }
    bool negative = a.negative;
    if (x < y) {
        std::swap(x, y);
        negative = b.negative;
    }
    int borrow = 0;
    for (size_t i = w; i-- > 0;) {
        int t = x[i] - y[i] - borrow;
        borrow = t < 0;
        if (t < 0) t += 10;
        r[i] = static_cast<char>('0' + t);
    }
    return normalised(decimal{negative, r, e});
}

inline decimal negated(decimal d) {
    if (!d.digits.empty()) d.negative = !d.negative;
    return d;
}

inline int sign(const decimal &d) { return d.digits.empty() ? 0 : d.negative ? -1 : 1; }

inline std::string text(const decimal &d) {
    if (d.digits.empty()) return "0";
    return (d.negative ? "-" : "") + d.digits + "e" + std::to_string(d.exponent);
}

// glibc's conversion under a rounding mode (FE_TONEAREST restored after).
inline double strtod_in(const std::string &s, int mode) {
    std::fesetround(mode);
    const double r = std::strtod(s.c_str(), nullptr);
    std::fesetround(FE_TONEAREST);
    return r;
}

// The double nearest the value, ties away from zero.
inline double nearest_away(const decimal &x) {
    const std::string s = text(x);
    const double down = strtod_in(s, FE_TOWARDZERO);
    const double nearest = strtod_in(s, FE_TONEAREST);
    if (std::isinf(nearest)) return nearest;
    const double away = std::nextafter(down, x.negative ? -INFINITY : INFINITY);
    if (compare_magnitude(exact(down), x) == 0 || std::isinf(away)) return nearest;
    // x is a tie when 2x = down + away
    const decimal twice = add(x, x);
    return compare_magnitude(twice, add(exact(down), exact(away))) == 0 ? away : nearest;
}

inline uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

// The double of a pair under a ROUND mode: the high part, moved by one step
// when the low part says the value lies beyond it in the mode's direction
// (for COMPATIBLE: when the low part is exactly half a unit of the high
// part away from zero).
inline double round_pair(double hi, double lo, int round) {
    if (lo == 0 || std::isnan(hi) || std::isinf(hi)) return hi;
    switch (round) {
    case 1: return lo > 0 ? std::nextafter(hi, INFINITY) : hi;
    case 2: return lo < 0 ? std::nextafter(hi, -INFINITY) : hi;
    case 3:
        if (hi > 0 && lo < 0) return std::nextafter(hi, 0.0);
        if (hi < 0 && lo > 0) return std::nextafter(hi, 0.0);
        return hi;
    case 5: {
        if ((hi > 0) != (lo > 0)) return hi;
        const double away = std::nextafter(hi, hi > 0 ? INFINITY : -INFINITY);
        return std::fabs(lo) * 2 == std::fabs(away - hi) ? away : hi;
    }
    default: return hi;
    }
}

// A reader over a string.
struct string_reader {
    dd_reader reader;
    const char *text;
};

inline int32_t next_character(dd_reader *r) {
    auto *s = reinterpret_cast<string_reader *>(r);
    r->character = static_cast<unsigned char>(*s->text);
    if (*s->text != 0) ++s->text;
    return 0;
}

inline string_reader make_reader(const char *text, int round, int digits = 0, int scale = 0, int blank_zero = 0,
                                 char point = '.') {
    string_reader s{};
    s.reader.next = next_character;
    s.reader.digits = digits;
    s.reader.scale = scale;
    s.reader.blank_zero = blank_zero;
    s.reader.round = round;
    s.reader.decimal = point;
    s.text = text;
    return s;
}

} // namespace atodd_test

#endif
