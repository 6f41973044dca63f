// The exact route of the decimal-to-binary conversion.  The value
// x = D * 10^q is held as the fraction Num * 2^E / Den of big integers
// (Den = 5^-q for q < 0, else 1) and rounded by exact division: hi takes
// the quotient's top bits with its remainder, the rest x - hi is again such
// a fraction over the same denominator, and so is x - hi - lo.
//
// Every decision compares x with a number whose binary digits end at
// 2^-1075 or above and lie below 2^1025, so it has no decimal digits below
// 10^-1075: digits of D below 10^-1076 can only matter through being
// nonzero, and are replaced by a single 1 at 10^-1077.  With a leading
// digit between 10^-324 and 10^313 the operands stay below 4700 bits.
#include <algorithm>

#include "decimal/atodd_bigint.h"
#include "decimal/atodd_digits.h"

namespace korvo::decimal {
namespace {

constexpr int sticky_position = -1077;

constexpr uint64_t small_power_of_ten(int k) {
    uint64_t p = 1;
    while (k-- > 0) p *= 10;
    return p;
}

void multiply_by_power_of_five(bigint &x, int64_t k) {
    constexpr uint64_t five_27 = 7450580596923828125u;
    for (; k >= 27; k -= 27) x.multiply_add(five_27, 0);
    uint64_t p = 1;
    while (k-- > 0) p *= 5;
    x.multiply_add(p, 0);
}

// The significand, truncated below 10^-1076 with a sticky digit, and the
// exponent of its last digit.
int64_t load_significand(const digit_string &d, bigint &out) {
    const int64_t lead = d.exponent + d.count - 1;
    int64_t take = d.count;
    bool truncated = false;
    if (d.exponent < sticky_position + 1 && lead - sticky_position > 0) {
        take = std::min<int64_t>(d.count, lead - sticky_position);
        truncated = take < d.count;
    }
    out = bigint(0);
    const digit_block *b = d.first;
    for (int64_t i = 0; i < d.blocks && take > 0; ++i, b = b->next) {
        const int digits = i + 1 == d.blocks ? d.last_digits : block_digits;
        if (digits <= take) {
            out.multiply_add(small_power_of_ten(digits), b->value);
            take -= digits;
        } else {
            out.multiply_add(small_power_of_ten(static_cast<int>(take)),
                             b->value / small_power_of_ten(digits - static_cast<int>(take)));
            take = 0;
        }
    }
    if (!truncated) return d.exponent;
    out.multiply_add(10, 1);
    return sticky_position;
}

// q := floor(num / den), num := num - q * den, for num < 2^57 * den.
uint64_t divide(bigint &num, const bigint &den) {
    const int pos = den.bit_length() - 64;
    const uint64_t top = static_cast<uint64_t>(den.bits_from(pos));
    uint64_t q = static_cast<uint64_t>(num.bits_from(pos) / top);
    bigint product = den;
    product.multiply_add(q, 0);
    while (compare(product, num) > 0) {
        product.subtract(den);
        --q;
    }
    num.subtract(product);
    while (compare(num, den) >= 0) {
        num.subtract(den);
        ++q;
    }
    return q;
}

int sign_of_rest(int64_t c, bool remainder) { return c > 0 || (c == 0 && remainder) ? 1 : c < 0 ? -1 : 0; }

// One rounding to nearest of num * 2^e / den (positive, at least 2^-1077).
// Leaves in num the magnitude of the rest over the same den at the
// returned exponent, and returns the rest's sign.
struct step {
    uint64_t h;
    int ulp;
    int rest_sign;
    bool tie;
    bool up;
    int e;
};

step round_nearest(bigint &num, bigint &den, int e) {
    const int s = 55 - (num.bit_length() - den.bit_length());
    if (s >= 0) num.shift_left(s);
    else den.shift_left(-s);
    e -= s;
    const uint64_t q = divide(num, den);
    const int t = e + 64 - std::countl_zero(q) - 1;
    step r{};
    r.ulp = std::max(t - 52, -1074);
    const int k = r.ulp - e; // 2 <= k <= 58
    const uint64_t unit = uint64_t{1} << k;
    const uint64_t below = q & (unit - 1);
    const bool remainder = !num.is_zero();
    r.h = q >> k;
    r.tie = below == unit / 2 && !remainder;
    r.up = below > unit / 2 || (below == unit / 2 && (remainder || (r.h & 1) != 0));
    int64_t c = static_cast<int64_t>(below);
    if (r.up) {
        ++r.h;
        c -= static_cast<int64_t>(unit);
    }
    r.rest_sign = sign_of_rest(c, remainder);
    // rest = (c * den + remainder) * 2^e / den
    bigint rest = den;
    rest.multiply_add(static_cast<uint64_t>(c < 0 ? -c : c), 0);
    if (c >= 0) {
        rest.add(num);
    } else {
        rest.subtract(num);
    }
    num = rest;
    r.e = e;
    return r;
}

bool exceeds_limit(const bigint &num, const bigint &den, int e) {
    // x > (2^53 - 1) * 2^971 * 78125  <=>  num * 2^e > that * den
    bigint left = num;
    bigint right = den;
    right.multiply_add((uint64_t{1} << 53) - 1, 0);
    right.multiply_add(78125, 0);
    int shift = 971 - e;
    if (shift >= 0) right.shift_left(shift);
    else left.shift_left(-shift);
    return compare(left, right) > 0;
}

} // namespace

bool exact_nearest_pair(const digit_string &d, bool check_limit, nearest_pair &out) {
    bigint num;
    const int64_t q = load_significand(d, num);
    bigint den(1);
    if (q >= 0) multiply_by_power_of_five(num, q);
    else multiply_by_power_of_five(den, -q);
    int e = static_cast<int>(q);
    if (check_limit && exceeds_limit(num, den, e)) return false;

    out = nearest_pair{};
    const step hi = round_nearest(num, den, e);
    out.hi = pattern_of(hi.h, hi.ulp);
    if (hi.ulp > 971 || out.hi >= 0x7FF0000000000000u) {
        out.overflow = true;
        return true;
    }
    out.ulp_exponent = hi.ulp;
    out.tie_below = hi.tie && !hi.up;
    if (hi.rest_sign == 0) return true;
    const uint64_t lo_sign = hi.rest_sign < 0 ? 0x8000000000000000u : 0;
    e = hi.e;
    // Below 2^-1075 the rest rounds to zero and stays the whole rest.
    if (e + num.bit_length() - den.bit_length() + 1 <= -1075) {
        out.lo = lo_sign;
        out.rest_sign = hi.rest_sign;
        return true;
    }
    const step lo = round_nearest(num, den, e);
    out.lo = pattern_of(lo.h, lo.ulp) | lo_sign;
    out.rest_sign = hi.rest_sign * lo.rest_sign;
    return true;
}

} // namespace korvo::decimal
