// Internal-file descriptors: what the two set-up routines store, the record
// cursor of an array file in array element order for any rank and strides,
// the character kinds, and the blank fill of a record.
#include "io/ifile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ifile_harness.h"
#include "korvo/io.h"

namespace {

using namespace korvo_ifile_test;

// Checks internal-file descriptors from set-up to use. The set-up routines turn a variable or a
// caller's array words into a descriptor, and step_to_next_record then moves the subscripts kept
// in it and hands back byte steps. Further tests cover descriptors without a record, the path from
// kind code to encoding to character width, and the fatal report for a bad kind when a statement
// starts. The last ones call the blank fill directly on a context whose record, capacity and
// encoding they set by hand.
TEST(IfileSetup, ScalarIsOneRecordWithoutParent) {
    descriptor d;
    // A new descriptor is all zero, so stale values go in first; otherwise the null parent and
    // zero rank below would prove nothing.
    d->parent_ctx = reinterpret_cast<io_context *>(0x1234);
    d->rank = 5;
    char var[7];
    __TAVf2003_scalar_ifilex(d.get(), var, 7, 0x117);  // kind stored in 8 bits
    EXPECT_EQ(d->record_addr, var);
    EXPECT_EQ(d->parent_ctx, nullptr);
    EXPECT_EQ(d->record_len, 7);
    EXPECT_EQ(d->cdtype, 0x17);
    EXPECT_EQ(d->rank, 0);
}

TEST(IfileSetup, ArrayReadsExtentAndStrideWordsOnly) {
    descriptor d;
    for (int i = 0; i < 3; ++i) d->dim[i].index = 99;
    char var[64];
    // The words come out as base, 4, -7, then 2, 4, -9, then 3, -8, -9, then 2, 24, -9. The -7 and
    // -9 fill the unused words and must not turn up in any field. The base is the address of the
    // first element, which need not be the lowest one when a stride is negative.
    const auto words = array_words(var + 40, 4, {2, 3, 2}, {4, -8, 24});
    __TAVf2003_array_ifilex(d.get(), 3, words.data(), 22);
    EXPECT_EQ(d->record_addr, var + 40);
    EXPECT_EQ(d->parent_ctx, nullptr);
    EXPECT_EQ(d->record_len, 4);
    EXPECT_EQ(d->cdtype, 22);
    EXPECT_EQ(d->rank, 3);
    const int64_t extents[] = {2, 3, 2}, strides[] = {4, -8, 24};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d->dim[i].extent, extents[i]) << i;
        EXPECT_EQ(d->dim[i].stride, strides[i]) << i;
        EXPECT_EQ(d->dim[i].index, 0) << i;
    }
}

// Extents and strides run in parallel, one pair per dimension; strides are in bytes and may be
// negative.
struct shape_case {
    const char *name;
    std::vector<int64_t> extents;
    std::vector<int64_t> strides;
};

class RecordCursor : public ::testing::TestWithParam<shape_case> {};

// Stepping from the first record visits every element exactly in array
// element order, then reports the end and leaves the cursor alone.
TEST_P(RecordCursor, VisitsElementsInArrayElementOrder) {
    const shape_case &c = GetParam();
    descriptor d;
    // Only the address is used: the test adds up offsets as integers and reads no element, so the
    // strides may lead anywhere.
    char base;
    const auto words = array_words(&base, 1, c.extents, c.strides);
    __TAVf2003_array_ifilex(d.get(), static_cast<int32_t>(c.extents.size()), words.data(), 10);
    const auto expected = element_offsets(c.extents, c.strides);
    int64_t at = 0;
    std::vector<int64_t> visited{at};
    int64_t step = 0;
    while (korvo::io::step_to_next_record(d.get(), step)) {
        // Each step is relative to the record just left, not to the first one. In s2x3x2_mixed the
        // sixth element lies at 28 and the seventh at -48, so that step is -76.
        at += step;
        visited.push_back(at);
        // Stops the loop at the first surplus record, should the cursor never report its end.
        ASSERT_LE(visited.size(), expected.size());
    }
    EXPECT_EQ(visited, expected);
    std::vector<int64_t> last;
    for (int i = 0; i < d->rank; ++i) last.push_back(d->dim[i].index);
    // A marker value shows whether a failing call writes to step. The loop has already met the end
    // once, so this also checks that asking again gives the same answer.
    step = 12345;
    EXPECT_FALSE(korvo::io::step_to_next_record(d.get(), step));
    EXPECT_EQ(step, 12345);
    for (int i = 0; i < d->rank; ++i) EXPECT_EQ(d->dim[i].index, last[static_cast<size_t>(i)]);
}

// Dimensions of extent 1 must be carried over without their stride being used, hence the
// conspicuous 100 and 1000 in rank7. That shape has 48 elements and fills the seven dimensions a
// test descriptor has room for.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RecordCursor,
    ::testing::Values(shape_case{"vector", {5}, {3}}, shape_case{"vector_down", {4}, {-2}},
                      shape_case{"one_element", {1}, {8}}, shape_case{"s2x2", {2, 2}, {3, 6}},
                      shape_case{"s2x2_every_other", {2, 2}, {6, 12}},
                      shape_case{"s2x2_down", {2, 2}, {-3, -6}}, shape_case{"s2x3x2", {2, 3, 2}, {4, 8, 24}},
                      shape_case{"s2x3x2_mixed", {2, 3, 2}, {-4, 16, -48}},
                      shape_case{"s2x3x2_transposed", {2, 3, 2}, {24, 4, 12}},
                      shape_case{"ones_between", {1, 3, 1, 2}, {5, 7, 11, 13}},
                      shape_case{"rank7", {2, 1, 3, 2, 1, 2, 2}, {1, 100, 2, -6, 1000, 12, -24}}),
    [](const auto &info) { return std::string(info.param.name); });

// The parameterised tests register as Shapes/RecordCursor, so this plain suite of the same name
// stays separate and uses no fixture.
TEST(RecordCursor, ScalarHasNoNextRecord) {
    descriptor d;
    char var[3];
    __TAVf2003_scalar_ifilex(d.get(), var, 3, 10);
    int64_t step = 0;
    EXPECT_FALSE(korvo::io::step_to_next_record(d.get(), step));
}

TEST(RecordCursor, ZeroOrNegativeExtentMeansNoRecord) {
    // One extent of zero or less is enough, in whichever dimension it stands.
    for (const auto &extents : std::vector<std::vector<int64_t>>{{0}, {3, 0}, {2, 2, 0}, {-1, 4}}) {
        descriptor d;
        char base;
        const auto words = array_words(&base, 1, extents, std::vector<int64_t>(extents.size(), 1));
        __TAVf2003_array_ifilex(d.get(), static_cast<int32_t>(extents.size()), words.data(), 10);
        EXPECT_TRUE(korvo::io::has_no_record(d.get())) << extents.size();
    }
    descriptor d;
    char var[1];
    // Length 0 is not the same as no record: an empty scalar still has one record, of no
    // characters.
    __TAVf2003_scalar_ifilex(d.get(), var, 0, 10);
    EXPECT_FALSE(korvo::io::has_no_record(d.get()));  // a scalar always has its record
}

TEST(IfileKinds, KindCodeSelectsEncoding) {
    struct {
        uint8_t cdtype;
        int32_t encoding;
        int width;
    } const cases[] = {{10, 0, 1}, {21, 11, 2}, {22, 10, 2}, {23, 9, 4}};
    for (const auto &c : cases) {
        // The kind is widened to int for the message because a uint8_t would print as a character.
        EXPECT_EQ(korvo::io::encoding_of_kind(c.cdtype), c.encoding) << int{c.cdtype};
        EXPECT_EQ(korvo::format::char_width(c.encoding), c.width) << int{c.cdtype};
    }
}

// The whole report on standard error.
constexpr const char *kInvalidKindReport =
    "^Runtime Error: Invalid cdtype of internal file\nProgram terminated by fatal error\n$";

TEST(IfileKindsDeathTest, InvalidKindStopsTheProgram) {
    // These are the ends of the eight-bit range and the neighbours of the valid codes 10 and 21 to
    // 23. Set-up runs outside the death checks and must accept them; the kind is judged when a
    // statement starts.
    for (int cdtype : {0, 11, 20, 24, 255}) {
        descriptor d;
        char var[4];
        __TAVf2003_scalar_ifilex(d.get(), var, 4, cdtype);
        context w, r;
        EXPECT_DEATH(__TAVf2003_write_ifile(w.get(), d.get(), nullptr, 0, 0), kInvalidKindReport) << cdtype;
        EXPECT_DEATH(__TAVf2003_read_internal_file(r.get(), d.get(), nullptr, 0, 0), kInvalidKindReport)
            << cdtype;
    }
}

TEST(IfileKindsDeathTest, InvalidKindOfEmptyArrayStopsToo) {
    descriptor d;
    char base;
    const auto words = array_words(&base, 1, {0}, {1});
    __TAVf2003_array_ifilex(d.get(), 1, words.data(), 11);
    context w;
    // The pattern covers the whole report, so a condition raised for the missing record instead of
    // the kind would not match.
    EXPECT_DEATH(__TAVf2003_write_ifile(w.get(), d.get(), nullptr, 0, 0), kInvalidKindReport);
}

// Both capacity and from count characters, not bytes.
struct fill_case {
    int32_t encoding;
    int64_t capacity;
    int64_t from;
};

// Blanks from `from` to the end of the record in the record's width; nothing
// outside it, nothing at all when `from` is at or past the end.
TEST(BlankFill, FillsToRecordEndOnly) {
    // The starts 9 and 7 lie beyond their records, and -1 must blank all four characters without
    // touching the bytes before them.
    const fill_case cases[] = {{0, 6, 2},  {0, 6, 0},  {0, 6, 6}, {0, 6, 9}, {0, 0, 0},
                               {11, 5, 1}, {10, 5, 5}, {9, 4, 1}, {9, 4, 7}, {0, 4, -1}};
    for (storage s : {storage::exact, storage::guarded}) {
        for (const auto &c : cases) {
            const int width = korvo::format::char_width(c.encoding);
            variable v(static_cast<size_t>(c.capacity * width), s, 0x77);
            context k;
            k->record = v.data();
            k->capacity = c.capacity;
            k->encoding = c.encoding;
            korvo::io::fill_with_blanks(k.get(), c.from);
            for (int64_t p = 0; p < c.capacity; ++p) {
                const uint32_t u = v.unit(static_cast<size_t>(p * width), width);
                const uint32_t untouched = width == 1 ? 0x77u : width == 2 ? 0x7777u : 0x77777777u;
                // With encoding 11, capacity 5 and from 1, character 0 keeps 0x7777 and characters
                // 1 to 4 become 0x0020. A fill by single bytes would leave 0x2020 and fail here.
                EXPECT_EQ(u, p >= c.from ? 32u : untouched)
                    << storage_name(s) << " enc " << c.encoding << " from " << c.from << " at " << p;
            }
            EXPECT_TRUE(v.guards_intact()) << storage_name(s);
        }
    }
}

TEST(BlankFill, NullRecordIsLeftAlone) {
    context k;
    k->record = nullptr;
    // A capacity of 8 asks for eight blanks, so only the null record can keep the routine from
    // storing.
    k->capacity = 8;
    korvo::io::fill_with_blanks(k.get(), 0);  // must not store anywhere
    SUCCEED();
}

}  // namespace
