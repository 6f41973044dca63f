// What the fuzz targets share: a reader of the fuzzer's bytes and a record
// buffer whose growth is bounded.
#ifndef KORVO_FUZZ_FUZZ_SUPPORT_H
#define KORVO_FUZZ_FUZZ_SUPPORT_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "format/context.h"
#include "korvo/alloc.h"
#include "korvo/records.h"

namespace korvo::fuzz {

// Takes values from the front of the input; past its end every value is 0.
class bytes {
  public:
    bytes(const uint8_t *data, size_t size) : p_(data), end_(data + size) {}

    uint8_t u8() { return p_ < end_ ? *p_++ : 0; }
    template <typename T>
    T take() {
        T v{};
        const size_t n = std::min(sizeof v, static_cast<size_t>(end_ - p_));
        if (n != 0) std::memcpy(&v, p_, n);
        p_ += n;
        return v;
    }
    // The rest of the input.
    std::string rest() {
        std::string s(reinterpret_cast<const char *>(p_), static_cast<size_t>(end_ - p_));
        p_ = end_;
        return s;
    }
    std::string take_string(size_t n) {
        n = std::min(n, static_cast<size_t>(end_ - p_));
        std::string s(reinterpret_cast<const char *>(p_), n);
        p_ += n;
        return s;
    }
    size_t left() const { return static_cast<size_t>(end_ - p_); }

  private:
    const uint8_t *p_;
    const uint8_t *end_;
};

// Largest record buffer, in characters, that the overflow routine grants.
constexpr int64_t kRecordLimit = int64_t{1} << 20;

// Overflow routine that doubles a malloc'd buffer up to kRecordLimit.
inline int32_t grow_bounded(io_context *ctx) {
    if (ctx->capacity >= kRecordLimit) return 100;
    const int width = format::char_width(ctx->encoding);
    const int64_t grown = ctx->capacity == 0 ? 16 : 2 * ctx->capacity;
    char *p = static_cast<char *>(std::realloc(ctx->record, static_cast<size_t>(grown * width)));
    if (p == nullptr) return 100;
    std::memset(p + ctx->capacity * width, 0, static_cast<size_t>((grown - ctx->capacity) * width));
    ctx->record = p;
    ctx->capacity = grown;
    return 0;
}

inline int32_t newline_record(io_context *ctx) { return format::ioctx_putc(ctx, '\n'); }

// The compiled edit list of a statement goes back to the allocator.
inline void release_edit_list(io_context &ctx) {
    if (ctx.compiled != 0 && ctx.compiled_buf != nullptr) __TAVf2003_oDeAlloc(ctx.compiled_buf, ctx.compiled_cap);
    ctx.compiled_buf = nullptr;
}

// An output context on a growing buffer with errors handled.
struct output_record {
    io_context ctx{};
    explicit output_record(int32_t encoding = 0) {
        ctx.encoding = encoding;
        ctx.capacity = 16;
        ctx.record = static_cast<char *>(std::calloc(16, static_cast<size_t>(format::char_width(encoding))));
        ctx.overflow_cb = grow_bounded;
        ctx.record_cb = newline_record;
        ctx.cond_flags = KORVO_COND_ERR;
        ctx.sign = 2;
        ctx.m = 1;
        ctx.d = ctx.e = -1;
    }
    ~output_record() {
        release_edit_list(ctx);
        std::free(ctx.record);
    }
    output_record(const output_record &) = delete;
    output_record &operator=(const output_record &) = delete;
    std::string records() const {
        const int64_t n = ctx.pos > ctx.tidemark ? ctx.pos : ctx.tidemark;
        return std::string(ctx.record, static_cast<size_t>(n < ctx.capacity ? n : ctx.capacity));
    }
};

// Whether the repeat counts and widths in the format text could make one
// walk run for long: the product of its numbers passes the bound.
inline bool counts_bounded(const std::string &text, double bound) {
    double product = 1;
    for (size_t i = 0; i < text.size();) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        double n = 0;
        while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == ' '))
            if (text[i++] != ' ') n = n * 10 + (text[i - 1] - '0');
        if (n > 1) product *= n;
        if (product > bound) return false;
    }
    return true;
}

}  // namespace korvo::fuzz

#endif  // KORVO_FUZZ_FUZZ_SUPPORT_H
