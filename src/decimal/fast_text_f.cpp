// The F text of a double on the fast route, the spelling of infinities and
// NaNs that both fast texts share, and __TAVf2003_d_format_F.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>

#include "decimal/dd_format_field.h"
#include "decimal/directed_digits.h"
#include "decimal/fast_text.h"
#include "decimal/nearest_digits.h"
#include "korvo/decimal.h"
#include "korvo/diag.h"

namespace korvo::decimal {
namespace {

// A double has at most 1074 fraction digits; the ones asked for beyond
// them are zeros.
constexpr int64_t kExactFractionDigits = 1074;
static_assert(kExactFractionDigits <= kMaxFixedFraction);

// x * 10^k in double arithmetic, one rounded step at a time (1e6, 1e3, 100,
// 10), always to nearest whatever rounding mode the program has set.
double scaled(double x, int32_t k) {
    const int saved = std::fegetround();
    if (saved != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    // Keeps the arithmetic between the two mode changes.
    asm volatile("" : "+x"(x));
    const bool up = k > 0;
    int64_t n = up ? k : -static_cast<int64_t>(k);
    auto step = [&](double factor) { x = up ? x * factor : x / factor; };
    while (n > 5 && std::isfinite(x) && x != 0) step(1e6), n -= 6;
    if (n >= 3) step(1e3), n -= 3;
    if (n == 2) step(100.0);
    if (n == 1) step(10.0);
    asm volatile("" : "+x"(x));
    if (saved != FE_TONEAREST) std::fesetround(saved);
    return x;
}

// The text of the exact formatter, moved to the start of the buffer without
// the blanks around it.
int32_t exact_text(const edit_operands *ops, const real_mode *mode, char *buffer, int64_t size, double x) {
    std::memset(buffer, ' ', static_cast<size_t>(size));
    if (__TAVf2003_dd_format_F(buffer, nullptr, ops, mode, size, x, 0) != 0)
        __TAVf2003_crash("Unexpected dd_format_F err");
    int64_t first = 0, last = size;
    while (first < last && buffer[first] == ' ') ++first;
    while (last > first && buffer[last - 1] == ' ') --last;
    std::memmove(buffer, buffer + first, static_cast<size_t>(last - first));
    return static_cast<int32_t>(last - first);
}

}  // namespace

int64_t spell_inf_nan(char *out, int64_t w, double x, uint32_t sign_mode, bool long_unbounded) {
    const char *long_form, *short_form;
    if (std::isnan(x))
        long_form = short_form = "NaN";
    else if (std::signbit(x))
        long_form = "-Infinity", short_form = "-Inf";
    else if (sign_mode == kSignPlus)
        long_form = "+Infinity", short_form = "+Inf";
    else
        long_form = "Infinity", short_form = "Inf";
    const auto long_len = static_cast<int64_t>(std::strlen(long_form));
    const auto short_len = static_cast<int64_t>(std::strlen(short_form));
    const char *text;
    int64_t len;
    if (w <= 0)
        text = long_unbounded ? long_form : short_form, len = long_unbounded ? long_len : short_len;
    else if (w >= long_len)
        text = long_form, len = long_len;
    else if (w >= short_len)
        text = short_form, len = short_len;
    else
        text = nullptr, len = w;
    if (text != nullptr)
        std::memcpy(out, text, static_cast<size_t>(len));
    else
        std::memset(out, '*', static_cast<size_t>(len));
    return len;
}

int64_t right_justify(char *text, int64_t len, int64_t w) {
    if (w <= len) return len;
    std::memmove(text + (w - len), text, static_cast<size_t>(len));
    std::memset(text, ' ', static_cast<size_t>(w - len));
    return w;
}

namespace {

// Lays out the F text of x from the digits of |x| * 10^converted (n of
// them, no leading zeros), with fraction - converted zeros after them and
// `owed` zeros owed beyond the text.
int32_t layout_F(const edit_operands *ops, const real_mode *mode, char *buffer, int64_t size, double x,
                 const char *digits, int64_t n, int64_t converted, int64_t fraction, int64_t owed) {
    const int64_t w = ops->w;
    const int64_t int_digits = n > converted ? n - converted : 0;
    // The sign without a branch on it: values of either sign come mixed.
    const bool negative = std::signbit(x);
    const bool has_sign = negative || mode->sign == kSignPlus;
    const char sign = negative ? '-' : '+';
    int64_t len = has_sign + std::max<int64_t>(int_digits, 1) + 1 + fraction;
    // The zero before the decimal symbol goes for the minimal width, and
    // when it alone keeps the field from fitting.
    const bool drop_zero = int_digits == 0 && fraction > 0 && (w == 0 || len + owed == w + 1);
    if (drop_zero) --len;
    if (len > size) __TAVf2003_crash("d_format_F buffer too small");

    char *p = buffer;
    *p = sign;
    p += has_sign;
    if (int_digits > 0) {
        std::memcpy(p, digits, static_cast<size_t>(int_digits));
        p += int_digits;
    } else if (!drop_zero) {
        *p++ = '0';
    }
    *p++ = mode->decimal;
    const int64_t shown = n - int_digits;
    std::memset(p, '0', static_cast<size_t>(converted - shown));
    p += converted - shown;
    std::memcpy(p, digits + int_digits, static_cast<size_t>(shown));
    p += shown;
    std::memset(p, '0', static_cast<size_t>(fraction - converted));
    return static_cast<int32_t>(len);
}

}  // namespace

int32_t directed_F_text(const edit_operands *ops, const real_mode *mode, char *buffer, int64_t size,
                        double x) {
    const int64_t d = std::max<int32_t>(ops->d, 0);
    if (ops->k != 0 || d > kFastFractionDigits || !std::isfinite(x)) return -1;
    char digits[313 + kFastFractionDigits];
    int32_t n = 0;
    if (x != 0 && !directed_fixed(x, static_cast<int32_t>(d), mode->round, digits, &n)) return -1;
    return layout_F(ops, mode, buffer, size, x, digits, n, d, d, 0);
}

int32_t fast_F_text(const edit_operands *ops, const real_mode *mode, char *buffer, int64_t size,
                    int32_t *owed, double x) {
    const int64_t w = ops->w;
    if (owed != nullptr) *owed = 0;
    if (!std::isfinite(x)) {
        char text[16];
        const int64_t len = spell_inf_nan(text, std::min<int64_t>(w, 9), x, mode->sign, false);
        if (len > size) __TAVf2003_crash("d_format_F buffer too small");
        std::memcpy(buffer, text, static_cast<size_t>(len));
        return static_cast<int32_t>(len);
    }
    if (!fast_rounding(mode->round)) {
        const int32_t len = directed_F_text(ops, mode, buffer, size, x);
        return len >= 0 ? len : exact_text(ops, mode, buffer, size, x);
    }

    double value = x;
    if (ops->k != 0) {
        value = scaled(x, ops->k);
        // Past the range of a double the exact route applies the factor.
        if (!std::isfinite(value)) {
            const real_mode nearest{4, mode->sign, mode->decimal};
            return exact_text(ops, &nearest, buffer, size, x);
        }
    }

    const int64_t d = std::max<int32_t>(ops->d, 0);
    int64_t fraction = d;
    if (owed != nullptr && d > kFastFractionDigits - 1) {
        fraction = kFastFractionDigits;
        *owed = static_cast<int32_t>(d - kFastFractionDigits);
    }
    const int64_t converted = std::min(fraction, kExactFractionDigits);
    char digits[310 + kExactFractionDigits + 2];
    const int64_t n = nearest_fixed(value, static_cast<int32_t>(converted), digits);
    return layout_F(ops, mode, buffer, size, x, digits, n, converted, fraction, owed != nullptr ? *owed : 0);
}

int32_t fast_format_F(const edit_operands *ops, const real_mode *mode, char *buffer, int64_t size,
                      int32_t *owed, double x) {
    if (ops->w > size) __TAVf2003_crash("d_format_F buffer too small");
    const int64_t len = fast_F_text(ops, mode, buffer, size, owed, x);
    // An infinity or NaN stands right-justified in its width.
    if (is_inf_or_nan(x)) return static_cast<int32_t>(right_justify(buffer, len, ops->w));
    return static_cast<int32_t>(len);
}

}  // namespace korvo::decimal

extern "C" int32_t __TAVf2003_d_format_F(const edit_operands *ops, const real_mode *mode, char *buffer,
                                         int64_t size, int32_t *owed, double x) {
    return korvo::decimal::fast_format_F(ops, mode, buffer, size, owed, x);
}
