// Rounding double-doubles to doubles and singles in the ROUND modes.
#include "format/read_rounding.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "korvo/conditions.h"
#include "korvo/decimal.h"
#include "korvo/diag.h"
#include "korvo/format.h"

namespace korvo::format {
namespace {

constexpr int32_t kOverflow = 215;
constexpr uint64_t kFraction = (uint64_t{1} << 52) - 1;
constexpr uint32_t kSingleInfinity = 0x7F800000u;
constexpr uint32_t kSingleLargest = 0x7F7FFFFFu;

// Whether |lo| is exactly half a unit in the last place of hi.
bool is_half_unit(double hi, double lo) {
    const int biased = static_cast<int>((std::bit_cast<uint64_t>(hi) >> 52) & 0x7FF);
    const int half_exponent = biased - 1076;  // hi's unit is 2^(biased - 1075)
    if (biased == 0 || half_exponent < -1074) return false;
    const double half = half_exponent < -1022 ? std::ldexp(1.0, half_exponent) : std::bit_cast<double>(
                                                                                   static_cast<uint64_t>(half_exponent + 1023) << 52);
    return std::fabs(lo) == half;
}

}  // namespace

double round_pair_to_double(const double pair[2], int32_t code) {
    const double hi = pair[0], lo = pair[1];
    if (lo == 0.0 || !std::isfinite(hi)) return hi;
    switch (code) {
        case round_up:
            return lo > 0 ? __TAVf2003_nearest_d(hi, 1.0) : hi;
        case round_down:
            return lo < 0 ? __TAVf2003_nearest_d(hi, -1.0) : hi;
        case round_zero:
            if (hi > 0 && lo < 0) return __TAVf2003_nearest_d(hi, -1.0);
            if (hi < 0 && lo > 0) return __TAVf2003_nearest_d(hi, 1.0);
            return hi;
        case round_compatible:
            // At a tie the pair's low part is exactly half a unit of hi, on
            // the side of hi's larger neighbour.
            if ((lo > 0) == (hi > 0) && is_half_unit(hi, lo)) return std::bit_cast<double>(std::bit_cast<uint64_t>(hi) + 1);
            return hi;
        default:
            return hi;
    }
}

uint32_t single_bits_of_magnitude(double hi, double lo, int rest, magnitude_direction dir, bool *tie_unknown) {
    const int tail = lo > 0 ? 1 : lo < 0 ? -1 : rest;  // the sign of x - hi
    const uint64_t b = std::bit_cast<uint64_t>(hi);
    if (b == 0) return dir == magnitude_direction::up && tail > 0 ? 1u : 0u;
    // hi = m * 2^e2; the singles around it are multiples of q = 2^qe.
    const int biased = static_cast<int>(b >> 52);
    uint64_t m = b & kFraction;
    int e2 = -1074;
    if (biased != 0) {
        m |= uint64_t{1} << 52;
        e2 = biased - 1075;
    }
    const int top = e2 + 63 - std::countl_zero(m);
    const int qe = std::max(top - 23, -149);
    const int shift = qe - e2;  // at least 29
    uint64_t units = 0;        // hi / q, truncated
    bool on_single = false;    // hi is a multiple of q
    int half = -1;             // the sign of x - (units + 1/2) q
    if (shift < 64) {
        units = m >> shift;
        const uint64_t r = m & ((uint64_t{1} << shift) - 1), h = uint64_t{1} << (shift - 1);
        on_single = r == 0;
        half = r > h ? 1 : r < h ? -1 : tail;
        if (r == h && lo == 0.0 && tie_unknown != nullptr) *tie_unknown = true;
    }
    // Patterns of positive singles count up with their values: the single
    // units * q has the pattern (qe + 149) * 2^23 + units.
    const uint64_t base = (static_cast<uint64_t>(qe + 149) << 23) + units;
    uint64_t bits = base;
    if (on_single) {
        if (dir == magnitude_direction::up && tail > 0) bits = base + 1;
        if (dir == magnitude_direction::down && tail < 0) bits = base - 1;
    } else {
        switch (dir) {
            case magnitude_direction::up:
                bits = base + 1;
                break;
            case magnitude_direction::down:
                break;
            case magnitude_direction::nearest_away:
                bits = half >= 0 ? base + 1 : base;
                break;
            case magnitude_direction::nearest_even:
                bits = half > 0 || (half == 0 && (units & 1) != 0) ? base + 1 : base;
                break;
        }
    }
    if (bits >= kSingleInfinity) return dir == magnitude_direction::down ? kSingleLargest : kSingleInfinity;
    return static_cast<uint32_t>(bits);
}

}  // namespace korvo::format

using namespace korvo::format;

extern "C" {

int32_t __TAVf2003_io_round_dd_to_d(io_context *ctx, const double *dd, double *out) {
    const double hi = dd[0], lo = dd[1];
    *out = hi;
    if (lo == 0.0 || std::isnan(hi)) return 0;
    if (ctx->round < round_up || ctx->round > round_compatible) __TAVf2003_crash("IMPOSSIBLE");
    *out = round_pair_to_double(dd, ctx->round);
    return 0;
}

int32_t __TAVf2003_io_round_dd_to_r(io_context *ctx, const double *dd, float *out) {
    const double hi = dd[0], lo = dd[1];
    if (std::isnan(hi)) {
        *out = static_cast<float>(hi);
        return 0;
    }
    const bool negative = std::signbit(hi);
    if (std::isinf(hi)) {
        *out = negative ? -HUGE_VALF : HUGE_VALF;
        return 0;
    }
    if (ctx->round < round_up || ctx->round > round_compatible) __TAVf2003_crash("IMPOSSIBLE");
    const uint32_t bits = single_bits_of_magnitude(std::fabs(hi), negative ? -lo : lo, 0,
                                                   direction_of(ctx->round, negative), nullptr);
    // A finite value whose single is infinite in the mode overflows.
    if (bits == kSingleInfinity) return __TAVf2003_ioerr(ctx, kOverflow);
    *out = std::bit_cast<float>(bits | (negative ? 0x80000000u : 0u));
    return 0;
}

}  // extern "C"
