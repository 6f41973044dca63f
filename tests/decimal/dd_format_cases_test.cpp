// Fields of the exact formatters for the cases that matter: rounding in
// each mode, carries that grow a field, asterisks, buffer and sink delivery,
// the engineering form, infinities and NaNs, and digit removal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dd_format_support.h"
#include "korvo/conditions.h"

using namespace dd_format_test;

namespace {

// hi + lo is the value to format. A null field means that the row runs the formatter without
// comparing the text.
struct f_case {
    spec s;
    double hi, lo;
    const char *field;
};

// A spec starts with width, decimals, exponent width, scale factor and rounding, then optionally
// sign mode and decimal symbol. Width 0 asks for the shortest field and drops an optional leading
// zero, -1 keeps it: 0.5 with three decimals gives .500 or 0.500. The carry rows use 9.96 with one
// decimal rounded up to 10.0, which needs four characters: it fits width 5, turns into asterisks
// in width 3, and lengthens a width 0 field.
const f_case kFCases[] = {
    // Exact ties and directed modes.
    {{5, 2, -1, 0, NEAREST}, 0.125, 0, " 0.12"},
    {{5, 2, -1, 0, PROC}, 0.125, 0, " 0.12"},
    {{5, 2, -1, 0, COMPAT}, 0.125, 0, " 0.13"},
    {{5, 2, -1, 0, UP}, 0.125, 0, " 0.13"},
    {{5, 2, -1, 0, DOWN}, 0.125, 0, " 0.12"},
    {{5, 2, -1, 0, ZERO}, 0.125, 0, " 0.12"},
    {{5, 2, -1, 0, DOWN}, -0.125, 0, "-0.13"},
    {{5, 2, -1, 0, UP}, -0.125, 0, "-0.12"},
    {{5, 2, -1, 0, ZERO}, -0.125, 0, "-0.12"},
    {{0, 0, -1, 0, NEAREST}, 0.5, 0, "0."},
    {{0, 0, -1, 0, NEAREST}, 2.5, 0, "2."},
    {{0, 0, -1, 0, NEAREST}, 3.5, 0, "4."},
    {{0, 0, -1, 0, COMPAT}, 2.5, 0, "3."},
    // Carries: into the leading blank, asterisks, a growing minimal field.
    {{5, 1, -1, 0, UP}, 9.96, 0, " 10.0"},
    {{3, 1, -1, 0, UP}, 9.96, 0, "***"},
    {{0, 1, -1, 0, UP}, 9.96, 0, "10.0"},
    {{5, 1, -1, 0, UP, PROC_SIGN, ','}, 9.96, 0, " 10,0"},
    {{3, 1, -1, 0, UP, PROC_SIGN, ','}, 9.96, 0, "***"},
    {{0, 1, -1, 0, UP, PROC_SIGN, ','}, 9.96, 0, "10,0"},
    {{0, 1, -1, 0, DOWN}, -9.96, 0, "-10.0"},
    {{6, 1, -1, 0, DOWN}, -9.96, 0, " -10.0"},
    {{5, 1, -1, 0, DOWN}, -9.96, 0, "-10.0"},
    {{4, 1, -1, 0, DOWN}, -9.96, 0, "****"},
    {{0, 1, -1, 0, NEAREST}, 99.96, 0, "100.0"},
    {{4, 2, -1, 0, UP}, 0.996, 0, "1.00"},
    {{3, 2, -1, 0, UP}, 0.996, 0, "***"},
    // The optional zero before the decimal symbol.
    {{4, 2, -1, 0, NEAREST}, 0.5, 0, "0.50"},
    {{3, 2, -1, 0, NEAREST}, 0.5, 0, ".50"},
    {{2, 2, -1, 0, NEAREST}, 0.5, 0, "**"},
    {{0, 3, -1, 0, NEAREST}, 0.5, 0, ".500"},
    {{-1, 3, -1, 0, NEAREST}, 0.5, 0, "0.500"},
    // Rounding on the first significant digit, just past the field.
    {{0, 0, -1, 0, NEAREST}, 0.7, 0, "1."},
    {{5, 2, -1, 0, COMPAT}, 0.006, 0, " 0.01"},
    {{5, 2, -1, 0, NEAREST}, 0.006, 0, " 0.01"},
    {{5, 2, -1, 0, NEAREST}, 0.004, 0, " 0.00"},
    {{5, 2, -1, 0, UP}, 0.004, 0, " 0.01"},
    {{5, 2, -1, 0, DOWN}, -0.004, 0, "-0.01"},
    {{5, 2, -1, 0, NEAREST}, 0.0006, 0, " 0.00"},
    // Zeros and signs.
    {{6, 2, -1, 0, NEAREST}, -0.0, 0, " -0.00"},
    {{6, 2, -1, 0, NEAREST, PLUS}, 0.0, 0, " +0.00"},
    {{6, 2, -1, 0, UP}, 0.0, 0.5, "  0.00"},
    {{0, 2, -1, 0, NEAREST}, 0.0, 0, ".00"},
    {{7, 2, -1, 0, NEAREST, PLUS}, 1.5, 0, "  +1.50"},
    // Scale factors.
    {{8, 2, -1, 2, NEAREST}, 1.234, 0, "  123.40"},
    {{8, 4, -1, -2, NEAREST}, 1.234, 0, "  0.0123"},
    {{8, 2, -1, -3, UP}, 1.234, 0, "    0.01"},
    // Double-doubles, with the low part of either sign.
    {{0, 30, -1, 0, NEAREST}, 1.0, 0x1p-80, "1.000000000000000000000000827181"},
    {{0, 30, -1, 0, DOWN}, 1.0, 0x1p-80, "1.000000000000000000000000827180"},
    {{-1, 30, -1, 0, NEAREST}, 1.0, -0x1p-80, "0.999999999999999999999999172819"},
    {{-1, 30, -1, 0, UP}, 1.0, -0x1p-80, "0.999999999999999999999999172820"},
    {{-1, 30, -1, 0, UP}, -1.0, 0x1p-80, "-0.999999999999999999999999172819"},
    // Digits far below 10^-348 are exact too.
    {{-1, 340, -1, 0, NEAREST}, 0x1p-1074, 0, nullptr},
    // Infinities and NaNs.
    {{3, 0}, INFINITY, 0, "Inf"},
    {{9, 0, -1, 0, NEAREST, PLUS}, INFINITY, 0, "+Infinity"},
    {{8, 0, -1, 0, NEAREST, PLUS}, INFINITY, 0, "    +Inf"},
    {{4, 0}, -INFINITY, 0, "-Inf"},
    {{3, 0}, -INFINITY, 0, "***"},
    {{2, 0}, NAN, 0, "**"},
    {{5, 0}, NAN, 0, "  NaN"},
    {{7, 0}, INFINITY, 0, "    Inf"},
    {{10, 0}, INFINITY, 0, "  Infinity"},
    {{0, 0}, -INFINITY, 0, "-Infinity"},
    {{-1, 3}, INFINITY, 0, "Infinity"},
};

}  // namespace

TEST(DdFormatF, Fields) {
    for (const f_case &c : kFCases) {
        const std::string got = sink_F(c.s, c.hi, c.lo);
        // The row without a field is still formatted; its 340 decimals are spelled out in the next
        // test.
        if (c.field == nullptr) continue;
        EXPECT_EQ(got, c.field) << "F" << c.s.w << "." << c.s.d << " k=" << c.s.k << " round " << c.s.round
                                << " of " << c.hi << " + " << c.lo;
    }
}

TEST(DdFormatF, TheSmallestSubnormalHasAllItsDigits) {
    const std::string got = sink_F({-1, 340, -1, 0, NEAREST}, 0x1p-1074);
    // 2^-1074 is about 4.94e-324, so 323 zeros come first and the remaining 17 of the 340 decimals
    // hold digits, the last of them rounded.
    EXPECT_EQ(got, "0." + std::string(323, '0') + "49406564584124654");
}

TEST(DdFormatF, AWideFieldThroughASinkKeepsAllItsCharacters) {
    // A field far wider than any local work array, rounded up.
    EXPECT_EQ(sink_F({100, 2, -1, 0, UP}, 1.0 / 3), std::string(96, ' ') + "0.34");
    // The carry runs through both nines before the point and adds a digit, so the field takes six
    // characters and 194 blanks.
    EXPECT_EQ(sink_F({200, 2, -1, 0, UP}, 99.996), std::string(194, ' ') + "100.00");
    // The expected text is the exact integer stored for 1e100, which lies slightly above 10^100,
    // not a one followed by zeros.
    EXPECT_EQ(sink_F({0, 2, -1, 0, UP}, 1e100),
              "1000000000000000015902891109759918046836080856394528138978132755774783877217038106081346998585"
              "6815104.00");
    // The double nearest 1/3 ends after 54 decimals. Rounding at 150 therefore changes nothing,
    // and 96 zeros fill the field.
    EXPECT_EQ(sink_F({-1, 150, -1, 0, DOWN}, -1.0 / 3),
              "-0.333333333333333314829616256247390992939472198486328125" + std::string(96, '0'));
}

TEST(DdFormatF, BufferMode) {
    // The field is five wide in a buffer of eight; the last three characters must stay as they
    // were filled.
    EXPECT_EQ(buffer_F({5, 2, -1, 0, UP}, 8, 0.125), " 0.13~~~");
    // A width larger than the buffer gives code 100, whereas a value too large for a width that
    // does fit gives asterisks.
    EXPECT_EQ(buffer_F({5, 2, -1, 0, UP}, 4, 0.125), "#100");
    EXPECT_EQ(buffer_F({4, 2, -1, 0, UP}, 4, 123.0), "****");
    // w = 0: right-justified in the whole buffer.
    EXPECT_EQ(buffer_F({0, 2, -1, 0, UP}, 8, 1.5), "    1.50");
    // 123.46 needs six characters in a buffer of five and ends in asterisks. In the last width 0
    // case below, 9.96 outgrows its three characters through the carry, and the result is code 100
    // instead.
    EXPECT_EQ(buffer_F({0, 2, -1, 0, UP}, 5, 123.456), "*****");
    EXPECT_EQ(buffer_F({0, 1, -1, 0, UP}, 4, 9.96), "10.0");
    EXPECT_EQ(buffer_F({0, 1, -1, 0, UP}, 3, 9.96), "#100");
    // w < 0: the field at the start, and it must fit.
    EXPECT_EQ(buffer_F({-1, 2, -1, 0, UP}, 6, 123.456), "123.46");
    EXPECT_EQ(buffer_F({-1, 2, -1, 0, UP}, 5, 123.456), "#100");
    // The carry to 10.0 is counted before the fit is judged: it fits five characters with one left
    // over, but not three.
    EXPECT_EQ(buffer_F({-1, 1, -1, 0, UP}, 5, 9.96), "10.0~");
    EXPECT_EQ(buffer_F({-1, 1, -1, 0, UP}, 3, 9.96), "#100");
}

TEST(DdFormatF, AnInfinityInBufferModeGoesIntoTheBuffer) {
    // Buffer and sink are both passed, and the buffer must win: the sink's text stays empty for F
    // and for E.
    string_sink unused;
    std::string buf(6, '~');
    const edit_operands ops{6, 0, -1, 0};
    const real_mode mode{UP, PROC_SIGN, '.'};
    EXPECT_EQ(__TAVf2003_dd_format_F(buf.data(), &unused.sink, &ops, &mode, 6, -INFINITY, 0), 0);
    EXPECT_EQ(buf, "  -Inf");
    EXPECT_EQ(unused.text, "");
    const char letter = 'E';
    EXPECT_EQ(__TAVf2003_dd_format_E(buf.data(), &unused.sink, &ops, &mode, letter, 6, NAN, 0), 0);
    EXPECT_EQ(buf, "   NaN");
    EXPECT_EQ(unused.text, "");
}

TEST(DdFormatF, AFailingSinkEndsTheDelivery) {
    string_sink out;
    // The sink takes three characters and then fails with 7, which the formatter must return. The
    // field starts with four blanks, so three of them arrive.
    out.fail_after = 3;
    const edit_operands ops{8, 2, -1, 0};
    const real_mode mode{UP, PROC_SIGN, '.'};
    EXPECT_EQ(__TAVf2003_dd_format_F(nullptr, &out.sink, &ops, &mode, 0, 1.5, 0), 7);
    EXPECT_EQ(out.sink.status, 7u);
    EXPECT_EQ(out.text, "   ");
    // Emptying the text lets the sink take three characters again, this time from the separate
    // path for infinities.
    out.text.clear();
    EXPECT_EQ(__TAVf2003_dd_format_F(nullptr, &out.sink, &ops, &mode, 0, -INFINITY, 0), 7);
    EXPECT_EQ(out.text, "   ");
}

namespace {

// letter selects the form and is printed in the exponent: E and D share one layout, while N asks
// for the engineering form.
struct e_case {
    spec s;
    char letter;
    double hi, lo;
    const char *field;
};

const e_case kECases[] = {
    {{10, 3, -1, 0, UP}, 'E', 0.0, 0, " 0.000E+00"},
    {{10, 3, -1, 0, UP}, 'E', 0.0, 1e-300, " 0.000E+00"},
    {{10, 3, -1, 0, NEAREST}, 'E', 999.96, 0, " 0.100E+04"},
    {{10, 3, -1, 1, NEAREST}, 'E', 9.9996, 0, " 1.000E+01"},
    {{10, 3, -1, 0, NEAREST}, 'E', 1.0e100, 0, " 0.100+101"},
    {{11, 3, 2, 0, NEAREST}, 'E', 1.0e100, 0, "***********"},
    {{12, 3, 3, 0, NEAREST}, 'E', 1.0e100, 0, "  0.100E+101"},
    {{10, 3, -1, 0, UP}, 'E', 9.9996e98, 0, " 0.100+100"},
    {{10, 3, -1, 0, NEAREST}, 'E', 1.0e-100, 0, " 0.100E-99"},
    {{25, 17, 3, 0, NEAREST}, 'E', 0x1p-1074, 0, " 0.49406564584124654E-323"},
    {{50, 40, 3, 0, NEAREST}, 'E', 0x1p-1074, 0, "   0.4940656458412465441765687928682213723651E-323"},
    {{10, 3, -1, 0, NEAREST}, 'D', 1.5, 0, " 0.150D+01"},
    {{10, 3, -1, 0, NEAREST, PLUS}, 'E', 1.5, 0, "+0.150E+01"},
    {{10, 3, -1, 0, DOWN}, 'E', -1.5, 0, "-0.150E+01"},
    {{0, 3, -1, 0, UP}, 'E', 1.5, 0, "0.150E+01"},
    // Negative and positive scale factors; the zero before the symbol.
    {{11, 3, -1, -1, NEAREST}, 'E', 1.5, 0, "  0.015E+02"},
    {{11, 3, -1, -1, UP}, 'E', 1.51, 0, "  0.016E+02"},
    {{9, 3, -1, 0, NEAREST}, 'E', 1.5, 0, "0.150E+01"},
    {{8, 3, -1, 0, NEAREST}, 'E', 1.5, 0, ".150E+01"},
    {{7, 3, -1, 0, NEAREST}, 'E', 1.5, 0, "*******"},
    {{11, 3, -1, 2, NEAREST}, 'E', 1.5, 0, "  15.00E-01"},
    {{11, 3, -1, 4, NEAREST}, 'E', 1.5, 0, "  1500.E-03"},
    {{11, 3, -1, 2, UP}, 'E', 99.995, 0, "  10.00E+01"},
    {{11, 3, -1, 2, UP}, 'E', 99.99, 0, "  99.99E+00"},
    // Exact ties in E form.
    {{10, 2, -1, 0, NEAREST}, 'E', 0.125, 0, "  0.12E+00"},
    {{10, 2, -1, 0, COMPAT}, 'E', 0.125, 0, "  0.13E+00"},
    {{10, 1, -1, 1, NEAREST}, 'E', 0.125, 0, "   1.2E-01"},
    {{10, 0, -1, 1, NEAREST}, 'E', 2.5, 0, "    2.E+00"},
    {{10, 0, -1, 1, NEAREST}, 'E', 3.5, 0, "    4.E+00"},
    // A zero Ee: a one-digit exponent field.
    {{8, 2, 0, 0, NEAREST}, 'E', 1.5, 0, " 0.15E+1"},
    {{8, 2, 0, 0, NEAREST}, 'E', 1.5e10, 0, "********"},
    // Engineering form.
    {{9, 1, -1, 0, NEAREST}, 'N', 999.96, 0, "  1.0E+03"},
    {{10, 1, -1, 0, NEAREST}, 'N', -999.96, 0, "  -1.0E+03"},
    {{9, 1, -1, 0, NEAREST}, 'N', -999.96, 0, "*********"},
    {{9, 1, -1, 0, NEAREST}, 'N', 99.96, 0, "100.0E+00"},
    {{10, 1, -1, 0, NEAREST}, 'N', -99.96, 0, "-100.0E+00"},
    {{8, 1, -1, 0, NEAREST}, 'N', 99.96, 0, "********"},
    {{9, 1, -1, 0, NEAREST}, 'N', 9.96, 0, " 10.0E+00"},
    {{12, 3, -1, 0, NEAREST}, 'N', 12345.678, 0, "  12.346E+03"},
    {{10, 2, -1, 0, NEAREST}, 'N', 0.001234, 0, "  1.23E-03"},
    {{10, 2, -1, 0, NEAREST}, 'N', 0.01234, 0, " 12.34E-03"},
    {{10, 2, -1, 0, UP}, 'N', 0.0999999, 0, "100.00E-03"},
    {{10, 3, -1, 0, NEAREST}, 'N', 0.0, 0, " 0.000E+00"},
    {{10, 3, -1, 7, NEAREST}, 'N', 1.5, 0, " 1.500E+00"},
    // Double-doubles.
    {{40, 30, -1, 1, NEAREST}, 'E', 1.0, 0x1p-80, "    1.000000000000000000000000827181E+00"},
    {{40, 30, -1, 1, ZERO}, 'E', 1.0, -0x1p-80, "    9.999999999999999999999991728193E-01"},
    // Infinities and NaNs.
    {{10, 3, -1, 0}, 'E', -INFINITY, 0, " -Infinity"},
    {{3, 3, -1, 0}, 'N', NAN, 0, "NaN"},
};

}  // namespace

TEST(DdFormatE, Fields) {
    for (const e_case &c : kECases) {
        EXPECT_EQ(sink_E(c.s, c.letter, c.hi, c.lo), c.field)
            << c.letter << c.s.w << "." << c.s.d << "E" << c.s.e << " k=" << c.s.k << " round " << c.s.round
            << " of " << c.hi << " + " << c.lo;
        // The same field into a buffer of exactly its size.
        const std::string field = c.field;
        // A zero width names no size for the buffer, so those rows run through the sink alone.
        if (c.s.w > 0) {
            EXPECT_EQ(buffer_E(c.s, c.letter, c.s.w, c.hi, c.lo), field);
        }
    }
}

TEST(DdFormatE, BufferMode) {
    EXPECT_EQ(buffer_E({10, 3, -1, 0, UP}, 'E', 9, 1.5), "#100");
    // With width 0 an E field starts at the left and blanks fill the rest of the buffer, whereas
    // the F formatter puts its field at the right end.
    EXPECT_EQ(buffer_E({0, 3, -1, 0, UP}, 'E', 12, 1.5), "0.150E+01   ");
    // The field needs nine characters. The optional zero is not dropped to make it fit eight; the
    // result is code 100.
    EXPECT_EQ(buffer_E({0, 3, -1, 0, UP}, 'E', 8, 1.5), "#100");
}

TEST(DdFormatE, AScaleFactorOutOfRange) {
    // With d decimals the scale factor must be greater than -d and less than d + 2. For d = 3 that
    // allows -2 to 4, so 5 and -3 are refused and 4 still formats.
    EXPECT_EQ(sink_E({10, 3, -1, 5, UP}, 'E', 1.5), "#102");
    EXPECT_EQ(sink_E({10, 3, -1, -3, UP}, 'E', 1.5), "#102");
    EXPECT_EQ(sink_E({10, 3, -1, 4, UP}, 'E', 1.5), " 1500.E-03");
    EXPECT_EQ(buffer_E({10, 3, -1, 5, UP}, 'E', 10, 1.5), "#102");

    // With an I/O context the condition is raised on it.
    io_context ctx{};
    ctx.cond_flags = KORVO_COND_ERR;
    string_sink out;
    out.sink.context = &ctx;
    const edit_operands ops{10, 3, -1, 5};
    const real_mode mode{UP, PROC_SIGN, '.'};
    // The status is a global, so it is cleared first to show that the 102 comes from this call.
    __TAVf2003_iostat = 0;
    EXPECT_EQ(__TAVf2003_dd_format_E(nullptr, &out.sink, &ops, &mode, 'E', 0, 1.5, 0), 102);
    EXPECT_EQ(__TAVf2003_iostat, 102);
    // The scale factor is judged before any output, so the sink has received nothing.
    EXPECT_EQ(out.text, "");
}

TEST(DdFormatE, AFailingSinkEndsTheDelivery) {
    string_sink out;
    out.fail_after = 2;
    const edit_operands ops{10, 3, -1, 0};
    const real_mode mode{UP, PROC_SIGN, '.'};
    EXPECT_EQ(__TAVf2003_dd_format_E(nullptr, &out.sink, &ops, &mode, 'E', 0, 1.5, 0), 7);
    EXPECT_EQ(out.text, " 0");
    out.text.clear();
    // Width 3 cannot hold the number, so here the asterisks are being delivered when the sink
    // fails after two of them.
    const edit_operands narrow{3, 3, -1, 0};
    EXPECT_EQ(__TAVf2003_dd_format_E(nullptr, &out.sink, &narrow, &mode, 'E', 0, 1.5, 0), 7);
    EXPECT_EQ(out.text, "**");
}

namespace {

// Places x at position in a buffer of capacity characters filled with '~'. The whole buffer comes
// back, so writes outside the field would show, and end receives the cursor's final position.
std::string spell(double x, int32_t w, int64_t position, int64_t capacity, int32_t *rc, int64_t *end,
                  uint32_t sign = PROC_SIGN) {
    std::string buf(static_cast<size_t>(capacity), '~');
    buffer_cursor cursor{buf.data(), position, capacity};
    const edit_operands ops{w, 0, -1, 0};
    const real_mode mode{NEAREST, sign, '.'};
    *rc = __TAVf2003_format_inf_or_nan(nullptr, &cursor, &ops, &mode, x);
    *end = cursor.position;
    return buf;
}

}  // namespace

TEST(FormatInfOrNan, AtACursor) {
    int32_t rc;
    int64_t end;
    // From position 2 just four of the six characters are left, so the width of 9 shrinks to 4 and
    // the short form is used.
    EXPECT_EQ(spell(-INFINITY, 9, 2, 6, &rc, &end), "~~-Inf");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(end, 6);
    // The width shrinks to the room left, down to asterisks.
    EXPECT_EQ(spell(INFINITY, 9, 3, 6, &rc, &end, PLUS), "~~~***");
    // Three characters cannot hold +Inf, so they are filled with asterisks and the cursor ends at
    // the capacity.
    EXPECT_EQ(end, 6);
    // Without a width the text is cut at the capacity.
    EXPECT_EQ(spell(INFINITY, 0, 1, 4, &rc, &end), "~Inf");
    EXPECT_EQ(rc, 0);
    // After a cut the position is 5, one past the capacity of 4, although the code is 0.
    EXPECT_EQ(end, 5);
    EXPECT_EQ(spell(NAN, 0, 4, 4, &rc, &end), "~~~~");
    // With the cursor already at the capacity nothing is written, the code is 8 and the position
    // stays.
    EXPECT_EQ(rc, 8);
    EXPECT_EQ(end, 4);
}

namespace {

// Builds high * 2^64 + units with the words in ascending order. lowest and highest must enclose
// the nonzero words, so at least one argument has to be nonzero; the canonical zero has other
// bounds and sign 0.
freal integer_freal(uint64_t high, uint64_t units) {
    freal x{};
    x.word[FREAL_UNITS_WORD] = units;
    x.word[FREAL_UNITS_WORD + 1] = high;
    x.sign = 1;
    x.lowest = units != 0 ? FREAL_UNITS_WORD : FREAL_UNITS_WORD + 1;
    x.highest = high != 0 ? FREAL_UNITS_WORD + 1 : FREAL_UNITS_WORD;
    return x;
}

}  // namespace

TEST(SignificantDigitRemoved, LeavesTheRemainder) {
    freal x = integer_freal(0, 12345);
    // The position is a power of ten: the digit at 10^4 in 12345 is 1, and 2345 stays behind in x.
    EXPECT_EQ(__TAVf2003_significant_digit_removed(&x, 4), 1);
    EXPECT_EQ(x.word[FREAL_UNITS_WORD], 2345u);
    EXPECT_EQ(x.lowest, FREAL_UNITS_WORD);
    EXPECT_EQ(x.highest, FREAL_UNITS_WORD);
    // After the removal the digit at 10^4 is 0, and asking for it again leaves the number alone,
    // as the next call shows by finding 2 at 10^3.
    EXPECT_EQ(__TAVf2003_significant_digit_removed(&x, 4), 0);
    EXPECT_EQ(__TAVf2003_significant_digit_removed(&x, 3), 2);
    EXPECT_EQ(x.word[FREAL_UNITS_WORD], 345u);

    // 9.5, negative: the magnitude is used and the sign becomes +1.
    freal y = integer_freal(0, 9);
    // The word below the units holds the fraction, so its top bit is worth one half. lowest has to
    // move down with it, or the half would lie outside the range in use.
    y.word[FREAL_UNITS_WORD - 1] = uint64_t{1} << 63;
    y.lowest = FREAL_UNITS_WORD - 1;
    y.sign = -1;
    EXPECT_EQ(__TAVf2003_significant_digit_removed(&y, 0), 9);
    EXPECT_EQ(y.sign, 1);
    EXPECT_EQ(y.word[FREAL_UNITS_WORD], 0u);
    // With the 9 gone only the half is left, so both bounds must settle on the fraction word.
    EXPECT_EQ(y.lowest, FREAL_UNITS_WORD - 1);
    EXPECT_EQ(y.highest, FREAL_UNITS_WORD - 1);

    // 3 * 10^20 across two words leaves the canonical zero.
    const unsigned __int128 v = static_cast<unsigned __int128>(300000000000000000ull) * 1000;
    // 3 * 10^20 is 16 * 2^64 plus a remainder, so both words are nonzero and the removal has to
    // borrow across them.
    freal z = integer_freal(static_cast<uint64_t>(v >> 64), static_cast<uint64_t>(v));
    EXPECT_EQ(__TAVf2003_significant_digit_removed(&z, 20), 3);
    EXPECT_EQ(z.sign, 0);
    EXPECT_EQ(z.lowest, 0);
    // A highest below lowest describes an empty range of words, which goes with sign 0.
    EXPECT_EQ(z.highest, -1);
}

TEST(SignificantDigitRemovedDeathTest, ANegativePositionAborts) {
    freal x = integer_freal(0, 5);
    // The pattern matches what the dying process writes to stderr, so the abort has to come
    // without a message.
    EXPECT_DEATH(__TAVf2003_significant_digit_removed(&x, -1), "^$");
}

TEST(DdFormatE, AWideFieldThroughASinkKeepsAllItsCharacters) {
    const spec s{100, 90, 3, 1, UP};
    const std::string field = sink_E(s, 'E', 1.0 / 3);
    ASSERT_EQ(field.size(), 100u);
    // Sink and buffer delivery of the same wide field must agree character for character.
    EXPECT_EQ(field, buffer_E(s, 'E', 100, 1.0 / 3));
    EXPECT_EQ(
        field,
        "   "
        "3.333333333333333148296162562473909929394721984863281250000000000000000000000000000000000000E-001");
    // The value stays below 1000, so the exponent remains +00 with three digits before the point.
    // Its 43 exact decimals and 57 zeros make up the 100, and sign, digits and exponent take 109
    // of the 120 characters.
    EXPECT_EQ(sink_E({120, 100, -1, 0, NEAREST}, 'N', -999.9999999),
              std::string(11, ' ') + "-999.9999999000000343585270456969738006591796875" +
                  std::string(57, '0') + "E+00");
}
