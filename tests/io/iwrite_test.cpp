// Formatted WRITE on internal files, end to end: format establishment and
// the item entry points store straight into the variable, records follow
// array element order, records are blank-filled, and nothing is ever stored
// outside the variable.
#include "io/iwrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "ifile_harness.h"
#include "iwrite_statement.h"
#include "korvo/conditions.h"

namespace {

using namespace korvo_ifile_test;

// ---- The statement set-up ---------------------------------------------------

TEST(WriteSetup, BindsTheFirstRecord) {
    // Pairs a descriptor kind code with the encoding the set-up must put in the context. Kinds 21
    // and 22 are both two bytes wide in this file's other tables yet expect 11 and 10, so the
    // encoding cannot be worked out from the width alone.
    struct {
        int cdtype;
        int32_t encoding;
    } const kinds[] = {{10, 0}, {21, 11}, {22, 10}, {23, 9}};
    for (const auto &k : kinds) {
        char var[40];
        descriptor d;
        __TAVf2003_scalar_ifilex(d.get(), var, 9, k.cdtype);
        context c;
        // A non-zero pattern over the whole context makes a field the set-up forgets show up; on
        // zeroed memory the checks for position 0 and encoding 0 could pass by accident.
        std::memset(&c.ctx, 0x5A, sizeof c.ctx);
        char msg[8];
        EXPECT_EQ(__TAVf2003_write_ifile_line("a.f90", 33, c.get(), d.get(), msg, 8, KORVO_COND_ERR), 0);
        expect_statement_start(c.ctx, "a.f90", 33, d.get(), msg, 8, KORVO_COND_ERR);
        EXPECT_EQ(c->record, var);
        EXPECT_EQ(c->pos, 0);
        // -1 lies before any position in the record, so a statement that has not moved yet differs
        // from one whose furthest point is position 0.
        EXPECT_EQ(c->tidemark, -1);
        EXPECT_EQ(c->capacity, 9);
        EXPECT_EQ(c->encoding, k.encoding);
        EXPECT_EQ(c->overflow_cb, &korvo::io::write_internal_file_buffer_overflow);
        EXPECT_EQ(c->record_cb, &korvo::io::write_internal_file_buffer_output);
    }
}

TEST(WriteSetup, WithoutLocationGivesNoFileAndLineZero) {
    char var[4];
    descriptor d;
    __TAVf2003_scalar_ifilex(d.get(), var, 4, 10);
    context c;
    // Planted values: the entry point without a location has to overwrite both fields, not merely
    // leave them alone, or a reused context would report the place of an earlier statement.
    c->source_file = "stale";
    c->source_line = 9;
    EXPECT_EQ(__TAVf2003_write_ifile(c.get(), d.get(), nullptr, 0, 0), 0);
    EXPECT_EQ(c->source_file, nullptr);
    EXPECT_EQ(c->source_line, 0);
    EXPECT_EQ(c->iomsg, nullptr);
}

// A statement always starts at the first record, whatever the cursor holds.
TEST(WriteSetup, StartsAtFirstRecordWhateverTheCursor) {
    char var[12];
    descriptor d;
    const auto words = array_words(var, 3, {4}, {3});
    __TAVf2003_array_ifilex(d.get(), 1, words.data(), 10);
    // The index counts from 0, so 2 stands for the third record at var + 6; the set-up must still
    // bind var.
    d->dim[0].index = 2;
    context c;
    ASSERT_EQ(__TAVf2003_write_ifile(c.get(), d.get(), nullptr, 0, 0), 0);
    EXPECT_EQ(c->record, var);
}

// ---- Scalars, end to end ----------------------------------------------------

struct scalar_case {
    // Both the declared length of the variable and the number of characters of storage given to
    // it; 0 is a legal length and is covered.
    int64_t len;
    std::string fmt;
    std::vector<item> items;
    // The first non-zero code from any step of the statement: 100 when the current record is full,
    // 101 when another record is needed and there is none.
    int32_t rc;
    std::string expected;  // the variable afterwards
};

// The full text is compared in failing cases too, so these show how far a statement gets. "(A/A)"
// blank-fills the only record before the slash finds no second one: "x    " and 101. In "(I3)" the
// second item reverts to the start of the format, which needs a new record. -5 under I3.3 needs a
// sign and three digits, four characters in a width of three, hence "***". TL5 from position 3
// stops at 0, so "z" replaces "a". "(A,3X)" in four characters fills two blanks and then fails
// with 100, because the move ends at 5.
const scalar_case kScalarCases[] = {
    {5, "(A)", {A("AB")}, 0, "AB   "},
    {5, "(A)", {A("ABCDEF")}, 100, "ABCDE"},
    {5, "(A/A)", {A("x"), A("y")}, 101, "x    "},
    {6, "(I3)", {I(7), I(8)}, 101, "  7   "},
    {8, "(I3,L2)", {I(42), L(1)}, 0, " 42 T   "},
    {4, "(L4)", {L(0)}, 0, "   F"},
    {10, "(I2,3X,I2)", {I(1), I(2)}, 0, " 1    2   "},
    {6, "(I4)", {I(123456)}, 0, "****  "},
    {6, "(I3.3,I3)", {I(-5), I(-12)}, 0, "***-12"},
    {8, "(A5,T2,A1)", {A("abcde"), A("z")}, 0, "azcde   "},
    {8, "(A3,TL2,A1)", {A("abc"), A("z")}, 0, "azc     "},
    {8, "(A3,TL5,A1)", {A("abc"), A("z")}, 0, "zbc     "},
    {3, "('ab')", {}, 0, "ab "},
    {3, "('abcd')", {}, 100, "abc"},
    {6, "(A,3X)", {A("ab")}, 0, "ab    "},
    {4, "(A,3X)", {A("ab")}, 100, "ab  "},
    {3, "(I5)", {I(1)}, 100, "   "},
    {0, "(A)", {A("x")}, 100, ""},
    {0, "(I2)", {}, 0, ""},
    {7, "(I3,:,I3)", {I(1)}, 0, "  1    "},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// scalar_case; without it a failure would print the parameter as raw bytes.
void PrintTo(const scalar_case &c, std::ostream *os) { *os << "CHARACTER(" << c.len << ") " << c.fmt; }

class ScalarWrite : public ::testing::TestWithParam<std::tuple<scalar_case, form, storage>> {};

// Runs one case as a complete statement and checks code, contents and guards. When an item fails,
// write_statement returns without calling the end entry point, so the text then shows only what
// was stored up to the failure, with no final blank fill.
TEST_P(ScalarWrite, StoresIntoTheVariable) {
    const auto &[c, f, s] = GetParam();
    variable v(static_cast<size_t>(c.len), s);
    descriptor d;
    __TAVf2003_scalar_ifilex(d.get(), v.data(), c.len, 10);
    context k;
    EXPECT_EQ(write_statement(k.get(), d.get(), c.fmt, f, c.items), c.rc) << c.fmt;
    EXPECT_EQ(v.text(), c.expected) << c.fmt;
    EXPECT_TRUE(v.guards_intact()) << c.fmt;
}

// Each case runs four times, for both ways of establishing the format and both storage modes; the
// expected code and text are the same in all four.
INSTANTIATE_TEST_SUITE_P(Cases, ScalarWrite,
                         ::testing::Combine(::testing::ValuesIn(kScalarCases),
                                            ::testing::Values(form::text, form::edit_list),
                                            ::testing::Values(storage::exact, storage::guarded)),
                         [](const auto &info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the format text cannot be used; the index keeps the names
                             // unique.
                             return std::to_string(info.index) + "_" + form_name(std::get<1>(info.param)) +
                                    "_" + storage_name(std::get<2>(info.param));
                         });

// ---- Arrays, end to end ---------------------------------------------------------

// CHARACTER(3) of shape (2,2): records in the order (1,1), (2,1), (1,2),
// (2,2); a fifth record overflows the file.
TEST(ArrayWrite, Shape2x2InArrayElementOrder) {
    for (storage s : {storage::exact, storage::guarded}) {
        for (form f : {form::text, form::edit_list}) {
            variable v(12, s);
            descriptor d;
            // Strides are in bytes. Counting subscripts from 0, element (i,j) starts at 3i + 6j,
            // so the four records lie at 0, 3, 6 and 9 and fill the 12 characters without gaps.
            const auto words = array_words(v.data(), 3, {2, 2}, {3, 6});
            __TAVf2003_array_ifilex(d.get(), 2, words.data(), 10);
            context k;
            EXPECT_EQ(write_statement(k.get(), d.get(), "(A/A/A/A)", f, {A("a"), A("bb"), A("c"), A("ddd")}),
                      0);
            EXPECT_EQ(v.text(), "a  bb c  ddd");
            context k5;
            // Binds the descriptor afresh after the first statement has stepped through it. The
            // old text stays in the variable, so the shorter records must also blank out what was
            // there, such as "ddd" becoming "4  ".
            __TAVf2003_array_ifilex(d.get(), 2, words.data(), 10);
            EXPECT_EQ(write_statement(k5.get(), d.get(), "(A/A/A/A/A)", f,
                                      {A("1"), A("2"), A("3"), A("4"), A("5")}),
                      101);
            // The fourth slash ends and fills record four before it fails to find a fifth, so the
            // four complete records remain although the statement returns 101.
            EXPECT_EQ(v.text(), "1  2  3  4  ");
            EXPECT_TRUE(v.guards_intact());
        }
    }
}

TEST(ArrayWrite, SlashBlankFillsTheWholeRecord) {
    for (storage s : {storage::exact, storage::guarded}) {
        variable v(12, s);
        descriptor d;
        const auto words = array_words(v.data(), 6, {2}, {6});
        __TAVf2003_array_ifilex(d.get(), 1, words.data(), 10);
        context k;
        EXPECT_EQ(write_statement(k.get(), d.get(), "(A,/,A)", form::text, {A("ab"), A("c")}), 0);
        // The slash fills positions 2 to 5 of the first record; the end of the statement does the
        // same for positions 1 to 5 of the second.
        EXPECT_EQ(v.text(), "ab    c     ");
        EXPECT_TRUE(v.guards_intact());
    }
}

// Records after the current one are left as they were.
TEST(ArrayWrite, EndFillsOnlyTheCurrentRecord) {
    variable v(9, storage::guarded);
    descriptor d;
    const auto words = array_words(v.data(), 3, {3}, {3});
    __TAVf2003_array_ifilex(d.get(), 1, words.data(), 10);
    context k;
    EXPECT_EQ(write_statement(k.get(), d.get(), "(A/A)", form::text, {A("a"), A("b")}), 0);
    // The dots are the variable's initial contents, which shows that the third record was never
    // reached.
    EXPECT_EQ(v.text(), "a  b  ...");
    EXPECT_TRUE(v.guards_intact());
}

// Extents and strides run in parallel, first dimension first, and must have the same length.
struct layout_case {
    const char *name;
    std::vector<int64_t> extents;
    std::vector<int64_t> strides;  // in characters; scaled to bytes by the kind's width
};

// Strides may be negative, leave gaps or be out of size order, but elements must not overlap,
// since the test expects each one to keep its own number. In v2x3x2_spread the element offsets run
// 0, 14, 2, 16, 4, 18, then -6, 8, -4, 10, -2, 12, so a writer that merely walked upwards through
// memory would fail; characters 6 and 7 belong to no element.
const layout_case kLayouts[] = {
    {"v2x2", {2, 2}, {2, 4}},
    {"v2x2_every_other", {2, 2}, {4, 8}},
    {"v2x2_down", {2, 2}, {-2, -4}},
    {"v2x3x2", {2, 3, 2}, {2, 4, 12}},
    {"v2x3x2_every_other", {2, 3, 2}, {4, 8, 24}},
    {"v2x3x2_down", {2, 3, 2}, {-2, -4, -12}},
    {"v2x3x2_mixed", {2, 3, 2}, {2, -8, 24}},
    {"v2x3x2_spread", {2, 3, 2}, {14, 2, -6}},
};

// The width in bytes must match the kind code, because the test scales strides and locates
// characters with it while the library sees only the code.
struct kind_case {
    int cdtype;
    int width;
};

// Twelve integers under (I2), one record each through format reversion:
// element n in array element order receives n, elements hold two characters
// in the kind's width, and bytes between elements stay untouched.  A further
// item finds no record left (101).
void PrintTo(const layout_case &c, std::ostream *os) { *os << c.name; }
void PrintTo(const kind_case &c, std::ostream *os) { *os << "kind " << c.cdtype; }

class ArrayLayouts : public ::testing::TestWithParam<std::tuple<layout_case, kind_case, storage>> {};

TEST_P(ArrayLayouts, RecordsFollowArrayElementOrder) {
    const auto &[lay, kind, s] = GetParam();
    const int64_t w = kind.width;
    std::vector<int64_t> strides;
    for (int64_t st : lay.strides) strides.push_back(st * w);
    // One byte offset per element, relative to the first element and in array element order; the
    // checks below rely on offsets[n] being where record n goes.
    const auto offsets = element_offsets(lay.extents, strides);
    const int64_t lo = *std::min_element(offsets.begin(), offsets.end());
    // One past the last byte of the highest element, which is two characters wide. For v2x2_down
    // in kind 23 the offsets are 0, -8, -16 and -24, so lo is -24, hi is 8 and the variable takes
    // 32 bytes.
    const int64_t hi = *std::max_element(offsets.begin(), offsets.end()) + 2 * w;
    variable v(static_cast<size_t>(hi - lo), s);
    // With negative strides the first element is not at the lowest address. Subtracting lo puts
    // the lowest element at the start of the storage; in the example above, first is 24 bytes in.
    char *first = v.data() - lo;
    descriptor d;
    const auto words = array_words(first, 2, lay.extents, strides);
    for (form f : {form::text, form::edit_list}) {
        // Resets the bytes for each form, so that output from the text pass cannot satisfy the
        // edit list pass and untouched gaps can be recognised.
        std::memset(v.data(), '.', v.size());
        __TAVf2003_array_ifilex(d.get(), static_cast<int32_t>(lay.extents.size()), words.data(), kind.cdtype);
        context k;
        std::vector<item> items;
        // One item per element, numbered from 1: 4 for a 2x2 layout and 12 for 2x3x2. The format
        // holds a single I2, so each further item reverts and moves to the next record.
        for (size_t n = 1; n <= offsets.size(); ++n) items.push_back(I(static_cast<int64_t>(n)));
        ASSERT_EQ(write_statement(k.get(), d.get(), "(I2)", f, items), 0) << form_name(f);
        // Marks the bytes that belong to some element; the rest are the gaps that must still hold
        // dots.
        std::vector<bool> owned(v.size(), false);
        for (size_t n = 0; n < offsets.size(); ++n) {
            // The I2 field for n + 1, right-justified: n = 8 gives " 9" and n = 9 gives "10". This
            // holds for values up to 99.
            const char want[2] = {n + 1 < 10 ? ' ' : static_cast<char>('0' + (n + 1) / 10),
                                  static_cast<char>('0' + (n + 1) % 10)};
            const auto at = static_cast<size_t>(offsets[n] - lo);
            for (size_t ch = 0; ch < 2; ++ch) {
                // Compares a whole unit of the kind's width, so wrong upper bytes in a wide
                // character fail as well as a wrong digit.
                EXPECT_EQ(v.unit(at + ch * static_cast<size_t>(w), kind.width),
                          static_cast<uint32_t>(want[ch]))
                    << form_name(f) << " element " << n;
                for (int64_t b = 0; b < w; ++b)
                    owned[at + ch * static_cast<size_t>(w) + static_cast<size_t>(b)] = true;
            }
        }
        for (size_t b = 0; b < v.size(); ++b)
            if (!owned[b]) {
                // Fails if a record's blank fill or a wide store runs past its element into the
                // space before the next one.
                EXPECT_EQ(v.data()[b], '.') << "byte " << b;
            }
        // One item more than there are records.
        __TAVf2003_array_ifilex(d.get(), static_cast<int32_t>(lay.extents.size()), words.data(), kind.cdtype);
        context k2;
        // 99 fits I2, so the failure can only come from the missing record, not from the field
        // width.
        items.push_back(I(99));
        EXPECT_EQ(write_statement(k2.get(), d.get(), "(I2)", f, items), 101);
        EXPECT_TRUE(v.guards_intact());
    }
}

// Crosses the layouts with all four kinds; 21 and 22 share a width but go through the library
// under different codes.
INSTANTIATE_TEST_SUITE_P(Layouts, ArrayLayouts,
                         ::testing::Combine(::testing::ValuesIn(kLayouts),
                                            ::testing::Values(kind_case{10, 1}, kind_case{21, 2},
                                                              kind_case{22, 2}, kind_case{23, 4}),
                                            ::testing::Values(storage::exact, storage::guarded)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_kind" +
                                    std::to_string(std::get<1>(info.param).cdtype) + "_" +
                                    storage_name(std::get<2>(info.param));
                         });

// ---- Wide kinds -------------------------------------------------------------------

// Characters are sign-extended to the unit width; blanks are 32 in it.
TEST(WideWrite, UnitsAndBlanksInTheKindsWidth) {
    for (const kind_case kind : {kind_case{21, 2}, kind_case{22, 2}, kind_case{23, 4}}) {
        for (storage s : {storage::exact, storage::guarded}) {
            variable v(static_cast<size_t>(6 * kind.width), s);
            descriptor d;
            // The length counts characters, not bytes: 6 here, although the storage is 6 times the
            // width.
            __TAVf2003_scalar_ifilex(d.get(), v.data(), 6, kind.cdtype);
            context k;
            // A zero-extends its bytes; a character string sign-extends.
            EXPECT_EQ(write_statement(k.get(), d.get(), "(A,'\xE9',L2)", form::text, {A("\xE9z"), L(1)}), 0);
            // The byte E9 read as a signed char is -23, which becomes FFE9 in 16 bits and FFFFFFE9
            // in 32. The same byte written as an item under A stays 00E9 or 000000E9.
            const uint32_t e9 = kind.width == 2 ? 0xFFE9u : 0xFFFFFFE9u;
            // A without a width takes both characters of the item, the literal adds one, L2 gives
            // a blank and T, and the sixth unit is the blank fill at the end of the statement.
            const uint32_t want[] = {0xE9u, 'z', e9, ' ', 'T', ' '};
            for (size_t p = 0; p < 6; ++p)
                EXPECT_EQ(v.unit(p * static_cast<size_t>(kind.width), kind.width), want[p])
                    << kind.cdtype << " " << p;
            context k2;
            // Seven characters do not fit in six. The guards are checked after this statement so
            // that an overrun by one wide unit would be noticed.
            EXPECT_EQ(write_statement(k2.get(), d.get(), "(I7)", form::text, {I(5)}), 100);
            EXPECT_TRUE(v.guards_intact());
        }
    }
}

// ---- Arrays without elements --------------------------------------------------

// An array with a zero extent has no record: the set-up binds none, the
// first character stored or the first record ended overflows the file, and
// the end of the statement stores nothing, not even at the base address.
TEST(EmptyArrayWrite, HasNoRecord) {
    struct {
        std::string fmt;
        std::vector<item> items;
        int32_t rc;
    } const cases[] = {
        {"(A)", {A("x")}, 101}, {"(I2)", {I(3)}, 101}, {"('ab')", {}, 101},
        {"(/)", {}, 101},       {"(I2)", {}, 0},       {"(2X)", {}, 101},  // the move is filled at the end
    };
    // A single zero extent in any dimension leaves the array without elements, so it is tried
    // alone, last and first among non-zero ones.
    for (const auto &extents : std::vector<std::vector<int64_t>>{{0}, {2, 0}, {0, 3, 2}}) {
        for (const auto &c : cases) {
            for (form f : {form::text, form::edit_list}) {
                variable v(8, storage::guarded);  // memory at the base address that must stay untouched
                descriptor d;
                // The strides play no part when there are no elements; they only have to match the
                // number of extents.
                const auto words = array_words(v.data(), 4, extents, std::vector<int64_t>(extents.size(), 4));
                __TAVf2003_array_ifilex(d.get(), static_cast<int32_t>(extents.size()), words.data(), 10);
                context k;
                // The set-up is called on its own instead of through write_statement, so that the
                // context can be inspected before the body runs.
                ASSERT_EQ(__TAVf2003_write_ifile(k.get(), d.get(), nullptr, 0, kHandleAll), 0);
                EXPECT_EQ(k->record, nullptr);
                EXPECT_EQ(k->capacity, 0);
                EXPECT_EQ(write_body(k.get(), c.fmt, f, c.items), c.rc) << c.fmt;
                // The body has by now either ended the statement or abandoned it. Ending it again
                // must still return 0 and store nothing, even after a 101.
                EXPECT_EQ(__TAVf2003_end_write_ifile(k.get()), 0);
                EXPECT_EQ(v.text(), "........") << c.fmt;
                EXPECT_TRUE(v.guards_intact());
            }
        }
    }
}

// ---- The callbacks ---------------------------------------------------------------

TEST(WriteCallbacks, OverflowIsRecordOrFileOverflow) {
    char var[4];
    descriptor d;
    __TAVf2003_scalar_ifilex(d.get(), var, 4, 10);
    context k;
    __TAVf2003_write_ifile(k.get(), d.get(), nullptr, 0, KORVO_COND_ERR);
    // Position equal to the capacity means the record is full. While a record is bound, the
    // callback reports this as 100.
    k->pos = 4;
    EXPECT_EQ(korvo::io::write_internal_file_buffer_overflow(k.get()), 100);
    // The condition is also left in the global status, not just returned.
    EXPECT_EQ(__TAVf2003_iostat, 100);
    // Without a record the same callback reports the end of the file, 101, whatever the position;
    // the record callback gives the same code.
    k->record = nullptr;
    EXPECT_EQ(korvo::io::write_internal_file_buffer_overflow(k.get()), 101);
    EXPECT_EQ(k->record_cb(k.get()), 101);
}

// A position at or past the record's length (left by a statement that
// failed part-way) makes the blank fills store nothing.
TEST(WriteCallbacks, FillsFromPastTheRecordStoreNothing) {
    for (storage s : {storage::exact, storage::guarded}) {
        // The record length is 4, so these are the first position past the end, the next one and
        // one far beyond, where a fill length of capacity minus position would be zero or
        // negative.
        for (int64_t pos : {4, 5, 1000}) {
            variable v(8, s);
            descriptor d;
            const auto words = array_words(v.data(), 4, {2}, {4});
            __TAVf2003_array_ifilex(d.get(), 1, words.data(), 10);
            context k;
            __TAVf2003_write_ifile(k.get(), d.get(), nullptr, 0, kHandleAll);
            k->pos = pos;
            // The furthest point lies past the record as well, so neither value gives the end of
            // the statement a valid stretch to fill.
            k->tidemark = pos + 3;
            EXPECT_EQ(__TAVf2003_end_write_ifile(k.get()), 0);
            EXPECT_EQ(v.text(), "........");
            EXPECT_EQ(k->record_cb(k.get()), 0);  // to the second record, nothing filled
            EXPECT_EQ(v.text(), "........");
            // Stepping still works from such a position: the second record begins 4 bytes on, and
            // the position goes back to 0.
            EXPECT_EQ(k->record, v.data() + 4);
            EXPECT_EQ(k->pos, 0);
            // Repeats the check on the last record, where the callback has no record to move to
            // and returns 101, again without filling.
            k->pos = pos;
            EXPECT_EQ(k->record_cb(k.get()), 101);
            EXPECT_EQ(v.text(), "........");
            EXPECT_TRUE(v.guards_intact());
        }
    }
}

// The descriptor's first-record address is not changed by stepping.
TEST(WriteCallbacks, SteppingMovesOnlyTheContext) {
    char var[6];
    descriptor d;
    // The first record is the highest in memory: the base is var + 4 and the stride is -2, so the
    // records lie at var + 4, var + 2 and var.
    const auto words = array_words(var + 4, 2, {3}, {-2});
    __TAVf2003_array_ifilex(d.get(), 1, words.data(), 10);
    context k;
    __TAVf2003_write_ifile(k.get(), d.get(), nullptr, 0, kHandleAll);
    EXPECT_EQ(k->record_cb(k.get()), 0);
    EXPECT_EQ(k->record, var + 2);
    // The base address has to survive stepping because a later set-up on the same descriptor
    // starts from the first record again; progress is kept in the dimension's index and in the
    // context.
    EXPECT_EQ(d->record_addr, var + 4);
    EXPECT_EQ(d->dim[0].index, 1);
}

// ---- Child statements -------------------------------------------------------------

// A child WRITE goes on in the parent's record from the parent's position and
// hands the position (and the furthest point reached) back at its end.
TEST(ChildWrite, ContinuesTheParentsRecord) {
    for (storage s : {storage::exact, storage::guarded}) {
        for (form f : {form::text, form::edit_list}) {
            variable v(10, s);
            descriptor pd;
            __TAVf2003_scalar_ifilex(pd.get(), v.data(), 10, 10);
            context parent;
            ASSERT_EQ(__TAVf2003_write_ifile(parent.get(), pd.get(), nullptr, 0, kHandleAll), 0);
            // Two items, one on each side of the child statement: the parent's format must stop
            // after the first A and resume at the second.
            const std::string pfmt = "(A,A)";
            const auto plen = static_cast<int64_t>(pfmt.size());
            ASSERT_EQ(f == form::text
                          ? __TAVf2003_establish_format(parent.get(), pfmt.data(), plen, 2)
                          : __TAVf2003_establish_format_internal(parent.get(), pfmt.data(), plen, 2),
                      0);
            ASSERT_EQ(write_item(parent.get(), A("ab"), f), 0);

            descriptor cd;
            // The child's descriptor is a byte copy of the parent's, and only the link to the
            // parent context differs. That link makes the set-up take over the parent's current
            // record and position instead of starting at the first record.
            std::memcpy(cd.raw, pd.raw, sizeof cd.raw);
            cd->parent_ctx = parent.get();
            context child;
            ASSERT_EQ(__TAVf2003_write_ifile(child.get(), cd.get(), nullptr, 0, kHandleAll), 0);
            EXPECT_EQ(child->record, v.data());
            EXPECT_EQ(child->pos, 2);
            EXPECT_EQ(child->capacity, 10);
            // "cd" goes to positions 2 and 3 and the dash to 4, so the child ends at position 5,
            // which its end entry point passes to the parent.
            EXPECT_EQ(write_body(child.get(), "(A,'-')", f, {A("cd")}), 0);
            EXPECT_EQ(parent->pos, 5);
            EXPECT_EQ(parent->tidemark, 5);
            EXPECT_EQ(v.text(), "abcd-.....");  // the child's end fills nothing

            // The child established its own format in its own context, so the parent's next item
            // still uses the parent's second A and lands at position 5.
            ASSERT_EQ(write_item(parent.get(), A("ef"), f), 0);
            EXPECT_EQ(__TAVf2003_end_write_ifile(parent.get()), 0);
            // Only the end of the parent's statement blank-fills, from position 7 to the end of
            // the record.
            EXPECT_EQ(v.text(), "abcd-ef   ");
            EXPECT_TRUE(v.guards_intact());
        }
    }
}

TEST(ChildWrite, CarriesTheParentsWidth) {
    // Four characters of four bytes each.
    variable v(4 * 4, storage::guarded);
    descriptor pd;
    __TAVf2003_scalar_ifilex(pd.get(), v.data(), 4, 23);
    context parent;
    __TAVf2003_write_ifile(parent.get(), pd.get(), nullptr, 0, kHandleAll);
    ASSERT_EQ(__TAVf2003_establish_format(parent.get(), "(A)", 3, 2), 0);
    descriptor cd;
    std::memcpy(cd.raw, pd.raw, sizeof cd.raw);
    cd->cdtype = 10;  // the parent's record decides the width
    cd->parent_ctx = parent.get();
    context child;
    __TAVf2003_write_ifile(child.get(), cd.get(), nullptr, 0, kHandleAll);
    // 9 is the encoding of kind 23, taken from the parent, not the 0 that kind 10 would give.
    EXPECT_EQ(child->encoding, 9);
    EXPECT_EQ(write_body(child.get(), "(I2)", form::text, {I(7)}), 0);
    // I2 turns 7 into a blank and the digit, so the digit is character 1 and begins at byte 4.
    EXPECT_EQ(v.unit(4, 4), static_cast<uint32_t>('7'));
    // Positions count characters whatever the width; the two characters took 8 bytes.
    EXPECT_EQ(parent->pos, 2);
    EXPECT_TRUE(v.guards_intact());
}

// Under a parent whose array has no elements the child has no record either.
TEST(ChildWrite, ParentWithoutRecord) {
    variable v(8, storage::guarded);
    descriptor pd;
    const auto words = array_words(v.data(), 4, {0}, {4});
    __TAVf2003_array_ifilex(pd.get(), 1, words.data(), 10);
    context parent;
    __TAVf2003_write_ifile(parent.get(), pd.get(), nullptr, 0, kHandleAll);
    descriptor cd;
    std::memcpy(cd.raw, pd.raw, sizeof cd.raw);
    cd->parent_ctx = parent.get();
    context child;
    __TAVf2003_write_ifile(child.get(), cd.get(), nullptr, 0, kHandleAll);
    EXPECT_EQ(child->record, nullptr);
    EXPECT_EQ(child->capacity, 0);
    // The set-up succeeds without a record; the first character stored is what fails, with the
    // same 101 as in a statement without a parent.
    EXPECT_EQ(write_body(child.get(), "(A)", form::text, {A("x")}), 101);
    EXPECT_EQ(v.text(), "........");
    EXPECT_TRUE(v.guards_intact());
}

}  // namespace
