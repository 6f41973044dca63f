// EN, G and G0 editing of a real value into the record.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "decimal/dd_format_field.h"
#include "decimal/directed_digits.h"
#include "decimal/fast_text.h"
#include "decimal/nearest_digits.h"
#include "format/context.h"
#include "format/write_real.h"
#include "korvo/conditions.h"
#include "korvo/decimal.h"
#include "korvo/format.h"
#include "korvo/io.h"

namespace korvo::format {
namespace {

using decimal::fast_rounding;

constexpr int32_t kScaleFactorRange = 102;

// Rounding to more significant digits than a double's exact expansion has
// (767) changes nothing.
constexpr int64_t kMostSignificant = 780;

// The decimal exponent of |x| (finite, nonzero) rounded to `digits`
// significant digits in the statement's rounding mode: 999.96 to four
// digits is 1000 and gives 3.
int64_t rounded_exponent(double x, int64_t digits, const real_mode &mode) {
    digits = std::min(digits, kMostSignificant);
    char text[kMostSignificant + 16];
    if (fast_rounding(mode.round)) return decimal::nearest_scientific(x, static_cast<int32_t>(digits), text);
    int32_t rounded = 0;
    if (digits <= decimal::kFastSignificantDigits &&
        decimal::directed_scientific(x, static_cast<int32_t>(digits), mode.round, text, &rounded))
        return rounded;
    // The exact 1PEw.(digits-1)E3 field: "d.ddd" then "E", the sign and
    // three exponent digits.
    const edit_operands ops{0, static_cast<int32_t>(digits - 1), 3, 1};
    const real_mode plain{mode.round, 1, '.'};
    __TAVf2003_dd_format_E(text, nullptr, &ops, &plain, 'E', sizeof text, x, 0);
    int64_t end = sizeof text;
    while (end > 0 && text[end - 1] == ' ') --end;
    int64_t exponent = 0, scale = 1, i = end - 1;
    for (; i >= 0 && text[i] >= '0' && text[i] <= '9'; --i, scale *= 10) exponent += (text[i] - '0') * scale;
    return i >= 0 && text[i] == '-' ? -exponent : exponent;
}

// The G field in F form: F(w-n).(d-N) and n blanks, or w asterisks when
// that does not fit.
int32_t g_in_F_form(io_context *ctx, double x, int64_t n, int64_t N) {
    const int64_t w = ctx->w;
    if (w - n <= 0) return __TAVf2003_stars(ctx, w);
    const edit_operands ops{static_cast<int32_t>(w - n), static_cast<int32_t>(ctx->d - N), ctx->e, 0};
    field_area area(std::max<int64_t>(field_area::kLocal, w + 2));
    if (!build_F_field(ops, real_mode_of(ctx), x, area)) return __TAVf2003_stars(ctx, w);
    std::memset(area.data() + ops.w, ' ', static_cast<size_t>(n));
    return ioctx_put_chars(ctx, area.data(), w);
}

int32_t g_in_E_form(io_context *ctx, double x) {
    const edit_operands ops = operands_of(ctx);
    return etype_format(ctx, &ops, 'E', x);
}

// The generated edit of G0: Gw.dEe.
struct generated_edit {
    int32_t w, d, e;
};

generated_edit g0_edit(bool single, int32_t d, double x) {
    if (x == 0) return d < 0 ? generated_edit{8, 1, 2} : generated_edit{d + 7, d, 2};
    if (single) return d < 0 ? generated_edit{14, 7, 2} : generated_edit{d + 7, d, 2};
    return d < 0 ? generated_edit{24, 16, 3} : generated_edit{d + 8, d, 3};
}

// Takes the field of the generated edit into the record without its
// blanks, and with one leading zero of a three-digit exponent dropped.
int32_t compact_into(io_context *ctx, const char *field, int64_t w, int32_t e) {
    field_area area(w);
    char *out = area.data();
    int64_t i = 0, n = 0;
    while (i < w && field[i] == ' ') ++i;
    while (i < w && field[i] != ' ' && field[i] != 'E') out[n++] = field[i++];
    if (i < w && field[i] == 'E') {
        out[n++] = field[i++];
        if (i < w) out[n++] = field[i++];  // the exponent sign
        if (e == 3 && i < w && field[i] == '0') ++i;
        while (i < w && field[i] != ' ') out[n++] = field[i++];
    }
    return ioctx_put_chars(ctx, out, n);
}

}  // namespace

int32_t format_EN(io_context *ctx, double x) {
    if (decimal::is_inf_or_nan(x)) {
        const edit_operands ops{ctx->w, ctx->d, ctx->e, 1};
        return etype_format(ctx, &ops, 'E', x);
    }
    // The engineering field comes from the exact formatter in every mode:
    // its digits are rounded once, on the exact value.
    const edit_operands ops = operands_of(ctx);
    const real_mode mode = real_mode_of(ctx);
    const int64_t ew = ops.e > 0 ? ops.e : 2;
    const int64_t size = ops.w > 0 ? ops.w : std::max<int32_t>(ops.d, 0) + ew + 8;
    field_area area(size + 2);
    char *field = area.data();
    if (int32_t rc = __TAVf2003_dd_format_E(field, nullptr, &ops, &mode, 'N', size, x, 0)) return rc;
    if (ops.w > 0 && field[0] == '*') {
        // Three integer digits that round up to the next power of a
        // thousand (999.96 to 1.0E+03) need less room than the field the
        // unrounded value asks for: the field of two more characters shows
        // whether the rounded value fits.
        const edit_operands wider{ops.w + 2, ops.d, ops.e, ops.k};
        if (__TAVf2003_dd_format_E(field, nullptr, &wider, &mode, 'N', size + 2, x, 0) == 0 &&
            field[0] == ' ' && field[1] == ' ')
            return ioctx_put_chars(ctx, field + 2, size);
        std::memset(field, '*', static_cast<size_t>(size));
    }
    int64_t n = size;
    if (ops.w <= 0)
        while (n > 0 && field[n - 1] == ' ') --n;
    return ioctx_put_chars(ctx, field, n);
}

int32_t real_format_G(io_context *ctx, double x) {
    // Blanks in place of an exponent after the F form.
    const int64_t n = ctx->e < 0 ? 4 : static_cast<int64_t>(ctx->e) + 2;
    const int64_t d = ctx->d;
    if (decimal::is_inf_or_nan(x) || d <= 0) return g_in_E_form(ctx, x);
    if (x == 0) return g_in_F_form(ctx, x, n, 1);
    // The F form serves values that, rounded to d significant digits in the
    // statement's mode, lie in [0.1, 10^d): the rounded exponent plus one is
    // the number N of integer digits, 0 <= N <= d.
    const int64_t N = rounded_exponent(x, d, real_mode_of(ctx)) + 1;
    if (N < 0 || N > d) return g_in_E_form(ctx, x);
    return g_in_F_form(ctx, x, n, N);
}

int32_t real_format_G0(io_context *ctx, int32_t single, double x) {
    if (decimal::is_inf_or_nan(x)) {
        const edit_operands ops{0, 0, ctx->e, ctx->k};
        return format_F(ctx, &ops, x);
    }
    // G0.0 is G0.
    const generated_edit g = g0_edit(single != 0, ctx->d > 0 ? ctx->d : -1, x);

    // The G field is written into a scalar internal file on a context of
    // its own, with the statement's modes and scale factor.
    const int64_t record_len = g.w < 100 ? 100 : static_cast<int64_t>(g.w) + 1;
    field_area area(record_len);
    char *record = area.data();
    ifile_desc file{};
    __TAVf2003_scalar_ifilex(&file, record, record_len, 10);
    io_context work{};
    if (int32_t rc = __TAVf2003_write_ifile(&work, &file, nullptr, 0, KORVO_COND_ERR)) return rc;
    work.round = ctx->round;
    work.sign = ctx->sign;
    work.decimal = ctx->decimal;
    work.separator = ctx->separator;
    work.k = ctx->k;
    work.w = g.w;
    work.d = g.d;
    work.e = g.e;
    if (int32_t rc = real_format_G(&work, x)) {
        // The condition belongs to the caller's statement: raised there
        // again, for its IOSTAT=, IOMSG=, source position and unit.
        if (rc == kScaleFactorRange) return __TAVf2003_ioerr(ctx, rc, work.k, work.d);
        return __TAVf2003_ioerr(ctx, rc);
    }
    return compact_into(ctx, record, g.w, g.e);
}

}  // namespace korvo::format
