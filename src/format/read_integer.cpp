// I, B, O, Z, L and A input.  Blanks are the space and the tab; under
// BLANK=NULL they are ignored inside a number, under BLANK=ZERO each is a
// zero digit.  Any other character that is not part of the number (NUL, a
// byte above 0x7F or a wide character included) is an invalid character of
// the field.
#include "format/read_integer.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "format/read_field.h"
#include "korvo/conditions.h"

namespace korvo::format {
namespace {

constexpr int32_t kSignAlone = 138;
constexpr int32_t kBadIntegerChar = 141;
constexpr int32_t kBadLogicalChar = 181;
constexpr int32_t kNoLogicalValue = 182;

constexpr int32_t bad_boz_char(int radix) { return radix == 2 ? 142 : radix == 8 ? 143 : 144; }
constexpr int shift_of(int radix) { return radix == 2 ? 1 : radix == 8 ? 3 : 4; }

// The value of c as a digit of the radix, or -1.
int digit_value(int32_t c, int radix) {
    int v = -1;
    if (is_digit(c))
        v = c - '0';
    else if (radix == 16 && upper(c) >= 'A' && upper(c) <= 'F')
        v = upper(c) - 'A' + 10;
    return v < radix ? v : -1;
}

// The largest magnitude of a kind and sign (2^(bits-1) for a negative
// value): 10v + d exceeds it exactly when v > tenth, or v = tenth and
// d > last, tests that cannot overflow themselves; eight more digits fit
// while v <= eight_fit.
struct magnitude_limit {
    uint64_t tenth;
    uint64_t last;
    bool eight_digits;
    uint64_t eight_fit;
};

constexpr magnitude_limit limit_for(int bits, bool negative) {
    const uint64_t top = uint64_t{1} << (bits - 1);
    const uint64_t limit = negative ? top : top - 1;
    const bool eight = limit >= 99999999u;
    return {limit / 10, limit % 10, eight, eight ? (limit - 99999999u) / 100000000u : 0};
}

constexpr magnitude_limit kLimits[4][2] = {{limit_for(8, false), limit_for(8, true)},
                                           {limit_for(16, false), limit_for(16, true)},
                                           {limit_for(32, false), limit_for(32, true)},
                                           {limit_for(64, false), limit_for(64, true)}};
static_assert(kLimits[2][1].tenth == 214748364 && kLimits[2][1].last == 8 && kLimits[2][0].last == 7);
static_assert(kLimits[3][0].tenth == 922337203685477580u && kLimits[3][1].last == 8 && !kLimits[1][0].eight_digits);

const magnitude_limit &limit_of(int bits, bool negative) {
    const int row = bits == 8 ? 0 : bits == 16 ? 1 : bits == 32 ? 2 : 3;
    return kLimits[row][negative ? 1 : 0];
}

// The bits of the kind as a signed value (two's complement at its width).
int64_t sign_extend(uint64_t v, int bits) {
    if (bits == 64) return static_cast<int64_t>(v);
    return static_cast<int64_t>(v << (64 - bits)) >> (64 - bits);
}

}  // namespace

namespace {

template <class Field>
int32_t scan_I(io_context *ctx, const Field &f, integer_kind kind, int_value &out) {
    const bool blank_zero = ctx->blank == 1;
    const int64_t n = f.width;
    int64_t i = skip_blanks(f, 0);
    bool negative = false;
    if (i < n && (f.at(i) == '+' || f.at(i) == '-')) {
        negative = f.at(i) == '-';
        ++i;
        if (!blank_zero)
            while (i < n && is_blank(f.at(i))) ++i;
        if (i == n) return __TAVf2003_ioerr(ctx, kSignAlone);
    }
    const magnitude_limit &lim = limit_of(kind.bits, negative);
    const uint64_t tenth = lim.tenth, last = lim.last;
    uint64_t v = 0;
    for (; i < n; ++i) {
        if constexpr (std::is_same_v<Field, byte_field>) {
            if (n - i >= 8 && lim.eight_digits && v <= lim.eight_fit) {
                uint64_t eight;
                std::memcpy(&eight, f.chars + i, 8);
                if (all_digits(eight)) {
                    v = v * 100000000u + value_of_eight(eight);
                    i += 7;
                    continue;
                }
            }
        }
        const int32_t c = f.at(i);
        uint64_t d;
        if (is_digit(c)) {
            d = static_cast<uint64_t>(c - '0');
        } else if (is_blank(c)) {
            if (!blank_zero) continue;
            d = 0;
        } else {
            break;
        }
        if (v >= tenth && (v > tenth || d > last)) return __TAVf2003_ioerr(ctx, kind.overflow_code);
        v = v * 10 + d;
    }
    out = {static_cast<int64_t>(negative ? 0 - v : v), true};
    if (i < n) return __TAVf2003_ioerr(ctx, kBadIntegerChar);
    return finish_field(ctx);
}

template <class Field>
int32_t scan_BOZ(io_context *ctx, const Field &f, int radix, integer_kind kind, int_value &out) {
    const bool blank_zero = ctx->blank == 1;
    const int shift = shift_of(radix);
    const int64_t n = f.width;
    int64_t i = skip_blanks(f, 0);
    uint64_t v = 0;
    for (; i < n; ++i) {
        const int32_t c = f.at(i);
        int d = digit_value(c, radix);
        if (d < 0) {
            if (!is_blank(c)) break;
            if (!blank_zero) continue;
            d = 0;
        }
        // A digit may only shift zeros out of the kind's bits.
        if ((v >> (kind.bits - shift)) != 0) return __TAVf2003_ioerr(ctx, kind.overflow_code);
        v = (v << shift) | static_cast<uint64_t>(d);
    }
    out = {sign_extend(v, kind.bits), true};
    if (i < n) return __TAVf2003_ioerr(ctx, bad_boz_char(radix));
    return finish_field(ctx);
}

}  // namespace

namespace {

// The common I field: spaces, an optional sign right before 1 to 19 digits
// that end the field, and a magnitude within the kind.  Its value, or false
// for every other field, which the full scan reads (and raises its
// condition for), as it would without this.
bool quick_I(const record_field &f, integer_kind kind, int64_t &value) {
    int64_t i = skip_spaces(f, 0);
    if (i == f.width) return false;
    const char c = f.chars[i];
    const bool negative = c == '-';
    if (negative || c == '+') ++i;
    uint64_t v;
    if (!digits_to_end(f, i, v)) return false;
    const magnitude_limit &lim = limit_of(kind.bits, negative);
    // v <= limit exactly when no partial value 10v + d exceeded it.
    if (v > lim.tenth * 10 + lim.last) return false;
    value = static_cast<int64_t>(negative ? 0 - v : v);
    return true;
}

// Every I field: taken and scanned in full.
[[gnu::noinline]] int32_t read_I_field(io_context *ctx, int64_t w, integer_kind kind, int_value &out) {
    field_view f;
    field_buffer buffer;
    if (int32_t rc = take_field(ctx, w, f, buffer)) return rc;
    return with_chars(f, [&](const auto &chars) { return scan_I(ctx, chars, kind, out); });
}

}  // namespace

int32_t read_I(io_context *ctx, int64_t w, integer_kind kind, int_value &out) {
    record_field quick;
    if (field_in_record(ctx, w, quick) && quick_I(quick, kind, out.value)) {
        take_record_field(ctx, quick);
        out.has_value = true;
        return 0;
    }
    return read_I_field(ctx, w, kind, out);
}

int32_t read_BOZ(io_context *ctx, int64_t w, int radix, integer_kind kind, int_value &out) {
    field_view f;
    field_buffer buffer;
    if (int32_t rc = take_field(ctx, w, f, buffer)) return rc;
    return with_chars(f, [&](const auto &chars) { return scan_BOZ(ctx, chars, radix, kind, out); });
}

int32_t read_L(io_context *ctx, int64_t w, int_value &out) {
    field_view f;
    field_buffer buffer;
    if (int32_t rc = take_field(ctx, w, f, buffer)) return rc;
    const int64_t n = f.width;
    int64_t i = 0;
    while (i < n && is_blank(f.at(i))) ++i;
    if (i < n && f.at(i) == '.') ++i;
    if (i == n) return __TAVf2003_ioerr(ctx, kNoLogicalValue);
    const int32_t c = f.at(i);
    if (upper(c) != 'T' && upper(c) != 'F') return __TAVf2003_ioerr(ctx, kBadLogicalChar, c);
    out = {upper(c) == 'T' ? 1 : 0, true};
    // The rest of the field (".TRUE.", "True", "Fxyz") is passed over.
    return finish_field(ctx);
}

int32_t read_A(io_context *ctx, char *var, int64_t len) {
    len = std::max<int64_t>(len, 0);
    const int64_t w = ctx->w > 0 ? ctx->w : len;
    field_view f;
    field_buffer buffer;
    if (int32_t rc = take_field(ctx, w, f, buffer)) return rc;
    // A field wider than the variable gives its last len characters; the
    // positions skipped past the record end are blanks like the others.
    const int64_t skip = std::max<int64_t>(w - len, 0);
    const int64_t copied = std::min(w, len);
    if (f.unit_bytes == 1 && skip + copied <= f.held) {
        std::memcpy(var, f.chars + skip, static_cast<size_t>(copied));
    } else {
        for (int64_t j = 0; j < copied; ++j) var[j] = static_cast<char>(f.at(skip + j));
    }
    std::memset(var + copied, ' ', static_cast<size_t>(len - copied));
    return finish_field(ctx);
}

namespace {
// The forms on a bit width of their own store what the field gave.
template <class T>
int32_t stored(int32_t rc, const int_value &v, T *out) {
    if (v.has_value) *out = static_cast<T>(v.value);
    return rc;
}
}  // namespace

int32_t input_format_I(io_context *ctx, int32_t *out) {
    int_value v;
    return stored(read_I(ctx, ctx->w, kind_of_bytes(4), v), v, out);
}

int32_t input_format_I4(io_context *ctx, int64_t *out) {
    int_value v;
    return stored(read_I(ctx, ctx->w, kind_of_bytes(8), v), v, out);
}

namespace {
template <int radix, class T>
int32_t boz_form(io_context *ctx, T *out) {
    int_value v;
    return stored(read_BOZ(ctx, ctx->w, radix, kind_of_bytes(sizeof(T)), v), v, out);
}
}  // namespace

int32_t input_format_B(io_context *ctx, uint32_t *out) { return boz_form<2>(ctx, out); }
int32_t input_format_O(io_context *ctx, uint32_t *out) { return boz_form<8>(ctx, out); }
int32_t input_format_Z(io_context *ctx, uint32_t *out) { return boz_form<16>(ctx, out); }
int32_t input_format_B4(io_context *ctx, uint64_t *out) { return boz_form<2>(ctx, out); }
int32_t input_format_O4(io_context *ctx, uint64_t *out) { return boz_form<8>(ctx, out); }
int32_t input_format_Z4(io_context *ctx, uint64_t *out) { return boz_form<16>(ctx, out); }

int32_t input_format_L(io_context *ctx, int32_t *out) {
    int_value v;
    return stored(read_L(ctx, ctx->w, v), v, out);
}

}  // namespace korvo::format
