// Walks from the reversion point are remembered and replayed: records stay
// those of a walk over the text, fields the walk does not set keep their
// values, and a text that changes under the same address is walked afresh.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "korvo/format.h"
#include "write_statement.h"

namespace {

using korvo::test::end_record_with_newline;
using korvo::test::form;
using korvo::test::statement;
using korvo::test::test_record;

struct reverting_case {
    const char *name;
    std::string format;
    std::vector<int32_t> items;
    bool logical;
    std::string records;
};

std::string write_all(io_context *ctx, const reverting_case &c) {
    for (int32_t v : c.items) {
        const int32_t rc = c.logical ? __TAVf2003_fmt_write_l(ctx, v) : __TAVf2003_fmt_write_i(ctx, v);
        if (rc != 0) return "failed with " + std::to_string(rc);
    }
    return {};
}

class RevertingFormats : public ::testing::TestWithParam<reverting_case> {};

// Each statement twice: the second one replays what the first remembered.
TEST_P(RevertingFormats, WriteTheRecordsOfTheText) {
    const reverting_case &c = GetParam();
    for (int round = 0; round < 2; ++round) {
        statement s(c.format, form::text);
        ASSERT_EQ(s.established, 0);
        EXPECT_EQ(write_all(&s.ctx, c), "") << "round " << round;
        EXPECT_EQ(s.records(), c.records) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RevertingFormats,
    ::testing::Values(reverting_case{"plain", "(I3)", {1, 22, -3}, false, "  1\n 22\n -3"},
                      reverting_case{"blanks", "( I3 , SP )", {1, 2}, false, "  1\n +2"},
                      reverting_case{"sign_mode", "(SP,I3)", {1, -2, 3}, false, " +1\n -2\n +3"},
                      reverting_case{"modes_and_scale", "(SS,1P,BZ,DC,RU,I3)", {4, 5}, false, "  4\n  5"},
                      reverting_case{"repeat_count", "(3I2)", {1, 2, 3, 4, 5, 6, 7}, false, " 1 2 3\n 4 5 6\n 7"},
                      reverting_case{"minimum_digits", "(I3.2)", {1, 2}, false, " 01\n 02"},
                      reverting_case{"into_a_group", "(I2,(SP,I3))", {1, 2, 3, 4}, false, " 1 +2\n +3\n +4"},
                      reverting_case{"position_edit", "(1X,I2)", {1, 2}, false, "  1\n  2"},
                      reverting_case{"string", "('a',I2)", {1, 2}, false, "a 1\na 2"},
                      reverting_case{"sign_after_group", "((I2),SP)", {1, 2}, false, " 1\n+2"},
                      reverting_case{"logical", "(L2)", {1, 0}, true, " T\n F"}),
    [](const ::testing::TestParamInfo<reverting_case> &info) { return std::string(info.param.name); });

// The walk to the first data edit sets what the edit gives and nothing
// else, whether it is walked or replayed.
TEST(RememberedWalk, LeavesOtherFieldsAlone) {
    for (int round = 0; round < 2; ++round) {
        test_record r;
        r.ctx.record_cb = end_record_with_newline;
        r.ctx.d = 77;
        r.ctx.e = 78;
        r.ctx.edit_code2 = 'Q';
        static const char fmt[] = "(I7.3)";
        ASSERT_EQ(__TAVf2003_establish_format(&r.ctx, fmt, 6, 2), 0);
        EXPECT_EQ(r.ctx.edit_code, 'I');
        EXPECT_EQ(r.ctx.w, 7);
        EXPECT_EQ(r.ctx.m, 3);
        EXPECT_EQ(r.ctx.d, 77) << "round " << round;
        EXPECT_EQ(r.ctx.e, 78) << "round " << round;
        EXPECT_EQ(r.ctx.edit_code2, 'Q') << "round " << round;
        EXPECT_EQ(r.ctx.format_pos, fmt + 5);
    }
}

// The same buffer holds another format for the next statement: the walk
// remembered from the first text must not serve the second.
TEST(RememberedWalk, FollowsTheTextNotItsAddress) {
    char fmt[16];
    const struct {
        const char *text;
        const char *records;
    } formats[] = {{"(I3)", "  1\n  2"}, {"(I5)", "    1\n    2"}, {"(SP,I3)", " +1\n +2"}, {"(I3)", "  1\n  2"}};
    for (const auto &f : formats) {
        std::memset(fmt, 0, sizeof fmt);
        std::strcpy(fmt, f.text);
        test_record r;
        r.ctx.record_cb = end_record_with_newline;
        r.ctx.tidemark = 0;
        ASSERT_EQ(__TAVf2003_establish_format(&r.ctx, fmt, static_cast<int64_t>(std::strlen(fmt)), 2), 0);
        ASSERT_EQ(__TAVf2003_fmt_write_i(&r.ctx, 1), 0);
        ASSERT_EQ(__TAVf2003_fmt_write_i(&r.ctx, 2), 0);
        EXPECT_EQ(std::string(r.ctx.record, static_cast<size_t>(r.ctx.pos)), f.records) << f.text;
    }
}

}  // namespace
