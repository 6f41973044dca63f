// The constant power tables, built at compile time.
#include <utility>

#include "decimal/power_tables.h"

namespace korvo::decimal {

// Gives storage to the tables the header computes; each ten_power entry points into the header's
// iten_power arrays, and constinit turns a failure to evaluate at compile time into a build error.
constinit const std::array<packed_freal, kTenPowerCount> ten_power =
    power_tables::make_ten_power(std::make_integer_sequence<int32_t, kTenPowerCount>{});

}  // namespace korvo::decimal

namespace {
namespace pt = korvo::decimal::power_tables;
constexpr auto kPositive = pt::make_ext(false, std::make_integer_sequence<int32_t, 9>{});
constexpr auto kNegative = pt::make_ext(true, std::make_integer_sequence<int32_t, 9>{});
}  // namespace

extern "C" {

// Entry i is 10^(2^i), so indices 0 to 8 run from 10^1 to 10^256.
const ext_double __TAVf2003_tenpow[9] = {kPositive[0], kPositive[1], kPositive[2], kPositive[3], kPositive[4],
                                         kPositive[5], kPositive[6], kPositive[7], kPositive[8]};
const ext_double __TAVf2003_negtenpow[9] = {kNegative[0], kNegative[1], kNegative[2], kNegative[3], kNegative[4],
                                            kNegative[5], kNegative[6], kNegative[7], kNegative[8]};
}
