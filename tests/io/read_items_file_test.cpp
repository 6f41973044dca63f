// Item input on external files, end to end: a sequential READ binds the
// record, the item entry points read their fields from it, and end of
// record, padding and the end of the file meet the unit's own rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "korvo/format.h"
#include "unit_support.h"

namespace korvo::test {
namespace {

class ItemsFromFile : public ::testing::Test {
  protected:
    temp_dir dir;

    // Starts a READ on unit 17 with the format (which must outlive it).
    int32_t begin(io_context &ctx, const std::string &fmt, bool advancing, uint32_t flags = kHandleAll) {
        std::memset(&ctx, 0, sizeof ctx);
        std::memset(iomsg_, 0, sizeof iomsg_);
        if (int32_t rc = __TAVf2003_read_seq4("t.f90", 5, &ctx, 17, nullptr, iomsg_, sizeof iomsg_, flags))
            return rc;
        if (!advancing)
            if (int32_t rc = __TAVf2003_set_ioctx_advance(&ctx, "NO", 2)) return rc;
        return __TAVf2003_establish_format(&ctx, fmt.data(), static_cast<int64_t>(fmt.size()), 1);
    }
    std::string message() const { return trimmed(iomsg_, sizeof iomsg_); }

  private:
    char iomsg_[120];
};

TEST_F(ItemsFromFile, FieldsOfSeveralKinds) {
    write_file("a.txt", "  -12 1.5E3 T  127\n0.1\n");
    ASSERT_EQ(open_unit(17, "a.txt").code, 0);
    io_context ctx;
    const std::string f1 = "(I5,F6.0,L2,I5)";
    ASSERT_EQ(begin(ctx, f1, true), 0);
    int32_t i = 0, l = 0;
    double d = 0;
    int8_t small = 0;
    ASSERT_EQ(__TAVf2003_fmt_read_i(&ctx, &i), 0);
    ASSERT_EQ(__TAVf2003_fmt_read_d(&ctx, &d), 0);
    ASSERT_EQ(__TAVf2003_fmt_read_l(&ctx, &l), 0);
    ASSERT_EQ(__TAVf2003_fmt_read_i1(&ctx, &small), 0);
    ASSERT_EQ(__TAVf2003_end_read_sequential(&ctx), 0);
    EXPECT_EQ(i, -12);
    EXPECT_EQ(d, 1500.0);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(small, 127);
    const std::string f2 = "(RD,F3.0)";
    ASSERT_EQ(begin(ctx, f2, true), 0);
    ASSERT_EQ(__TAVf2003_fmt_read_d(&ctx, &d), 0);
    ASSERT_EQ(__TAVf2003_end_read_sequential(&ctx), 0);
    EXPECT_EQ(d, 0x1.9999999999999p-4);
}

TEST_F(ItemsFromFile, FieldPastTheRecordIsPaddedWhenAdvancing) {
    write_file("p.txt", "12\n");
    ASSERT_EQ(open_unit(17, "p.txt").code, 0);
    io_context ctx;
    const std::string fmt = "(I5)";
    ASSERT_EQ(begin(ctx, fmt, true), 0);
    int32_t i = 0;
    EXPECT_EQ(__TAVf2003_fmt_read_i(&ctx, &i), 0);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(__TAVf2003_end_read_sequential(&ctx), 0);
}

// A nonadvancing READ that runs past its record stores the padded value
// and raises end of record.
TEST_F(ItemsFromFile, NonadvancingPastTheRecordStoresThenRaises) {
    write_file("n.txt", "12\n34\n");
    ASSERT_EQ(open_unit(17, "n.txt").code, 0);
    io_context ctx;
    const std::string fmt = "(I5)";
    ASSERT_EQ(begin(ctx, fmt, false), 0);
    int32_t i = 0;
    EXPECT_EQ(__TAVf2003_fmt_read_i(&ctx, &i), -2);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(message(), "End of record on unit 17");
    // The next READ reads the next record.
    ASSERT_EQ(begin(ctx, fmt, true), 0);
    EXPECT_EQ(__TAVf2003_fmt_read_i(&ctx, &i), 0);
    EXPECT_EQ(i, 34);
    EXPECT_EQ(__TAVf2003_end_read_sequential(&ctx), 0);
}

// The last line without a newline ends in end of record, not end of file;
// end of file comes with the next record.
TEST_F(ItemsFromFile, LastLineWithoutNewlineIsEndOfRecord) {
    write_file("l.txt", "12");
    ASSERT_EQ(open_unit(17, "l.txt").code, 0);
    io_context ctx;
    const std::string fmt = "(I5)";
    ASSERT_EQ(begin(ctx, fmt, false), 0);
    int32_t i = 0;
    EXPECT_EQ(__TAVf2003_fmt_read_i(&ctx, &i), -2);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(begin(ctx, fmt, true), -1);
}

TEST_F(ItemsFromFile, CutFieldWithoutPadIsTheUnitsError) {
    write_file("s.txt", "1.5\n");
    ASSERT_EQ(open_unit(17, "s.txt", specs{{OPEN_PAD, "NO"}}).code, 0);
    io_context ctx;
    const std::string fmt = "(RU,F5.0)";
    ASSERT_EQ(begin(ctx, fmt, true), 0);
    double d = 7;
    EXPECT_EQ(__TAVf2003_fmt_read_d(&ctx, &d), 207);
    EXPECT_EQ(d, 7);
    EXPECT_EQ(message(), "End of record on unit 17");
}

TEST_F(ItemsFromFile, BadFieldReportsThroughIostat) {
    write_file("b.txt", " 12x\n");
    ASSERT_EQ(open_unit(17, "b.txt").code, 0);
    io_context ctx;
    const std::string fmt = "(I4)";
    ASSERT_EQ(begin(ctx, fmt, true), 0);
    int16_t v = 5;
    EXPECT_EQ(__TAVf2003_fmt_read_i2(&ctx, &v), 141);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(message(), "Invalid character in integer input field");
}

}  // namespace
}  // namespace korvo::test
