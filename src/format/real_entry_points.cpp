// Item entry points of formatted output for real and complex items.
//
// One implementation serves both item kinds and both families: the standard
// family accepts the real edits F, E, D, ES, EN and G; the dusty family also
// writes the item's bytes under A and its bit pattern under B, O and Z.
// Both give an edit written without a width the item's default width, and
// both walk whichever form of the format the context holds.
#include <bit>
#include <cstdint>
#include <cstring>

#include "format/data_edit.h"
#include "format/walk.h"
#include "format/write_integer.h"
#include "format/write_real.h"
#include "korvo/conditions.h"
#include "korvo/format.h"

namespace korvo::format {
namespace {

enum class Family { standard, dusty };
using Edit = data_edit;

template <typename T>
struct real_traits;

template <>
struct real_traits<double> {
    using bits_type = uint64_t;
    static constexpr int32_t single = 0;
    static constexpr int32_t width_oz = 23, width_b = 65, width_other = 25, d = 16, d_en = 15;
    static double value(double x) { return x; }
};

template <>
struct real_traits<float> {
    using bits_type = uint32_t;
    static constexpr int32_t single = 1;
    static constexpr int32_t width_oz = 12, width_b = 33, width_other = 15, d = 7, d_en = 6;
    // A NaN becomes the double quiet NaN (its sign and payload are not kept).
    static double value(float x) { return x != x ? std::bit_cast<double>(0x7FF8000000000000ull) : x; }
};

template <Family F>
constexpr bool accepts(Edit edit) {
    switch (edit) {
        case Edit::other:
        case Edit::I:
        case Edit::L:
            return false;
        case Edit::A:
        case Edit::B:
        case Edit::O:
        case Edit::Z:
            return F == Family::dusty;
        default:
            return true;
    }
}

// The width (and digits) of an edit written without a width.
template <typename T>
void give_default_width(io_context *ctx, Edit edit) {
    using traits = real_traits<T>;
    ctx->w = edit == Edit::B                      ? traits::width_b
             : edit == Edit::O || edit == Edit::Z ? traits::width_oz
                                                  : traits::width_other;
    if (ctx->d == -1) ctx->d = edit == Edit::EN ? traits::d_en : traits::d;
}

template <typename T>
int32_t convert(io_context *ctx, Edit edit, T item) {
    using traits = real_traits<T>;
    const double x = traits::value(item);
    edit_operands ops = operands_of(ctx);
    switch (edit) {
        case Edit::F:
            return format_F(ctx, &ops, x);
        case Edit::D:
            return etype_format(ctx, &ops, 'D', x);
        case Edit::ES:
            ops.k = 1;
            return etype_format(ctx, &ops, 'E', x);
        case Edit::EN:
            return format_EN(ctx, x);
        case Edit::G:
            return ctx->w != 0 ? real_format_G(ctx, x) : real_format_G0(ctx, traits::single, x);
        case Edit::A:
            return __TAVf2003_format_A(ctx, reinterpret_cast<const char *>(&item), sizeof item);
        case Edit::B:
        case Edit::O:
        case Edit::Z: {
            const auto bits = std::bit_cast<typename traits::bits_type>(item);
            if (edit == Edit::Z) return format_Z(bits, ctx);
            if constexpr (sizeof item == 8)
                return edit == Edit::B ? format_B4(bits, ctx) : format_O4(bits, ctx);
            else
                return edit == Edit::B ? format_B(bits, ctx) : format_O(bits, ctx);
        }
        default:
            return etype_format(ctx, &ops, 'E', x);
    }
}

template <Family F, typename T>
int32_t write_real(io_context *ctx, T item) {
    if (int32_t rc = next_data_edit(ctx, MODE_OUTPUT)) return rc;
    const Edit edit = current_data_edit(ctx, ctx->compiled != 0);
    if (!accepts<F>(edit)) return __TAVf2003_ioerr(ctx, kBadRealEdit);
    // The default width stays with the edit for its repetitions.
    if (ctx->w == -1) give_default_width<T>(ctx, edit);
    if (int32_t rc = catch_up(ctx, MODE_OUTPUT)) return rc;
    if (int32_t rc = convert<T>(ctx, edit, item)) return rc;
    return advance_edit(ctx, MODE_OUTPUT);
}

// The real part, then (when it succeeded) the imaginary part, each under
// its own edit.
template <Family F, typename T>
int32_t write_complex(io_context *ctx, T re, T im) {
    if (int32_t rc = write_real<F, T>(ctx, re)) return rc;
    return write_real<F, T>(ctx, im);
}

template <Family F>
int32_t write_complex_float(io_context *ctx, _Complex float z) {
    float parts[2];
    std::memcpy(parts, &z, sizeof parts);
    return write_complex<F, float>(ctx, parts[0], parts[1]);
}

constexpr Family standard = Family::standard;
constexpr Family dusty = Family::dusty;

}  // namespace
}  // namespace korvo::format

using namespace korvo::format;

extern "C" {

int32_t __TAVf2003_fmt_write_d(io_context *ctx, double x) { return write_real<standard, double>(ctx, x); }
int32_t __TAVf2003_fmt_write_r(io_context *ctx, float x) { return write_real<standard, float>(ctx, x); }
int32_t __TAVf2003_fmt_write_dc(io_context *ctx, double re, double im) {
    return write_complex<standard, double>(ctx, re, im);
}
int32_t __TAVf2003_fmt_write_c(io_context *ctx, _Complex float z) {
    return write_complex_float<standard>(ctx, z);
}

int32_t __TAVf2003_dusty_fmt_write_d(io_context *ctx, double x) { return write_real<dusty, double>(ctx, x); }
int32_t __TAVf2003_dusty_fmt_write_r(io_context *ctx, float x) { return write_real<dusty, float>(ctx, x); }
int32_t __TAVf2003_dusty_fmt_write_dc(io_context *ctx, double re, double im) {
    return write_complex<dusty, double>(ctx, re, im);
}
int32_t __TAVf2003_dusty_fmt_write_c(io_context *ctx, _Complex float z) {
    return write_complex_float<dusty>(ctx, z);
}

}  // extern "C"
