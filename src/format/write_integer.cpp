#include "format/write_integer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <charconv>
#include <cstring>

#include "format/context.h"
#include "korvo/conditions.h"
#include "korvo/format.h"

namespace korvo::format {
namespace {

constexpr int32_t kIntegerEditMismatch = 135;
constexpr int32_t kSignPlus = 0;

// Room for the digits of any 64-bit value in base 2, and the terminator.
constexpr int kMaxDigits = 64;

// Digits of value in base 2^bits, most significant first, "0" for zero.
template <unsigned Bits>
void to_digits(uint64_t value, char (&out)[kMaxDigits + 1]) {
    constexpr char hexdig[] = "0123456789ABCDEF";
    char reversed[kMaxDigits];
    int n = 0;
    do {
        reversed[n++] = hexdig[value & ((1u << Bits) - 1)];
        value >>= Bits;
    } while (value != 0);
    for (int i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
    out[n] = '\0';
}

// Digit pairs 00 to 99.
constexpr std::array<char, 200> make_digit_pairs() {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[2 * i] = static_cast<char>('0' + i / 10);
        t[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}
constexpr std::array<char, 200> digit_pairs = make_digit_pairs();
static_assert(digit_pairs[0] == '0' && digit_pairs[85] == '2' && digit_pairs[199] == '9');

// Writes the decimal digits of value ending just before end, most
// significant first, "0" for zero; returns the first digit.  Two digits a
// step, in 32-bit arithmetic once the value fits.
char *write_decimal_backwards(char *end, uint64_t value) {
    while (value > UINT32_MAX) {
        const uint64_t q = value / 100;
        end -= 2;
        std::memcpy(end, &digit_pairs[2 * (value - q * 100)], 2);
        value = q;
    }
    auto v = static_cast<uint32_t>(value);
    while (v >= 100) {
        const uint32_t q = v / 100;
        end -= 2;
        std::memcpy(end, &digit_pairs[2 * (v - q * 100)], 2);
        v = q;
    }
    if (v >= 10) {
        end -= 2;
        std::memcpy(end, &digit_pairs[2 * v], 2);
    } else {
        *--end = static_cast<char>('0' + v);
    }
    return end;
}

constexpr int64_t kSmallField = 24;
constexpr int64_t kShortField = 64;
constexpr char kBlankField[kShortField + 17] =
    "                                                                                ";
static_assert(sizeof kBlankField == kShortField + 17 && kBlankField[kShortField + 15] == ' ');

// A field of width w (0: as wide as its characters) and at most Size
// characters, m < Size - 1 digits at least, written through one run when the
// record has room for it.
template <int64_t Size>
int32_t write_short_field(io_context *ctx, int64_t w, int64_t m, bool negative, uint64_t magnitude) {
    char field[Size];
    std::memcpy(field, kBlankField, Size);
    char *const end = field + Size;
    char *p = write_decimal_backwards(end, magnitude);
    const int64_t n = end - p;
    for (int64_t z = m - n; z > 0; --z) *--p = '0';
    if (negative || ctx->sign == kSignPlus) *--p = negative ? '-' : '+';
    const int64_t len = end - p;
    if (w == 0) return ioctx_put_chars(ctx, p, len);
    if (len > w) return __TAVf2003_stars(ctx, w);
    if (char *dst = room_for_run(ctx, w)) {
        copy_short(dst, end - w, w);
        ctx->pos += w;
        return 0;
    }
    return ioctx_put_chars(ctx, end - w, w);
}

template <unsigned Bits>
int32_t write_in_base(uint64_t value, io_context *ctx) {
    char digits[kMaxDigits + 1];
    to_digits<Bits>(value, digits);
    return boz_write(digits, ctx);
}

}  // namespace

int32_t format_I(io_context *ctx, int32_t value, const int64_t *value64) {
    const int64_t w = ctx->w;
    const int64_t m = std::max<int32_t>(ctx->m, 0);
    if (w > 0 && w < m) return __TAVf2003_ioerr(ctx, kIntegerEditMismatch);
    // A field without a width never reaches here from the item entry points;
    // anything else negative writes nothing rather than a field of unknown size.
    if (w < 0) return 0;

    const bool negative = value64 != nullptr ? *value64 < 0 : value < 0;
    // The magnitude in unsigned arithmetic, so that the most negative value
    // of either width is its own exact magnitude.
    uint64_t magnitude;
    if (value64 != nullptr) {
        const uint64_t u = static_cast<uint64_t>(*value64);
        magnitude = negative ? 0 - u : u;
    } else {
        const uint32_t u = static_cast<uint32_t>(value);
        magnitude = negative ? static_cast<uint32_t>(0u - u) : u;
    }
    if (m == 0 && magnitude == 0) return ioctx_put_repeated(ctx, ' ', w == 0 ? 1 : w);

    // The field is assembled right-aligned at the end of a blank buffer:
    // digits, leading zeros up to m, the sign.  Fields of up to 24
    // characters (every default width) use a buffer that a few moves fill.
    if (w <= kSmallField && m < kSmallField - 1) return write_short_field<kSmallField>(ctx, w, m, negative, magnitude);
    if (w <= kShortField && m <= kShortField)
        return write_short_field<kShortField + 16>(ctx, w, m, negative, magnitude);

    char digits[24];
    const auto conv = std::to_chars(digits, digits + sizeof digits, magnitude);
    const int64_t n = conv.ptr - digits;
    const int64_t s = (negative || ctx->sign == kSignPlus) ? 1 : 0;
    const int64_t z = std::max<int64_t>(m - n, 0);
    const int64_t b = w > 0 ? w - (s + z + n) : 0;
    if (b < 0) return __TAVf2003_stars(ctx, w);
    if (int32_t rc = ioctx_put_repeated(ctx, ' ', b)) return rc;
    if (s != 0)
        if (int32_t rc = ioctx_putc(ctx, negative ? '-' : '+')) return rc;
    if (int32_t rc = ioctx_put_repeated(ctx, '0', z)) return rc;
    return ioctx_put_chars(ctx, digits, n);
}

int32_t boz_write(const char *digits, io_context *ctx) {
    while (*digits == '0') ++digits;
    const int64_t n = static_cast<int64_t>(std::strlen(digits));
    const int64_t w = ctx->w;
    const int64_t m = std::max<int32_t>(ctx->m, 0);
    if (w < 0) return 0;
    if (w == 0 && m == 0 && n == 0) return ioctx_putc(ctx, ' ');
    int64_t width;
    if (w == 0) {
        width = std::max<int64_t>({m, n, 1});
    } else {
        // A width that cannot hold the digits, or the minimum number of
        // digits, is filled with asterisks.
        if (w < n || w < m) return __TAVf2003_stars(ctx, w);
        width = w;
    }
    if (int32_t rc = ioctx_put_repeated(ctx, ' ', width - std::max(m, n))) return rc;
    if (int32_t rc = ioctx_put_repeated(ctx, '0', std::max<int64_t>(m - n, 0))) return rc;
    return ioctx_put_chars(ctx, digits, n);
}

int32_t format_B(uint32_t value, io_context *ctx) { return write_in_base<1>(value, ctx); }
int32_t format_O(uint32_t value, io_context *ctx) { return write_in_base<3>(value, ctx); }
int32_t format_B4(uint64_t value, io_context *ctx) { return write_in_base<1>(value, ctx); }
int32_t format_O4(uint64_t value, io_context *ctx) { return write_in_base<3>(value, ctx); }
int32_t format_Z(uint64_t value, io_context *ctx) { return write_in_base<4>(value, ctx); }

}  // namespace korvo::format

extern "C" int32_t __TAVf2003_stars(io_context *ctx, int64_t n) {
    return korvo::format::ioctx_put_repeated(ctx, '*', n);
}
