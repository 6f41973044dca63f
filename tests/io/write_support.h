// Helpers of the WRITE tests: a formatted WRITE and READ statement on a
// unit as compiled code issues them, over a list of items of every kind.
#ifndef KORVO_TESTS_IO_WRITE_SUPPORT_H
#define KORVO_TESTS_IO_WRITE_SUPPORT_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "format/walk.h"
#include "korvo/format.h"
#include "unit_support.h"

namespace korvo::test {

// One item of an I/O list: integers of 8 bytes, reals of 4 and 8 bytes,
// logicals and character strings.
struct item {
    enum kind_t { I, R, D, L, A } kind;
    int64_t i = 0;
    double d = 0;
    std::string s;
};
inline item I(int64_t v) { return {item::I, v, 0, {}}; }
// Widening a float to double is exact, so the cast back in write_one yields the same float.
inline item R(float v) { return {item::R, 0, v, {}}; }
inline item D(double v) { return {item::D, 0, v, {}}; }
// Stored as exactly 1 or 0, the form read_one also produces, so a logical that was read back can
// be compared with ==.
inline item L(bool v) { return {item::L, v ? 1 : 0, 0, {}}; }
inline item A(std::string s) { return {item::A, 0, 0, std::move(s)}; }

// Reals are compared exactly, without a tolerance. After a round trip this holds only if the
// format shows enough digits: 2.5 survives F8.3, but 1.0/3.0 does not.
inline bool operator==(const item &a, const item &b) {
    return a.kind == b.kind && a.i == b.i && a.d == b.d && a.s == b.s;
}

struct statement_result {
    int32_t code;
    std::string iomsg;  // without trailing blanks; empty on success
};

inline int32_t write_one(io_context *ctx, const item &it) {
    using namespace korvo::format;
    switch (it.kind) {
        case item::I:
            return __TAVf2003_fmt_write_i4(ctx, it.i);
        case item::R:
            return __TAVf2003_fmt_write_r(ctx, static_cast<float>(it.d));
        case item::D:
            return __TAVf2003_fmt_write_d(ctx, it.d);
        case item::L:
            return __TAVf2003_fmt_write_l(ctx, static_cast<int32_t>(it.i));
        case item::A:
            // Characters take three calls where the other kinds take one: find the next data edit,
            // transfer under it, then step past it. A nonzero code from either of the first two
            // returns before the step.
            if (int32_t rc = next_data_edit(ctx, MODE_OUTPUT)) return rc;
            if (int32_t rc = __TAVf2003_format_A(ctx, it.s.data(), static_cast<int64_t>(it.s.size()))) return rc;
            return advance_edit(ctx, MODE_OUTPUT);
    }
    return -99;
}

// WRITE (unit, fmt [, ADVANCE=advance] [, POS=pos]) items, with IOSTAT=
// and IOMSG=.
inline statement_result write_statement(int64_t unit, const std::string &fmt, const std::vector<item> &items,
                                        const char *advance = nullptr, const int64_t *pos = nullptr) {
    io_context ctx{};
    char iomsg[200];
    // Reads iomsg only after a step has returned a nonzero code, so the buffer needs no initial
    // value and success reports an empty message.
    auto failed = [&](int32_t rc) { return statement_result{rc, trimmed(iomsg, sizeof iomsg)}; };
    // The steps run in a fixed order: begin the statement, set ADVANCE=, establish the format,
    // transfer the items, end the statement. The first nonzero code becomes the result, and the
    // remaining steps, the end call included, are skipped.
    if (int32_t rc = korvo_write_seq("w.f90", 7, &ctx, unit, pos, iomsg, sizeof iomsg, kHandleAll)) return failed(rc);
    if (advance != nullptr)
        if (int32_t rc = __TAVf2003_set_ioctx_advance(&ctx, advance, static_cast<int64_t>(std::strlen(advance))))
            return failed(rc);
    if (int32_t rc = __TAVf2003_establish_format(&ctx, fmt.data(), static_cast<int64_t>(fmt.size()), 2))
        return failed(rc);
    for (const item &it : items)
        if (int32_t rc = write_one(&ctx, it)) return failed(rc);
    // Ending the statement can fail as well, so its code is returned just like that of an item.
    if (int32_t rc = korvo_end_write_sequential(&ctx)) return failed(rc);
    return {0, {}};
}

// Reads into an item of the kind (and, for A, the length) of `like`.
inline int32_t read_one(io_context *ctx, const item &like, item &out) {
    using namespace korvo::format;
    // The copy sets the kind and, for A, the size of the buffer to fill: A("...") reads three
    // characters. It also brings the values of `like` along, so check the returned code before
    // comparing; an item whose read failed may still hold the expected value.
    out = like;
    switch (like.kind) {
        case item::I:
            return __TAVf2003_fmt_read_i4(ctx, &out.i);
        case item::R: {
            // The runtime stores a 4-byte real, so it goes through a float and is then widened
            // into the double field.
            float x = 0;
            int32_t rc = __TAVf2003_fmt_read_r(ctx, &x);
            out.d = x;
            return rc;
        }
        case item::D:
            return __TAVf2003_fmt_read_d(ctx, &out.d);
        case item::L: {
            int32_t v = 0;
            int32_t rc = __TAVf2003_fmt_read_l(ctx, &v);
            // Any nonzero logical becomes 1, matching what L() stores.
            out.i = v != 0 ? 1 : 0;
            return rc;
        }
        case item::A:
            if (int32_t rc = next_data_edit(ctx, MODE_INPUT)) return rc;
            if (int32_t rc = __TAVf2003_input_format_A(ctx, out.s.data(), static_cast<int64_t>(out.s.size())))
                return rc;
            return advance_edit(ctx, MODE_INPUT);
    }
    return -99;
}

// READ (unit, fmt [, ADVANCE=advance]) into items shaped like `like`.
inline statement_result read_statement(int64_t unit, const std::string &fmt, const std::vector<item> &like,
                                       std::vector<item> &got, const char *advance = nullptr,
                                       const int64_t *pos = nullptr) {
    io_context ctx{};
    char iomsg[200];
    // Earlier contents are dropped and the size is set before anything can fail, so after an error
    // the items beyond the failing one are empty. `got` must not be the same vector as `like`,
    // whose items would be wiped here.
    got.assign(like.size(), item{});
    auto failed = [&](int32_t rc) { return statement_result{rc, trimmed(iomsg, sizeof iomsg)}; };
    if (int32_t rc = __TAVf2003_read_seq4("r.f90", 8, &ctx, unit, pos, iomsg, sizeof iomsg, kHandleAll))
        return failed(rc);
    if (advance != nullptr)
        if (int32_t rc = __TAVf2003_set_ioctx_advance(&ctx, advance, static_cast<int64_t>(std::strlen(advance))))
            return failed(rc);
    if (int32_t rc = __TAVf2003_establish_format(&ctx, fmt.data(), static_cast<int64_t>(fmt.size()), 1))
        return failed(rc);
    // Items are read in list order, as each one takes the next data edit of the format.
    for (size_t k = 0; k < like.size(); ++k)
        if (int32_t rc = read_one(&ctx, like[k], got[k])) return failed(rc);
    if (int32_t rc = __TAVf2003_end_read_sequential(&ctx)) return failed(rc);
    return {0, {}};
}

}  // namespace korvo::test

#endif  // KORVO_TESTS_IO_WRITE_SUPPORT_H
