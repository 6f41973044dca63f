// Field extraction: characters in place from the record, blanks past its end
// under PAD='YES' (with the end of record of a nonadvancing statement in the
// field status), the underflow routine under PAD='NO', and the reader of the
// exact conversion.
#include "format/read_field.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "korvo/format.h"
#include "read_statement.h"

namespace {

using namespace korvo::read_test;
using korvo::format::field_buffer;
using korvo::format::field_view;

// A context on a record of its own, with a counting underflow routine that
// may bring `more` characters at its first call.
struct bare_record {
    static inline int calls = 0;
    static inline int32_t result = 0;
    static inline int64_t more = 0;
    std::vector<char> bytes;
    io_context ctx{};
    explicit bare_record(const std::string &text, int32_t pad, int32_t advance = 1)
        : bytes(text.begin(), text.end()) {
        bytes.resize(bytes.size() + 8, 'M');  // what the routine may bring
        ctx.record = bytes.data();
        ctx.record_end = static_cast<int64_t>(text.size());
        ctx.capacity = ctx.record_end;
        ctx.pad = pad;
        ctx.advance = advance;
        ctx.cond_flags = kHandleAll;
        ctx.overflow_cb = underflow;
        calls = 0;
        result = 0;
        more = 0;
    }
    static int32_t underflow(io_context *c) {
        ++calls;
        if (result != 0) return result;
        c->record_end += more;
        more = 0;
        return 0;
    }
};

std::string take(io_context *ctx, int32_t w, int32_t &rc) {
    std::string out;
    int32_t remaining = w;
    for (;;) {
        int32_t ch = -1;
        const int32_t before = remaining;
        rc = __TAVf2003_get_within_field(ctx, &remaining, &ch);
        if (rc != 0) return out;
        if (before == 0) {
            EXPECT_EQ(ch, 0);
            EXPECT_EQ(remaining, 0);
            return out;
        }
        EXPECT_EQ(remaining, before - 1);
        out.push_back(static_cast<char>(ch));
    }
}

TEST(GetWithinField, ReadsTheRecordThenBlanksUnderPad) {
    bare_record r("AB", 1);
    int32_t rc = 0;
    EXPECT_EQ(take(&r.ctx, 4, rc), "AB  ");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(r.ctx.pos, 2);
    EXPECT_EQ(r.ctx.field_status, 0);
    EXPECT_EQ(bare_record::calls, 0);
}

// A nonadvancing statement that reads past its record meets the end of
// record whatever its EOR= says; it is raised after the item.
TEST(GetWithinField, NonadvancingPadLeavesEndOfRecord) {
    for (uint32_t flags : {kHandleAll, uint32_t{0}}) {
        bare_record r("AB", 1, 0);
        r.ctx.cond_flags = flags;
        int32_t rc = 0;
        EXPECT_EQ(take(&r.ctx, 3, rc), "AB ");
        EXPECT_EQ(r.ctx.field_status, -2);
    }
}

TEST(GetWithinField, WithoutPadCallsTheUnderflowRoutine) {
    bare_record r("AB", 0);
    bare_record::result = -2;
    int32_t rc = 0;
    EXPECT_EQ(take(&r.ctx, 4, rc), "AB");
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(bare_record::calls, 1);
}

// A routine that returns 0 is followed by a fresh bounds check: what it
// brought is read, and past that the field goes on in blanks, never past
// the record.
TEST(GetWithinField, UnderflowReturningZeroIsCheckedAgain) {
    bare_record r("AB", 0);
    bare_record::more = 2;
    int32_t rc = 0;
    EXPECT_EQ(take(&r.ctx, 6, rc), "ABMM  ");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(r.ctx.pos, 4);
    EXPECT_EQ(bare_record::calls, 3);
}

TEST(GetWithinField, UnitsByEncoding) {
    const uint16_t units16[] = {0x41, 0x131, 0xFFFF};
    const uint32_t units32[] = {0x42, 0x10FFFF};
    struct {
        int32_t encoding;
        const void *data;
        int n;
        std::vector<int32_t> expect;
    } const cases[] = {
        {0, "\x41\xE9", 2, {0x41, -23}},
        {5, "\xC3\xA9", 2, {-61, -87}},
        {7, units16, 3, {0x41, 0x131, 0xFFFF}},
        {10, units16, 3, {0x41, 0x131, 0xFFFF}},
        {11, units16, 2, {0x41, 0x131}},
        {9, units32, 2, {0x42, 0x10FFFF}},
    };
    for (const auto &c : cases) {
        io_context ctx{};
        ctx.record = static_cast<char *>(const_cast<void *>(c.data));
        ctx.record_end = c.n;
        ctx.encoding = c.encoding;
        ctx.pad = 1;
        ctx.advance = 1;
        int32_t remaining = c.n;
        for (int32_t want : c.expect) {
            int32_t ch = 0;
            ASSERT_EQ(__TAVf2003_get_within_field(&ctx, &remaining, &ch), 0);
            EXPECT_EQ(ch, want) << c.encoding;
        }
    }
}

// ---- The field of an edit ---------------------------------------------------

TEST(TakeField, HeldFieldIsReadInPlace) {
    bare_record r("123456", 1);
    r.ctx.pos = 1;
    field_view f;
    field_buffer buffer;
    ASSERT_EQ(korvo::format::take_field(&r.ctx, 4, f, buffer), 0);
    EXPECT_EQ(f.chars, r.bytes.data() + 1);
    EXPECT_EQ(f.held, 4);
    EXPECT_EQ(f.width, 4);
    EXPECT_EQ(r.ctx.pos, 5);
}

TEST(TakeField, PaddedFieldHoldsWhatTheRecordHas) {
    bare_record r("123", 1);
    r.ctx.pos = 5;  // past the end after a move
    field_view f;
    field_buffer buffer;
    ASSERT_EQ(korvo::format::take_field(&r.ctx, 4, f, buffer), 0);
    EXPECT_EQ(f.held, 0);
    EXPECT_EQ(f.at(0), ' ');
    EXPECT_EQ(r.ctx.pos, 5);
}

TEST(TakeField, UnderflowBringingMoreIsGathered) {
    bare_record r("12", 0);
    bare_record::more = 3;
    field_view f;
    field_buffer buffer;
    ASSERT_EQ(korvo::format::take_field(&r.ctx, 4, f, buffer), 0);
    EXPECT_NE(f.chars, r.bytes.data());
    EXPECT_EQ(std::string(f.chars, 4), "12MM");
    EXPECT_EQ(r.ctx.pos, 4);
}

TEST(TakeField, LongGatheredFieldUsesAllocatedRoom) {
    const std::string text(300, '7');
    bare_record r(text.substr(0, 10), 0);
    r.bytes.assign(text.begin(), text.end());
    r.ctx.record = r.bytes.data();
    bare_record::more = 290;
    field_view f;
    field_buffer buffer;
    ASSERT_EQ(korvo::format::take_field(&r.ctx, 300, f, buffer), 0);
    EXPECT_EQ(std::string(f.chars, 300), text);
}

// ---- The reader of the exact conversion -----------------------------------------

TEST(GetCharacter, DeliversTheFieldAndMarksItsEnd) {
    bare_record r(std::string("1\0" "\xB5" "2", 4), 1);
    dd_reader reader{};
    reader.context = &r.ctx;
    reader.remaining = 5;
    std::vector<int32_t> got;
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(korvo::format::get_character(&reader), 0);
        got.push_back(reader.character);
    }
    // NUL is no end of the number: it is an invalid character.
    EXPECT_EQ(got, (std::vector<int32_t>{'1', 0x7F, -75, '2', ' ', 0}));
    EXPECT_EQ(reader.remaining, 0);
}

TEST(GetCharacter, WideCharactersAreInvalid) {
    const uint16_t units[] = {'1', 0x131};
    io_context ctx{};
    ctx.record = reinterpret_cast<char *>(const_cast<uint16_t *>(units));
    ctx.record_end = 2;
    ctx.encoding = 7;
    dd_reader reader{};
    reader.context = &ctx;
    reader.remaining = 2;
    ASSERT_EQ(korvo::format::get_character(&reader), 0);
    EXPECT_EQ(reader.character, '1');
    ASSERT_EQ(korvo::format::get_character(&reader), 0);
    EXPECT_EQ(reader.character, 0x7F);
}

TEST(GetCharacter, FailedFetchIsLeftInTheResult) {
    bare_record r("1", 0);
    bare_record::result = -2;
    dd_reader reader{};
    reader.context = &r.ctx;
    reader.remaining = 3;
    ASSERT_EQ(korvo::format::get_character(&reader), 0);
    EXPECT_EQ(korvo::format::get_character(&reader), -2);
    EXPECT_EQ(reader.result, -2);
}

TEST(FieldStatus, ClearedAndReported) {
    io_context ctx{};
    ctx.field_status = -2;
    EXPECT_EQ(__TAVf2003_get_field_status(&ctx), -2);
    __TAVf2003_clear_field_status(&ctx);
    EXPECT_EQ(__TAVf2003_get_field_status(&ctx), 0);
}

TEST(FieldStatus, RaisedWithTheStatementsMessage) {
    read_statement s({"12"}, "(I5)");
    s->field_status = -2;
    EXPECT_EQ(korvo::format::field_error(s.get()), -2);
    EXPECT_EQ(s.message(), "End of record on internal file");
}

}  // namespace
