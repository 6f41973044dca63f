// A text walk that reaches the end of its format stands on the closing
// parenthesis: walking again from there ends there again and reads nothing
// past the format (the text lives in a block of exactly its size, so that
// AddressSanitizer sees any read beyond it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "korvo/format.h"
#include "write_statement.h"

namespace {

using korvo::test::test_record;

class FormatEnd : public ::testing::TestWithParam<const char *> {};

TEST_P(FormatEnd, WalkingAgainAtTheEndStaysInsideTheText) {
    const std::string format = GetParam();
    char *text = static_cast<char *>(std::malloc(format.size()));
    std::memcpy(text, format.data(), format.size());
    test_record r(16);
    r.ctx.tidemark = 0;
    r.ctx.record_cb = korvo::test::end_record_with_newline;
    ASSERT_EQ(__TAVf2003_establish_format(&r.ctx, text, static_cast<int64_t>(format.size()), 2), 0);
    ASSERT_EQ(__TAVf2003_fmt_write_i(&r.ctx, 7), 0);
    ASSERT_EQ(r.ctx.edit_code, ')');
    const char *end = r.ctx.format_end;
    EXPECT_EQ(*end, ')');
    EXPECT_LT(end, text + format.size());
    for (int again = 0; again < 3; ++again) {
        EXPECT_EQ(__TAVf2003_maybe_next_edit(&r.ctx, 2), 0);
        EXPECT_EQ(r.ctx.format_pos, end);
        EXPECT_EQ(r.ctx.format_end, end);
    }
    // The next item reverts as before.
    EXPECT_EQ(__TAVf2003_fmt_write_i(&r.ctx, 8), 0);
    const std::string records(r.ctx.record, static_cast<size_t>(r.ctx.pos));
    ASSERT_NE(records.find('\n'), std::string::npos);
    EXPECT_NE(records.find("  8", records.find('\n')), std::string::npos) << records;
    std::free(text);
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatEnd, ::testing::Values("(I3)", "(I3)  ", "( I3 ,'ab')", "(3HxyZ,I3)"),
                         [](const auto &info) { return "Format" + std::to_string(info.index); });

}  // namespace
