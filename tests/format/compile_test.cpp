// The format compiler: the byte code of every edit, the errors it raises,
// the text-form fallback, and the growth of its buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/edit_table.h"
#include "walk_harness.h"

using korvo_test::exact_copy;
using korvo_test::statement;

namespace {

// An edit list written out: codes and 32-bit little-endian operands.
struct bytes {
    // A std::string holds the bytes because operands contain zero bytes, which would end a C
    // string. The append with an explicit length keeps them.
    std::string b;
    bytes &c(int code) {
        b.push_back(static_cast<char>(code));
        return *this;
    }
    // Copies the bytes in the order of the host, which matches the little-endian lists on a
    // little-endian machine. An operand takes four bytes directly behind its code, without
    // alignment.
    bytes &i(int32_t v) {
        char t[4];
        std::memcpy(t, &v, 4);
        b.append(t, 4);
        return *this;
    }
    // The length comes first and no terminator follows, so "abc" takes seven bytes after its code.
    bytes &s(const std::string &text) {
        i(static_cast<int32_t>(text.size()));
        b += text;
        return *this;
    }
    // A group opens with code 28 and two operands, nine bytes in all. A count of -1 stands for the
    // unlimited repeat written as an asterisk.
    bytes &group(int32_t count) { return c(28).i(0).i(count); }
};

bytes list() { return bytes().c(29); }
// Takes its argument by value, so finishing a list does not alter one that is still being
// extended.
std::string end(bytes b) { return b.c(31).i(1).b; }

// Compiles fmt for mode; the edit list, or the raised code in rc.
std::string compiled(const std::string &fmt, int32_t mode, int32_t *rc = nullptr,
                     int32_t *is_compiled = nullptr) {
    statement s(16);
    exact_copy f(fmt);
    int32_t r = __TAVf2003_establish_format_internal(&s.ctx, f.p, f.len, mode);
    // Both results are stored before the early return below, so a caller can tell a raised error
    // from a fallback to the text form. The returned string is empty in either case.
    if (rc != nullptr) *rc = r;
    if (is_compiled != nullptr) *is_compiled = s.ctx.compiled;
    if (r != 0 || s.ctx.compiled == 0) return {};
    // The list must lie in the context's own buffer, unlike one handed in already compiled, where
    // the buffer stays null.
    EXPECT_EQ(s.ctx.compiled_base, s.ctx.compiled_buf);
    // Outside the case of an end code as the current edit, the end pointer marks the last byte of
    // the list, not the place after it.
    if (s.ctx.edit_code != 31) {
        EXPECT_EQ(s.ctx.format_end, s.ctx.compiled_buf + s.ctx.compiled_len - 1);
    }
    EXPECT_LE(s.ctx.compiled_len, s.ctx.compiled_cap);
    // Copied by length, because the zero bytes in the operands would otherwise cut the list short.
    return std::string(s.ctx.compiled_buf, static_cast<size_t>(s.ctx.compiled_len));
}

// Mode 2 is output. Mode 1 refuses some formats that mode 2 accepts, such as zero widths and
// character strings, so the mode is part of each case.
struct compile_case {
    const char *format;
    int32_t mode;
    std::string expected;
};

// Pins the exact bytes, since a misplaced operand would shift everything after it. "2I5.3" becomes
// the repeat 21 with 2, then 54 with 5 and 3. A doubled quote is stored once, lower case gives the
// same codes as upper case, and text after the closing parenthesis is ignored. Blanks inside a
// number do not split it, so "1 2 I3" repeats 12 times.
TEST(Compiler, ByteCodeOfEveryEdit) {
    // The operand of code 30 is the byte offset at which its group starts. In "(2(3(I1),X),*(A))"
    // the opening 29 is byte 0, so the outer group starts at 1, the inner one at 10 and the
    // unlimited one at 39. TL and TR share code 24 with a signed distance, while a negative scale
    // factor has its own code, 23.
    const compile_case cases[] = {
        {"( 2I5.3 , 3X , 'ab''c' )", 2, end(list().c(21).i(2).c(54).i(5).i(3).c(20).i(3).c(18).s("ab'c"))},
        {"(2(I3))", 2, end(list().group(2).c(48).i(3).c(30).i(1))},
        {"(*(I3))", 2, end(list().group(-1).c(48).i(3).c(30).i(1))},
        {"(I0)", 2, end(list().c(48).i(0))},
        {"(G0)", 2, end(list().c(41))},
        {"(I5)XYZ", 2, end(list().c(48).i(5))},
        {"(F10.3,E10.3,E10.3E2,D9.2,G8.2,G8.2E2)", 2,
         end(list()
                 .c(32)
                 .i(10)
                 .i(3)
                 .c(33)
                 .i(10)
                 .i(3)
                 .c(34)
                 .i(10)
                 .i(3)
                 .i(2)
                 .c(37)
                 .i(9)
                 .i(2)
                 .c(39)
                 .i(8)
                 .i(2)
                 .c(40)
                 .i(8)
                 .i(2)
                 .i(2))},
        {"(EN8.2,EN8.2E3,ES9.1,ES9.1E2)", 2,
         end(list().c(58).i(8).i(2).c(59).i(8).i(2).i(3).c(60).i(9).i(1).c(61).i(9).i(1).i(2))},
        {"(L2,L,A4,A)", 2, end(list().c(43).i(2).c(123).c(44).i(4).c(45))},
        {"(I4,Z4,O4,B4,I4.2,Z4.2,O4.2,B4.2)", 2,
         end(list()
                 .c(48)
                 .i(4)
                 .c(49)
                 .i(4)
                 .c(50)
                 .i(4)
                 .c(51)
                 .i(4)
                 .c(54)
                 .i(4)
                 .i(2)
                 .c(55)
                 .i(4)
                 .i(2)
                 .c(56)
                 .i(4)
                 .i(2)
                 .c(57)
                 .i(4)
                 .i(2))},
        {"(F,E,D,G,EN,ES,I,Z,O,B)", 2,
         end(list().c(112).c(113).c(117).c(119).c(138).c(140).c(128).c(129).c(130).c(131))},
        {"(S,SS,SP,BN,BZ)", 1, end(list().c(12).c(13).c(14).c(15).c(16))},
        {"(T5,TL2,TR3)", 2, end(list().c(19).i(5).c(24).i(-2).c(24).i(3))},
        {"(2P,-3P,+4P,P)", 2, end(list().c(22).i(2).c(23).i(-3).c(22).i(4).c(22).i(1))},
        {"(/,$,2/)", 2, end(list().c(27).c(73).c(21).i(2).c(27))},
        {"(DC,DP,DT)", 2, end(list().c(96).c(97).c(98))},
        {"(RU,RD,RZ,RN,RC,RP)", 2, end(list().c(99).c(100).c(101).c(102).c(103).c(104))},
        {"(3Habc,I2)", 2, end(list().c(18).s("abc").c(48).i(2))},
        {"(X,4X)", 2, end(list().c(20).i(1).c(20).i(4))},
        {"(3B)", 2, end(list().c(21).i(3).c(131))},
        {"(B 5, D 7.1, A 3, E 6.2)", 2, end(list().c(51).i(5).c(37).i(7).i(1).c(44).i(3).c(33).i(6).i(2))},
        {"(\"x\"\"y\")", 2, end(list().c(18).s("x\"y"))},
        {"(i3,f4.1,g0,l1,tl1,rn)", 2,
         end(list().c(48).i(3).c(32).i(4).i(1).c(41).c(43).i(1).c(24).i(-1).c(102))},
        {"(2(3(I1),X),*(A))", 2,
         end(list().group(2).group(3).c(48).i(1).c(30).i(10).c(20).i(1).c(30).i(1).group(-1).c(45).c(30).i(
             39))},
        {"(1 2 I3)", 2, end(list().c(21).i(12).c(48).i(3))},
        {"(2147483647X,I1)", 2, end(list().c(20).i(2147483647).c(48).i(1))},
    };
    for (const compile_case &c : cases) {
        SCOPED_TRACE(c.format);
        // Starts at a value that is not a success code, so a result that was never stored cannot
        // pass for 0.
        int32_t rc = -99;
        EXPECT_EQ(compiled(c.format, c.mode, &rc), c.expected);
        EXPECT_EQ(rc, 0);
    }
}

// Many cases sit right beside a valid format. 2147483648 is one more than a 32-bit operand holds
// and gives 120, while 2147483647 compiles. "(4Habc)" counts the closing parenthesis as its fourth
// character and so ends inside the string, with 137. I0 is an error only with mode 1.
struct error_case {
    const char *format;
    int32_t mode;
    int32_t code;
};

// Errors found while compiling; the text walk raises the same codes (see the
// walk tests), except where it only meets the fault later.
const error_case compile_errors[] = {
    {"I5)", 2, 115},           {"", 2, 115},
    {"   ", 2, 115},           {"(I5", 2, 116},
    {"(I5,", 2, 116},          {"(I5 x", 2, 116},
    {"((I3)", 2, 116},         {"(2(", 2, 116},
    {"(40(I3),I5", 2, 116},    {"(T)", 2, 119},
    {"(F10.)", 2, 119},        {"(TX)", 2, 120},
    {"(I2147483648)", 2, 120}, {"(99999999999X)", 2, 120},
    {"(I0)", 1, 121},          {"(0I5)", 2, 121},
    {"(T0)", 2, 121},          {"(TL0)", 2, 121},
    {"(L0)", 2, 121},          {"(A0)", 2, 121},
    {"(E0.3)", 2, 121},        {"(E8.3E0)", 2, 121},
    {"(G0)", 1, 121},          {"(F0.1)", 1, 121},
    {"(F10)", 2, 122},         {"(E10)", 2, 122},
    {"(G5)", 2, 122},          {"(D9)", 2, 122},
    {"(+3)", 2, 123},          {"(-3I2)", 2, 123},
    {"(Q)", 2, 125},           {"(RQ)", 2, 125},
    {"(R)", 2, 125},           {"(F 10.2)", 2, 125},
    {"(3,I5)", 2, 126},        {"(2S)", 2, 127},
    {"(2SP)", 2, 127},         {"(2BN)", 2, 128},
    {"(2BZ)", 2, 128},         {"(H)", 2, 129},
    {"(2'ab')", 2, 130},       {"(2T5)", 2, 132},
    {"(I5,3)", 2, 132},        {"(2(I5)3)", 2, 132},
    {"('ab')", 1, 133},        {"(2Hab)", 1, 133},
    {"(I5,'ab)", 2, 137},      {"(5Habc)", 2, 137},
    {"(4Habc)", 2, 137},       {"(())", 2, 243},
    {"(I3,( ))", 2, 243},      {"(*I3)", 2, 244},
    {"(* X)", 2, 244},         {"(*(X))", 2, 245},
    {"(2(*(X)))", 2, 245},     {"(I3,*(2(X),*(I2)),*(X))", 2, 245},
    {"(G0.3E2)", 2, 249},      {"(2RU)", 2, 250},
};

TEST(Compiler, ErrorsAreRaisedWithTheirCodes) {
    for (const error_case &c : compile_errors) {
        SCOPED_TRACE(c.format);
        int32_t rc = 0;
        // The returned text is of no interest here. The code must arrive twice, as the result of
        // the call and in the global status variable.
        compiled(c.format, c.mode, &rc);
        EXPECT_EQ(rc, c.code);
        EXPECT_EQ(__TAVf2003_iostat, c.code);
    }
}

// A colon is valid but has no place in an edit list here. The call succeeds with the compiled flag
// at 0, and the format is then read from its text.
TEST(Compiler, ColonFallsBackToTheTextForm) {
    int32_t rc = -1, is_compiled = -1;
    compiled("(I5,:)", 2, &rc, &is_compiled);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(is_compiled, 0);

    // The fallback keeps the record that the set-up may have replaced.
    statement parent(4);
    parent.ctx.tidemark = -1;  // a list-directed parent: no format
    // Links the child statement to its parent, so that setting up the format goes through the
    // handling of an internal file with a parent.
    ifile_desc desc{};
    desc.parent_ctx = &parent.ctx;
    // Starts with a record of no characters. The capacity of at least 1 checked below therefore
    // shows that the set-up supplied a record, and falling back to the text form must not lose it.
    statement s(0);
    s.ctx.ifile = &desc;
    exact_copy f("(A,:,A)");
    ASSERT_EQ(__TAVf2003_establish_format_internal(&s.ctx, f.p, f.len, 2), 0);
    EXPECT_EQ(s.ctx.compiled, 0);
    EXPECT_EQ(s.ctx.compiled_buf, nullptr);
    EXPECT_EQ(s.ctx.pos, 1);
    EXPECT_GE(s.ctx.capacity, 1);
    EXPECT_EQ(s.ctx.record[0], ' ');
    // In the text form the current edit is the letter itself, where a compiled list would give a
    // number such as 45 for a plain A.
    EXPECT_EQ(s.ctx.edit_code, 'A');
}

// Wraps I3 in the format's own parentheses plus the given number of groups, so a depth of 2 gives
// "(((I3)))".
std::string nested(int depth) {
    std::string s(static_cast<size_t>(depth) + 1, '(');
    s.append("I3");
    s.append(static_cast<size_t>(depth) + 1, ')');
    return s;
}

TEST(Compiler, DeepNestingBelowTheLimitCompiles) {
    int32_t rc = -1, is_compiled = -1;
    compiled(nested(38), 2, &rc, &is_compiled);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(is_compiled, 1);
    // Reverting into 39 levels needs a 40th in an edit list: text form.
    compiled(nested(39), 2, &rc, &is_compiled);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(is_compiled, 0);
    // One level more is too deep for the text form as well, so this raises 118 instead of falling
    // back.
    compiled(nested(40), 2, &rc, &is_compiled);
    EXPECT_EQ(rc, 118);
}

TEST(Compiler, DeepestFormatsRevertInBothForms) {
    // Depth 38 runs from the edit list and depth 39 from the text, and the output must not show
    // the difference.
    for (int depth : {38, 39}) {
        SCOPED_TRACE(depth);
        statement s(8);
        exact_copy f(nested(depth));
        ASSERT_EQ(__TAVf2003_establish_format_internal(&s.ctx, f.p, f.len, 2), 0);
        // The format has a single I3, so the second and third items each make it revert and begin
        // a new record. Each value is set to the right in three columns.
        for (const char *item : {"1", "2", "3"}) ASSERT_EQ(korvo_test::write_item(&s.ctx, item), 0);
        EXPECT_EQ(s.output(), (std::vector<std::string>{"  1", "  2", "  3"}));
    }
}

// A count written before a group ends up inside the group code, with no separate repeat 21 left in
// the list. An asterisk has no such repeat to remove. Taking one back anyway would cut off the
// five bytes before it, which here are the 30 and operand that close the first group.
TEST(Compiler, CountBeforeGroupIsTakenBackOnlyWhenWritten) {
    EXPECT_EQ(compiled("(3(I1),*(I2))", 2),
              end(list().group(3).c(48).i(1).c(30).i(1).group(-1).c(48).i(2).c(30).i(20)));
}

// Items of every size placed so that codes land on each side of the buffer's
// first and second doubling.
TEST(Compiler, BufferGrowsBeforeEveryCode) {
    // Pairs the text of an item with its bytes. The sizes are 18, 14, 5, 5 and 1 bytes, so codes
    // and operands meet the boundary at different offsets.
    struct filler {
        const char *item;
        bytes code;
    };
    const filler fillers[] = {
        {"2E10.3E2,", bytes().c(21).i(2).c(34).i(10).i(3).i(2)},
        {"2I3.2,", bytes().c(21).i(2).c(54).i(3).i(2)},
        {"I3,", bytes().c(48).i(3)},
        {"X,", bytes().c(20).i(1)},
        {"/,", bytes().c(27)},
    };
    for (const filler &f : fillers) {
        const size_t size = f.code.b.size();
        for (size_t target : {size_t{2048}, size_t{4096}}) {
            // For the 18-byte item and 2048 this is 113, so the counts run from 110 to 116 and the
            // fillers end between bytes 1981 and 2089. The smallest quotient is far above 3, so
            // the unsigned subtraction below cannot wrap.
            const size_t around = target / size;
            for (size_t k = around - 3; k <= around + 3; ++k) {
                SCOPED_TRACE(std::string(f.item) + " x " + std::to_string(k));
                std::string fmt = "(";
                bytes expect = list();
                for (size_t j = 0; j < k; ++j) {
                    fmt += f.item;
                    expect.b += f.code.b;
                }
                fmt += "I1)";
                // The closing I1 makes sure that something is still written after the last filler.
                // Comparing the whole list also shows that the bytes written before the buffer
                // grew were carried over.
                EXPECT_EQ(compiled(fmt, 2), end(expect.c(48).i(1)));
            }
        }
    }
    // A string that ends at each byte around the boundaries.
    for (size_t n = 2020; n < 2060; ++n) {
        SCOPED_TRACE(n);
        const std::string text(n, 'x');
        EXPECT_EQ(compiled("(I1,'" + text + "',I1)", 2), end(list().c(48).i(1).c(18).s(text).c(48).i(1)));
        // The same text in its counted form must give the same bytes, although its length is known
        // before the characters are read.
        EXPECT_EQ(compiled("(I1," + std::to_string(n) + "H" + text + ",I1)", 2),
                  end(list().c(48).i(1).c(18).s(text).c(48).i(1)));
    }
}

TEST(Compiler, EditListsAreTakenUnchanged) {
    // The same bytes that "(I2,/,I3)" would compile to. The list is recognised by its own form, as
    // no flag is passed to announce it.
    const std::string l = end(list().c(48).i(2).c(27).c(48).i(3));
    // With a length of -1 the end has to be found from the list itself, and the end pointer
    // checked below must come out the same.
    for (int64_t len : {static_cast<int64_t>(l.size()), int64_t{-1}}) {
        statement s(16);
        exact_copy f(l);
        ASSERT_EQ(__TAVf2003_establish_format_internal(&s.ctx, f.p, len, 2), 0);
        EXPECT_EQ(s.ctx.compiled, 1);
        // Nothing is allocated or copied: the context points into the caller's bytes, which
        // therefore have to stay alive as long as the statement uses them.
        EXPECT_EQ(s.ctx.compiled_buf, nullptr);
        EXPECT_EQ(s.ctx.compiled_base, f.p);
        EXPECT_EQ(s.ctx.format_end, f.p + l.size() - 1);
        // The first edit is already loaded when the call returns, here code 48 with width 2.
        EXPECT_EQ(s.ctx.edit_code, 48);
        EXPECT_EQ(s.ctx.w, 2);
    }
}

// The sign only selects the form and the magnitude still gives the direction. A format that would
// compile is read as text, and the current edit is a letter.
TEST(Compiler, NegativeModeAsksForTheTextForm) {
    statement s(16);
    exact_copy f("(I5)");
    ASSERT_EQ(__TAVf2003_establish_format_internal(&s.ctx, f.p, f.len, -2), 0);
    EXPECT_EQ(s.ctx.compiled, 0);
    EXPECT_EQ(s.ctx.edit_code, 'I');
    EXPECT_EQ(s.ctx.tidemark, 0);  // established for output
}

TEST(EditTable, ClassesOfEveryCode) {
    // Codes that no group names stay at 0 and are compared as well, so an entry wrongly given a
    // class is found too.
    std::vector<uint32_t> expected(144, 0);
    const std::pair<std::vector<int>, uint32_t> groups[] = {
        {{32, 112}, 32},     {{33, 34, 113}, 33}, {{37, 117}, 37},     {{39, 40, 41, 119}, 39},
        {{43, 123}, 43},     {{44, 45}, 44},      {{48, 54, 128}, 48}, {{49, 55, 129}, 49},
        {{50, 56, 130}, 50}, {{51, 57, 131}, 51}, {{58, 59, 138}, 58}, {{60, 61, 140}, 60},
        {{26, 30, 31}, 26},
    };
    for (const auto &[codes, cls] : groups)
        for (int c : codes) expected[static_cast<size_t>(c)] = cls;
    // Indexes the table directly, so adding a code means extending the table, this bound and the
    // size of the expected vector together.
    for (int c = 0; c < 144; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(__TAVf2003_edit_table[c], expected[static_cast<size_t>(c)]);
    }
}

}  // namespace
