// A record buffer and I/O context for output conversion tests.
#ifndef KORVO_TESTS_FORMAT_WRITE_TEST_CONTEXT_H
#define KORVO_TESTS_FORMAT_WRITE_TEST_CONTEXT_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "format/context.h"
#include "korvo/records.h"

namespace korvo::test {

// Overflow routine that doubles a malloc'd buffer.
inline int32_t grow_record(io_context *ctx) {
    const int width = format::char_width(ctx->encoding);
    const int64_t grown = ctx->capacity == 0 ? 16 : 2 * ctx->capacity;
    ctx->record = static_cast<char *>(std::realloc(ctx->record, static_cast<size_t>(grown * width)));
    ctx->capacity = grown;
    return 0;
}

// Overflow routine of a buffer that cannot grow.
inline int32_t full_record(io_context *) { return 100; }

// An output statement on a record buffer of `capacity` characters, with
// errors handled so that condition codes come back as results.
struct test_record {
    io_context ctx{};

    explicit test_record(int64_t capacity = 64, int32_t encoding = 0, ioctx_callback overflow = grow_record) {
        ctx.encoding = encoding;
        ctx.capacity = capacity;
        ctx.record = static_cast<char *>(std::calloc(static_cast<size_t>(capacity == 0 ? 1 : capacity),
                                                     static_cast<size_t>(format::char_width(encoding))));
        ctx.overflow_cb = overflow;
        ctx.cond_flags = KORVO_COND_ERR;
        ctx.sign = 2;
        ctx.m = 1;
        ctx.d = -1;
        ctx.e = -1;
    }
    test_record(const test_record &) = delete;
    test_record &operator=(const test_record &) = delete;
    ~test_record() { std::free(ctx.record); }

    // The characters written so far (one-byte encodings).
    std::string text() const { return std::string(ctx.record, static_cast<size_t>(ctx.pos)); }

    // The code unit stored at position p (any encoding).
    uint32_t unit(int64_t p) const {
        const int width = format::char_width(ctx.encoding);
        uint32_t u = 0;
        std::memcpy(&u, ctx.record + p * width, static_cast<size_t>(width));
        return u;
    }

    void edit(int32_t w, int32_t m = 1) {
        ctx.w = w;
        ctx.m = m;
    }
};

}  // namespace korvo::test

#endif  // KORVO_TESTS_FORMAT_WRITE_TEST_CONTEXT_H
