// Formatted READ on internal files: the binding of the context to the first
// record, the end-of-file and end-of-record callbacks, and the record steps
// that the format walk drives through them.  Fields are taken straight from
// the record here (the walk's part of an item: next data edit, catch-up,
// w characters, advance); the conversion of fields is not involved.
#include "io/iread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "ifile_harness.h"
#include "io/ifile.h"
#include "iwrite_statement.h"
#include "korvo/conditions.h"

namespace {

using namespace korvo_ifile_test;

// Fills a variable of `width`-byte characters from one-byte text.
void store_text(variable &v, size_t at, const std::string &text, int width) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t u = static_cast<unsigned char>(text[i]);
        std::memcpy(v.data() + at + i * static_cast<size_t>(width), &u, static_cast<size_t>(width));
    }
}

// The walk's part of one input item: the w characters of the field, as code
// units narrowed to bytes, from the record in place (fields end inside the
// record in these tests).  0 or the walk's code.
int32_t take_field(io_context *ctx, std::string &field) {
    using namespace korvo::format;
    if (int32_t rc = next_data_edit(ctx, MODE_INPUT)) return rc;
    if (int32_t rc = catch_up(ctx, MODE_INPUT)) return rc;
    const int width = char_width(ctx->encoding);
    field.clear();
    for (int32_t i = 0; i < ctx->w && ctx->pos < ctx->record_end; ++i, ++ctx->pos) {
        uint32_t u = 0;
        std::memcpy(&u, ctx->record + ctx->pos * width, static_cast<size_t>(width));
        field.push_back(static_cast<char>(u));
    }
    return advance_edit(ctx, MODE_INPUT);
}

// The format must outlive the statement: the walk reads it in place.
int32_t establish(io_context *ctx, const char *fmt, form f) {
    const auto len = static_cast<int64_t>(std::strlen(fmt));
    return f == form::text ? __TAVf2003_establish_format(ctx, fmt, len, 1)
                           : __TAVf2003_establish_format_internal(ctx, fmt, len, 1);
}

// ---- The statement set-up ---------------------------------------------------

TEST(ReadSetup, BindsTheFirstRecord) {
    struct {
        int cdtype;
        int32_t encoding;
    } const kinds[] = {{10, 0}, {21, 11}, {22, 10}, {23, 9}};
    for (const auto &k : kinds) {
        char var[40];
        descriptor d;
        const auto words = array_words(var + 20, 5, {2, 2}, {-5, 10});
        __TAVf2003_array_ifilex(d.get(), 2, words.data(), k.cdtype);
        d->dim[0].index = 1;  // a statement starts at the first record whatever the cursor
        context c;
        std::memset(&c.ctx, 0x5A, sizeof c.ctx);
        char msg[8];
        EXPECT_EQ(__TAVf2003_read_internal_file_line("b.f90", 44, c.get(), d.get(), msg, 8, KORVO_COND_END),
                  0);
        expect_statement_start(c.ctx, "b.f90", 44, d.get(), msg, 8, KORVO_COND_END);
        EXPECT_EQ(c->record, var + 20);
        EXPECT_EQ(c->pos, 0);
        EXPECT_EQ(c->capacity, 5);
        EXPECT_EQ(c->record_end, 5);
        EXPECT_EQ(c->encoding, k.encoding);
        EXPECT_EQ(c->advance, 1);
        EXPECT_EQ(c->overflow_cb, &korvo::io::read_internal_file_buffer_underflow);
        EXPECT_EQ(c->record_cb, &korvo::io::read_internal_file_buffer_input);
    }
}

TEST(ReadSetup, WithoutLocationGivesNoFileAndLineZero) {
    char var[4] = {'1', '2', '3', '4'};
    descriptor d;
    __TAVf2003_scalar_ifilex(d.get(), var, 4, 10);
    context c;
    c->source_file = "stale";
    c->source_line = 9;
    EXPECT_EQ(__TAVf2003_read_internal_file(c.get(), d.get(), nullptr, 0, 0), 0);
    EXPECT_EQ(c->source_file, nullptr);
    EXPECT_EQ(c->source_line, 0);
    EXPECT_EQ(c->record, var);
    EXPECT_EQ(c->record_end, 4);
}

// A READ from an array without elements meets the end of the file before
// any item, and is left without a record to read from.
TEST(ReadSetup, ArrayWithoutElementsIsAtEndOfFile) {
    for (const auto &extents : std::vector<std::vector<int64_t>>{{0}, {3, 0}, {0, 2, 2}}) {
        variable v(8, storage::guarded);
        descriptor d;
        const auto words = array_words(v.data(), 4, extents, std::vector<int64_t>(extents.size(), 4));
        __TAVf2003_array_ifilex(d.get(), static_cast<int32_t>(extents.size()), words.data(), 10);
        context c;
        __TAVf2003_iostat = 0;
        EXPECT_EQ(__TAVf2003_read_internal_file(c.get(), d.get(), nullptr, 0, KORVO_COND_END), -1);
        EXPECT_EQ(__TAVf2003_iostat, -1);
        EXPECT_EQ(c->record, nullptr);
        EXPECT_EQ(c->record_end, 0);
        EXPECT_EQ(c->capacity, 0);
        EXPECT_EQ(__TAVf2003_end_read_internal(c.get()), 0);
        EXPECT_TRUE(v.guards_intact());
    }
}

TEST(ReadSetup, EndOfStatementChangesNothing) {
    char var[3] = {'a', 'b', 'c'};
    descriptor d;
    __TAVf2003_scalar_ifilex(d.get(), var, 3, 10);
    context c;
    __TAVf2003_read_internal_file(c.get(), d.get(), nullptr, 0, 0);
    c->pos = 2;
    io_context before;
    std::memcpy(&before, &c.ctx, sizeof before);
    EXPECT_EQ(__TAVf2003_end_read_internal(c.get()), 0);
    EXPECT_EQ(std::memcmp(&before, &c.ctx, sizeof before), 0);
}

// ---- The callbacks ------------------------------------------------------------

// The record routine moves through the elements in array element order,
// resetting the position; after the last one it gives end of file and leaves
// the record and the cursor where they were.
TEST(ReadCallbacks, NextRecordInArrayElementOrder) {
    struct {
        std::vector<int64_t> extents, strides;
    } const shapes[] = {
        {{2, 2}, {3, 6}}, {{2, 2}, {-3, -6}}, {{2, 3, 2}, {3, 6, 18}}, {{2, 3, 2}, {6, -12, 36}}};
    for (const auto &sh : shapes) {
        const auto offsets = element_offsets(sh.extents, sh.strides);
        const int64_t lo = *std::min_element(offsets.begin(), offsets.end());
        const int64_t hi = *std::max_element(offsets.begin(), offsets.end()) + 3;
        variable v(static_cast<size_t>(hi - lo), storage::exact);
        descriptor d;
        const auto words = array_words(v.data() - lo, 3, sh.extents, sh.strides);
        __TAVf2003_array_ifilex(d.get(), static_cast<int32_t>(sh.extents.size()), words.data(), 10);
        context c;
        ASSERT_EQ(__TAVf2003_read_internal_file(c.get(), d.get(), nullptr, 0, kHandleAll), 0);
        for (size_t n = 0; n < offsets.size(); ++n) {
            EXPECT_EQ(c->record, v.data() - lo + offsets[n]) << n;
            EXPECT_EQ(c->pos, 0);
            EXPECT_EQ(c->record_end, 3);
            c->pos = 2;
            if (n + 1 < offsets.size()) {
                ASSERT_EQ(c->record_cb(c.get()), 0) << n;
            }
        }
        char *last = c->record;
        EXPECT_EQ(c->record_cb(c.get()), -1);
        EXPECT_EQ(c->record, last);
        for (int i = 0; i < d->rank; ++i) EXPECT_EQ(d->dim[i].index, d->dim[i].extent - 1);
    }
}

TEST(ReadCallbacks, ScalarHasNoNextRecord) {
    char var[5] = {'1', '2', '3', '4', '5'};
    descriptor d;
    __TAVf2003_scalar_ifilex(d.get(), var, 5, 10);
    context c;
    __TAVf2003_read_internal_file(c.get(), d.get(), nullptr, 0, KORVO_COND_END);
    __TAVf2003_iostat = 0;
    EXPECT_EQ(korvo::io::read_internal_file_buffer_input(c.get()), -1);
    EXPECT_EQ(__TAVf2003_iostat, -1);
}

// Past the record end without padding: end of record, whatever the advance
// mode (never the short-record error of a unit).
TEST(ReadCallbacks, UnderflowIsEndOfRecord) {
    for (int32_t advance : {0, 1}) {
        char var[2] = {'1', '2'};
        descriptor d;
        __TAVf2003_scalar_ifilex(d.get(), var, 2, 10);
        context c;
        __TAVf2003_read_internal_file(c.get(), d.get(), nullptr, 0, KORVO_COND_EOR);
        c->advance = advance;
        c->pos = 2;
        EXPECT_EQ(c->overflow_cb(c.get()), -2) << advance;
        EXPECT_EQ(__TAVf2003_iostat, -2);
    }
}

// ---- Record steps driven by the format ------------------------------------------

struct walk_case {
    const char *name;
    int cdtype;
    std::vector<int64_t> extents;  // empty: a scalar
    int64_t len;
    std::vector<std::string> records;  // in array element order
    std::string fmt;
    int items;
    std::vector<std::string> fields;  // read before the statement stopped
    int32_t rc;
};

const walk_case kWalks[] = {
    {"scalar_prefix", 10, {}, 5, {"12345"}, "(I3)", 1, {"123"}, 0},
    {"scalar_slash", 10, {}, 5, {"12345"}, "(I2/I2)", 2, {"12"}, -1},
    {"scalar_reversion", 10, {}, 4, {"1234"}, "(I2)", 2, {"12"}, -1},
    {"three_records", 10, {3}, 2, {"1 ", "2 ", "3 "}, "(I2/I2/I2)", 3, {"1 ", "2 ", "3 "}, 0},
    {"fourth_record", 10, {3}, 2, {"1 ", "2 ", "3 "}, "(I2/I2/I2)", 4, {"1 ", "2 ", "3 "}, -1},
    {"double_slash", 10, {2, 2}, 3, {"abc", "def", "ghi", "jkl"}, "(A1,//,A2)", 2, {"a", "gh"}, 0},
    {"reversion_2x2", 10, {2, 2}, 3, {"abc", "def", "ghi", "jkl"}, "(A2)", 5, {"ab", "de", "gh", "jk"}, -1},
    {"tab_then_slash", 10, {2}, 6, {"abcdef", "ghijkl"}, "(T4,A2,/,TR1,A1)", 2, {"de", "h"}, 0},
    {"kind21", 21, {2}, 3, {"xyz", "uvw"}, "(A3/A3)", 2, {"xyz", "uvw"}, 0},
    {"kind22", 22, {2}, 3, {"xyz", "uvw"}, "(1X,A2/A1)", 2, {"yz", "u"}, 0},
    {"kind23", 23, {3}, 2, {"ab", "cd", "ef"}, "(A2)", 4, {"ab", "cd", "ef"}, -1},
};

void PrintTo(const walk_case &c, std::ostream *os) { *os << c.name; }

class WalkedRead : public ::testing::TestWithParam<std::tuple<walk_case, form, storage>> {};

// Elements are laid out backwards with a gap between them, so that the
// record steps run to lower addresses; the variable is never written.
TEST_P(WalkedRead, FieldsComeFromTheRecordsInOrder) {
    const auto &[c, f, s] = GetParam();
    const int width = korvo::format::char_width(korvo::io::encoding_of_kind(static_cast<uint8_t>(c.cdtype)));
    const size_t elem = static_cast<size_t>(c.len * width);
    const size_t spacing = elem + static_cast<size_t>(width);  // one character of gap
    variable v(c.records.size() * spacing - static_cast<size_t>(width), s, '#');
    for (size_t n = 0; n < c.records.size(); ++n)
        store_text(v, (c.records.size() - 1 - n) * spacing, c.records[n], width);
    const std::string before = v.text();
    descriptor d;
    char *first = v.data() + (c.records.size() - 1) * spacing;
    if (c.extents.empty()) {
        __TAVf2003_scalar_ifilex(d.get(), first, c.len, c.cdtype);
    } else {
        std::vector<int64_t> strides;
        int64_t st = -static_cast<int64_t>(spacing);
        for (int64_t e : c.extents) {
            strides.push_back(st);
            st *= e;
        }
        const auto words = array_words(first, c.len, c.extents, strides);
        __TAVf2003_array_ifilex(d.get(), static_cast<int32_t>(c.extents.size()), words.data(), c.cdtype);
    }
    context k;
    ASSERT_EQ(__TAVf2003_read_internal_file(k.get(), d.get(), nullptr, 0, kHandleAll), 0);
    ASSERT_EQ(establish(k.get(), c.fmt.c_str(), f), 0);
    std::vector<std::string> fields;
    int32_t rc = 0;
    for (int i = 0; i < c.items && rc == 0; ++i) {
        std::string field;
        rc = take_field(k.get(), field);
        if (rc == 0 || !field.empty()) fields.push_back(field);
    }
    if (rc == 0) rc = __TAVf2003_end_read_internal(k.get());
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(v.text(), before);
    EXPECT_TRUE(v.guards_intact());
}

INSTANTIATE_TEST_SUITE_P(Cases, WalkedRead,
                         ::testing::Combine(::testing::ValuesIn(kWalks),
                                            ::testing::Values(form::text, form::edit_list),
                                            ::testing::Values(storage::exact, storage::guarded)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    form_name(std::get<1>(info.param)) + "_" +
                                    storage_name(std::get<2>(info.param));
                         });

// A move past the record end: passed over when the statement pads, end of
// record through the underflow routine when it does not.
TEST(WalkedRead, MovePastRecordEnd) {
    for (form f : {form::text, form::edit_list}) {
        for (bool pad : {true, false}) {
            variable v(10, storage::exact, '7');
            descriptor d;
            __TAVf2003_scalar_ifilex(d.get(), v.data(), 10, 10);
            context k;
            ASSERT_EQ(__TAVf2003_read_internal_file(k.get(), d.get(), nullptr, 0, kHandleAll), 0);
            ASSERT_EQ(establish(k.get(), "(T20,I2)", f), 0);
            EXPECT_EQ(k->pad, 1);  // an internal file pads by default
            ASSERT_EQ(__TAVf2003_set_ioctx(k.get(), nullptr, 0, nullptr, 0, pad ? "YES" : "NO", pad ? 3 : 2,
                                           nullptr, 0, nullptr, 0, nullptr, 0),
                      0);
            std::string field;
            __TAVf2003_iostat = 0;
            EXPECT_EQ(take_field(k.get(), field), pad ? 0 : -2) << pad;
            EXPECT_EQ(__TAVf2003_iostat, pad ? 0 : -2);
            EXPECT_EQ(v.text(), "7777777777");
        }
    }
}

// ---- Child statements --------------------------------------------------------------

// A child READ starts in the parent's record at the parent's position and
// does not advance.
TEST(ChildRead, ContinuesTheParentsRecord) {
    for (form f : {form::text, form::edit_list}) {
        variable v(8, storage::guarded);
        std::memcpy(v.data(), "abcdefgh", 8);
        descriptor pd;
        __TAVf2003_scalar_ifilex(pd.get(), v.data(), 8, 10);
        context parent;
        ASSERT_EQ(__TAVf2003_read_internal_file(parent.get(), pd.get(), nullptr, 0, kHandleAll), 0);
        ASSERT_EQ(establish(parent.get(), "(A2,A2)", f), 0);
        std::string field;
        ASSERT_EQ(take_field(parent.get(), field), 0);
        ASSERT_EQ(field, "ab");

        descriptor cd;
        std::memcpy(cd.raw, pd.raw, sizeof cd.raw);
        cd->parent_ctx = parent.get();
        context child;
        ASSERT_EQ(__TAVf2003_read_internal_file(child.get(), cd.get(), nullptr, 0, kHandleAll), 0);
        EXPECT_EQ(child->record, v.data());
        EXPECT_EQ(child->pos, 2);
        EXPECT_EQ(child->tidemark, parent->tidemark);
        EXPECT_EQ(child->encoding, 0);
        EXPECT_EQ(child->advance, 0);
        EXPECT_EQ(child->record_end, 8);
        ASSERT_EQ(establish(child.get(), "(A3)", f), 0);
        ASSERT_EQ(take_field(child.get(), field), 0);
        EXPECT_EQ(field, "cde");
        EXPECT_EQ(child->pos, 5);
        EXPECT_EQ(parent->pos, 2);  // handed back by the end of the child statement, not here
        EXPECT_EQ(v.text(), "abcdefgh");
        EXPECT_TRUE(v.guards_intact());
    }
}

TEST(ChildRead, CarriesTheParentsWidth) {
    variable v(3 * 2, storage::guarded);
    store_text(v, 0, "pqr", 2);
    descriptor pd;
    __TAVf2003_scalar_ifilex(pd.get(), v.data(), 3, 21);
    context parent;
    ASSERT_EQ(__TAVf2003_read_internal_file(parent.get(), pd.get(), nullptr, 0, kHandleAll), 0);
    parent->pos = 1;
    descriptor cd;
    std::memcpy(cd.raw, pd.raw, sizeof cd.raw);
    cd->cdtype = 10;
    cd->parent_ctx = parent.get();
    context child;
    ASSERT_EQ(__TAVf2003_read_internal_file(child.get(), cd.get(), nullptr, 0, kHandleAll), 0);
    EXPECT_EQ(child->encoding, 11);
    ASSERT_EQ(establish(child.get(), "(A2)", form::text), 0);
    std::string field;
    ASSERT_EQ(take_field(child.get(), field), 0);
    EXPECT_EQ(field, "qr");
}

}  // namespace
