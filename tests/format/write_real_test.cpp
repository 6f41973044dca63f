// Real and complex item output through the entry points, into a character
// scalar: the fields of F, E, D, ES, EN, G and G0 editing in every rounding
// mode, in both families and both forms of a format.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "real_write_support.h"

namespace korvo::real_test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One item, the edits it is written under and the exact columns expected. The field leaves out the
// brackets, which the test adds on both sides.
struct field_case {
    const char *name;
    const char *edits;  // written between the brackets of ('[', ..., ']')
    item value;
    const char *field;
};

// F5.1 becomes ('[',F5.1,']'). The closing bracket is written after the item and fixes where the
// field ends, so trailing blanks, such as the four after a G field in F form, are part of the
// comparison.
std::string bracketed(const char *edits) { return std::string("('[',") + edits + ",']')"; }

class FieldTest : public ::testing::TestWithParam<field_case> {};

// Every field is written the same through the format text and the edit
// list, and through both families.
TEST_P(FieldTest, WritesTheField) {
    const field_case &c = GetParam();
    const std::string want = std::string("[") + c.field + "]";
    // The expected text is built once and compared with four results, so a difference between the
    // two forms or the two families shows up as a failure of one combination, named in the
    // message.
    for (form fm : {form::text, form::edit_list})
        for (family fa : {family::standard, family::dusty}) {
            const written got = write_record(bracketed(c.edits), {c.value}, fm, fa);
            EXPECT_EQ(got.rc, 0) << c.edits;
            EXPECT_EQ(got.text, want) << c.edits << (fm == form::text ? " text" : " edit list")
                                      << (fa == family::standard ? " standard" : " dusty");
        }
}

// GoogleTest takes only letters, digits and underscores in these names, and they must be unique
// within a suite. A scale factor of -2P is therefore spelled m2P.
std::string case_name(const ::testing::TestParamInfo<field_case> &info) { return info.param.name; }

// F, E and D editing.
const field_case kFEDCases[] = {
    {"F8_3_one", "F8.3", D(1.0), "   1.000"},
    {"F4_1_minus_zero", "F4.1", D(-0.0), "-0.0"},
    {"F3_1_tie_to_even", "F3.1", D(0.25), "0.2"},
    {"F2_1_drops_the_zero", "F2.1", D(0.25), ".2"},
    {"F0_2_half", "F0.2", D(0.5), ".50"},
    {"F0_0_two_and_a_half", "F0.0", D(2.5), "2."},
    {"F5_1_above_the_tie", "F5.1", D(123.45), "123.5"},
    {"F4_1_too_narrow", "F4.1", D(123.45), "****"},
    {"F4_2_half", "F4.2", D(0.5), "0.50"},
    {"F3_2_half", "F3.2", D(0.5), ".50"},
    {"F2_2_half", "F2.2", D(0.5), "**"},
    {"F0_3_half", "F0.3", D(0.5), ".500"},
    {"F0_0_seven_tenths", "F0.0", D(0.7), "1."},
    {"F6_2_minus_zero", "F6.2", D(-0.0), " -0.00"},
    {"SP_F6_2_zero", "SP,F6.2", D(0.0), " +0.00"},
    {"F5_2_small", "F5.2", D(0.004), " 0.00"},
    {"DC_F5_1", "DC,F5.1", D(2.25), "  2,2"},
    {"ES10_3_tie", "ES10.3", D(1234.5), " 1.234E+03"},
    {"P1_E10_3_tie", "1P,E10.3", D(1234.5), " 1.234E+03"},
    {"E10_3_tiny", "E10.3", D(1.0e-100), " 0.100E-99"},
    {"D10_3_huge", "D10.3", D(1.0e150), " 0.100+151"},
    {"E10_3E2_huge", "E10.3E2", D(1.0e150), "**********"},
    {"E10_3_zero", "E10.3", D(0.0), " 0.000E+00"},
    {"E10_3_carry", "E10.3", D(999.96), " 0.100E+04"},
    {"P1_E10_3_carry", "1P,E10.3", D(9.9996), " 1.000E+01"},
    {"E10_3_three_digit_exponent", "E10.3", D(1.0e100), " 0.100+101"},
    {"E11_3E2_exponent_too_wide", "E11.3E2", D(1.0e100), "***********"},
    {"E12_3E3", "E12.3E3", D(1.0e100), "  0.100E+101"},
    {"E25_17E3_smallest_subnormal", "E25.17E3", D(std::bit_cast<double>(uint64_t{1})),
     " 0.49406564584124654E-323"},
    {"E9_3_drops_the_zero", "E9.3", D(-0.5), "-.500E+00"},
    {"m2P_E12_3", "-2P,E12.3", D(1234.5), "   0.001E+06"},
    {"P3_E12_3", "3P,E12.3", D(1234.5), "   123.4E+01"},
    {"E10_3E1", "E8.3E1", D(2.5), "0.250E+1"},
    {"E10_3E1_too_wide", "E8.3E1", D(2.5e10), "********"},
    {"single_F10_4", "F10.4", R(0.1f), "    0.1000"},
    {"single_E14_7", "E14.7", R(0.1f), " 0.1000000E+00"},
    {"single_ES15_8", "ES15.8", R(0.1f), " 1.00000001E-01"},
};
// The zero before the point is optional: 0.5 is 0.50 under F4.2, .50 under F3.2, and asterisks
// under F2.2, where even .50 needs three columns. A three-digit exponent drops its letter, so
// 1.0e100 ends in +101, but with E2 it fills the field with asterisks. With -2P and d=3, two zeros
// follow the point and one digit is left: 1234.5 gives 0.001E+06. With 3P, three digits stand
// before the point and one after: 123.4E+01.
INSTANTIATE_TEST_SUITE_P(FED, FieldTest, ::testing::ValuesIn(kFEDCases), case_name);

// Infinities and NaNs.
const field_case kInfNaNCases[] = {
    {"single_NaN_F6_1", "F6.1", R(std::numeric_limits<float>::quiet_NaN()), "   NaN"},
    {"negative_single_NaN", "F6.1", R(-std::numeric_limits<float>::quiet_NaN()), "   NaN"},
    {"Inf_F5_0", "F5.0", D(kInf), "  Inf"},
    {"Inf_F10_0", "F10.0", D(kInf), "  Infinity"},
    {"SP_Inf_F8_0", "SP,F8.0", D(kInf), "    +Inf"},
    {"SP_Inf_F9_0", "SP,F9.0", D(kInf), "+Infinity"},
    {"Inf_F0_1", "F0.1", D(kInf), "Inf"},
    {"RU_Inf_F0_1", "RU,F0.1", D(kInf), "Infinity"},
    {"Inf_F3_0", "F3.0", D(kInf), "Inf"},
    {"minus_Inf_F4_0", "F4.0", D(-kInf), "-Inf"},
    {"minus_Inf_F3_0", "F3.0", D(-kInf), "***"},
    {"NaN_F2_0", "F2.0", D(kNaN), "**"},
    {"Inf_E10_3", "E10.3", D(kInf), "  Infinity"},
    {"Inf_EN10_3", "EN10.3", D(-kInf), " -Infinity"},
    {"NaN_G10_3", "G10.3", D(kNaN), "       NaN"},
    {"Inf_G0", "G0", D(kInf), "Inf"},
    {"RD_Inf_G0", "RD,G0", D(-kInf), "-Infinity"},
};
// The long spelling needs eight columns beside any sign: F8.0 under SP has only seven left and
// gives +Inf, while F9.0 gives +Infinity. A field too narrow for the short spelling and its minus
// sign is all asterisks. With width 0 the mode decides: Inf by default, Infinity under RU or RD. A
// NaN shows no sign even when negated.
INSTANTIATE_TEST_SUITE_P(InfNaN, FieldTest, ::testing::ValuesIn(kInfNaNCases), case_name);

// The rounding modes (the exact route) and zero values in every mode.
const field_case kRoundingCases[] = {
    {"RN_F5_2_tie", "RN,F5.2", D(0.125), " 0.12"},
    {"RC_F5_2_tie", "RC,F5.2", D(0.125), " 0.13"},
    {"RU_F5_2_tie", "RU,F5.2", D(0.125), " 0.13"},
    {"RD_F5_2_tie", "RD,F5.2", D(0.125), " 0.12"},
    {"RZ_F5_2_tie", "RZ,F5.2", D(0.125), " 0.12"},
    {"RD_F5_2_negative_tie", "RD,F5.2", D(-0.125), "-0.13"},
    {"RU_F5_2_negative_tie", "RU,F5.2", D(-0.125), "-0.12"},
    {"RU_F5_1_carry_into_blank", "RU,F5.1", D(9.96), " 10.0"},
    {"RU_F3_1_carry_overflows", "RU,F3.1", D(9.96), "***"},
    {"RU_F0_1_carry_grows", "RU,F0.1", D(9.96), "10.0"},
    {"RU_DC_F5_1", "RU,DC,F5.1", D(9.96), " 10,0"},
    {"RU_DC_F0_1", "RU,DC,F0.1", D(9.96), "10,0"},
    {"RU_F5_2_small", "RU,F5.2", D(0.004), " 0.01"},
    {"RC_F5_2_first_digit", "RC,F5.2", D(0.006), " 0.01"},
    {"RU_F5_2_zero", "RU,F5.2", D(0.0), " 0.00"},
    {"RD_F5_2_zero", "RD,F5.2", D(-0.0), "-0.00"},
    {"RZ_F5_2_zero", "RZ,F5.2", D(0.0), " 0.00"},
    {"RC_F5_2_zero", "RC,F5.2", D(0.0), " 0.00"},
    {"RU_E10_3_zero", "RU,E10.3", D(0.0), " 0.000E+00"},
    {"RD_ES10_3_zero", "RD,ES10.3", D(0.0), " 0.000E+00"},
    {"RU_EN10_3_zero", "RU,EN10.3", D(0.0), " 0.000E+00"},
    {"RU_G10_3_zero", "RU,G10.3", D(0.0), "  0.00    "},
    {"RU_E10_3", "RU,E10.3", D(1.0001), " 0.101E+01"},
    {"RD_E10_3", "RD,E10.3", D(-1.0001), "-0.101E+01"},
    {"RZ_ES10_3", "RZ,ES10.3", D(1.9999), " 1.999E+00"},
    {"RC_E10_2_tie", "RC,E10.2", D(0.125), "  0.13E+00"},
    {"RU_F0_0", "RU,F0.0", D(0.2), "1."},
    {"RZ_F0_3", "RZ,F0.3", D(0.5), ".500"},
    {"RU_D10_3", "RU,D10.3", D(1.0001e150), " 0.101+151"},
};
// 0.125 is exact in binary, so it is a true tie at two decimals: RN goes to the even 0.12, RC away
// from zero to 0.13. RU and RD follow the sign, so -0.125 gives -0.12 and -0.13. A carry can
// lengthen the number: 9.96 under RU becomes 10.0, which uses up a leading blank in F5.1,
// overflows F3.1 and widens F0.1.
INSTANTIATE_TEST_SUITE_P(Rounding, FieldTest, ::testing::ValuesIn(kRoundingCases), case_name);

// EN, G and G0 editing.
const field_case kENGCases[] = {
    {"EN12_3", "EN12.3", D(12345.0), "  12.345E+03"},
    {"EN12_3_half", "EN12.3", D(0.5), " 500.000E-03"},
    {"EN12_3_carry_to_one", "EN12.3", D(999.9996), "   1.000E+03"},
    {"EN8_1", "EN8.1", D(1.0e10), "10.0E+09"},
    {"EN7_1_too_narrow", "EN7.1", D(1.0e10), "*******"},
    {"EN10_2_minus_zero", "EN10.2", D(-0.0), " -0.00E+00"},
    {"EN9_1_three_nines", "EN9.1", D(999.96), "  1.0E+03"},
    {"EN10_1_carry_one_digit", "EN10.1", D(9.96), "  10.0E+00"},
    {"EN9_1_carry_two_digits", "EN9.1", D(99.96), "100.0E+00"},
    {"EN8_1_carry_at_the_start", "EN8.1", D(99.96), "********"},
    {"EN11_2E3", "EN11.2E3", D(1.0e-7), "100.00E-009"},
    {"RU_EN10_1", "RU,EN10.1", D(9.91), "  10.0E+00"},
    {"G10_3_zero", "G10.3", D(0.0), "  0.00    "},
    {"G10_3_below_the_F_form", "G10.3", D(0.0996), " 0.996E-01"},
    {"G10_3_rounds_into_the_F_form", "G10.3", D(0.09996), " 0.100    "},
    {"G10_3_just_below", "G10.3", D(0.09994), " 0.999E-01"},
    {"G10_3_rounds_past_d_digits", "G10.3", D(999.6), " 0.100E+04"},
    {"G10_3_two_integer_digits", "G10.3", D(12.345), "  12.3    "},
    {"G10_3E3", "G11.3E3", D(12.345), "  12.3     "},
    {"G12_3_E_form_scale_factor", "2P,G12.3", D(1.0e7), "   10.00E+06"},
    {"G10_3_F_form_ignores_scale_factor", "2P,G10.3", D(12.345), "  12.3    "},
    {"RU_G10_3", "RU,G10.3", D(999.1), " 0.100E+04"},
    {"RZ_G10_3", "RZ,G10.3", D(999.9), "  999.    "},
    {"G10_2_tie", "G10.2", D(99.5), "  0.10E+03"},
    {"G10_3_below_the_tie", "G10.3", D(9.995), "  9.99    "},
    {"G3_1_too_narrow", "G3.1", D(1.0), "***"},
    {"G4_1_too_narrow", "G4.1", D(1.0), "****"},
    {"G6_3_F_form_overflows", "G6.3", D(-12.3), "******"},
    {"G0_double", "G0", D(1.0), "1.000000000000000"},
    {"G0_single", "G0", R(1.0f), "1.000000"},
    {"G0_zero", "G0", D(0.0), "0."},
    {"G0_E_form", "G0", D(1.0e20), "0.1000000000000000E+21"},
    {"G0_0_is_G0", "G0.0", D(1.0), "1.000000000000000"},
    {"G0_3", "G0.3", D(2.0 / 3.0), "0.667"},
    {"G0_3_E_form", "G0.3", D(-1.0e-5), "-0.100E-04"},
    {"G0_DC", "DC,G0.2", D(0.5), "0,50"},
    {"SP_G0", "SP,G0.2", D(0.5), "+0.50"},
};
// G picks its form from the rounded value. With d=3, 0.09996 rounds to 0.100 and takes the F form,
// 0.09994 stays below 0.1 and takes the E form, and 999.6 rounds to 1000, one digit too many for
// the F form. The F form keeps four trailing blanks where the exponent would stand, or five with
// E3, so G6.3 leaves two columns for -12.3 and overflows. EN also looks at the rounded value:
// 999.9996 becomes 1.000E+03, not 1000.000E+00.
INSTANTIATE_TEST_SUITE_P(ENG, FieldTest, ::testing::ValuesIn(kENGCases), case_name);

// Wide fields and long digit strings.
TEST(WideFields, FractionDigitsBeyondTheConvertedOnesAreZeros) {
    // 344 converted digits of 1e-300 (the first 299 are zeros), then 36
    // zeros, under NEAREST; COMPATIBLE rounds the same digits the same way.
    const written exact = write_record("(RC,F400.344)", {D(1.0e-300)});
    const written fast = write_record("(F400.380)", {D(1.0e-300)});
    ASSERT_EQ(exact.rc, 0);
    ASSERT_EQ(fast.rc, 0);
    // The second format has 36 more decimals in the same 400 columns. Dropping 36 leading blanks
    // from the first field and adding 36 zeros at its end must give the second.
    EXPECT_EQ(fast.text, exact.text.substr(36) + std::string(36, '0'));
}

// The point and 345 decimals fill all 346 columns, so the optional zero has to go. That decision
// must count the zeros added behind the converted digits as well, or the field would come out one
// column too long.
TEST(WideFields, OptionalZeroCountsTheOwedZeros) {
    const written got = write_record("(F346.345)", {D(0.5)});
    ASSERT_EQ(got.rc, 0);
    EXPECT_EQ(got.text, std::string(".5").append(344, '0'));
}

// The record is 800 long so that a 700-column field fits. -2.50 takes 5 columns and leaves 695
// blanks; 0.250E+01 takes 9 and leaves 691. The three F formats cover the default, a directed mode
// and RC.
TEST(WideFields, FieldWiderThanTheLocalBuffer) {
    for (const char *fmt : {"(F700.2)", "(RU,F700.2)", "(RC,F700.2)"}) {
        const written got = write_record(fmt, {D(-2.5)}, form::text, family::standard, 800);
        ASSERT_EQ(got.rc, 0) << fmt;
        EXPECT_EQ(got.text, std::string(695, ' ') + "-2.50") << fmt;
    }
    const written e = write_record("(E700.3)", {D(2.5)}, form::text, family::standard, 800);
    ASSERT_EQ(e.rc, 0);
    EXPECT_EQ(e.text, std::string(691, ' ') + "0.250E+01");
}

TEST(WideFields, DirectedModeWiderThanTheWorkArea) {
    // The double nearest 1.005 lies slightly below it, but above 1.00, so RU gives 1.01 where
    // rounding to nearest would give 1.00.
    const written got = write_record("(RU,F100.2)", {D(1.005)});
    ASSERT_EQ(got.rc, 0);
    EXPECT_EQ(got.text, std::string(96, ' ') + "1.01");
    // Exact values beyond the short product go the exact route.
    const written exact = write_record("(RU,F100.2)", {D(1.0e30)});
    ASSERT_EQ(exact.rc, 0);
    // These are the 31 digits of the double nearest 1.0e30, not a one followed by zeros. With .00
    // they take 34 columns and leave 66 blanks.
    EXPECT_EQ(exact.text, std::string(66, ' ') + "1000000000000000019884624838656.00");
}

// The digits must be those of the stored double, far beyond the 17 that identify it. For -0.1 the
// expansion goes on past ...5551, so RD, which moves a negative value away from zero, ends it in
// 5552. In E50.45 the point, 45 digits and the exponent fill all 50 columns, so the leading zero
// is dropped.
TEST(WideFields, DirectedModesOnTheExactRoute) {
    EXPECT_EQ(write_record("(RU,ES30.20)", {D(0.5)}).text, "    5.00000000000000000000E-01");
    EXPECT_EQ(write_record("(RD,ES30.20)", {D(-0.1)}).text, "   -1.00000000000000005552E-01");
    EXPECT_EQ(write_record("(RU,F0.0)", {D(std::ldexp(1.0, 70))}).text, "1180591620717411303424.");
    EXPECT_EQ(write_record("(RZ,E50.45)", {D(1.0 / 3.0)}).text,
              ".333333333333333314829616256247390992939472198E+00");
}

TEST(WideFields, MoreThanFortyOneSignificantDigits) {
    // 41 converted digits, then zeros, split after the 45 integer digits.
    const written got = write_record("(45P,E60.50)", {D(1.0 / 3.0)});
    ASSERT_EQ(got.rc, 0);
    // With k=45 and d=50 there are 45 digits before the point and d-k+1 = 6 after it. The 41
    // converted digits are followed by four zeros up to the point and six more behind it, and the
    // exponent drops to -45 to make up for the scaling.
    EXPECT_EQ(got.text, "    333333333333333314829616256247390992939470000.000000E-45");
}

TEST(WideFields, ScaledValueBeyondTheDoubleRange) {
    // 10^300 applied exactly: the digits, or asterisks, never "inf".
    const written stars = write_record("(300P,F20.2)", {D(1.0e10)});
    ASSERT_EQ(stars.rc, 0);
    // The scaled value is 1.0e310, above the largest double of about 1.8e308, so multiplying in
    // double arithmetic would give an infinity. Width 20 cannot hold its 311 integer digits, while
    // the zero width below shows them all.
    EXPECT_EQ(stars.text, std::string(20, '*'));
    const written digits = write_record("(300P,F0.0)", {D(1.0e10)});
    ASSERT_EQ(digits.rc, 0);
    EXPECT_EQ(digits.text, std::string("1").append(310, '0').append("."));
    const written ten = write_record("(10P,F20.2)", {D(1.0e300)});
    EXPECT_EQ(ten.text, std::string(20, '*'));
}

// Under F editing the scale factor changes the value shown, as there is no exponent to make up for
// it: 1.25 under 2P reads 125.00, and 125.0 under -2P reads 1.2500.
TEST(WideFields, ScaleFactorInTheFastRoute) {
    EXPECT_EQ(write_record("(2P,F8.2)", {D(1.25)}).text, "  125.00");
    EXPECT_EQ(write_record("(-2P,F8.4)", {D(125.0)}).text, "  1.2500");
}

TEST(WideFields, LongExponentWidths) {
    // In normalized form 1.0e-300 is 0.100E-299, and E6 pads the exponent with zeros to six
    // digits.
    EXPECT_EQ(write_record("(E14.3E6)", {D(1.0e-300)}).text, " 0.100E-000299");
    // A four-digit exponent without Ee is an error on the fast route.
    const written fast =
        write_record("(1000P,E1010.1000)", {D(1.0e-300)}, form::text, family::standard, 1100);
    // The same format and value end the program when the statement handles no condition; here the
    // condition comes back as 103.
    EXPECT_EQ(fast.rc, 103);
}

// The move that the walk leaves pending in front of a real edit.
TEST(Position, PendingMoveIsMadeBeforeTheField) {
    // The columns passed over must appear as blanks: one from 1X, then the two that pad 1.5 to
    // five columns.
    EXPECT_EQ(write_record("('[',1X,F5.1)", {D(1.5)}).text, "[   1.5");
    EXPECT_EQ(write_record("('[',T4,ES9.2)", {D(1.5)}).text, "[   1.50E+00");
    // TL2 goes back two columns and 2X forward two, so the second field starts right after the
    // first. Moving back over the 1.5 must not erase it.
    EXPECT_EQ(write_record("(F4.1,TL2,2X,G0)", {D(1.5), D(2.0)}).text, " 1.52.000000000000000");
}

// Edits written without a width.
TEST(DefaultWidths, BothFamiliesTakeTheDefaults) {
    for (family fa : {family::standard, family::dusty})
        for (form fm : {form::text, form::edit_list}) {
            // Without a width a double gets 25 columns and a single 15. F, E, ES and D show 16
            // decimals for a double and 7 for a single; EN shows one fewer, 15 and 6.
            EXPECT_EQ(write_record("(F)", {D(1.5)}, fm, fa).text, "       1.5000000000000000");
            EXPECT_EQ(write_record("(F)", {R(1.5f)}, fm, fa).text, "      1.5000000");
            EXPECT_EQ(write_record("(E)", {D(1.5)}, fm, fa).text, "   0.1500000000000000E+01");
            EXPECT_EQ(write_record("(ES)", {R(1.5f)}, fm, fa).text, "  1.5000000E+00");
            EXPECT_EQ(write_record("(EN)", {D(1.5)}, fm, fa).text, "    1.500000000000000E+00");
            EXPECT_EQ(write_record("(EN)", {R(1.5f)}, fm, fa).text, "   1.500000E+00");
            EXPECT_EQ(write_record("(D)", {D(1.5)}, fm, fa).text, "   0.1500000000000000D+01");
            // The text compared here stops at the last digit, in column 21 of the 25. No edit
            // follows to make the four blanks after the F form visible.
            EXPECT_EQ(write_record("(G)", {D(1.5)}, fm, fa).text, "    1.500000000000000");
            // An infinity fills the default width as any other value.
            EXPECT_EQ(write_record("('[',F,']')", {D(kInf)}, fm, fa).text,
                      std::string("[").append(17, ' ').append("Infinity]"));
            // The width stays with the edit for its repetitions.
            EXPECT_EQ(write_record("(2F)", {R(1.0f), R(2.0f)}, fm, fa).text,
                      "      1.0000000      2.0000000");
        }
}

TEST(DustyEdits, BytesAndBitPatterns) {
    const double d = 1.0;
    const float r = 1.0f;
    // Bit patterns have default widths of their own: 23 columns for the 16 hexadecimal digits of a
    // double, 12 for the 8 of a single.
    EXPECT_EQ(write_record("(Z)", {D(d)}, form::text, family::dusty).text, "       3FF0000000000000");
    EXPECT_EQ(write_record("(Z)", {R(r)}, form::text, family::dusty).text, "    3F800000");
    EXPECT_EQ(write_record("(O)", {R(r)}, form::edit_list, family::dusty).text, "  7740000000");
    EXPECT_EQ(write_record("(B)", {R(-2.0f)}, form::text, family::dusty).text,
              " 11000000000000000000000000000000");
    // Negative zero has only its sign bit set, so all 64 columns are needed and the field is a one
    // followed by 63 zeros. Going through the numeric value would lose that bit.
    EXPECT_EQ(write_record("(B64)", {D(-0.0)}, form::text, family::dusty).text,
              std::string("1").append(63, '0'));
    // The 64 bits of 1.0 are 3FF0000000000000, in octal 3776 followed by 17 zeros. That makes 21
    // digits, so one blank is left in front.
    EXPECT_EQ(write_record("(O22)", {D(d)}, form::text, family::dusty).text,
              std::string(" 3776").append(17, '0'));
    // A holds the item's own bytes: 8 for a double, 4 for a single.
    const written a8 =
        write_record("(A)", {D(std::bit_cast<double>(0x4847464544434241ull))}, form::text, family::dusty);
    // The item is stored with its lowest byte first, so the pattern 4847464544434241 reads as A to
    // H on a little-endian machine.
    EXPECT_EQ(a8.text, "ABCDEFGH");
    const written a4 =
        write_record("(A6)", {R(std::bit_cast<float>(0x44434241u))}, form::edit_list, family::dusty);
    EXPECT_EQ(a4.text, "  ABCD");
    // The complex item: each part under its own edit.
    EXPECT_EQ(write_record("(2Z9)", {C(1.0f, -2.0f)}, form::text, family::dusty).text, " 3F800000 C0000000");
}

// ES keeps one nonzero digit before the point whatever scale factor is in effect, so -1P changes
// nothing. 1234.5 is a tie at three decimals and goes to the even 1.234.
TEST(DustyEdits, ScaleFactorOneForES) {
    EXPECT_EQ(write_record("(ES10.3)", {D(1234.5)}, form::edit_list, family::dusty).text, " 1.234E+03");
    EXPECT_EQ(write_record("(-1P,ES10.3)", {D(1234.5)}, form::text, family::dusty).text, " 1.234E+03");
}

// The real part takes the next data edit and the imaginary part the one after it, with any 1X
// between them carried out on the way. Two complex items therefore use up all four repetitions of
// 4F5.1.
TEST(Complex, EachPartTakesItsOwnEdit) {
    EXPECT_EQ(write_record("(F5.1,1X,E10.3)", {DC(1.5, -2.5)}).text, "  1.5 -0.250E+01");
    EXPECT_EQ(write_record("(2F6.2)", {C(0.1f, 3.0f)}).text, "  0.10  3.00");
    EXPECT_EQ(write_record("(4F5.1)", {DC(1.5, 2.5), DC(3.5, 4.5)}, form::edit_list).text,
              "  1.5  2.5  3.5  4.5");
}

// Conditions come back at once; the format stays on the failing edit.
TEST(Conditions, BadEditsAndScaleFactors) {
    // 134 marks an edit that does not suit a real item in that family, 102 a scale factor out of
    // range. A and Z8 fail only in the standard family; the dusty one accepts A and Z for real
    // items.
    struct bad {
        const char *fmt;
        family fa;
        int32_t rc;
    } const cases[] = {
        {"(I5)", family::standard, 134},        {"(I5)", family::dusty, 134},
        {"(L2)", family::dusty, 134},           {"(A)", family::standard, 134},
        {"(Z8)", family::standard, 134},        {"(DT)", family::dusty, 134},
        {"(-3P,E10.3)", family::standard, 102}, {"(5P,E10.3)", family::dusty, 102},
        {"(G10.0)", family::standard, 102},     {"(20P,G0)", family::standard, 102},
    };
    for (const bad &b : cases)
        for (form fm : {form::text, form::edit_list}) {
            // The value has to be large: G10.0 and 20P,G0 look at the scale factor only in their E
            // form, which 1.0e20 forces.
            const written got = write_record(b.fmt, {D(1.0e20)}, fm, b.fa);
            EXPECT_EQ(got.rc, b.rc) << b.fmt;
            EXPECT_EQ(got.text, "") << b.fmt;
        }
    // For d=0 the rule -d < k < d+2 leaves k=1 as the only valid scale factor. One digit is then
    // shown, and the tie 2.5 goes to the even 2.
    EXPECT_EQ(write_record("(1P,G10.0)", {D(2.5)}).text, "    2.E+00");
}

}  // namespace
}  // namespace korvo::real_test

// Declared with C linkage so that the call below reaches the C function. The parts arrive here as
// two floats, and the function makes one complex item of them for the family chosen by dusty.
extern "C" int32_t write_complex_as_compiled(io_context *ctx, float re, float im, int dusty);

namespace korvo::real_test {
namespace {

// A C caller hands over one float _Complex, real part first.
TEST(Complex, FloatComplexFromC) {
    for (int dusty : {0, 1}) {
        std::vector<char> record(40, '.');
        std::vector<unsigned char> raw(sizeof(ifile_desc) + sizeof(ifile_dim));
        auto *file = reinterpret_cast<ifile_desc *>(raw.data());
        __TAVf2003_scalar_ifilex(file, record.data(), 40, 10);
        io_context ctx{};
        ASSERT_EQ(__TAVf2003_write_ifile(&ctx, file, nullptr, 0, KORVO_COND_ERR), 0);
        const char fmt[] = "(F6.2,'|',F6.2)";
        // The size of the array includes the terminating null, which is not part of the format
        // text.
        ASSERT_EQ(__TAVf2003_establish_format(&ctx, fmt, sizeof fmt - 1, 2), 0);
        EXPECT_EQ(write_complex_as_compiled(&ctx, 1.25f, -0.5f, dusty), 0);
        __TAVf2003_end_write_ifile(&ctx);
        EXPECT_EQ(std::string(record.data(), 13), "  1.25| -0.50");
    }
}

// A condition raised inside G0 editing belongs to the caller's statement.
TEST(Conditions, G0RaisesAgainOnTheCallersStatement) {
    std::vector<char> record(40, '.');
    std::vector<unsigned char> raw(sizeof(ifile_desc) + sizeof(ifile_dim));
    auto *file = reinterpret_cast<ifile_desc *>(raw.data());
    __TAVf2003_scalar_ifilex(file, record.data(), 40, 10);
    char iomsg[60];
    // The filler is neither blank nor part of the message, so the comparison below shows that the
    // tail of the buffer was really padded with blanks.
    std::memset(iomsg, '#', sizeof iomsg);
    io_context ctx{};
    ASSERT_EQ(__TAVf2003_write_ifile_line("g0.f90", 31, &ctx, file, iomsg, sizeof iomsg, KORVO_COND_ERR), 0);
    const char fmt[] = "(20P,G0,F5.1)";
    ASSERT_EQ(__TAVf2003_establish_format(&ctx, fmt, sizeof fmt - 1, 2), 0);
    // Cleared first so that the 102 checked below can only come from this item.
    __TAVf2003_iostat = 0;
    EXPECT_EQ(__TAVf2003_fmt_write_d(&ctx, 1.0e20), 102);
    EXPECT_EQ(__TAVf2003_iostat, 102);
    const std::string message = "Scale factor 20 out of range for d=16";
    // The message has 37 characters, so the remaining 23 of the 60 must be blanks.
    EXPECT_EQ(std::string(iomsg, sizeof iomsg), message + std::string(sizeof iomsg - message.size(), ' '));
    // Nothing was written and the format stays on the G0 edit.
    EXPECT_EQ(ctx.pos, 0);
    // The format must not move on to F5.1 after the failure.
    EXPECT_EQ(ctx.edit_code, 'G');
    EXPECT_EQ(ctx.w, 0);
}

// The complex item stops at a failing real part.
TEST(Conditions, ComplexStopsAtItsRealPart) {
    // The scale factor is out of range for d=3, so the real part fails. The imaginary part must
    // then not be tried, although F5.1 would accept it.
    const written got = write_record("(-3P,E10.3,F5.1)", {DC(1.0, 2.0)});
    EXPECT_EQ(got.rc, 102);
    EXPECT_EQ(got.text, "");
    // Here the real part succeeds and I3 rejects the imaginary part. The text already written for
    // the real part stays.
    const written second = write_record("(F5.1,I3)", {DC(1.0, 2.0)});
    EXPECT_EQ(second.rc, 134);
    EXPECT_EQ(second.text, "  1.0");
}

// The text depends on ROUND= alone, never on the program's rounding mode.
TEST(CallerRounding, FieldsIgnoreTheFloatingPointMode) {
    const char *const formats[] = {"(F20.6)",  "(2P,F20.6)", "(-2P,F12.6)", "(ES24.16)", "(RU,ES24.16)",
                                   "(EN15.6)", "(G12.4)",    "(RC,F8.3)",   "(G0)",      "(D25.17)"};
    // Most of these values have no exact decimal of the length shown, so a conversion step that
    // obeyed the processor's rounding mode could change the last digit.
    const double values[] = {1.0 / 3.0, -2.0 / 3.0, 1.0e-7 / 3.0, 12345.678901234567, 0.1, 2.5e300};
    for (const char *fmt : formats)
        for (double x : values) {
            // The reference is taken while the mode is still to nearest.
            const std::string want = write_record(fmt, {D(x)}).text;
            for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
                std::fesetround(mode);
                const written got = write_record(fmt, {D(x)});
                // The mode goes back to nearest before the check, so that a failure message and
                // the next reference are not formed under a directed mode. Leaving it set would
                // also carry over into later tests on the same thread.
                std::fesetround(FE_TONEAREST);
                EXPECT_EQ(got.text, want) << fmt << " " << x << " mode " << mode;
            }
        }
}

}  // namespace
}  // namespace korvo::real_test
