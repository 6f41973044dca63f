// READ statements end to end, as compiled code makes them: the set-up on a
// unit, the format, the integer and logical item entry points, the end of
// the statement.  The values are those another compiler reads from the same
// files, except where noted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../diag/report_support.h"
#include "diag/report.h"
#include "korvo/diag.h"
#include "korvo/format.h"
#include "read_support.h"

namespace {

using namespace korvo::test;

// Runs whole READ statements on files written for each test and checks the codes, the stored
// values and the release of the unit. read_statement makes the calls in the order a statement
// needs: set-up, format, one call per item, end. The table cases repeat one statement on one
// connection, so the outcome of each statement depends on where the one before it left the file.
// The nonadvancing tests make the calls themselves, because the mode and SIZE= are set on the
// context between set-up and format.
constexpr int32_t kInput = 1;

enum class item { integer, logical };

struct item_case {
    const char *name;
    std::string contents;
    specs open;
    const char *format;
    std::vector<item> items;
    // values and codes are indexed by statement, so codes needs at least this many entries; an
    // entry of values is looked at only when its code is 0.
    int reads;                                  // statements
    std::vector<std::vector<int32_t>> values;   // per statement
    std::vector<int32_t> codes;                 // per statement
};

void PrintTo(const item_case &c, std::ostream *os) { *os << c.name; }

// One advancing READ statement of the items.
int32_t read_statement(int64_t unit, const char *format, const std::vector<item> &items,
                       std::vector<int32_t> &values) {
    io_context ctx{};
    if (int32_t rc = __TAVf2003_read_seq4("t.f90", 5, &ctx, unit, nullptr, nullptr, 0, kHandleAll)) return rc;
    if (int32_t rc = __TAVf2003_establish_format(&ctx, format, static_cast<int64_t>(std::strlen(format)), kInput))
        return rc;
    // The loop stops at the first nonzero code and skips the end call, so a failing item has to
    // release the unit itself. EndToEnd checks that through busy.
    for (item kind : items) {
        int32_t v = -999;
        const int32_t rc = kind == item::integer ? __TAVf2003_fmt_read_i(&ctx, &v) : __TAVf2003_fmt_read_l(&ctx, &v);
        if (rc != 0) return rc;
        values.push_back(v);
    }
    return __TAVf2003_end_read_sequential(&ctx);
}

// In the first case the record "  123 T" has 7 characters: I5 takes "  123", and L3 finds only "
// T" and is padded. Its third statement has no record left and gets -1. In the empty file the
// second statement gets 210 instead, because the first one already met the end.
const item_case item_cases[] = {
    {"integers_and_logicals", "  123 T\n   45 F\n", specs{}, "(I5,L3)", {item::integer, item::logical}, 3,
     {{123, 1}, {45, 0}, {}}, {0, 0, -1}},
    {"last_line_without_newline", "7", specs{}, "(I3)", {item::integer}, 2, {{7}, {}}, {0, -1}},
    {"carriage_return_line_feed", "12\r\n", specs{}, "(I4)", {item::integer}, 1, {{12}}, {0}},
    // The mark is taken off; the other compiler reports an error here.
    {"utf8_mark", "\xEF\xBB\xBF" "42\n", specs{}, "(I4)", {item::integer}, 1, {{42}}, {0}},
    {"blank_zero", "1 2\n", specs{{OPEN_BLANK, "ZERO"}}, "(I3)", {item::integer}, 1, {{102}}, {0}},
    {"slash_reads_the_next_record", "1\n2\n", specs{}, "(I2/I2)", {item::integer, item::integer}, 1, {{1, 2}}, {0}},
    // The other compiler gives end of record (-2) for this error.
    {"short_record_without_padding", "12\n", specs{{OPEN_PAD, "NO"}}, "(I5)", {item::integer}, 1, {{}}, {207}},
    {"empty_file", "", specs{}, "(I5)", {item::integer}, 2, {{}, {}}, {-1, 210}},
};

class ReadItems : public ::testing::TestWithParam<item_case> {
  protected:
    void SetUp() override {
        korvo::diag::threadlock = 0;
        __TAVf2003_lineno = 0;
    }
    temp_dir dir;
};

TEST_P(ReadItems, EndToEnd) {
    const item_case &c = GetParam();
    write_file("in.txt", c.contents);
    ASSERT_EQ(open_unit(10, "in.txt", c.open).code, 0);
    for (int i = 0; i < c.reads; ++i) {
        std::vector<int32_t> values;
        EXPECT_EQ(read_statement(10, c.format, c.items, values), c.codes[i]) << "statement " << i;
        if (c.codes[i] == 0) {
            EXPECT_EQ(values, c.values[i]) << "statement " << i;
        }
        // Checked after failed statements as well as successful ones.
        EXPECT_EQ(record_of(10)->busy, 0) << "released after statement " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Read, ReadItems, ::testing::ValuesIn(item_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// Reuses the set-up and directory for plain TEST_F tests. These have no parameter, so they must
// not call GetParam().
class NonadvancingItems : public ReadItems {};

TEST_F(NonadvancingItems, EndOfRecordAfterPaddedBlanksAndSize) {
    write_file("in.txt", "12\n34\n");
    ASSERT_EQ(open_unit(10, "in.txt").code, 0);
    io_context ctx{};
    ASSERT_EQ(__TAVf2003_read_seq4("t.f90", 5, &ctx, 10, nullptr, nullptr, 0, kHandleAll), 0);
    __TAVf2003_set_ioctx_nonadvancing(&ctx);
    int64_t size = -1;
    ASSERT_EQ(__TAVf2003_set_ioctx_size(&ctx, &size), 0);
    ASSERT_EQ(__TAVf2003_establish_format(&ctx, "(I5)", 4, kInput), 0);
    int32_t v = -9;
    // The record holds "12" and I5 wants five characters, so three blanks are supplied. The value
    // is stored before the code is returned, and SIZE= leaves the blanks out.
    EXPECT_EQ(__TAVf2003_fmt_read_i(&ctx, &v), -2) << "the blanks that padded the field end the record";
    EXPECT_EQ(v, 12);
    EXPECT_EQ(size, 2) << "two characters came from the file";
    EXPECT_EQ(record_of(10)->busy, 0);
    std::vector<int32_t> values;
    // End of record has already moved the unit on, so this statement starts at "34" and not in the
    // rest of "12".
    EXPECT_EQ(read_statement(10, "(I2)", {item::integer}, values), 0);
    EXPECT_EQ(values, std::vector<int32_t>{34});
}

TEST_F(NonadvancingItems, TwoStatementsShareARecord) {
    write_file("in.txt", "1234 T\n");
    ASSERT_EQ(open_unit(10, "in.txt").code, 0);
    io_context ctx{};
    ASSERT_EQ(__TAVf2003_read_seq4("t.f90", 5, &ctx, 10, nullptr, nullptr, 0, kHandleAll), 0);
    __TAVf2003_set_ioctx_nonadvancing(&ctx);
    ASSERT_EQ(__TAVf2003_establish_format(&ctx, "(I2)", 4, kInput), 0);
    int32_t a = 0;
    ASSERT_EQ(__TAVf2003_fmt_read_i(&ctx, &a), 0);
    // Ending a nonadvancing statement keeps the record: the next statement starts at its third
    // character, where I2 takes "34" and L2 takes " T".
    ASSERT_EQ(__TAVf2003_end_read_sequential(&ctx), 0);
    std::vector<int32_t> values;
    EXPECT_EQ(read_statement(10, "(I2,L2)", {item::integer, item::logical}, values), 0);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(values, (std::vector<int32_t>{34, 1}));
}

}  // namespace

namespace {

using namespace korvo::test;
using korvo::test::exactly;

// A nonadvancing READ pads a short record only when it takes end of record
// itself (EOR=); without it the end of the record ends the program.
TEST(NonadvancingItemsDeathTest, WithoutEorTheEndOfRecordIsNotPadded) {
    // This is a plain TEST without the fixture, so it resets the shared state itself.
    korvo::diag::threadlock = 0;
    __TAVf2003_lineno = 0;
    temp_dir dir;
    write_file("in.txt", "12\n");
    ASSERT_EQ(open_unit(10, "in.txt").code, 0);
    // The statement runs in a child process, so its termination leaves this process alive. The
    // flags hold the END and ERR conditions but not end of record, which is what makes the outcome
    // fatal.
    EXPECT_DEATH(
        {
            io_context ctx{};
            __TAVf2003_read_seq4("p.f90", 3, &ctx, 10, nullptr, nullptr, 0, KORVO_COND_END | KORVO_COND_ERR);
            __TAVf2003_set_ioctx_nonadvancing(&ctx);
            __TAVf2003_establish_format(&ctx, "(I5)", 4, kInput);
            int32_t v = 0;
            __TAVf2003_fmt_read_i(&ctx, &v);
        },
        exactly("Runtime Error: p.f90, line 3: End of record on unit 10\n"
                "Program terminated by I/O error on unit 10 (File=\"in.txt\",Formatted,Sequential)\n"));
}

}  // namespace
