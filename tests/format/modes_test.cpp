// Changeable modes of a statement: the keyword tables, the modes that an
// edit descriptor has fixed, ADVANCE=, SIZE=, ASYNCHRONOUS= and the field
// status.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "walk_harness.h"

using korvo_test::statement;

namespace {

// Keeps the text alive and offers it as the pointer and length that the entry points take. The
// pointer is valid only as long as the spec is.
struct spec {
    std::string value;
    const char *p() const { return value.data(); }
    int64_t n() const { return static_cast<int64_t>(value.size()); }
};

// set_ioctx with one specifier present: index 0 BLANK, 1 DECIMAL, 2 PAD,
// 3 ROUND, 4 DELIM, 5 SIGN.
int32_t set_one(io_context *ctx, int which, const std::string &v) {
    // A null pointer with length 0 stands for an absent specifier, so only the chosen slot takes
    // part in the call.
    const char *a[6] = {};
    int64_t l[6] = {};
    a[which] = v.data();
    l[which] = static_cast<int64_t>(v.size());
    return __TAVf2003_set_ioctx(ctx, a[0], l[0], a[1], l[1], a[2], l[2], a[3], l[3], a[4], l[4], a[5], l[5]);
}

int32_t delim_code(const io_context *ctx) {
    int32_t v = 0;
    // The delimiter is read by its byte offset in the context. memcpy does this without forming an
    // int32_t pointer into the object.
    std::memcpy(&v, reinterpret_cast<const char *>(ctx) + 264, sizeof v);
    return v;
}

TEST(ChangeableModes, AbsentSpecifiersChangeNothing) {
    statement s;
    io_context before;
    // The snapshot is taken byte by byte because memcmp below compares padding too, which an
    // ordinary structure copy need not preserve.
    std::memcpy(&before, &s.ctx, sizeof before);
    EXPECT_EQ(
        __TAVf2003_set_ioctx(&s.ctx, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
        0);
    EXPECT_EQ(std::memcmp(&before, &s.ctx, sizeof before), 0);
}

TEST(ChangeableModes, KeywordTables) {
    struct row {
        int which;
        const char *value;
        int32_t io_context::*field;
        int32_t expected;
    };
    // Each row names the specifier index, the value, the field it should change and the code
    // expected there. Lower and mixed case and trailing blanks are included because they must be
    // accepted as well.
    const row rows[] = {
        {0, "NULL", &io_context::blank, 0},
        {0, "zero", &io_context::blank, 1},
        {2, "YES", &io_context::pad, 1},
        {2, "no  ", &io_context::pad, 0},
        {3, "PROCESSOR_DEFINED", &io_context::round, 0},
        {3, "UP", &io_context::round, 1},
        {3, "down", &io_context::round, 2},
        {3, "Zero", &io_context::round, 3},
        {3, "NEAREST", &io_context::round, 4},
        {3, "COMPATIBLE", &io_context::round, 5},
        {5, "PROCESSOR_DEFINED", &io_context::sign, 2},
        {5, "PLUS", &io_context::sign, 0},
        {5, "suppress", &io_context::sign, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.value);
        statement s;
        // None of the expected codes is -7, so a field that was not written cannot pass.
        s.ctx.blank = s.ctx.pad = s.ctx.round = s.ctx.sign = -7;
        EXPECT_EQ(set_one(&s.ctx, r.which, r.value), 0);
        EXPECT_EQ(s.ctx.*r.field, r.expected);
    }
}

TEST(ChangeableModes, DecimalSetsSeparators) {
    statement s;
    EXPECT_EQ(set_one(&s.ctx, 1, "comma  "), 0);
    // A decimal comma can no longer separate values, so the separator changes to a semicolon.
    // value_separator holds the same character as a number: 59 for the semicolon, 44 for the
    // comma.
    EXPECT_EQ(s.ctx.decimal, ',');
    EXPECT_EQ(s.ctx.separator, ';');
    EXPECT_EQ(s.ctx.value_separator, 59);
    EXPECT_EQ(set_one(&s.ctx, 1, "POINT"), 0);
    EXPECT_EQ(s.ctx.decimal, '.');
    EXPECT_EQ(s.ctx.separator, ',');
    EXPECT_EQ(s.ctx.value_separator, 44);
}

TEST(ChangeableModes, DelimIsKeptAtItsPlaceInTheStateArea) {
    // The codes are the ASCII values of the delimiters themselves, 39 for the apostrophe and 34
    // for the quotation mark, with 0 for none.
    for (auto [value, code] : {std::pair{"NONE", 0}, {"APOSTROPHE", 39}, {"quote", 34}}) {
        statement s;
        EXPECT_EQ(set_one(&s.ctx, 4, value), 0);
        EXPECT_EQ(delim_code(&s.ctx), code);
        EXPECT_EQ(s.ctx.pad, 0);  // byte 176 untouched
    }
}

TEST(ChangeableModes, InvalidValuesRaiseTheirCodes) {
    // Each specifier has its own code, so the result tells which one was wrong. The code is
    // returned and also left in __TAVf2003_iostat.
    const std::pair<int, int32_t> rows[] = {{0, 166}, {1, 222}, {2, 170}, {3, 223}, {4, 169}, {5, 224}};
    for (auto [which, code] : rows) {
        SCOPED_TRACE(which);
        statement s;
        EXPECT_EQ(set_one(&s.ctx, which, "MAYBE"), code);
        EXPECT_EQ(__TAVf2003_iostat, code);
    }
}

TEST(ChangeableModes, FirstFailingSpecifierEndsTheCallKeepingEarlierOnes) {
    statement s;
    spec zero{"ZERO"}, bad{"X"}, up{"UP"};
    // BLANK is handled first and stays in effect, PAD then fails with 170, and ROUND behind it is
    // never applied.
    EXPECT_EQ(__TAVf2003_set_ioctx(&s.ctx, zero.p(), zero.n(), nullptr, 0, bad.p(), bad.n(), up.p(), up.n(),
                                   nullptr, 0, nullptr, 0),
              170);
    EXPECT_EQ(s.ctx.blank, 1);
    EXPECT_EQ(s.ctx.round, 0);
}

TEST(ChangeableModes, EditDescriptorsKeepTheirModesButValuesAreStillChecked) {
    statement s(16);
    const char fmt[] = "(BZ,I5)";
    // BZ stands in front of the first data edit, so opening the format has already carried it out
    // and fixed the blank mode. The later NULL succeeds without effect, while the misspelt value
    // is still refused.
    ASSERT_EQ(__TAVf2003_establish_format(&s.ctx, fmt, -1, 1), 0);
    EXPECT_EQ(s.ctx.blank, 1);
    EXPECT_EQ(set_one(&s.ctx, 0, "NULL"), 0);
    EXPECT_EQ(s.ctx.blank, 1);
    EXPECT_EQ(set_one(&s.ctx, 0, "NULLX"), 166);

    statement t(16);
    const char fmt2[] = "(SP,DC,RZ,I3)";
    ASSERT_EQ(__TAVf2003_establish_format(&t.ctx, fmt2, -1, 2), 0);
    // SP, DC and RZ were carried out during the opening, so these valid values return 0 and leave
    // sign, decimal and round at 0, comma and 3.
    EXPECT_EQ(set_one(&t.ctx, 5, "SUPPRESS"), 0);
    EXPECT_EQ(set_one(&t.ctx, 1, "POINT"), 0);
    EXPECT_EQ(set_one(&t.ctx, 3, "UP"), 0);
    EXPECT_EQ(t.ctx.sign, 0);
    EXPECT_EQ(t.ctx.decimal, ',');
    EXPECT_EQ(t.ctx.round, 3);
}

TEST(ChangeableModes, Advance) {
    unit_record unit{};
    unit.flags = 0;
    statement s;
    s.ctx.unit = &unit;
    EXPECT_EQ(__TAVf2003_set_ioctx_advance(&s.ctx, "no", 2), 0);
    EXPECT_EQ(s.ctx.advance, 0);
    // ADVANCE='NO' is recorded in two places, the context and the partial-record flag of the unit.
    EXPECT_NE(unit.flags & KORVO_UNIT_PARTIAL, 0);
    EXPECT_EQ(__TAVf2003_set_ioctx_advance(&s.ctx, "YES ", 4), 0);
    EXPECT_EQ(s.ctx.advance, 1);
    // Abbreviations are not accepted.
    EXPECT_EQ(__TAVf2003_set_ioctx_advance(&s.ctx, "Y", 1), 220);
}

TEST(ChangeableModes, AdvanceInAChildTransferOnlyChecksTheValue) {
    statement parent;
    unit_record unit{};
    // A parent context on the unit is what makes this a child transfer. Neither its own advance
    // mode nor the unit's flags may then change, but a bad value still gives 220.
    unit.parent_ctx = &parent.ctx;
    statement s;
    s.ctx.unit = &unit;
    EXPECT_EQ(__TAVf2003_set_ioctx_advance(&s.ctx, "NO", 2), 0);
    EXPECT_EQ(s.ctx.advance, 1);
    EXPECT_EQ(unit.flags, 0);
    __TAVf2003_set_ioctx_nonadvancing(&s.ctx);
    EXPECT_EQ(s.ctx.advance, 1);
    EXPECT_EQ(__TAVf2003_set_ioctx_advance(&s.ctx, "MAYBE", 5), 220);

    // The same rule holds when the parent is reached through an internal file descriptor.
    ifile_desc desc{};
    desc.parent_ctx = &parent.ctx;
    statement t;
    t.ctx.ifile = &desc;
    __TAVf2003_set_ioctx_nonadvancing(&t.ctx);
    EXPECT_EQ(t.ctx.advance, 1);
}

TEST(ChangeableModes, NonadvancingWithoutUnit) {
    statement s;
    __TAVf2003_set_ioctx_nonadvancing(&s.ctx);
    EXPECT_EQ(s.ctx.advance, 0);
}

TEST(ChangeableModes, SizeNeedsNonadvancing) {
    int64_t count = 0;
    statement s;
    s.ctx.pos = 7;
    // An arbitrary old base shows that the failing call resets it. The count is the position plus
    // the base, so at position 7 the base must become -7 to give 0.
    s.ctx.size_base = 12345;
    EXPECT_EQ(__TAVf2003_set_ioctx_size(&s.ctx, &count), 221);
    EXPECT_EQ(s.ctx.size_var, &count);
    EXPECT_EQ(s.ctx.pos + s.ctx.size_base, 0);  // the count stored at the end is 0

    statement t;
    t.ctx.advance = 0;
    t.ctx.pos = 3;
    EXPECT_EQ(__TAVf2003_set_ioctx_size(&t.ctx, &count), 0);
    // Counting starts at the current position: with base -3 and position 3 the count is 0, and it
    // grows as the position advances.
    EXPECT_EQ(t.ctx.size_base, -3);
    // A null variable means that SIZE= is absent, so no error is raised although this statement is
    // advancing.
    EXPECT_EQ(__TAVf2003_set_ioctx_size(&s.ctx, nullptr), 0);
}

TEST(ChangeableModes, Asynchronous) {
    statement s;
    // Both a missing unit and a unit not opened for asynchronous transfer give 254.
    EXPECT_EQ(__TAVf2003_set_ioctx_async(&s.ctx), 254);
    unit_record unit{};
    s.ctx.unit = &unit;
    EXPECT_EQ(__TAVf2003_set_ioctx_async(&s.ctx), 254);
    unit.flags = KORVO_UNIT_ASYNC;
    EXPECT_EQ(__TAVf2003_set_ioctx_async(&s.ctx), 0);
    EXPECT_NE(s.ctx.state & KORVO_STATE_ASYNC, 0u);
    statement parent;
    unit.parent_ctx = &parent.ctx;
    // The bit set by the successful call is cleared first, so the last check shows that the
    // refused call did not set it. The unit still has its asynchronous flag, which means that the
    // parent alone causes 256.
    s.ctx.state = 0;
    EXPECT_EQ(__TAVf2003_set_ioctx_async(&s.ctx), 256);
    EXPECT_EQ(s.ctx.state & KORVO_STATE_ASYNC, 0u);
}

// An invalid value in a statement that does not handle errors ends the
// program with the catalogue message.
TEST(ChangeableModesDeath, InvalidValueReportsTheMessage) {
    // The result of set_one is ignored because the process is expected to end inside the call.
    auto fatal = [](int which, const char *value) {
        statement s(8, false);
        s.ctx.source_file = "m.f90";
        s.ctx.source_line = 3;
        set_one(&s.ctx, which, value);
    };
    EXPECT_DEATH(fatal(5, "MINUS"),
                 "^Runtime Error: m\\.f90, line 3: SIGN= specifier must be  'PROCESSOR_DEFINED', 'PLUS' or "
                 "'SUPPRESS'\nProgram terminated by fatal I/O error\n$");
    EXPECT_DEATH(fatal(1, "DOT"),
                 "^Runtime Error: m\\.f90, line 3: DECIMAL= specifier must be 'POINT' or 'COMMA'\nProgram "
                 "terminated by fatal I/O error\n$");
}

TEST(FieldStatus, ClearAndGet) {
    statement s;
    // A nonzero status is stored first, so that the clearing can be observed.
    s.ctx.field_status = -2;
    EXPECT_EQ(__TAVf2003_get_field_status(&s.ctx), -2);
    __TAVf2003_clear_field_status(&s.ctx);
    EXPECT_EQ(__TAVf2003_get_field_status(&s.ctx), 0);
}

}  // namespace
