// Edge cases of the decimal-to-binary conversion: scanning and result
// codes, the reader's settings, special values, range ends and the rounding
// steps, as tables.
#include <gtest/gtest.h>

#include <cfloat>
#include <malloc.h>

#include "atodd_support.h"

#ifdef KORVO_SANITIZE
// Drives __TAVf2003_atodd, which turns text into a pair of doubles: hi, and lo for the rest that
// hi leaves. The tables go through convert, which passes the text directly or through a reader
// with settings, and check the return code and the stored pair. A directed rounding may show only
// in lo, so some tests first join the pair with round_pair and set it against strtod under the
// matching floating-point mode. The last tests supply readers that fail, carry a pending result or
// deliver wide characters.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace atodd_test;

constexpr double min_subnormal = 4.9406564584124654e-324;

// In the tables, round 1 is upward, 2 downward, 3 toward zero, 4 to nearest even and 5 to nearest
// with ties away from zero. The other fields take effect only when round is not negative, since
// convert otherwise passes no reader. digits places an implied point when the text has none, and
// scale divides by a power of ten when the text has no exponent.
struct settings {
    int round = -1; // -1: no reader
    int digits = 0;
    int scale = 0;
    int blank_zero = 0;
    char point = '.';
};

struct outcome {
    int32_t rc;
    double hi;
    double lo;
};

outcome convert(const std::string &text, settings s = {}) {
    // No case expects -7 as a converted value, so finding it afterwards means that nothing was
    // stored.
    double out[2] = {-7.0, -7.0};
    if (s.round < 0) {
        const int32_t rc = __TAVf2003_atodd(text.c_str(), nullptr, out);
        return {rc, out[0], out[1]};
    }
    string_reader r = make_reader(text.c_str(), s.round, s.digits, s.scale, s.blank_zero, s.point);
    // With a null string the characters come from the reader's next function.
    const int32_t rc = __TAVf2003_atodd(nullptr, &r.reader, out);
    return {rc, out[0], out[1]};
}

struct code_case {
    const char *text;
    int32_t rc;
};

TEST(AtoddCases, MalformedTextsGiveTheirCodesAndStoreNothing) {
    // A sign after the digits opens an exponent without an E, so "1.5+" lacks exponent digits and
    // gives 5, not 3. In "1.0E309x" the stray character is reported although the number before it
    // is already beyond the range of a double.
    const code_case cases[] = {
        {"+", 2},        {"-", 2},       {".", 3},         {"+E5", 3},       {"E5", 3},         {"1.2.3", 4},
        {"0.0.5", 4},    {"1.5E", 5},    {"1.5E+", 5},     {"1.5+", 5},      {"1.5d-", 5},      {"1.5E3X", 3},
        {"1.5Q3", 3},    {"12a", 3},     {"INFIN", 3},     {"INFX", 3},      {"I NF", 3},       {"NAN(", 3},
        {"NAN( )", 3},   {"NAN(a", 3},   {"NA", 3},        {"Nax", 3},       {"INF 1", 3},      {"nan()x", 3},
        {"1E5 .", 3},    {"1.0E309x", 3}, {"- ", 3},
    };
    for (const code_case &c : cases) {
        SCOPED_TRACE(c.text);
        const outcome o = convert(c.text);
        EXPECT_EQ(o.rc, c.rc);
        EXPECT_EQ(o.hi, -7.0);
        EXPECT_EQ(o.lo, -7.0);
    }
}

// An expected lo of any_lo is not checked here (the oracle test checks every
// lo against the exact rest).
constexpr double any_lo = NAN;

struct value_case {
    const char *text;
    settings s;
    int32_t rc;
    double hi;
    double lo;
};

void check(const value_case &c) {
    SCOPED_TRACE(std::string(c.text) + " round " + std::to_string(c.s.round));
    const outcome o = convert(c.text, c.s);
    EXPECT_EQ(o.rc, c.rc);
    // Comparing bits tells -0.0 from 0.0 and lets a NaN match itself, neither of which == would
    // do.
    EXPECT_EQ(bits(o.hi), bits(c.hi)) << o.hi << " != " << c.hi;
    // A NaN lo means "not checked" unless hi is NaN too; then it is the expected value itself.
    if (!std::isnan(c.lo) || std::isnan(c.hi)) {
        EXPECT_EQ(bits(o.lo), bits(c.lo)) << o.lo << " != " << c.lo;
    }
}

TEST(AtoddCases, ZerosAndPlainValues) {
    // The double nearest to 0.1 lies about 5.55e-18 above it, hence the negative lo. Rounding
    // upward leaves hi alone and moves lo one step up, so the direction is applied to the rest and
    // not to hi.
    const value_case cases[] = {
        {"", {}, 0, 0.0, 0.0},
        {"  \t ", {}, 0, 0.0, 0.0},
        {"-0", {}, 0, -0.0, 0.0},
        {"-000.0E5", {}, 0, -0.0, 0.0},
        {"0", {1}, 0, 0.0, 0.0},
        {"1", {}, 0, 1.0, 0.0},
        {"1", {1}, 0, 1.0, 0.0},
        {"  +1.5", {}, 0, 1.5, 0.0},
        {"1.5-3", {}, 0, 0.0015, any_lo},
        {"0.1", {}, 0, 0.1, -5.551115123125783e-18},
        {"0.1", {2}, 0, 0.1, -5.551115123125783e-18},
        {"0.1", {1}, 0, 0.1, std::nextafter(-5.551115123125783e-18, 1.0)},
        {"-0.1", {2}, 0, -0.1, std::nextafter(5.551115123125783e-18, -1.0)},
        {"1.0E22", {}, 0, 1e22, 0.0},
        {"1.0E23", {}, 0, 1e23, 8388608.0},
    };
    for (const value_case &c : cases) check(c);
}

TEST(AtoddCases, SpecialValues) {
    const double inf = INFINITY;
    // The quiet NaN with a clear sign bit: "-nan" must give these same bits, so the sign of the
    // text is dropped.
    const double nan = std::bit_cast<double>(0x7FF8000000000000u);
    const value_case cases[] = {
        {"INF", {}, 0, inf, 0.0},          {"inf", {}, 0, inf, 0.0},        {"-Infinity", {}, 0, -inf, 0.0},
        {"INF   ", {}, 0, inf, 0.0},       {"+infinity \t", {}, 0, inf, 0.0}, {"NaN", {}, 0, nan, nan},
        {"-nan", {}, 0, nan, nan},         {"NaN(abc123)", {}, 0, nan, nan}, {"nan ()", {}, 0, nan, nan},
        {"nan (x)  ", {}, 0, nan, nan},
    };
    for (const value_case &c : cases) check(c);
}

TEST(AtoddCases, ReaderSettings) {
    // Digits 3 turns 12345 into 12.345, and scale 2 then gives 0.12345; an explicit point
    // overrides digits, and an explicit exponent overrides scale. With blanks as zeros, the one
    // after "1.0E1" makes the exponent 10, while the one in "1.0E 1" is a leading zero.
    const value_case cases[] = {
        {"12345", {4, 3, 0}, 0, 12.345, any_lo},
        {"12345", {4, 3, 2}, 0, 0.12345, any_lo},
        {"1.5E0", {4, 3, 2}, 0, 1.5, 0.0},
        {"1.5", {4, 3, 2}, 0, 0.015, any_lo},
        {"12345E1", {4, 3, 0}, 0, 123.45, any_lo},
        {"1 5", {4, 0, 0, 1}, 0, 105.0, 0.0},
        {"1 5", {4, 0, 0, 0}, 0, 15.0, 0.0},
        {"1.0E1 ", {4, 0, 0, 1}, 0, 1e10, 0.0},
        {"1.0E 1", {4, 0, 0, 1}, 0, 10.0, 0.0},
        {" 1 . 5 ", {4, 0, 0, 0}, 0, 1.5, 0.0},
        {"1,5", {4, 0, 0, 0, ','}, 0, 1.5, 0.0},
        {"1.5", {4, 0, 0, 0, ','}, 3, -7.0, -7.0},
    };
    for (const value_case &c : cases) check(c);
}

TEST(AtoddCases, EndsOfTheRange) {
    const double inf = INFINITY;
    const std::string zeros400(400, '0');
    // Code 7 marks a nonzero text whose result is zero, and the signed zero is still stored; code
    // 6 stores nothing. An infinite hi alone is no error: 1.0E309 gives 0, while 2.0E313 lies
    // above DBL_MAX * 78125, about 1.4E313, and gives 6. Exponents too large for 32 bits must not
    // wrap around, so they end as overflow or underflow by their sign.
    const value_case cases[] = {
        {"1E-700", {}, 7, 0.0, 0.0},
        {"1E-700", {1}, 0, min_subnormal, 0.0},
        {"-1E-700", {2}, 0, -min_subnormal, 0.0},
        {"-1E-700", {1}, 7, -0.0, -0.0},
        {"1E-400", {}, 7, 0.0, 0.0},
        {"1E-400", {1}, 0, min_subnormal, 0.0},
        {"-1E-400", {4}, 7, -0.0, -0.0},
        {"4.9e-324", {2}, 7, 0.0, 0.0},
        {"4.9e-324", {}, 0, min_subnormal, -0.0},
        {"2.4703282292062327e-324", {}, 7, 0.0, 0.0},
        {"2.4703282292062328e-324", {}, 0, min_subnormal, -0.0},
        {"2.2250738585072011e-308", {}, 0, std::nextafter(DBL_MIN, 0.0), 0.0},
        {"2.2250738585072014e-308", {1}, 0, std::nextafter(DBL_MIN, 1.0), 0.0},
        {"2.2250738585072014e-308", {2}, 0, DBL_MIN, 0.0},
        {"1.0E309", {}, 0, inf, 0.0},
        {"1.0E309", {1}, 0, inf, 0.0},
        {"1.0E309", {2}, 0, DBL_MAX, 0.0},
        {"1.0E309", {3}, 0, DBL_MAX, 0.0},
        {"1.0E309", {5}, 0, inf, 0.0},
        {"-1.0E309", {1}, 0, -DBL_MAX, -0.0},
        {"-1.0E309", {2}, 0, -inf, -0.0},
        {"1.7976931348623158e308", {1}, 0, DBL_MAX, any_lo},
        {"1.0E316", {}, 6, -7.0, -7.0},
        {"2.0E313", {}, 6, -7.0, -7.0},
        {"1E2147483649", {}, 6, -7.0, -7.0},
        {"1E-2147483649", {}, 7, 0.0, 0.0},
        {"1E12345678901234567890", {}, 6, -7.0, -7.0},
        {"-1E-12345678901234567890", {}, 7, -0.0, -0.0},
        {"0.0000001E-2147483649", {1}, 0, min_subnormal, 0.0},
    };
    for (const value_case &c : cases) check(c);
    // Trailing zeros do not count toward overflow.
    const outcome o = convert("1.4" + zeros400 + "E308");
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.hi, 1.4e308);
}

TEST(AtoddCases, OverflowIsReportedJustAboveTheLargestDoubleTimes78125) {
    // (2^53 - 1) * 2^971 * 78125 is an integer of 314 digits.
    decimal limit = exact(DBL_MAX / 128);
    // DBL_MAX / 128 is exact, and multiplying by 10^7 after dividing by 2^7 leaves a factor of 5^7
    // = 78125.
    limit.exponent += 7;
    const std::string at = limit.digits + "E" + std::to_string(limit.exponent);
    const outcome o = convert(at);
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.hi, INFINITY);
    EXPECT_EQ(convert(at, {2}).hi, DBL_MAX);
    // Six more digits with an exponent lower by six keep the value, except for a final 1 far below
    // the last digit, which is enough to cross the limit.
    EXPECT_EQ(convert(limit.digits + "000001E" + std::to_string(limit.exponent - 6)).rc, 6);
}

TEST(AtoddCases, LongDigitStringsAgreeWithStrtod) {
    std::string near_1e_323 = "9881312916824930883531375857364427447301196052286495288511713650135809"
                              "43359923582006768309418736789935924373046393358718451045547102127935148";
    while (near_1e_323.size() < 300) near_1e_323 += "1234567890";
    // The loop appends ten digits at a time and can overshoot, so the string is cut to its exact
    // length.
    near_1e_323.resize(300);
    std::string near_1e308 = "17976931348623157";
    while (near_1e308.size() < 309) near_1e308 += "0123456789";
    near_1e308.resize(309);
    std::string ties = exact(DBL_MIN).digits + std::string(900, '0') + "1"; // just above DBL_MIN
    const std::string texts[] = {
        "0." + std::string(323, '0') + near_1e_323,
        near_1e308.substr(0, 1) + "." + near_1e308.substr(1) + "E308",
        near_1e308 + "E-1",
        ties + "E" + std::to_string(exact(DBL_MIN).exponent - 901),
        "1" + std::string(5000, '0') + "E-5000",
        "0." + std::string(2000, '0') + "1E2000",
    };
    for (const std::string &t : texts) {
        SCOPED_TRACE(t.substr(0, 40));
        for (int round : {1, 2, 3, 4}) {
            const outcome o = convert(t, {round});
            // Round 5 has no floating-point mode to compare with, so its ties are tested
            // separately below.
            const int mode = round == 1 ? FE_UPWARD : round == 2 ? FE_DOWNWARD : round == 3 ? FE_TOWARDZERO
                                                                                                : FE_TONEAREST;
            const double want = strtod_in(t, mode);
            EXPECT_EQ(o.rc, want == 0 ? 7 : 0);
            // hi alone need not be the rounded result, so the pair is rounded to one double before
            // it is compared.
            EXPECT_EQ(bits(round_pair(o.hi, o.lo, round)), bits(want));
        }
    }
}

TEST(AtoddCases, CompatibleRoundsTiesAwayFromZero) {
    struct tie {
        const char *text;
        double want;
    };
    // Above 2^53 doubles are 2 apart, so each odd integer here is a tie. The last two texts lie
    // just above and just below half of min_subnormal and differ only in their final digit.
    const tie cases[] = {
        {"2.5", 2.5},
        {"9007199254740993", 9007199254740994.0},  // 2^53 + 1: the tie goes away, to 2^53 + 2
        {"9007199254740995", 9007199254740996.0},  // even anyway
        {"-9007199254740993", -9007199254740994.0},
        {"9007199254740992.9999999999999999999999999", 9007199254740992.0},
        {"2.4703282292062327208828439643411068618252990130716238221279284125033775364e-324", min_subnormal},
        {"2.4703282292062327208828439643411068618252990130716238221279284125033775363e-324", 0.0},
    };
    for (const tie &c : cases) {
        SCOPED_TRACE(c.text);
        const outcome o = convert(c.text, {5});
        EXPECT_EQ(bits(round_pair(o.hi, o.lo, 5)), bits(c.want));
    }
}

// A reader whose next-character function fails after a number of digits.
struct failing_reader {
    // Must stay the first member, because failing_next casts the dd_reader pointer back to the
    // whole struct.
    dd_reader reader;
    int left;
    int32_t status;
    int32_t result;
};

int32_t failing_next(dd_reader *r) {
    auto *f = reinterpret_cast<failing_reader *>(r);
    // The test comes before the decrement, so left = 0 fails on the first call and left = 100
    // after a hundred digits.
    if (f->left-- == 0) {
        r->result = f->result;
        return f->status;
    }
    r->character = '7';
    return 0;
}

int64_t allocated_bytes() {
#ifdef KORVO_SANITIZE
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<int64_t>(mallinfo2().uordblks);
#endif
}

TEST(AtoddCases, AFailingReaderEndsTheConversionAndEveryBlockIsReturned) {
    struct fail_case {
        int left;
        int32_t status;
        int32_t result;
        int32_t rc;
    };
    // In the last row the function returns 12 but leaves result at 0, and the conversion must
    // still return 12.
    const fail_case cases[] = {
        {0, 104, 104, 104},
        {100, 104, 104, 104},
        {500, -1, -1, -1},
        {40, 12, 0, 12}, // a failure is never reported as success
    };
    for (const fail_case &c : cases) {
        // Repeated conversions would leave hundreds of blocks behind if any
        // were kept (the allocator's caches make a single one invisible).
        const int64_t before = allocated_bytes();
        for (int i = 0; i < 200; ++i) {
            failing_reader f{};
            f.reader.next = failing_next;
            f.reader.round = 1;
            f.reader.decimal = '.';
            f.left = c.left;
            f.status = c.status;
            f.result = c.result;
            double out[2] = {-7.0, -7.0};
            ASSERT_EQ(__TAVf2003_atodd(nullptr, &f.reader, out), c.rc);
            ASSERT_EQ(out[0], -7.0);
        }
        // One block kept per conversion would exceed this bound: at glibc's smallest 64-bit chunk
        // of 32 bytes, 200 of them take 6400.
        EXPECT_LT(allocated_bytes() - before, 4096) << c.left;
    }
}

TEST(AtoddCases, APendingReaderResultGivesNineWithTheValueStored) {
    // "1E-400" would give 7 by itself, so this also shows that the pending result takes precedence
    // over the underflow code. NaN passes the check below because it compares unequal to
    // everything.
    for (const char *text : {"1.5", "0", "NaN", "1E-400"}) {
        SCOPED_TRACE(text);
        string_reader r = make_reader(text, 4);
        r.reader.result = -2;
        double out[2] = {-7.0, -7.0};
        EXPECT_EQ(__TAVf2003_atodd(nullptr, &r.reader, out), 9);
        EXPECT_NE(out[0], -7.0);
    }
}

int32_t wide_next(dd_reader *r) {
    auto *s = reinterpret_cast<string_reader *>(r);
    // Characters above 8 bits are taken by their low byte.
    r->character = *s->text != 0 ? 0x100 | static_cast<unsigned char>(*s->text) : 0;
    if (*s->text != 0) ++s->text;
    return 0;
}

TEST(AtoddCases, ReaderCharactersAreTakenByTheirLowByte) {
    string_reader r = make_reader("25.5", 4);
    r.reader.next = wide_next;
    double out[2];
    EXPECT_EQ(__TAVf2003_atodd(nullptr, &r.reader, out), 0);
    EXPECT_EQ(out[0], 25.5);
}

TEST(AtoddCases, AStringWithAReaderTakesTheReadersSettings) {
    // The reader's own text is empty, so the characters can come only from the string. The blank
    // counts as zero, giving 105, and two implied decimals make it 1.05.
    string_reader r = make_reader("", 1, 2, 0, 1);
    double out[2];
    EXPECT_EQ(__TAVf2003_atodd("1 5", &r.reader, out), 0);
    EXPECT_EQ(out[0], 1.05);
    EXPECT_EQ(round_pair(out[0], out[1], 1), strtod_in("1.05", FE_UPWARD));
}

} // namespace
