// I, B, O, Z, L and A input through internal files: the value stored, the
// condition raised and what an item keeps when its field fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "korvo/format.h"
#include "read_statement.h"

namespace {

using namespace korvo::read_test;

// The value fits in one signed byte, so it survives the trip through an item of 1, 2, 4 or 8 bytes
// unchanged. No row expects 85 as a converted number, so finding it afterwards means that nothing
// was stored.
constexpr int64_t kUntouched = 0x55;

struct integer_case {
    const char *name;
    // A std::string and not a pointer, because one row carries a NUL inside the record and a C
    // string would end there.
    std::string record;
    const char *fmt;
    int bytes;          // of the integer item
    const char *blank;  // BLANK= of the statement, or null
    // Zero for success. A value out of range raises a code that depends on the item's size: 107
    // for one byte, 108 for two, 110 for four and 211 for eight.
    int32_t rc;
    int64_t value;      // stored, or kUntouched
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in a
// failure, not a dump of the struct's bytes.
void PrintTo(const integer_case &c, std::ostream *os) { *os << c.name; }

// The standard family on the format text, the dusty family on the edit list.
int32_t read_integer(io_context *ctx, int bytes, int64_t &value, form f) {
    const bool dusty = f == form::edit_list;
    // The narrow cases read into a local of the item's own type and widen it back with its sign.
    // Thus FF read into one byte returns as -1, and a local that the call leaves alone gives the
    // caller its old value again.
    switch (bytes) {
        case 1: {
            int8_t v = static_cast<int8_t>(value);
            const int32_t rc = dusty ? __TAVf2003_dusty_fmt_read_i1(ctx, &v) : __TAVf2003_fmt_read_i1(ctx, &v);
            value = v;
            return rc;
        }
        case 2: {
            int16_t v = static_cast<int16_t>(value);
            const int32_t rc = dusty ? __TAVf2003_dusty_fmt_read_i2(ctx, &v) : __TAVf2003_fmt_read_i2(ctx, &v);
            value = v;
            return rc;
        }
        case 4: {
            int32_t v = static_cast<int32_t>(value);
            const int32_t rc = dusty ? __TAVf2003_dusty_fmt_read_i(ctx, &v) : __TAVf2003_fmt_read_i(ctx, &v);
            value = v;
            return rc;
        }
        // The eight-byte item needs no local, as value already has its type. The suffixes don't
        // count bytes: the i4 entry points take an int64_t, and the plain i ones above take an
        // int32_t.
        default:
            return dusty ? __TAVf2003_dusty_fmt_read_i4(ctx, &value) : __TAVf2003_fmt_read_i4(ctx, &value);
    }
}

// Forty significant bits can't fit a four-byte item, so B40 raises 110 on this record.
const std::string kFortyOnes(40, '1');
// Also forty characters wide, but the eight leading zeros add no significant bits. The remaining
// 32 ones fill a four-byte item exactly and give -1, which shows that overflow is judged by the
// value and not by the number of digits.
const std::string kOnes32 = "00000000" + std::string(32, '1');

// Rows come in pairs around a limit or a mode. With blanks ignored "1 2  " is 12; under ZERO it
// reads as the digits 1, 0, 2, 0, 0 and gives 10200. In the same way "214748365 " becomes
// 2147483650 under ZERO, just above the four-byte limit, and raises 110. A bad character keeps the
// digits before it: "778" in octal stores 77 octal, which is 63, and "1012" in binary stores 101,
// which is 5.
const integer_case kIntegerCases[] = {
    {"leading_blanks", "  -12", "(I5)", 4, nullptr, 0, -12},
    {"blanks_after_sign_null", "-  12", "(I5)", 4, nullptr, 0, -12},
    {"blanks_after_sign_zero", "-  12", "(I5)", 4, "ZERO", 0, -12},
    {"embedded_blank_null", "1 2  ", "(I5)", 4, nullptr, 0, 12},
    {"embedded_blank_zero", "1 2  ", "(I5)", 4, "ZERO", 0, 10200},
    {"tab_is_blank", "\t12", "(I3)", 4, nullptr, 0, 12},
    {"long_blank_run_then_tab", "          \t   42", "(I16)", 4, nullptr, 0, 42},
    {"sixteen_blanks", "                ", "(I16)", 4, nullptr, 0, 0},
    {"all_blank", "   ", "(I3)", 4, nullptr, 0, 0},
    {"sign_then_blanks_zero", "-  ", "(I3)", 4, "ZERO", 0, 0},
    {"most_negative_4", "-2147483648", "(I11)", 4, nullptr, 0, INT32_MIN},
    {"below_most_negative_4", "-2147483649", "(I11)", 4, nullptr, 110, kUntouched},
    {"above_largest_4", " 2147483648", "(I11)", 4, nullptr, 110, kUntouched},
    {"largest_4", "+2147483647", "(I11)", 4, nullptr, 0, INT32_MAX},
    {"near_most_negative_4", "-2147483647", "(I11)", 4, nullptr, 0, -2147483647},
    {"blank_zero_overflow_4", "214748365 ", "(I10)", 4, "ZERO", 110, kUntouched},
    {"most_negative_8", "-9223372036854775808", "(I20)", 8, nullptr, 0, INT64_MIN},
    {"largest_8", "9223372036854775807", "(I19)", 8, nullptr, 0, INT64_MAX},
    {"above_largest_8", "9223372036854775808", "(I19)", 8, nullptr, 211, kUntouched},
    {"below_most_negative_8", "-9223372036854775809", "(I20)", 8, nullptr, 211, kUntouched},
    {"far_above_8", "99999999999999999999", "(I20)", 8, nullptr, 211, kUntouched},
    {"most_negative_1", "-128", "(I4)", 1, nullptr, 0, -128},
    {"largest_1", " 127", "(I4)", 1, nullptr, 0, 127},
    {"above_largest_1", " 128", "(I4)", 1, nullptr, 107, kUntouched},
    {"far_above_1", " 300", "(I4)", 1, nullptr, 107, kUntouched},
    {"most_negative_2", "-32768", "(I6)", 2, nullptr, 0, -32768},
    {"above_largest_2", " 32768", "(I6)", 2, nullptr, 108, kUntouched},
    {"sign_alone", "+  ", "(I3)", 4, nullptr, 138, kUntouched},
    {"sign_alone_zero_mode_at_end", "  -", "(I3)", 4, "ZERO", 138, kUntouched},
    {"invalid_keeps_digits", "12x", "(I3)", 4, nullptr, 141, 12},
    {"invalid_keeps_digits_8", "12x", "(I3)", 8, nullptr, 141, 12},
    {"invalid_narrow_unchanged", "12x", "(I3)", 1, nullptr, 141, kUntouched},
    {"nul_is_invalid", std::string("1\0" "9456", 6), "(I3,I3)", 4, nullptr, 141, 1},
    {"high_byte_is_invalid", "1\xB1", "(I2)", 4, nullptr, 141, 1},
    {"g_reads_as_i", "  42", "(G4.1)", 4, nullptr, 0, 42},
    {"no_width_takes_default", "42", "(I)", 4, nullptr, 0, 42},
    {"no_width_default_is_12", "     1234567 89", "(I)", 4, nullptr, 0, 1234567},
    {"no_width_default_is_23", "1234567890123456789012 9", "(I)", 8, nullptr, 211, kUntouched},
    {"binary_bad_last", "1012", "(B4)", 4, nullptr, 142, 5},
    {"binary_blank_null", "1 1 ", "(B4)", 4, nullptr, 0, 3},
    {"binary_blank_zero", "1 1 ", "(B4)", 4, "ZERO", 0, 10},
    {"hex_mixed_case", "ff0A", "(Z4)", 4, nullptr, 0, 0xFF0A},
    {"slash_among_eight_digits", "12345/789", "(I9)", 4, nullptr, 141, 12345},
    {"eight_digit_runs_8", "-1234567890123456789", "(I20)", 8, nullptr, 0, -1234567890123456789},
    {"octal", "777", "(O3)", 4, nullptr, 0, 511},
    {"octal_bad", "778", "(O3)", 4, nullptr, 143, 63},
    {"hex_signed_refused", "+FF", "(Z3)", 4, nullptr, 144, 0},
    {"forty_ones_overflow", kFortyOnes, "(B40)", 4, nullptr, 110, kUntouched},
    {"leading_zeros_fit", kOnes32, "(B40)", 4, nullptr, 0, -1},
    {"hex_fills_kind_1", "FF", "(Z2)", 1, nullptr, 0, -1},
    {"hex_fills_kind_2", "FFFF", "(Z4)", 2, nullptr, 0, -1},
    {"hex_over_kind_1", "1FF", "(Z3)", 1, nullptr, 107, kUntouched},
    {"hex_over_kind_2", "10000", "(Z5)", 2, nullptr, 108, kUntouched},
    {"hex_fills_kind_8", "FFFFFFFFFFFFFFFF", "(Z16)", 8, nullptr, 0, -1},
    {"hex_over_kind_8", "1FFFFFFFFFFFFFFFF", "(Z17)", 8, nullptr, 211, kUntouched},
    {"octal_fills_kind_8", "1777777777777777777777", "(O22)", 8, nullptr, 0, -1},
    {"octal_over_kind_8", "2000000000000000000000", "(O22)", 8, nullptr, 211, kUntouched},
    {"octal_top_bit_4", "20000000000", "(O11)", 4, nullptr, 0, INT32_MIN},
    {"past_record_end_padded", "12", "(I5)", 4, nullptr, 0, 12},
    {"past_record_end_padded_zero", "12", "(I5)", 4, "ZERO", 0, 12000},
};

// The tuple pairs a row with the way the format reaches the library, so each row runs once as
// format text and once as an edit list.
class IntegerInput : public ::testing::TestWithParam<std::tuple<integer_case, form>> {};

TEST_P(IntegerInput, StoresTheValueOrRaises) {
    const auto &[c, f] = GetParam();
    read_statement s({c.record}, c.fmt, f);
    // A format that was not established would make the checks below meaningless, so the test stops
    // here.
    ASSERT_EQ(s.established, 0);
    // BLANK= is changed after the format is established and before the item is read, so that it
    // governs this field. Rows with null leave the mode alone and expect blanks to be ignored.
    if (c.blank != nullptr) s.modes(c.blank, nullptr, nullptr, nullptr);
    // The item starts from the marker because failures differ in what they leave. On "12x" the
    // four-byte and eight-byte items end as 12, while the one-byte item keeps the marker; a value
    // out of range leaves the item alone at every size.
    int64_t value = kUntouched;
    EXPECT_EQ(read_integer(s.get(), c.bytes, value, f), c.rc);
    EXPECT_EQ(value, c.value);
    // The status variable is compared only when a condition is expected; a successful row makes no
    // claim about it.
    if (c.rc > 0) {
        EXPECT_EQ(__TAVf2003_iostat, c.rc);
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, IntegerInput,
                         ::testing::Combine(::testing::ValuesIn(kIntegerCases),
                                            ::testing::Values(form::text, form::edit_list)),
                         [](const auto &info) {
                             // GoogleTest needs a unique name for each instance, and the row name
                             // alone would occur twice, once for each form. The form's name at the
                             // end tells them apart.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    form_name(std::get<1>(info.param));
                         });

// The second item of (I3,I3) on "1", NUL, "9456" starts after the NUL's
// field: the NUL does not end the first field early.
TEST(IntegerInput, NulDoesNotEndTheField) {
    // The explicit length of 6 keeps the characters after the NUL; without it the string would
    // hold only "1".
    read_statement s({std::string("1\0" "9456", 6)}, "(I3,I3)", form::text);
    s->cond_flags = kHandleAll;
    int32_t a = 0;
    EXPECT_EQ(__TAVf2003_fmt_read_i(s.get(), &a), 141);
    // A second statement over the same bytes checks the positions after the NUL. 2X passes over
    // the "1" and the NUL, I1 takes the 9 and I3 takes 456.
    read_statement t({std::string("1\0" "9456", 6)}, "(2X,I1,I3)", form::text);
    EXPECT_EQ(__TAVf2003_fmt_read_i(t.get(), &a), 0);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(__TAVf2003_fmt_read_i(t.get(), &a), 0);
    EXPECT_EQ(a, 456);
}

// Only the message text is compared here; the returned codes are dropped because the tables cover
// them. The integer rows use a four-byte item, which is why the range message speaks of the
// default INTEGER type.
TEST(IntegerInput, MessagesOfTheConditions) {
    struct {
        const char *record, *fmt;
        const char *message;
    } const cases[] = {
        {"12x", "(I3)", "Invalid character in integer input field"},
        {"+  ", "(I3)", "Sign in a numeric input field not followed by any digits"},
        {"2147483648", "(I10)", "Input value too large for default INTEGER type"},
        {"102", "(B3)", "Invalid character in binary integer input field"},
        {"8", "(O1)", "Invalid character in octal integer input field"},
        {"G", "(Z1)", "Invalid character in hexadecimal integer input field"},
        {"x", "(L1)", "Illegal character 'x' in LOGICAL input field"},
        {"   ", "(L3)", "No value found in LOGICAL input field"},
    };
    for (const auto &c : cases) {
        int32_t v = 0;
        read_statement t({c.record}, c.fmt);
        // The format decides the item's type: an L in it selects the logical entry point, and the
        // other formats go through the integer one, including B, O and Z.
        if (std::strchr(c.fmt, 'L') != nullptr)
            __TAVf2003_fmt_read_l(t.get(), &v);
        else
            __TAVf2003_fmt_read_i(t.get(), &v);
        EXPECT_EQ(t.message(), c.message) << c.record;
    }
}

// ---- Logical input -------------------------------------------------------------

struct logical_case {
    const char *name;
    const char *record;
    const char *fmt;
    int32_t rc;
    // Held in 64 bits so that one row serves the four item sizes; true is expected as 1 and false
    // as 0.
    int64_t value;
};

void PrintTo(const logical_case &c, std::ostream *os) { *os << c.name; }

// The first letter after leading blanks and an optional period decides, so "Fxyz" is false
// whatever follows the F. A lone period has two outcomes: followed by a blank in the field it
// raises 181, as in " . ", and as the last character of the field it raises 182, as in "  .".
const logical_case kLogicalCases[] = {
    {"dot_false", ".FALSE.", "(L7)", 0, 0},
    {"dot_true_lower", "  .t", "(L4)", 0, 1},
    {"bare_true", "T", "(L1)", 0, 1},
    {"word_true", "True  ", "(L6)", 0, 1},
    {"rest_ignored", "Fxyz", "(L4)", 0, 0},
    {"illegal", "x", "(L1)", 181, kUntouched},
    {"dot_then_illegal", ".x", "(L2)", 181, kUntouched},
    {"no_value", "   ", "(L3)", 182, kUntouched},
    {"dot_then_blank", " . ", "(L3)", 181, kUntouched},
    {"dot_at_end", "  .", "(L3)", 182, kUntouched},
    {"g_reads_as_l", " F", "(G2.0)", 0, 0},
    {"no_width_default_2", " T", "(L)", 0, 1},
    {"padded", "T", "(L5)", 0, 1},
};

class LogicalInput : public ::testing::TestWithParam<logical_case> {};

TEST_P(LogicalInput, EveryWidth) {
    const logical_case &c = GetParam();
    // Each size gets a statement of its own, because a read consumes the field and a second one
    // would not start at the same place.
    for (int bytes : {1, 2, 4, 8}) {
        read_statement s({c.record}, c.fmt);
        ASSERT_EQ(s.established, 0);
        int64_t value = kUntouched;
        int32_t rc;
        switch (bytes) {
            case 1: {
                // As in read_integer, the local starts from the marker, so a failed read widens
                // back to kUntouched and the same comparison works for every size.
                int8_t v = kUntouched;
                rc = __TAVf2003_fmt_read_l1(s.get(), &v);
                value = v;
                break;
            }
            case 2: {
                int16_t v = kUntouched;
                rc = __TAVf2003_fmt_read_l2(s.get(), &v);
                value = v;
                break;
            }
            case 4: {
                int32_t v = kUntouched;
                rc = __TAVf2003_fmt_read_l(s.get(), &v);
                value = v;
                break;
            }
            default:
                rc = __TAVf2003_fmt_read_l4(s.get(), &value);
        }
        // The size is added to the message because one test instance runs through four of them.
        EXPECT_EQ(rc, c.rc) << bytes;
        EXPECT_EQ(value, c.value) << bytes;
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, LogicalInput, ::testing::ValuesIn(kLogicalCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Character input -------------------------------------------------------------

struct char_case {
    const char *name;
    const char *record;
    const char *fmt;
    // PAD= of the statement, or null to leave the mode alone; the rows with null expect a short
    // record to be filled out with blanks.
    const char *pad;
    // Length of the variable in characters, independent of the field's width; the rows cover
    // widths above, equal to and below it.
    int64_t len;
    int32_t rc;
    const char *value;  // what the variable holds afterwards
};

void PrintTo(const char_case &c, std::ostream *os) { *os << c.name; }

// A field wider than the variable gives its last characters. A10 on "ABCDEFGH" is first extended
// with two blanks, and the last three of those ten characters are "H  "; on "AB" the last three
// are all blanks. With PAD="NO" the same short record returns -2 and the variable keeps its dots.
const char_case kCharCases[] = {
    {"wider_field_keeps_last", "ABCDE", "(A5)", nullptr, 3, 0, "CDE"},
    {"narrower_field_blank_filled", "AB", "(A2)", nullptr, 4, 0, "AB  "},
    {"no_width_reads_len", "ABCDEF", "(A)", nullptr, 4, 0, "ABCD"},
    {"wider_than_record_padded", "AB", "(A10)", nullptr, 3, 0, "   "},
    {"wider_than_record_partly", "ABCDEFGH", "(A10)", nullptr, 3, 0, "H  "},
    {"wider_than_record_no_pad", "AB", "(A10)", "NO", 3, -2, "..."},
    {"fits_record_no_pad", "ABC", "(A3)", "NO", 3, 0, "ABC"},
    {"after_pending_move", "ABCDEF", "(T5,A2)", nullptr, 2, 0, "EF"},
};

class CharacterInput : public ::testing::TestWithParam<char_case> {};

// Compiled code reads a character item through the A conversion itself,
// between the walk's steps.
TEST_P(CharacterInput, StoresTheCharacters) {
    const char_case &c = GetParam();
    read_statement s({c.record}, c.fmt);
    ASSERT_EQ(s.established, 0);
    if (c.pad != nullptr) s.modes(nullptr, nullptr, c.pad, nullptr);
    // Filled with dots, which occur in no record here, so that characters never written can be
    // told from blanks the conversion stored.
    std::string var(static_cast<size_t>(c.len), '.');
    // If this step failed, the result of the A conversion would say nothing about the field, so
    // the test ends here.
    ASSERT_EQ(__TAVf2003_definitely_next_edit(s.get(), 1), 0);
    EXPECT_EQ(__TAVf2003_input_format_A(s.get(), var.data(), c.len), c.rc);
    // The whole variable is compared, so its blank fill counts too: "AB" where "AB  " is expected
    // would fail.
    EXPECT_EQ(var, c.value);
}

INSTANTIATE_TEST_SUITE_P(Fields, CharacterInput, ::testing::ValuesIn(kCharCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

#include "format/read_integer.h"

namespace {

using namespace korvo::read_test;

// The 32- and 64-bit conversions on the current edit, as the item entry
// points' conversions of other items use them.
TEST(ConversionForms, ThirtyTwoAndSixtyFourBits) {
    using namespace korvo::format;
    // The table below keeps only the pointer from c_str(), so the string must outlive it; a
    // temporary there would leave the pointer dangling.
    static const std::string sixty_four_ones(64, '1');
    struct {
        const char *record, *fmt;
        int form;  // 0 I, 1 I4, 2 B, 3 O, 4 Z, 5 B4, 6 O4, 7 Z4, 8 L
        int32_t rc;
        // Results of every type are compared as 64 unsigned bits. The signed 32-bit ones are
        // sign-extended, so -2147483648 is expected as 0xFFFFFFFF80000000, while B, O and Z
        // results are zero-extended.
        uint64_t value;
    } const cases[] = {
        {"-2147483648", "(I11)", 0, 0, 0xFFFFFFFF80000000u},
        {"-9223372036854775808", "(I20)", 1, 0, 0x8000000000000000u},
        {"  101", "(B5)", 2, 0, 5},
        {"777", "(O3)", 3, 0, 511},
        {"fF", "(Z2)", 4, 0, 255},
        {"FFFFFFFFF", "(Z9)", 4, 110, 99},
        {sixty_four_ones.c_str(), "(B64)", 5, 0, ~uint64_t{0}},
        {"1777777777777777777777", "(O22)", 6, 0, ~uint64_t{0}},
        {"123456789abcdef0", "(Z16)", 7, 0, 0x123456789ABCDEF0u},
        {" .t", "(L3)", 8, 0, 1},
    };
    for (const auto &c : cases) {
        read_statement s({c.record}, c.fmt);
        ASSERT_EQ(s.established, 0);
        // All four variables start at 99 and only the one passed to the conversion can change. The
        // nine-digit hexadecimal row needs 36 bits, raises 110 and must still show 99.
        int32_t i32 = 99;
        int64_t i64 = 99;
        uint32_t u32 = 99;
        uint64_t u64 = 99;
        int32_t rc;
        uint64_t got;
        switch (c.form) {
            case 0:
                rc = input_format_I(s.get(), &i32);
                // The step through int64_t copies the sign into the upper half before the value
                // becomes unsigned.
                got = static_cast<uint64_t>(static_cast<int64_t>(i32));
                break;
            case 1:
                rc = input_format_I4(s.get(), &i64);
                got = static_cast<uint64_t>(i64);
                break;
            case 2:
                rc = input_format_B(s.get(), &u32);
                got = u32;
                break;
            case 3:
                rc = input_format_O(s.get(), &u32);
                got = u32;
                break;
            case 4:
                rc = input_format_Z(s.get(), &u32);
                got = u32;
                break;
            case 5:
                rc = input_format_B4(s.get(), &u64);
                got = u64;
                break;
            case 6:
                rc = input_format_O4(s.get(), &u64);
                got = u64;
                break;
            case 7:
                rc = input_format_Z4(s.get(), &u64);
                got = u64;
                break;
            default:
                rc = input_format_L(s.get(), &i32);
                got = static_cast<uint64_t>(i32);
                break;
        }
        EXPECT_EQ(rc, c.rc) << c.fmt;
        EXPECT_EQ(got, c.value) << c.fmt;
    }
}

}  // namespace
