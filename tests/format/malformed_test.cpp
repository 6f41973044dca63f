// Malformed formats: every cut and many mutations of a set of valid
// formats, in both forms and both directions, must come back as an I/O
// condition code when the statement handles errors -- never a crash, a hang
// or a read past the format (each format is copied into a heap block of
// exactly its size).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "walk_harness.h"

using korvo_test::exact_copy;
using korvo_test::statement;

namespace {

const char *valid_formats[] = {
    "( 2I5.3 , 3X , 'ab''c' )",
    "(2(I3))",
    "(*(I3,1X))",
    "(I5,:,I5)",
    "(A,I2,(I3,I4))",
    "(3HabcI2,T5,TL2,TR3)",
    "(F10.3,E10.3E2,EN8.2,ES9.1E2,D9.2,G8.2,G0)",
    "(S,SS,SP,BN,BZ,DC,DP,RU,RD,RZ,RN,RC,RP,I1)",
    "(2P,-3P,+4P,P,I1,$)",
    "(L2,L,A4,A,Z4.2,O4,B,I)",
    "(\"x\"\"y\",/,2/,I1)",
    "(DT,I1)",
    "(1X,2(3(I1,:),X),*(A1))",
    "(I2, 3X / I2)",
    "(G0.3,I1)",
};

bool is_condition(int32_t rc) {
    return rc == -1 || rc == -2 || (rc >= 115 && rc <= 137) || (rc >= 243 && rc <= 250);
}

enum form { text, edit_list };

// Establishes fmt (len bytes) and transfers up to a dozen items.
void exercise(const std::string &fmt, form how, int32_t mode) {
    statement s(4);
    if (mode == 1) {
        s.read_record("0123456789");
        s.input = {"abc", "def"};
    }
    exact_copy f(fmt);
    int32_t rc = how == text ? __TAVf2003_establish_format(&s.ctx, f.p, f.len, mode)
                             : __TAVf2003_establish_format_internal(&s.ctx, f.p, f.len, mode);
    for (int i = 0; i < 12 && rc == 0; ++i) rc = korvo_test::write_item(&s.ctx, "12", mode);
    if (rc != 0) {
        EXPECT_TRUE(is_condition(rc)) << rc;
        EXPECT_EQ(__TAVf2003_iostat, rc);
    }
}

class Malformed : public ::testing::TestWithParam<const char *> {};

TEST_P(Malformed, EveryCut) {
    const std::string full = GetParam();
    for (size_t n = 0; n <= full.size(); ++n)
        for (form how : {text, edit_list})
            for (int32_t mode : {1, 2}) {
                SCOPED_TRACE(full.substr(0, n));
                exercise(full.substr(0, n), how, mode);
            }
}

TEST_P(Malformed, EveryCharacterReplaced) {
    const std::string full = GetParam();
    for (size_t i = 0; i < full.size(); ++i)
        for (char c : std::string("()'*0,:X.P/T9 E")) {
            std::string m = full;
            m[i] = c;
            for (form how : {text, edit_list})
                for (int32_t mode : {1, 2}) {
                    SCOPED_TRACE(m);
                    exercise(m, how, mode);
                }
        }
}

// Edit lists handed over ready-made and cut short: the walk never reads past
// the given length.
TEST_P(Malformed, EveryCutOfItsEditList) {
    statement c(4);
    exact_copy f(GetParam());
    // A format with a colon has no edit list.
    if (__TAVf2003_establish_format_internal(&c.ctx, f.p, f.len, 2) != 0 || c.ctx.compiled == 0) return;
    const std::string l(c.ctx.compiled_buf, static_cast<size_t>(c.ctx.compiled_len));
    for (size_t n = 1; n <= l.size(); ++n) {
        SCOPED_TRACE(n);
        statement s(4);
        exact_copy cut(l.substr(0, n));
        int32_t rc = __TAVf2003_establish_format_internal(&s.ctx, cut.p, cut.len, 2);
        for (int i = 0; i < 12 && rc == 0; ++i) rc = korvo_test::write_item(&s.ctx, "12");
        if (rc != 0) {
            EXPECT_TRUE(is_condition(rc)) << rc;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, Malformed, ::testing::ValuesIn(valid_formats));

// Random texts over the characters of formats (counts of one digit, so that
// nested groups without data edits stay short).
TEST(MalformedRandom, TextsOfFormatCharacters) {
    const std::string alphabet = "(((()))'\"*,,:/$0123456789  ABDEFGHILNOPRSTXZ.+-ainxp";
    std::mt19937 gen(20261223);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1), length(0, 24);
    for (int n = 0; n < 6000; ++n) {
        std::string fmt = "(";
        const size_t len = length(gen);
        while (fmt.size() < len) {
            char c = alphabet[pick(gen)];
            const bool digit = c >= '0' && c <= '9';
            const char last = fmt.back();
            if (digit && last >= '0' && last <= '9') continue;
            fmt += c;
        }
        if (n % 2 == 0) fmt += ')';
        for (form how : {text, edit_list})
            for (int32_t mode : {1, 2}) {
                SCOPED_TRACE(fmt);
                exercise(fmt, how, mode);
            }
    }
}

// Codes from edit lists that no compiler writes.
TEST(MalformedEditList, UnknownCodesAndStrayGroupEnds) {
    struct row {
        std::string list;
        int32_t code;
    };
    auto op = [](int32_t v) { return std::string(reinterpret_cast<const char *>(&v), 4); };
    const row rows[] = {
        {std::string("\x1D\x07", 2) + "\x1F" + op(1), 125},
        {std::string("\x1D\x1E", 2) + op(1) + "\x1F" + op(1), 116},
        {std::string("\x1D\x12", 2) + op(100) + "ab\x1F" + op(1), 137},
        {std::string("\x1D\x1C", 2) + op(0) + op(-1) + "\x14" + op(1) + "\x1E" + op(1) + "\x1F" + op(1), 245},
        {std::string("\x1D\x30", 2) + op(3), 0},  // ends without its end code: the next walk fails
    };
    for (const row &r : rows) {
        statement s(4);
        exact_copy f(r.list);
        int32_t rc = __TAVf2003_establish_format_internal(&s.ctx, f.p, f.len, 2);
        if (r.code == 0) {
            ASSERT_EQ(rc, 0);
            rc = korvo_test::write_item(&s.ctx, "1");
            EXPECT_EQ(rc, 116);
        } else {
            EXPECT_EQ(rc, r.code);
        }
    }
}

}  // namespace
