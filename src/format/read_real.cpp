// Real input conversions: the fast decision from the leading digits, the
// exact conversion of all the digits, and the rounding of the exact value
// to the item in the statement's ROUND mode.
#include "format/read_real.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

#include "decimal/nearest_parse.h"
#include "format/read_field.h"
#include "format/read_real_scan.h"
#include "format/read_rounding.h"
#include "korvo/conditions.h"
#include "korvo/decimal.h"
#include "korvo/diag.h"

namespace korvo::format {
namespace {

using decimal::binary_rounding;

constexpr int32_t kOverflow = 215;
constexpr int32_t kBadRealChar = 140;
constexpr int32_t kOutOfMemory = 168;

constexpr uint64_t kDoubleQuietNan = 0x7FF8000000000000u;
constexpr uint32_t kSingleQuietNan = 0x7FC00000u;

binary_rounding binary_mode(int32_t code) {
    switch (code) {
        case round_up:
            return binary_rounding::up;
        case round_down:
            return binary_rounding::down;
        case round_zero:
            return binary_rounding::zero;
        case round_compatible:
            return binary_rounding::nearest_away;
        default:
            return binary_rounding::nearest_even;
    }
}

// The exact conversion of a scanned number: its digits as a text, converted
// by the decimal-to-binary conversion, as often as the rounding needs.
class exact_number {
  public:
    exact_number(io_context *ctx, const field_view &f, const real_field_modes &m, const real_text &t)
        : ctx_(ctx), negative_(t.negative) {
        text_ = buffer_.room(t.digits + 24);
        if (text_ == nullptr) __TAVf2003_rterr(ctx->source_file, ctx->source_line, kOutOfMemory);
        exact_text(f, m, t, text_);
        if (negative_) {
            // The conversion applies the sign; it reads "-D...E..." as well.
            const size_t len = std::strlen(text_);
            std::memmove(text_ + 1, text_, len + 1);
            text_[0] = '-';
        }
    }

    // The pair of the value under the ROUND code (0 and 4 to nearest, the
    // others stepped in their direction); overflow when the value lies far
    // beyond the largest double.  0 or the statement's condition.
    int32_t pair(int32_t code, double out[2], bool &overflow) {
        dd_reader reader{};
        reader.round = code;
        reader.decimal = '.';
        int32_t rc;
        {
            nearest_environment env;
            rc = __TAVf2003_atodd(text_, &reader, out);
        }
        overflow = rc == 6;
        if (rc == 0 || rc == 6 || rc == 7) return 0;
        if (rc == 1) __TAVf2003_rterr(ctx_->source_file, ctx_->source_line, kOutOfMemory);
        return __TAVf2003_ioerr(ctx_, kBadRealChar);  // the scan has accepted the field
    }

    // The sign of x - (hi + lo) for the nearest pair of the magnitude: the
    // pairs stepped up and down tell.
    int32_t rest_sign(const double nearest[2], int &sign) {
        double stepped[2];
        bool overflow = false;
        sign = 0;
        if (int32_t rc = pair(negative_ ? round_down : round_up, stepped, overflow)) return rc;
        if (stepped[0] != nearest[0] || stepped[1] != nearest[1]) {
            sign = 1;
            return 0;
        }
        if (int32_t rc = pair(round_zero, stepped, overflow)) return rc;
        if (stepped[0] != nearest[0] || stepped[1] != nearest[1]) sign = -1;
        return 0;
    }

  private:
    io_context *ctx_;
    bool negative_;
    field_buffer buffer_;
    char *text_ = nullptr;
};

double with_sign(double magnitude, bool negative) { return negative ? -magnitude : magnitude; }

// The value of an overflowing magnitude in the direction.
double double_overflow(magnitude_direction dir, bool negative) {
    return with_sign(dir == magnitude_direction::down ? std::numeric_limits<double>::max()
                                                      : std::numeric_limits<double>::infinity(),
                     negative);
}

int32_t exact_double(exact_number &x, int32_t code, bool negative, double &v) {
    double p[2];
    bool overflow = false;
    if (int32_t rc = x.pair(code, p, overflow)) return rc;
    if (overflow)
        v = double_overflow(direction_of(code, negative), negative);
    else
        v = code == round_processor || code == round_nearest ? p[0] : round_pair_to_double(p, code);
    return 0;
}

int32_t exact_single(exact_number &x, int32_t code, bool negative, float &v) {
    const magnitude_direction dir = direction_of(code, negative);
    const bool directed = dir == magnitude_direction::up || dir == magnitude_direction::down;
    double p[2];
    bool overflow = false;
    // A directed pair carries the rest of the value in its step; a nearest
    // pair needs it only when its high part is a single's halfway point.
    if (int32_t rc = x.pair(directed ? code : round_nearest, p, overflow)) return rc;
    uint32_t bits;
    if (overflow) {
        bits = dir == magnitude_direction::down ? 0x7F7FFFFFu : 0x7F800000u;
    } else {
        const double hi = std::fabs(p[0]), lo = negative ? -p[1] : p[1];
        bool tie_unknown = false;
        bits = single_bits_of_magnitude(hi, lo, 0, dir, &tie_unknown);
        if (tie_unknown) {
            int rest = 0;
            if (int32_t rc = x.rest_sign(p, rest)) return rc;
            bits = single_bits_of_magnitude(hi, lo, rest, dir, nullptr);
        }
    }
    v = std::bit_cast<float>(bits | (negative ? 0x80000000u : 0u));
    return 0;
}

real_field_modes modes_of(const io_context *ctx) {
    return {ctx->blank == 1, ctx->decimal != 0 ? static_cast<unsigned char>(ctx->decimal) : '.',
            std::max<int64_t>(ctx->d, 0), ctx->k};
}

int32_t round_code(const io_context *ctx) {
    return ctx->round >= round_up && ctx->round <= round_compatible ? ctx->round : round_processor;
}

// Takes and scans the field: 0 with the scan, or the condition.
int32_t scanned_field(io_context *ctx, field_view &f, field_buffer &buffer, real_text &t) {
    if (int32_t rc = take_field(ctx, ctx->w, f, buffer)) return rc;
    if (int32_t rc = scan_real(f, modes_of(ctx), t)) return __TAVf2003_ioerr(ctx, rc);
    return 0;
}

int64_t lead_exponent(const real_text &t) { return t.exponent + (t.digits - t.lead_digits); }

// The common field, a number in the record that the quick scan reads and
// the fast conversion decides: true, with the condition or 0 in rc, having
// taken the field and stored the value as the full route would; false,
// having changed nothing, for every other field.
template <typename Float>
[[gnu::always_inline]] inline bool quick_real_item(io_context *ctx, Float *out, int32_t &rc) {
    record_field f;
    quick_real q;
    if (!field_in_record(ctx, ctx->w, f) || !quick_scan_real(f, modes_of(ctx), q)) return false;
    const int32_t code = round_code(ctx);
    Float v;
    if (q.lead == 0) {
        v = q.negative ? -Float{0} : Float{0};
    } else if constexpr (sizeof(Float) == 8) {
        if (!decimal::fast_to_double(q.lead, q.exponent, false, q.negative, binary_mode(code), &v)) return false;
    } else {
        if (!decimal::fast_to_float(q.lead, q.exponent, false, q.negative, binary_mode(code), &v)) return false;
    }
    take_record_field(ctx, f);
    // Only the processor-defined mode makes an overflow of a double an
    // error; a single's overflow is one in every mode.
    if ((sizeof(Float) == 4 || code == round_processor) && std::isinf(v)) {
        rc = __TAVf2003_ioerr(ctx, kOverflow);
        return true;
    }
    *out = v;
    rc = 0;
    return true;
}

}  // namespace

namespace {
// Every double field: taken, scanned and converted in full.
[[gnu::noinline]] int32_t read_double_field(io_context *ctx, double *out) {
    field_view f;
    field_buffer buffer;
    real_text t;
    if (int32_t rc = scanned_field(ctx, f, buffer, t)) return rc;
    const int32_t code = round_code(ctx);
    double v;
    if (t.kind == real_kind::nan) {
        v = std::bit_cast<double>(kDoubleQuietNan);
    } else if (t.kind == real_kind::infinity) {
        v = with_sign(std::numeric_limits<double>::infinity(), t.negative);
    } else if (t.digits == 0) {
        v = with_sign(0.0, t.negative);
    } else {
        if (!decimal::fast_to_double(t.lead, lead_exponent(t), t.dropped, t.negative, binary_mode(code), &v)) {
            exact_number x(ctx, f, modes_of(ctx), t);
            if (int32_t rc = exact_double(x, code, t.negative, v)) return rc;
        }
        // Only the processor-defined mode makes an overflow an error.
        if (code == round_processor && std::isinf(v)) return __TAVf2003_ioerr(ctx, kOverflow);
    }
    *out = v;
    return finish_field(ctx);
}
}  // namespace

int32_t read_real_double(io_context *ctx, double *out) {
    if (int32_t rc; quick_real_item(ctx, out, rc)) return rc;
    return read_double_field(ctx, out);
}

namespace {
// Every single field: taken, scanned and converted in full.
[[gnu::noinline]] int32_t read_single_field(io_context *ctx, float *out) {
    field_view f;
    field_buffer buffer;
    real_text t;
    if (int32_t rc = scanned_field(ctx, f, buffer, t)) return rc;
    const int32_t code = round_code(ctx);
    float v;
    if (t.kind == real_kind::nan) {
        v = std::bit_cast<float>(kSingleQuietNan);
    } else if (t.kind == real_kind::infinity) {
        v = t.negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    } else if (t.digits == 0) {
        v = t.negative ? -0.0f : 0.0f;
    } else {
        if (!decimal::fast_to_float(t.lead, lead_exponent(t), t.dropped, t.negative, binary_mode(code), &v)) {
            exact_number x(ctx, f, modes_of(ctx), t);
            if (int32_t rc = exact_single(x, code, t.negative, v)) return rc;
        }
        // A finite value whose single is infinite in the mode.
        if (std::isinf(v)) return __TAVf2003_ioerr(ctx, kOverflow);
    }
    *out = v;
    return finish_field(ctx);
}
}  // namespace

int32_t read_real_single(io_context *ctx, float *out) {
    if (int32_t rc; quick_real_item(ctx, out, rc)) return rc;
    return read_single_field(ctx, out);
}

int32_t read_real_pair(io_context *ctx, double out[2]) {
    field_view f;
    field_buffer buffer;
    real_text t;
    if (int32_t rc = scanned_field(ctx, f, buffer, t)) return rc;
    const int32_t code = round_code(ctx);
    double p[2];
    if (t.kind == real_kind::nan) {
        p[0] = p[1] = std::bit_cast<double>(kDoubleQuietNan);
    } else if (t.kind == real_kind::infinity) {
        p[0] = with_sign(std::numeric_limits<double>::infinity(), t.negative);
        p[1] = 0.0;
    } else if (t.digits == 0) {
        p[0] = with_sign(0.0, t.negative);
        p[1] = 0.0;
    } else {
        exact_number x(ctx, f, modes_of(ctx), t);
        bool overflow = false;
        if (int32_t rc = x.pair(code, p, overflow)) return rc;
        if (overflow) {
            p[0] = double_overflow(direction_of(code, t.negative), t.negative);
            p[1] = 0.0;
        }
        if (code == round_processor && std::isinf(p[0])) return __TAVf2003_ioerr(ctx, kOverflow);
    }
    out[0] = p[0];
    out[1] = p[1];
    return finish_field(ctx);
}

int32_t input_format_F(io_context *ctx, double *out) { return read_real_double(ctx, out); }

}  // namespace korvo::format
