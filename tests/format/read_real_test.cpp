// Real input through internal files: F, E, D, G, EN and ES fields into
// singles, doubles and double-doubles under every ROUND mode, and the
// rounding routines of double-doubles.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "korvo/format.h"
#include "read_statement.h"

namespace {

using namespace korvo::read_test;

// Tables of input and expected result drive two parameterised tests. In the first, a row becomes a
// read_statement, gets its modes, and is read by read_real into a variable of the row's item kind
// that was prefilled with a marker pattern; the result is then compared bit for bit, or the marker
// must still be there. In the second, a high and low double go straight to the two rounding
// routines without any statement. Both repeat a row under four rounding modes of the
// floating-point environment and go back to FE_TONEAREST before checking. Two plain tests add the
// message texts and the NaN and infinity pairs.
enum class item { single, dbl, pair };

// Prefilled into double items so that a changed bit shows a store. The flag derived from it is
// checked only in rows that expect an error.
constexpr uint64_t kUntouched = 0x5555555555555555u;

struct real_case {
    // Becomes part of the test's name, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char *name;
    // A std::string rather than a C string because nul_is_invalid needs a NUL inside the record,
    // which it gets by passing the length 2. The size is also the record length, so
    // padded_past_record asks for 8 characters where only 3 exist.
    std::string record;
    const char *fmt;
    item kind;
    const char *round;  // ROUND= of the statement, or null
    // BLANK= of the statement, or null. It decides what a lone minus followed by blanks means:
    // with null the row expects error 138, with ZERO the blanks count as digits and the result is
    // -0.0.
    const char *blank;
    // DECIMAL= of the statement, or null. Under COMMA the text 1,5 reads as 1.5, and a point in
    // the field is an invalid character, 140.
    const char *decimal;
    // Expected return code, 0 when a value is stored. Overflow depends on the kind: a double or
    // pair gives 215 only when round is null and otherwise stores infinity or the largest value,
    // while a single gives 215 whenever rounding takes a finite text to infinity. A text that
    // itself spells infinity is stored with 0.
    int32_t rc;
    double value;  // the value stored (a single widened), unless rc says none
    // Compared only for pairs. For pair_tenth it is negative because the double nearest to 0.1
    // lies about 5.55e-18 above 0.1, and the low part takes that excess back.
    double lo;     // the low part of a pair
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// real_case. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const real_case &c, std::ostream *os) { *os << c.name; }

const double kInf = std::numeric_limits<double>::infinity();
// Where an overflow stops when the mode rounds toward zero from that side: 1E400 under ZERO or
// DOWN, and with a minus sign -1E400 under UP.
const double kMax = DBL_MAX;
// Widening FLT_MAX to double is exact, so single rows can be compared in double.
const double kSingleMax = FLT_MAX;
// The smallest subnormal, 2^-1074. A nonzero text below it, such as 1.0E-400, must give this under
// UP rather than zero.
const double kTiny = std::numeric_limits<double>::denorm_min();

// Some values worked out: 12345 under F5.3 has three implied decimals, so 12.345, and 2P divides
// that by 100 to give 0.12345; a field with an exponent ignores the scale. With BLANK=ZERO, "1 5
// " under F6.1 is 105000 with one implied decimal, 10500.0, and "1.0E1 " has the exponent 10. The
// tie rows use 9007199254740993, which is 2^53 + 1 and lies between two doubles: NEAREST takes the
// even neighbour ending in 992, COMPATIBLE the one away from zero ending in 994.
const real_case kRealCases[] = {
    // Fields and their parts.
    {"blank_field", "          ", "(F10.0)", item::dbl, nullptr, nullptr, nullptr, 0, 0.0, 0},
    {"long_blank_run", "           \t   -2.5", "(F19.0)", item::dbl, nullptr, nullptr, nullptr, 0, -2.5, 0},
    {"minus_alone", "-         ", "(F10.0)", item::dbl, nullptr, nullptr, nullptr, 138, 0, 0},
    {"minus_alone_directed", "-         ", "(F10.0)", item::dbl, "UP", nullptr, nullptr, 138, 0, 0},
    {"minus_alone_pair", "-         ", "(F10.0)", item::pair, nullptr, nullptr, nullptr, 138, 0, 0},
    {"minus_blanks_zero_mode", "-         ", "(F10.0)", item::dbl, nullptr, "ZERO", nullptr, 0, -0.0, 0},
    {"point_alone", ".", "(F10.0)", item::dbl, nullptr, nullptr, nullptr, 140, 0, 0},
    {"implied_point", "12345", "(F5.3)", item::dbl, nullptr, nullptr, nullptr, 0, 12.345, 0},
    {"given_point", "1.5  ", "(F5.3)", item::dbl, nullptr, nullptr, nullptr, 0, 1.5, 0},
    {"scale_applies", "12345", "(2P,F5.3)", item::dbl, nullptr, nullptr, nullptr, 0, 0.12345, 0},
    {"scale_not_with_exponent", "1.5E0", "(2P,F5.3)", item::dbl, nullptr, nullptr, nullptr, 0, 1.5, 0},
    {"exponent_sign_only", "1.5-3", "(E12.4)", item::dbl, nullptr, nullptr, nullptr, 0, 0.0015, 0},
    {"exponent_d_letter", "1.5D3", "(E12.4)", item::dbl, nullptr, nullptr, nullptr, 0, 1500, 0},
    {"exponent_plus", "1.5+3", "(E12.4)", item::dbl, nullptr, nullptr, nullptr, 0, 1500, 0},
    {"exponent_blank_after_letter", "1.5E 3", "(E12.4)", item::dbl, nullptr, nullptr, nullptr, 0, 1500, 0},
    {"letter_without_digits", "1.5E", "(E12.4)", item::dbl, nullptr, nullptr, nullptr, 139, 0, 0},
    {"sign_without_digits", "1.5E+", "(E12.4)", item::dbl, nullptr, nullptr, nullptr, 139, 0, 0},
    {"bad_letter", "1.5Q3", "(E12.4)", item::dbl, nullptr, nullptr, nullptr, 140, 0, 0},
    {"two_points", "1.2.3", "(F5.0)", item::dbl, nullptr, nullptr, nullptr, 140, 0, 0},
    {"trailing_garbage", "1.5E3X", "(F6.0)", item::dbl, nullptr, nullptr, nullptr, 140, 0, 0},
    {"slash_among_eight_digits", "1.2345678/12345678", "(F18.0)", item::dbl, nullptr, nullptr, nullptr, 140, 0, 0},
    {"colon_among_eight_digits", "1.23456789012345:78", "(F19.0)", item::dbl, nullptr, nullptr, nullptr, 140, 0, 0},
    {"eight_digit_runs", "1.234567890123456789012345678", "(F29.0)", item::dbl, nullptr, nullptr, nullptr, 0,
     1.234567890123456789012345678, 0},
    {"blank_zero_digits", "1 5   ", "(F6.1)", item::dbl, nullptr, "ZERO", nullptr, 0, 10500.0, 0},
    {"blank_zero_exponent", "1.0E1 ", "(F6.0)", item::dbl, nullptr, "ZERO", nullptr, 0, 1e10, 0},
    {"blank_null_exponent", "1.0E1 ", "(F6.0)", item::dbl, nullptr, nullptr, nullptr, 0, 10, 0},
    {"twenty_five_digits", "1111111111111111111111111", "(F25.0)", item::dbl, nullptr, nullptr, nullptr, 0,
     1111111111111111111111111.0, 0},
    {"decimal_comma", "1,5", "(F3.0)", item::dbl, nullptr, nullptr, "COMMA", 0, 1.5, 0},
    {"point_under_comma", "1.5", "(F3.0)", item::dbl, nullptr, nullptr, "COMMA", 140, 0, 0},
    {"engineering", "1.5E3", "(EN12.3)", item::dbl, nullptr, nullptr, nullptr, 0, 1500, 0},
    {"scientific", "  1.5E3", "(ES12.3)", item::dbl, nullptr, nullptr, nullptr, 0, 1500, 0},
    {"g_edit", "2.5", "(G10.2)", item::dbl, nullptr, nullptr, nullptr, 0, 2.5, 0},
    {"d_edit", "2.5", "(D10.2)", item::dbl, nullptr, nullptr, nullptr, 0, 2.5, 0},
    {"no_width_default", "0.25", "(F)", item::dbl, nullptr, nullptr, nullptr, 0, 0.25, 0},
    {"no_width_digits_16", "25", "(E)", item::dbl, nullptr, nullptr, nullptr, 0, 25e-16, 0},
    {"no_width_single_digits_7", "25", "(E)", item::single, nullptr, nullptr, nullptr, 0, 25e-7f, 0},
    {"padded_past_record", "2.5", "(F8.0)", item::dbl, nullptr, nullptr, nullptr, 0, 2.5, 0},
    {"nul_is_invalid", std::string("2\0", 2), "(F2.0)", item::dbl, nullptr, nullptr, nullptr, 140, 0, 0},
    {"negative_zero", "-0", "(F2.0)", item::dbl, nullptr, nullptr, nullptr, 0, -0.0, 0},
    // Special values.
    {"nan", "NaN", "(F5.0)", item::dbl, nullptr, nullptr, nullptr, 0, std::nan(""), 0},
    {"nan_payload", "nan(abc)", "(F8.0)", item::dbl, nullptr, nullptr, nullptr, 0, std::nan(""), 0},
    {"nan_unclosed", "nan(abc", "(F7.0)", item::dbl, nullptr, nullptr, nullptr, 140, 0, 0},
    {"nan_blank_payload", "nan (x1)", "(F8.0)", item::dbl, nullptr, nullptr, nullptr, 0, std::nan(""), 0},
    {"nan_open_only", "nan (", "(F5.0)", item::dbl, nullptr, nullptr, nullptr, 140, 0, 0},
    {"minus_infinity", "-Infinity", "(F9.0)", item::dbl, nullptr, nullptr, nullptr, 0, -kInf, 0},
    {"inf_blanks", "INF   ", "(F6.0)", item::dbl, nullptr, nullptr, nullptr, 0, kInf, 0},
    {"infx", "INFX", "(F4.0)", item::dbl, nullptr, nullptr, nullptr, 140, 0, 0},
    {"infin", "INFIN", "(F5.0)", item::dbl, nullptr, nullptr, nullptr, 140, 0, 0},
    {"inf_single", "inf", "(F3.0)", item::single, nullptr, nullptr, nullptr, 0, kInf, 0},
    {"inf_pair", "-inf", "(F4.0)", item::pair, nullptr, nullptr, nullptr, 0, -kInf, 0},
    // Range ends.
    {"overflow", "1.0E309", "(E10.0)", item::dbl, nullptr, nullptr, nullptr, 215, 0, 0},
    {"overflow_nearest_stores", "1.0E309", "(E10.0)", item::dbl, "NEAREST", nullptr, nullptr, 0, kInf, 0},
    {"overflow_up", "1E400", "(E10.0)", item::dbl, "UP", nullptr, nullptr, 0, kInf, 0},
    {"overflow_zero", "1E400", "(E10.0)", item::dbl, "ZERO", nullptr, nullptr, 0, kMax, 0},
    {"overflow_down", "1E400", "(E10.0)", item::dbl, "DOWN", nullptr, nullptr, 0, kMax, 0},
    {"overflow_down_negative", "-1E400", "(E10.0)", item::dbl, "DOWN", nullptr, nullptr, 0, -kInf, 0},
    {"overflow_up_negative", "-1E400", "(E10.0)", item::dbl, "UP", nullptr, nullptr, 0, -kMax, 0},
    {"overflow_just_zero", "1.7976931348623159E308", "(E25.0)", item::dbl, "ZERO", nullptr, nullptr, 0, kMax, 0},
    {"underflow", "1.0E-400", "(E10.0)", item::dbl, nullptr, nullptr, nullptr, 0, 0.0, 0},
    {"underflow_up", "1.0E-400", "(E10.0)", item::dbl, "UP", nullptr, nullptr, 0, kTiny, 0},
    {"underflow_negative_down", "-1.0E-400", "(E10.0)", item::dbl, "DOWN", nullptr, nullptr, 0, -kTiny, 0},
    {"huge_negative_exponent", "1.5E-2147483649", "(E20.0)", item::dbl, nullptr, nullptr, nullptr, 0, 0.0, 0},
    {"digits_past_negative_exponent", "1E-2147483647", "(F15.2)", item::dbl, nullptr, nullptr, nullptr, 0, 0.0, 0},
    {"huge_exponent", "123456789012345678E2147483640", "(E30.0)", item::dbl, nullptr, nullptr, nullptr, 215, 0, 0},
    {"twenty_exponent_digits", "1E99999999999999999999", "(E30.0)", item::dbl, "UP", nullptr, nullptr, 0, kInf, 0},
    {"single_largest_nearest", "3.4028235677973366E38", "(E25.0)", item::single, "NEAREST", nullptr, nullptr, 0,
     kSingleMax, 0},
    {"single_largest_processor", "3.4028235677973366E38", "(E25.0)", item::single, nullptr, nullptr, nullptr, 0,
     kSingleMax, 0},
    {"single_overflow_nearest", "3.4028235677973367E38", "(E25.0)", item::single, "NEAREST", nullptr, nullptr,
     215, 0, 0},
    {"single_overflow", "1.0E39", "(E10.0)", item::single, nullptr, nullptr, nullptr, 215, 0, 0},
    {"single_overflow_zero", "1.0E39", "(E10.0)", item::single, "ZERO", nullptr, nullptr, 0, kSingleMax, 0},
    {"single_overflow_down", "1.0E39", "(E10.0)", item::single, "DOWN", nullptr, nullptr, 0, kSingleMax, 0},
    {"single_overflow_up", "1.0E39", "(E10.0)", item::single, "UP", nullptr, nullptr, 215, 0, 0},
    {"single_overflow_down_negative", "-1.0E39", "(E10.0)", item::single, "DOWN", nullptr, nullptr, 215, 0, 0},
    {"single_far_overflow_zero", "1.0E400", "(E10.0)", item::single, "ZERO", nullptr, nullptr, 0, kSingleMax, 0},
    {"single_nearest_3e38", "3.0E38", "(E10.0)", item::single, nullptr, nullptr, nullptr, 0, 3.0e38f, 0},
    {"single_underflow_up", "1E-60", "(E10.0)", item::single, "UP", nullptr, nullptr, 0, 0x1p-149, 0},
    {"single_underflow", "1E-60", "(E10.0)", item::single, nullptr, nullptr, nullptr, 0, 0.0, 0},
    // Directed rounding.
    {"tenth_down", "0.1", "(F3.0)", item::dbl, "DOWN", nullptr, nullptr, 0, 0x1.9999999999999p-4, 0},
    {"tenth_up", "0.1", "(F3.0)", item::dbl, "UP", nullptr, nullptr, 0, 0x1.999999999999ap-4, 0},
    {"tenth_zero_negative", "-0.1", "(F4.0)", item::dbl, "ZERO", nullptr, nullptr, 0, -0x1.9999999999999p-4, 0},
    {"tenth_single_up", "0.1", "(F3.0)", item::single, "UP", nullptr, nullptr, 0, 0x1.99999ap-4, 0},
    {"tenth_single_down", "0.1", "(F3.0)", item::single, "DOWN", nullptr, nullptr, 0, 0x1.999998p-4, 0},
    {"half_compatible", "2.5", "(F3.0)", item::dbl, "COMPATIBLE", nullptr, nullptr, 0, 2.5, 0},
    {"double_tie_compatible", "9007199254740993", "(F16.0)", item::dbl, "COMPATIBLE", nullptr, nullptr, 0,
     9007199254740994.0, 0},
    {"double_tie_nearest", "9007199254740993", "(F16.0)", item::dbl, "NEAREST", nullptr, nullptr, 0,
     9007199254740992.0, 0},
    {"double_tie_compatible_negative", "-9007199254740995", "(F17.0)", item::dbl, "COMPATIBLE", nullptr, nullptr,
     0, -9007199254740996.0, 0},
    {"single_tie_nearest", "16777217", "(F8.0)", item::single, "NEAREST", nullptr, nullptr, 0, 16777216.0, 0},
    {"single_tie_compatible", "16777217", "(F8.0)", item::single, "COMPATIBLE", nullptr, nullptr, 0, 16777218.0, 0},
    {"single_above_tie", "16777217.000000000000000000000000000001", "(F40.0)", item::single, nullptr, nullptr,
     nullptr, 0, 16777218.0, 0},
    {"single_below_tie", "16777216.999999999999999999999999999999", "(F40.0)", item::single, nullptr, nullptr,
     nullptr, 0, 16777216.0, 0},
    // Double-double items keep the pair.
    {"pair_tenth", "0.1", "(F3.0)", item::pair, nullptr, nullptr, nullptr, 0, 0.1, -5.551115123125783e-18},
    {"pair_underflow", "1E-400", "(E10.0)", item::pair, nullptr, nullptr, nullptr, 0, 0.0, 0.0},
    {"pair_underflow_up", "1E-400", "(E10.0)", item::pair, "UP", nullptr, nullptr, 0, kTiny, 0.0},
    {"pair_overflow", "1E400", "(E10.0)", item::pair, nullptr, nullptr, nullptr, 215, 0, 0},
    {"pair_overflow_up", "1E400", "(E10.0)", item::pair, "UP", nullptr, nullptr, 0, kInf, 0},
    {"pair_overflow_zero", "1E400", "(E10.0)", item::pair, "ZERO", nullptr, nullptr, 0, kMax, 0},
};

// Compares bits because == would accept 0.0 for -0.0, which the negative zero rows must tell
// apart. NaNs match whatever their sign or payload, since == on NaNs is false and the table does
// not fix their bits.
bool same(double a, double b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Reads the case's item, standard family on the text or dusty family on the
// edit list; stores the value (widened) and the low part.
int32_t read_real(io_context *ctx, item kind, form f, double &value, double &lo, bool &stored) {
    // The form must be the one the read_statement was built with, because its constructor chose
    // the matching call to establish the format.
    const bool dusty = f == form::edit_list;
    int32_t rc;
    if (kind == item::single) {
        // A single has its own 32-bit marker. The check for a store is made on these bits before
        // widening.
        float v = std::bit_cast<float>(0x55555555u);
        rc = dusty ? __TAVf2003_dusty_fmt_read_r(ctx, &v) : __TAVf2003_fmt_read_r(ctx, &v);
        stored = std::bit_cast<uint32_t>(v) != 0x55555555u;
        // Every float is exactly representable as a double, so this conversion cannot round, even
        // though the caller's rounding mode is still in force here.
        value = v;
        lo = 0;
    } else if (kind == item::dbl) {
        double v = std::bit_cast<double>(kUntouched);
        rc = dusty ? __TAVf2003_dusty_fmt_read_d(ctx, &v) : __TAVf2003_fmt_read_d(ctx, &v);
        stored = std::bit_cast<uint64_t>(v) != kUntouched;
        value = v;
        lo = 0;
    } else {
        double v[2] = {std::bit_cast<double>(kUntouched), std::bit_cast<double>(kUntouched)};
        rc = dusty ? __TAVf2003_dusty_fmt_read_dd(ctx, v) : __TAVf2003_fmt_read_dd(ctx, v);
        // Only the high part is examined, so stored says nothing about a change to the low part
        // alone.
        stored = std::bit_cast<uint64_t>(v[0]) != kUntouched;
        value = v[0];
        lo = v[1];
    }
    return rc;
}

// Modes a program might have set before the READ. They are separate from ROUND=, which alone may
// influence the result.
constexpr int kCallerModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

// Holds no state; the parameter pairs a row with a format form, so each row runs once as text and
// once as an edit list.
class RealInput : public ::testing::TestWithParam<std::tuple<real_case, form>> {};

// The value never depends on the caller's rounding mode.
TEST_P(RealInput, StoresTheCorrectlyRoundedValueOrRaises) {
    const auto &[c, f] = GetParam();
    for (int caller : kCallerModes) {
        // A new statement for each mode, so that the read starts at the beginning of the record
        // with a cleared context and message buffer.
        read_statement s({c.record}, c.fmt, f);
        ASSERT_EQ(s.established, 0);
        s.modes(c.blank, c.decimal, nullptr, c.round);
        double value = 0, lo = 0;
        bool stored = false;
        // Set only now, so that building the statement and setting its modes run under
        // FE_TONEAREST and just the read meets the caller's mode.
        std::fesetround(caller);
        const int32_t rc = read_real(s.get(), c.kind, f, value, lo, stored);
        // Must be taken before the next line resets the mode; it shows whether the read gave the
        // caller's mode back.
        const int after = std::fegetround();
        // Restored before the expectations, so that neither their output nor a later test runs
        // under a directed mode.
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(after, caller);
        EXPECT_EQ(rc, c.rc) << caller;
        if (c.rc == 0) {
            EXPECT_TRUE(same(value, c.value)) << std::hexfloat << value << " vs " << c.value << " mode " << caller;
            if (c.kind == item::pair) {
                EXPECT_TRUE(same(lo, c.lo)) << std::hexfloat << lo << " vs " << c.lo;
            }
        } else {
            // A failed read must leave the item as it was, and the status variable must agree with
            // the returned code.
            EXPECT_FALSE(stored);
            EXPECT_EQ(__TAVf2003_iostat, c.rc);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, RealInput,
                         ::testing::Combine(::testing::ValuesIn(kRealCases),
                                            ::testing::Values(form::text, form::edit_list)),
                         [](const auto &info) {
                             // Gives names such as overflow_up_text and overflow_up_list. The
                             // std::string comes first because adding two C strings would not
                             // compile.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    form_name(std::get<1>(info.param));
                         });

// A plain TEST, so it runs once under the suite name RealInput, while the parameterised ones
// appear as Fields/RealInput. The texts belong to the conditions that the table expects as 138,
// 139, 140 and 215, in that order.
TEST(RealInput, MessagesOfTheConditions) {
    struct {
        const char *record, *fmt;
        const char *message;
    } const cases[] = {
        {"-", "(F1.0)", "Sign in a numeric input field not followed by any digits"},
        {"1.5E", "(F4.0)", "Invalid exponent in real input field"},
        {"1.5Q", "(F4.0)", "Invalid character in real input field"},
        {"1E999", "(F5.0)", "Floating overflow on real number input"},
    };
    for (const auto &c : cases) {
        read_statement s({c.record}, c.fmt);
        double v = 0;
        EXPECT_NE(__TAVf2003_fmt_read_d(s.get(), &v), 0);
        // message() drops the blanks and NULs that fill the rest of the buffer, so the whole text
        // is compared, not just a prefix.
        EXPECT_EQ(s.message(), c.message) << c.record;
    }
}

// ---- Rounding double-doubles -------------------------------------------------

struct pair_rounding {
    const char *name;
    // The value is the exact sum of both parts. The low part may be far too small to change hi
    // when added in double, yet it must still steer the rounding.
    double hi, lo;
    // Numeric form of the rounding mode as put into the context: in the rows 1 is up, 2 down, 3
    // toward zero, 4 nearest and 5 compatible.
    int32_t round;
    // Has no code beside it, because the test expects the conversion to double to return 0 for all
    // rows.
    double as_double;
    float as_single;
    // When this is not 0, as_single is ignored and the output must stay unchanged.
    int32_t single_rc;
};

void PrintTo(const pair_rounding &c, std::ostream *os) { *os << c.name; }

const double kOne = 1.0;
// Doubles just above 1 are 2^-52 apart, so 1 + 2^-53 is an exact tie. Mode 5 moves it away from
// zero to 1 + 2^-52, while 2^-54 stays short of the tie and leaves 1.
const double kHalfUnitOfOne = 0x1p-53;
// Directed rows: 1 - 2^-60 rounded down is 1 - 2^-53, the double just below 1, although hi alone
// is exactly 1. Single rows: 0x1.000001p0 is 1 + 2^-24, halfway between the singles 1 and 1 +
// 2^-23. A low part of 2^-80 must lift it to the upper one; rounding to double first would lose
// that part and the tie would then fall to the even 1.
const pair_rounding kPairRoundings[] = {
    {"exact_up", 1.0, 0.0, 1, 1.0, 1.0f, 0},
    {"above_up", 1.0, 0x1p-60, 1, 0x1.0000000000001p0, 0x1.000002p0f, 0},
    {"above_down", 1.0, 0x1p-60, 2, 1.0, 1.0f, 0},
    {"below_down", 1.0, -0x1p-60, 2, 0x1.fffffffffffffp-1, 0x1.fffffep-1f, 0},
    {"below_zero", 1.0, -0x1p-60, 3, 0x1.fffffffffffffp-1, 0x1.fffffep-1f, 0},
    {"negative_above_zero", -1.0, 0x1p-60, 3, -0x1.fffffffffffffp-1, -0x1.fffffep-1f, 0},
    {"below_nearest", 1.0, -0x1p-60, 4, 1.0, 1.0f, 0},
    {"half_compatible", kOne, kHalfUnitOfOne, 5, 0x1.0000000000001p0, 1.0f, 0},
    {"not_half_compatible", kOne, 0x1p-54, 5, 1.0, 1.0f, 0},
    // A single's halfway point held exactly in hi: lo decides, never a second rounding.
    {"single_half_above", 0x1.000001p0, 0x1p-80, 4, 0x1.000001p0, 0x1.000002p0f, 0},
    {"single_half_below", 0x1.000001p0, -0x1p-80, 4, 0x1.000001p0, 1.0f, 0},
    {"single_half_exact_even", 0x1.000001p0, 0.0, 4, 0x1.000001p0, 1.0f, 0},
    {"single_half_exact_away", 0x1.000001p0, 0.0, 5, 0x1.000001p0, 0x1.000002p0f, 0},
    {"single_range_exceeded", 1e39, 0.0, 4, 1e39, 0.0f, 215},
    {"single_range_toward_zero", 1e39, 0.0, 3, 1e39, FLT_MAX, 0},
    {"single_tiny_up", 1e-300, 0.0, 1, 1e-300, 0x1p-149f, 0},
    {"single_tiny_negative_down", -1e-300, 0.0, 2, -1e-300, -0x1p-149f, 0},
    {"single_tiny_nearest", 1e-300, 0.0, 4, 1e-300, 0.0f, 0},
};

class PairRounding : public ::testing::TestWithParam<pair_rounding> {};

TEST_P(PairRounding, ToDoubleAndSingle) {
    const pair_rounding &c = GetParam();
    for (int caller : kCallerModes) {
        // Zeroed for each mode, with just the rounding mode and the handled conditions filled in;
        // no record or format is needed.
        io_context ctx{};
        ctx.round = c.round;
        // Marks END, EOR and ERR as handled by the statement, since the overflow row expects 215
        // as a return value.
        ctx.cond_flags = kHandleAll;
        const double dd[2] = {c.hi, c.lo};
        double d = 0;
        // A marker that no row expects as a result, so a write on the error path would show.
        float f = 7.0f;
        std::fesetround(caller);
        const int32_t rd = __TAVf2003_io_round_dd_to_d(&ctx, dd, &d);
        // Starts again from the pair and not from d, which has already been rounded once.
        const int32_t rr = __TAVf2003_io_round_dd_to_r(&ctx, dd, &f);
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(rd, 0);
        EXPECT_TRUE(same(d, c.as_double)) << std::hexfloat << d;
        EXPECT_EQ(rr, c.single_rc);
        if (c.single_rc == 0) {
            // Bitwise, so that a zero of the wrong sign would also fail.
            EXPECT_EQ(std::bit_cast<uint32_t>(f), std::bit_cast<uint32_t>(c.as_single)) << std::hexfloat << f;
        } else {
            EXPECT_EQ(f, 7.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, PairRounding, ::testing::ValuesIn(kPairRoundings),
                         [](const auto &info) { return std::string(info.param.name); });

// Uses mode 1, up, where a finite value below the single range would stop at -FLT_MAX; an infinity
// in the pair must stay infinite instead. It also returns 0, unlike the finite 1e39 in the table,
// which overflows with 215.
TEST(PairRounding, NanAndInfinityPassThrough) {
    io_context ctx{};
    ctx.round = 1;
    const double nan_pair[2] = {std::nan(""), std::nan("")};
    const double inf_pair[2] = {-kInf, 0.0};
    double d = 0;
    float f = 0;
    EXPECT_EQ(__TAVf2003_io_round_dd_to_d(&ctx, nan_pair, &d), 0);
    EXPECT_TRUE(std::isnan(d));
    EXPECT_EQ(__TAVf2003_io_round_dd_to_r(&ctx, nan_pair, &f), 0);
    EXPECT_TRUE(std::isnan(f));
    EXPECT_EQ(__TAVf2003_io_round_dd_to_r(&ctx, inf_pair, &f), 0);
    EXPECT_EQ(f, -HUGE_VALF);
}

}  // namespace
