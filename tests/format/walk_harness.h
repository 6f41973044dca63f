// A statement for the format tests: an I/O context on a heap record buffer
// of exact size (so that AddressSanitizer sees every store past it), record
// and overflow routines that collect the records, and a minimal item writer
// that follows the item protocol of the entry points.
#ifndef KORVO_TESTS_FORMAT_WALK_HARNESS_H
#define KORVO_TESTS_FORMAT_WALK_HARNESS_H

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "format/context.h"
#include "format/walk.h"
#include "korvo/alloc.h"
#include "korvo/conditions.h"
#include "korvo/format.h"

namespace korvo_test {

struct statement;
inline statement *current = nullptr;

struct statement {
    io_context ctx{};
    std::vector<std::string> records;  // records ended so far (output) or read (input)
    std::vector<std::string> input;    // records still to read
    int32_t overflow_result = 0;       // a nonzero result refuses to grow
    int overflow_calls = 0;

    explicit statement(int64_t capacity = 8, bool handles_errors = true) {
        std::memset(&ctx, 0, sizeof ctx);
        ctx.capacity = capacity;
        ctx.record = static_cast<char *>(std::malloc(capacity > 0 ? capacity : 1));
        ctx.overflow_cb = &overflow;
        ctx.record_cb = &end_record;
        ctx.advance = 1;
        ctx.tidemark = -1;
        ctx.record_end = -1;
        ctx.cond_flags = handles_errors ? KORVO_COND_ERR | KORVO_COND_EOR | KORVO_COND_END : 0;
        current = this;
    }
    ~statement() {
        std::free(ctx.record);
        if (ctx.compiled_buf != nullptr) __TAVf2003_oDeAlloc(ctx.compiled_buf, ctx.compiled_cap);
        if (current == this) current = nullptr;
    }
    statement(const statement &) = delete;
    statement &operator=(const statement &) = delete;

    // Sets the encoding and sizes the buffer for its character width.
    void set_encoding(int32_t encoding) {
        ctx.encoding = encoding;
        std::free(ctx.record);
        int64_t bytes = ctx.capacity * korvo::format::char_width(encoding);
        ctx.record = static_cast<char *>(std::malloc(static_cast<size_t>(bytes > 0 ? bytes : 1)));
    }

    // Binds an input record: the buffer holds exactly its characters.
    void read_record(const std::string &text) {
        std::free(ctx.record);
        ctx.record = static_cast<char *>(std::malloc(text.empty() ? 1 : text.size()));
        std::memcpy(ctx.record, text.data(), text.size());
        ctx.capacity = ctx.record_end = static_cast<int64_t>(text.size());
        ctx.pos = 0;
        records.push_back(text);
    }

    // The record being built, as far as it is written.
    std::string current_record() const {
        int64_t n = ctx.pos > ctx.tidemark ? ctx.pos : ctx.tidemark;
        return std::string(ctx.record, static_cast<size_t>(n));
    }
    // Every record of an output statement, the last one included.
    std::vector<std::string> output() const {
        std::vector<std::string> all = records;
        all.push_back(current_record());
        return all;
    }

    static int32_t overflow(io_context *ctx) {
        statement *s = current;
        ++s->overflow_calls;
        if (s->overflow_result != 0) return s->overflow_result;
        if (ctx->tidemark < 0 && ctx->record_end >= 0) return __TAVf2003_ioerr(ctx, -2);  // input underflow
        int64_t cap = ctx->capacity > 0 ? 2 * ctx->capacity : 4;
        int width = korvo::format::char_width(ctx->encoding);
        char *grown = static_cast<char *>(std::malloc(static_cast<size_t>(cap * width)));
        std::memcpy(grown, ctx->record, static_cast<size_t>(ctx->capacity * width));
        std::free(ctx->record);
        ctx->record = grown;
        ctx->capacity = cap;
        return 0;
    }
    static int32_t end_record(io_context *ctx) {
        statement *s = current;
        if (ctx->tidemark < 0 && ctx->record_end >= 0) {  // input: the next record
            if (s->input.empty()) return __TAVf2003_ioerr(ctx, -1);
            std::string next = s->input.front();
            s->input.erase(s->input.begin());
            s->read_record(next);
            return 0;
        }
        s->records.emplace_back(ctx->record, static_cast<size_t>(ctx->pos));
        ctx->pos = 0;
        return 0;
    }
};

// A heap copy of exactly the format's characters.
struct exact_copy {
    char *p;
    int64_t len;
    explicit exact_copy(const std::string &s)
        : p(static_cast<char *>(std::malloc(s.size() + 1))), len(static_cast<int64_t>(s.size())) {
        std::memcpy(p, s.data(), s.size());
    }
    ~exact_copy() { std::free(p); }
    exact_copy(const exact_copy &) = delete;
    exact_copy &operator=(const exact_copy &) = delete;
};

// The class of the current edit, as a letter, for either form.
inline char current_letter(const io_context *ctx) {
    if (ctx->compiled == 0) return ctx->edit_code;
    switch (korvo::format::edit_class(static_cast<uint8_t>(ctx->edit_code))) {
        case 48:
            return 'I';
        case 44:
            return 'A';
        case 43:
            return 'L';
        case 32:
            return 'F';
        default:
            return '?';
    }
}

// Writes one item under the current edit: an integer under I (right
// justified in w, or its digits when w is -1 or 0), a string under A (w 0:
// the string as it stands).  Returns 0 or the code of the walk or store.
inline int32_t write_item(io_context *ctx, const std::string &text, int32_t mode = 2) {
    using namespace korvo::format;
    if (int32_t rc = next_data_edit(ctx, mode)) return rc;
    char letter = current_letter(ctx);
    if (letter != 'I' && letter != 'A') return __TAVf2003_ioerr(ctx, 135);
    if (int32_t rc = catch_up(ctx, mode)) return rc;
    std::string field = text;
    int32_t w = ctx->w;
    if (w > 0) {
        if (letter == 'I' && static_cast<int32_t>(field.size()) < w)
            field = std::string(static_cast<size_t>(w) - field.size(), ' ') + field;
        else if (letter == 'A' && static_cast<int32_t>(field.size()) > w)
            field = field.substr(0, static_cast<size_t>(w));
        else if (letter == 'A')
            field = std::string(static_cast<size_t>(w) - field.size(), ' ') + field;
    }
    if (mode == 2) {
        if (int32_t rc = ioctx_put_chars(ctx, field.data(), static_cast<int64_t>(field.size()))) return rc;
    } else {
        ctx->pos += w > 0 ? w : 1;
    }
    return advance_edit(ctx, mode);
}

}  // namespace korvo_test

#endif  // KORVO_TESTS_FORMAT_WALK_HARNESS_H
