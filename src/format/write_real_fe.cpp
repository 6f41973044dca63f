// F, E and D editing of a real value into the record.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "decimal/fast_text.h"
#include "format/context.h"
#include "format/write_real.h"
#include "korvo/alloc.h"
#include "korvo/conditions.h"
#include "korvo/decimal.h"
#include "korvo/diag.h"
#include "korvo/format.h"

namespace korvo::format {
namespace {

using decimal::fast_rounding;

constexpr int32_t kScaleFactorRange = 102;
constexpr int32_t kExponentTooLarge = 103;

// A character sink that appends to a field area.
struct area_sink {
    char_sink sink;
    char *text;
    int64_t used;
    int64_t size;
};

int32_t append_to_area(char_sink *sink, char c) {
    auto *out = reinterpret_cast<area_sink *>(sink);
    if (out->used >= out->size) return 100;
    out->text[out->used++] = c;
    return 0;
}

// Stores text[0, n) from a field area, with `zeros` '0' characters after
// it, in one run when the area has room for them.
int32_t put_text(io_context *ctx, field_area &area, int64_t n, int64_t zeros) {
    if (zeros <= 0) return ioctx_put_chars(ctx, area.data(), n);
    if (n + zeros <= area.size()) {
        std::memset(area.data() + n, '0', static_cast<size_t>(zeros));
        return ioctx_put_chars(ctx, area.data(), n + zeros);
    }
    if (int32_t rc = ioctx_put_chars(ctx, area.data(), n)) return rc;
    return ioctx_put_repeated(ctx, '0', zeros);
}

// F editing without a fixed width (w = 0: the minimal field; w < 0: no
// width at all) under a rounding mode of the exact route, for d + 316 <= 656.
int32_t exact_F_unbounded(io_context *ctx, const edit_operands *ops, const real_mode &mode, double x) {
    // The longest field: a sign, 309 integer digits (one more after a
    // carry), the decimal symbol and d fraction digits.
    field_area area(field_area::kLocal);
    area_sink out{{ctx, append_to_area, 0}, area.data(), 0, area.size()};
    if (int32_t rc = __TAVf2003_dd_format_F(nullptr, &out.sink, ops, &mode, 0, x, 0)) return rc;
    return ioctx_put_chars(ctx, area.data(), out.used);
}

// 10^i for i = 0..308 in double arithmetic (each within a few units in the
// last place of the power).
constexpr std::array<double, 309> kPowersOfTen = [] {
    std::array<double, 309> p{};
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}();

// Whether the F field of finite x under ops (w > 0, no scale factor) is
// asterisks without converting anything: |x| >= 10^(w-d-1) has at least
// w - d integer digits, which with the decimal symbol and d fraction digits
// exceed w.  The bound is doubled to cover the inexact powers.
bool surely_too_wide(const edit_operands &ops, double x) {
    const int64_t e = static_cast<int64_t>(ops.w) - std::max<int32_t>(ops.d, 0) - 1;
    if (ops.k != 0 || ops.w <= 0 || e < 0 || e > 307 || !std::isfinite(x)) return false;
    return std::fabs(x) >= 2 * kPowersOfTen[static_cast<size_t>(e)];
}

}  // namespace

field_area::field_area(int64_t size) {
    if (size <= kLocal) return;
    data_ = static_cast<char *>(__TAVf2003_oAlloc(size));
    if (data_ == nullptr)
        __TAVf2003_crash("No memory for a real output field of %lld characters",
                         static_cast<long long>(size));
    size_ = size;
}

field_area::~field_area() {
    if (data_ != local_) __TAVf2003_oDeAlloc(data_, size_);
}

bool build_F_field(const edit_operands &ops, const real_mode &mode, double x, field_area &area) {
    const int64_t w = ops.w;
    char *text = area.data();
    if (surely_too_wide(ops, x)) {
        std::memset(text, '*', static_cast<size_t>(w));
        return false;
    }
    int32_t owed = 0;
    int64_t len;
    if (!fast_rounding(mode.round)) {
        len = decimal::directed_F_text(&ops, &mode, text, area.size(), x);
        if (len < 0) {
            __TAVf2003_dd_format_F(text, nullptr, &ops, &mode, area.size(), x, 0);
            return text[0] != '*';
        }
    } else {
        len = decimal::fast_F_text(&ops, &mode, text, area.size(), &owed, x);
    }
    if (len + owed > w) {
        std::memset(text, '*', static_cast<size_t>(w));
        return false;
    }
    std::memset(text + len, '0', static_cast<size_t>(owed));
    decimal::right_justify(text, len + owed, w);
    return true;
}

int32_t format_F(io_context *ctx, const edit_operands *ops, double x) {
    const real_mode mode = real_mode_of(ctx);
    const int64_t w = ops->w;
    if (surely_too_wide(*ops, x)) return __TAVf2003_stars(ctx, w);
    // The text (a sign, 309 integer digits, the decimal symbol and 344
    // fraction digits at most) and the zeros owed after it.
    field_area area(field_area::kLocal);
    int32_t owed = 0;
    int64_t len = -1;
    if (fast_rounding(mode.round))
        len = decimal::fast_F_text(ops, &mode, area.data(), area.size(), &owed, x);
    else if (std::isfinite(x))
        len = decimal::directed_F_text(ops, &mode, area.data(), area.size(), x);
    if (len < 0) {
        if (w > 0 && w <= field_area::kLocal) {
            field_area area(w);
            __TAVf2003_dd_format_F(area.data(), nullptr, ops, &mode, w, x, 0);
            return ioctx_put_chars(ctx, area.data(), w);
        }
        if (w <= 0 && std::max<int32_t>(ops->d, 0) + 316 <= field_area::kLocal)
            return exact_F_unbounded(ctx, ops, mode, x);
        char_sink sink{ctx, put_character, 0};
        return __TAVf2003_dd_format_F(nullptr, &sink, ops, &mode, 0, x, 0);
    }
    const int64_t text = len + owed;
    if (w > 0 && text > w) return __TAVf2003_stars(ctx, w);
    const int64_t blanks = w > 0 ? w - text : 0;
    if (blanks + text <= area.size()) {
        std::memset(area.data() + len, '0', static_cast<size_t>(owed));
        return ioctx_put_chars(ctx, area.data(), decimal::right_justify(area.data(), text, blanks + text));
    }
    if (int32_t rc = ioctx_put_repeated(ctx, ' ', blanks)) return rc;
    return put_text(ctx, area, len, owed);
}

int32_t etype_format(io_context *ctx, const edit_operands *ops, char letter, double x) {
    const real_mode mode = real_mode_of(ctx);
    const int64_t w = ops->w, d = std::max<int32_t>(ops->d, 0);
    // Without a width, room for the longest spelling of an infinity too.
    const int64_t size = w >= 1 ? w : std::max<int64_t>(ops->e > 0 ? d + 5 + ops->e : d + 7, 9);
    field_area area(size + 1);
    // Under the other rounding modes the text is the exact formatter's
    // (or the same digits from the nearest conversion, when they decide
    // them), and its results other than 102 are handed back.
    int32_t status = 0;
    const int64_t n = decimal::fast_format_E(ops, &mode, letter, area.data(), size, &status, x);
    if (n == 0) {
        switch (status) {
            case 0:
                return 0;
            case kScaleFactorRange:
                return __TAVf2003_ioerr(ctx, kScaleFactorRange, ops->k, ops->d);
            case kExponentTooLarge:
                if (fast_rounding(mode.round))
                    return __TAVf2003_ioerr(ctx, kExponentTooLarge, static_cast<int32_t>(letter));
                return status;
            default:
                if (!fast_rounding(mode.round)) return status;
                __TAVf2003_crash("Unexpectable io error %d", status);
        }
    }
    return ioctx_put_chars(ctx, area.data(), n);
}

}  // namespace korvo::format

extern "C" {

int32_t __TAVf2003_format_F(io_context *ctx, const edit_operands *ops, double x) {
    return korvo::format::format_F(ctx, ops, x);
}

int32_t __TAVf2003_format_E(io_context *ctx, const edit_operands *ops, double x) {
    return korvo::format::etype_format(ctx, ops, 'E', x);
}

}  // extern "C"
