// log10 of a double, a few units in the last place: a table-driven natural
// logarithm times log10(e).  It only seeds the exact decimal exponent search.
#include <bit>
#include <cmath>
#include <cstdint>

#include "korvo/decimal.h"

namespace {

constexpr double kLog10eLead = 0.4342937469482422;
constexpr double kLog10eTail = 7.349550096401511e-7;
constexpr double kLn2Lead = 0.6931471228599548;
constexpr double kLn2Tail = 5.7699990475432854e-8;

// Kept out of constant folding so that 0/0 is computed when asked for.
volatile double quiet_zero = 0.0;

// ln(1 + f) for x = 1 + f close to 1, as lead fh plus rest r, then * log10 e.
double near_one(double x) {
    constexpr double c4 = 0.0004348877777076146;
    constexpr double c3 = 0.0022321399879194482;
    constexpr double c2 = 0.012500000003771751;
    constexpr double c1 = 0.08333333333333179;
    const double f = x - 1.0;
    const double s = f / (2.0 + f);
    const double u = 2.0 * s;
    const double z = u * u;
    const double fh = std::bit_cast<double>(std::bit_cast<uint64_t>(f) & 0xFFFFFFFF00000000);
    const double R = u * z * (((c4 * z + c3) * z + c2) * z + c1);
    const double r = (f - fh) + (R - s * f);
    return r * kLog10eTail + kLog10eTail * fh + r * kLog10eLead + fh * kLog10eLead;
}

}  // namespace

extern "C" double __TAVf2003_log10d(double x) {
    if (std::isinf(x) || std::isnan(x)) return x < 0 ? x - x : x + x;
    if (x == 0.0) return -1.0 / std::fabs(x);
    if (x < 0.0) {
        const double zero = quiet_zero;
        return zero / zero;
    }
    uint64_t bits = std::bit_cast<uint64_t>(x);
    if (bits >= 0x3FEE0FAA00000000 && bits <= 0x3FF1082C00000000) return near_one(x);
    int64_t bias = 1023;
    if ((bits >> 52) == 0) {  // subnormal: times 2^60, exactly
        const double normal = std::bit_cast<double>(bits | 0x03D0000000000000) - 0x1p-962;
        bits = std::bit_cast<uint64_t>(normal);
        bias = 1083;
    }
    constexpr double d3 = 0.0022321981075855983;
    constexpr double d2 = 0.012499999997813867;
    constexpr double d1 = 0.08333333333333336;
    const double n = static_cast<double>(static_cast<int64_t>(bits >> 52) - bias);
    const int j = 64 + static_cast<int>((bits >> 46) & 63) + static_cast<int>((bits >> 45) & 1);
    const double F = j / 128.0;
    const double y = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFF) | 0x3FE0000000000000);
    const double f = y - F;
    const double H = n * kLn2Lead + __TAVf2003_ln_lead_table[j - 64];
    const double u = f / (0.5 * f + F);
    const double z = u * u;
    const double T = n * kLn2Tail + (((d3 * z + d2) * z + d1) * z * u + u + __TAVf2003_ln_tail_table[j - 64]);
    return T * kLog10eTail + kLog10eTail * H + T * kLog10eLead + H * kLog10eLead;
}
