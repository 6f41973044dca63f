// A format whose reverted part is one data edit and nothing else reverts
// without a walk: the state it leaves after every item is the state the
// walk over the text leaves, field for field, on output and on input, and
// formats of any other shape are walked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "format/control_edits.h"
#include "format/walk_memo.h"
#include "korvo/format.h"
#include "read_statement.h"
#include "write_statement.h"

namespace {

using korvo::format::pending_target;
using korvo::format::reversion_fact;

// Everything the walk state and the record hold, as offsets into the format
// where the field points into it.
std::string walk_state(io_context *ctx, const char *fmt) {
    auto off = [fmt](const char *p) { return p == nullptr ? -1 : static_cast<long>(p - fmt); };
    std::string s;
    auto add = [&s](const char *name, long v) { s += std::string(name) + "=" + std::to_string(v) + " "; };
    add("pos", static_cast<long>(ctx->pos));
    add("tidemark", static_cast<long>(ctx->tidemark));
    add("left_limit", ctx->left_limit);
    add("pending", static_cast<long>(pending_target(ctx)));
    add("edit_code", ctx->edit_code);
    add("edit_code2", ctx->edit_code2);
    add("w", ctx->w);
    add("d", ctx->d);
    add("e", ctx->e);
    add("k", ctx->k);
    add("m", ctx->m);
    add("sign", ctx->sign);
    add("blank", ctx->blank);
    add("round", ctx->round);
    add("decimal", ctx->decimal);
    add("state", static_cast<long>(ctx->state));
    add("repeat", ctx->repeat);
    add("repeating", ctx->repeating);
    add("data_seen", ctx->data_seen);
    add("depth", ctx->depth);
    add("group_count0", ctx->group_count[0]);
    add("revert_depth", ctx->revert_depth);
    add("revert_count", ctx->revert_count);
    add("revert_pos", off(ctx->revert_pos));
    add("format_pos", off(ctx->format_pos));
    add("format_end", off(ctx->format_end));
    add("field_status", ctx->field_status);
    return s;
}

struct reversion_case {
    const char *name;
    std::string format;
    bool recognised;  // whether the reverted part is a single data edit
};

const reversion_case kCases[] = {
    {"I", "(I12)", true},
    {"I_blanks", "( I5 )", true},
    {"I_tab", "(I5\t)", true},
    {"I_min_digits", "(I6.3)", true},
    {"I_no_width", "(I)", true},
    {"leading_comma", "(,I4)", true},
    {"G", "(G10.3)", true},
    {"B", "(B12)", true},
    {"Z", "(Z9)", true},
    {"trailing_text", "(I4) ignored", true},
    {"trailing_comma", "(I4,)", false},
    {"sign_mode", "(SP,I4)", false},
    {"scale", "(1P,I4)", false},
    {"repeat_count", "(2I4)", false},
    {"two_edits", "(I3,I4)", false},
    {"position", "(1X,I4)", false},
    {"tab", "(T3,I4)", false},
    {"slash", "(I4,/)", false},
    {"colon", "(I4,:)", false},
    {"group", "((I4))", false},
    {"reverts_into_group", "(I2,(I4))", false},
};

std::string case_name(const ::testing::TestParamInfo<reversion_case> &info) { return info.param.name; }

class SingleEditReversion : public ::testing::TestWithParam<reversion_case> {};

// Two statements on the same format, the second made to walk at every
// reversion: after every item their states and records agree.
TEST_P(SingleEditReversion, OutputLeavesTheStateOfTheWalk) {
    const reversion_case &c = GetParam();
    korvo::test::statement fast(c.format, korvo::test::form::text);
    korvo::test::statement walked(c.format, korvo::test::form::text);
    ASSERT_EQ(fast.established, 0);
    ASSERT_EQ(walked.established, 0);
    EXPECT_EQ(reversion_fact(&fast.ctx).mode != 0, c.recognised);
    const int32_t values[] = {7, -123, 0, 99999, -4, 2147483647, 31};
    for (int32_t v : values) {
        reversion_fact(&walked.ctx).mode = 0;
        const int32_t rc_fast = __TAVf2003_fmt_write_i(&fast.ctx, v);
        const int32_t rc_walked = __TAVf2003_fmt_write_i(&walked.ctx, v);
        ASSERT_EQ(rc_fast, rc_walked) << v;
        ASSERT_EQ(walk_state(&fast.ctx, fast.format.data()), walk_state(&walked.ctx, walked.format.data())) << v;
        ASSERT_EQ(fast.records(), walked.records()) << v;
    }
}

TEST_P(SingleEditReversion, InputLeavesTheStateOfTheWalk) {
    const reversion_case &c = GetParam();
    // Records of one length, as those of an array are.
    const std::vector<std::string> records = {"  12  -3   4", "987654321012", "   -77      ", "1 2 3 4 5 6 ", "42          "};
    korvo::read_test::read_statement fast(records, c.format, korvo::read_test::form::text,
                                          korvo::read_test::kHandleAll, true);
    korvo::read_test::read_statement walked(records, c.format, korvo::read_test::form::text,
                                            korvo::read_test::kHandleAll, true);
    ASSERT_EQ(fast.started, 0);
    ASSERT_EQ(fast.established, 0);
    ASSERT_EQ(walked.established, 0);
    EXPECT_EQ(reversion_fact(fast.get()).mode != 0, c.recognised);
    for (int i = 0; i < 6; ++i) {
        reversion_fact(walked.get()).mode = 0;
        int32_t v_fast = -1, v_walked = -1;
        const int32_t rc_fast = __TAVf2003_fmt_read_i(fast.get(), &v_fast);
        const int32_t rc_walked = __TAVf2003_fmt_read_i(walked.get(), &v_walked);
        ASSERT_EQ(rc_fast, rc_walked) << "item " << i;
        ASSERT_EQ(v_fast, v_walked) << "item " << i;
        ASSERT_EQ(walk_state(fast.get(), fast.fmt.data()), walk_state(walked.get(), walked.fmt.data()))
            << "item " << i;
        if (rc_fast != 0) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SingleEditReversion, ::testing::ValuesIn(kCases), case_name);

// Real edits give the reversion w, d and e (and E, EN, ES their second
// letter); the fields the edit does not give keep their values.
TEST(SingleEditReversionReal, OutputLeavesTheStateOfTheWalk) {
    for (const char *fmt : {"(F8.2)", "(E12.4E2)", "(ES10.3)", "(EN11.3)", "(D10.2)", "(E12.4)", "(G0)"}) {
        korvo::test::statement fast(fmt, korvo::test::form::text);
        korvo::test::statement walked(fmt, korvo::test::form::text);
        ASSERT_EQ(fast.established, 0) << fmt;
        EXPECT_NE(reversion_fact(&fast.ctx).mode, 0) << fmt;
        for (double v : {1.5, -0.000123, 12345.678, 0.0, 9.99e20}) {
            reversion_fact(&walked.ctx).mode = 0;
            ASSERT_EQ(__TAVf2003_fmt_write_d(&fast.ctx, v), __TAVf2003_fmt_write_d(&walked.ctx, v)) << fmt;
            ASSERT_EQ(walk_state(&fast.ctx, fast.format.data()), walk_state(&walked.ctx, walked.format.data()))
                << fmt << " " << v;
            ASSERT_EQ(fast.records(), walked.records()) << fmt;
        }
    }
}

// What an earlier statement left in the context is not taken for this
// statement's reversion, even at the same address.
TEST(SingleEditReversionReal, AStatementDoesNotInheritTheFact) {
    char fmt[8];
    std::strcpy(fmt, "(I3)");
    korvo::test::test_record r;
    r.ctx.record_cb = korvo::test::end_record_with_newline;
    r.ctx.tidemark = 0;
    ASSERT_EQ(__TAVf2003_establish_format(&r.ctx, fmt, 4, 2), 0);
    ASSERT_NE(reversion_fact(&r.ctx).mode, 0);
    ASSERT_EQ(__TAVf2003_fmt_write_i(&r.ctx, 1), 0);
    // The next statement on the same context and buffer: a format with no
    // data edit to revert to.
    std::strcpy(fmt, "()");
    ASSERT_EQ(__TAVf2003_establish_format(&r.ctx, fmt, 2, 2), 0);
    EXPECT_EQ(reversion_fact(&r.ctx).mode, 0);
    std::strcpy(fmt, "(I5)");
    r.ctx.pos = 0;
    r.ctx.tidemark = 0;
    ASSERT_EQ(__TAVf2003_establish_format(&r.ctx, fmt, 4, 2), 0);
    ASSERT_EQ(__TAVf2003_fmt_write_i(&r.ctx, 1), 0);
    ASSERT_EQ(__TAVf2003_fmt_write_i(&r.ctx, 2), 0);
    EXPECT_EQ(std::string(r.ctx.record, static_cast<size_t>(r.ctx.pos)), "    1\n    2");
}

}  // namespace
