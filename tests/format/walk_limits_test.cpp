// Formats at the limits of the walks: groups of position edits repeated
// billions of times finish as soon as their effect is known, a count in
// front of a colon is refused, and blanks after D and after EN or ES are
// skipped alike by both forms.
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
using korvo::test::full_record;
using korvo::test::statement;
using korvo::test::test_record;

const char *name_of(form f) { return f == form::text ? "text" : "edit_list"; }

struct position_case {
    const char *name;
    std::string format;
    std::vector<int32_t> items;
    std::string records;
};

class RepeatedPositionGroups : public ::testing::TestWithParam<position_case> {};

// The records are those of walking every pass.
TEST_P(RepeatedPositionGroups, WriteWhatEveryPassWouldWrite) {
    const position_case &c = GetParam();
    for (form f : {form::text, form::edit_list}) {
        statement s(c.format, f);
        ASSERT_EQ(s.established, 0) << name_of(f);
        for (int32_t v : c.items) ASSERT_EQ(__TAVf2003_dusty_fmt_write_i(&s.ctx, v), 0) << name_of(f);
        EXPECT_EQ(s.records(), c.records) << name_of(f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RepeatedPositionGroups,
    ::testing::Values(position_case{"x_passes", "(3(2X),I1)", {1}, "      1"},
                      position_case{"nested_x_and_tr", "(2(3(1X),TR1),I1)", {1}, "        1"},
                      position_case{"tab_reaches_a_fixed_point", "(3(T5,1X),I1)", {1}, "     1"},
                      position_case{"tab_left_to_the_limit", "(I3,4(TL1),I1)", {123, 9}, "923"},
                      position_case{"strings_are_written_each_pass", "(2('a',1X),I1)", {1}, "a a 1"},
                      position_case{"moves_right_and_left", "(I1,2(5X,TL2),I1)", {1, 2}, "1      2"},
                      position_case{"modes_in_the_group", "(I1,5(SP,2X),I2)", {1, 2}, "1          +2"},
                      position_case{"billions_of_tabs", "(I1,2147483647(2147483647(T3)),I1)", {1, 2}, "1 2"},
                      position_case{"billions_of_tabs_left", "(I1,2147483647(2147483647(TL1)),I1)", {1, 2},
                                    "2"},
                      position_case{"billions_of_moves_there_and_back",
                                    "(I1,2147483647(2147483647(TR1,TL1)),I1)", {1, 2}, "12"},
                      position_case{"moves_left_pass_by_pass", "(I1,10X,5(TL3,1X),I1)", {1, 2}, "12"},
                      position_case{"moves_left_until_the_limit", "(I1,4X,5(TL3,1X),I1)", {1, 2}, "12"},
                      position_case{"moves_left_then_stops_at_the_limit", "(I1,6X,4(TL2,TL2),I1)", {1, 2},
                                    "2"},
                      position_case{"billions_right_then_back_again",
                                    "(I1,1000000000(1000000000(X)),1000000000(1000000000(TL1)),I2)", {1, 2},
                                    "1 2"}),
    [](const ::testing::TestParamInfo<position_case> &info) { return std::string(info.param.name); });

// Moves beyond any record end in the overflow condition when something is
// written after them, not after 2^62 edits.
TEST(RepeatedPositionGroups, HugeMovesOverflowTheRecord) {
    for (const char *fmt : {"(2147483647(2147483647(X)),I1)", "(I1,1000000000(1000000000(TR1,X)),I1)",
                            "(I1,2147483647(2147483647(X)),2147483647(TL1),I1)",
                            "(39(39(39(39(39(39(39(2147483647X))))))),I1)"}) {
        for (form f : {form::text, form::edit_list}) {
            test_record r(16, 0, full_record);
            const auto len = static_cast<int64_t>(std::strlen(fmt));
            const int32_t established = f == form::text ? __TAVf2003_establish_format(&r.ctx, fmt, len, 2)
                                                        : __TAVf2003_establish_format_internal(&r.ctx, fmt, len, 2);
            ASSERT_EQ(established, 0) << fmt << " " << name_of(f);
            int32_t rc = 0;
            for (int32_t v : {1, 2})
                if ((rc = __TAVf2003_dusty_fmt_write_i(&r.ctx, v)) != 0) break;
            EXPECT_EQ(rc, 100) << fmt << " " << name_of(f);
        }
    }
}

// A count in front of a colon has nothing to repeat: 126 from the text walk
// when it reaches it, from the compiler at once, and from a ready-made edit
// list.
TEST(CountedColon, IsRefusedInBothForms) {
    static const char fmt[] = "(I1,2147483647:,I1)";
    const auto len = static_cast<int64_t>(sizeof fmt - 1);
    {
        test_record r;
        ASSERT_EQ(__TAVf2003_establish_format(&r.ctx, fmt, len, 2), 0);
        EXPECT_EQ(__TAVf2003_fmt_write_i(&r.ctx, 1), 126);
    }
    {
        test_record r;
        EXPECT_EQ(__TAVf2003_establish_format_internal(&r.ctx, fmt, len, 2), 126);
    }
    {
        // START, I1, REPEAT 2, COLON, I1, END
        const unsigned char list[] = {29, 48, 1, 0, 0, 0, 21, 2, 0, 0, 0, 26, 48, 1, 0, 0, 0, 31, 1, 0, 0, 0};
        test_record r;
        ASSERT_EQ(__TAVf2003_establish_format_internal(&r.ctx, reinterpret_cast<const char *>(list),
                                                       sizeof list, 2),
                  0);
        EXPECT_EQ(__TAVf2003_dusty_fmt_write_i(&r.ctx, 1), 126);
    }
}

// Blanks after D and after EN or ES: D C is DC, EN 10.2 is EN10.2, in both
// forms.
TEST(BlanksInsideEdits, AreSkippedAfterDAndAfterEnEs) {
    struct {
        const char *format;
        char decimal;  // after establishing
    } const cases[] = {{"(D C,I3)", ','}, {"(D  P,I3)", '.'}, {"(I3,EN 10.2)", '.'}, {"(I3,ES 10.2E3)", '.'}};
    for (const auto &c : cases) {
        for (form f : {form::text, form::edit_list}) {
            statement s(c.format, f);
            ASSERT_EQ(s.established, 0) << c.format << " " << name_of(f);
            EXPECT_EQ(s.ctx.decimal, c.decimal) << c.format << " " << name_of(f);
            ASSERT_EQ(__TAVf2003_dusty_fmt_write_i(&s.ctx, 7), 0) << c.format << " " << name_of(f);
            EXPECT_EQ(s.records(), "  7") << c.format << " " << name_of(f);
        }
    }
}

}  // namespace
