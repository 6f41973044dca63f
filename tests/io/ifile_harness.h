// Character variables and internal-file descriptors for the internal-file
// tests.  A variable lives either in a heap block of exactly its size (so
// that AddressSanitizer sees any access past it) or between two guard areas
// that the test checks byte for byte.
#ifndef KORVO_TESTS_IO_IFILE_HARNESS_H
#define KORVO_TESTS_IO_IFILE_HARNESS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "format/context.h"
#include "format/walk.h"
#include "korvo/alloc.h"
#include "korvo/format.h"
#include "korvo/io.h"

namespace korvo_ifile_test {

enum class storage { exact, guarded };

inline const char *storage_name(storage s) { return s == storage::exact ? "exact" : "guarded"; }

// A character variable of `bytes` bytes, initially filled with `fill`.
class variable {
  public:
    static constexpr size_t kGuard = 64;
    static constexpr unsigned char kGuardByte = 0xA5;

    variable(size_t bytes, storage s, unsigned char fill = '.') : bytes_(bytes), storage_(s) {
        const size_t around = s == storage::guarded ? kGuard : 0;
        block_ =
            static_cast<unsigned char *>(std::malloc(bytes + 2 * around + (bytes + around == 0 ? 1 : 0)));
        if (around != 0) std::memset(block_, kGuardByte, bytes + 2 * around);
        data_ = reinterpret_cast<char *>(block_ + around);
        std::memset(data_, fill, bytes);
    }
    ~variable() { std::free(block_); }
    variable(const variable &) = delete;
    variable &operator=(const variable &) = delete;

    char *data() const { return data_; }
    size_t size() const { return bytes_; }
    std::string text() const { return std::string(data_, bytes_); }

    // Whether every guard byte still holds its pattern.
    bool guards_intact() const {
        if (storage_ != storage::guarded) return true;
        for (size_t i = 0; i < kGuard; ++i)
            if (block_[i] != kGuardByte || block_[kGuard + bytes_ + i] != kGuardByte) return false;
        return true;
    }

    // The code unit of `width` bytes at byte offset `at`.
    uint32_t unit(size_t at, int width) const {
        uint32_t u = 0;
        std::memcpy(&u, data_ + at, static_cast<size_t>(width));
        return u;
    }

  private:
    size_t bytes_;
    storage storage_;
    unsigned char *block_;
    char *data_;
};

// Room for a descriptor of up to seven dimensions.
struct descriptor {
    alignas(ifile_desc) unsigned char raw[sizeof(ifile_desc) + 7 * sizeof(ifile_dim)]{};
    ifile_desc *get() { return reinterpret_cast<ifile_desc *>(raw); }
    ifile_desc *operator->() { return get(); }
};

// The words of a caller's array descriptor: base, element length, an unused
// word, then extent, stride and an unused word per dimension.
inline std::vector<int64_t> array_words(const char *base, int64_t len, const std::vector<int64_t> &extents,
                                        const std::vector<int64_t> &strides) {
    std::vector<int64_t> w{reinterpret_cast<int64_t>(base), len, -7};
    for (size_t d = 0; d < extents.size(); ++d) {
        w.push_back(extents[d]);
        w.push_back(strides[d]);
        w.push_back(-9);
    }
    return w;
}

// Byte offsets from the first element of every element, in array element
// order (first subscript fastest), counted directly from the subscripts.
inline std::vector<int64_t> element_offsets(const std::vector<int64_t> &extents,
                                            const std::vector<int64_t> &strides) {
    int64_t count = 1;
    for (int64_t e : extents) count *= e;
    std::vector<int64_t> out;
    for (int64_t n = 0; n < count; ++n) {
        int64_t rest = n, off = 0;
        for (size_t d = 0; d < extents.size(); ++d) {
            off += (rest % extents[d]) * strides[d];
            rest /= extents[d];
        }
        out.push_back(off);
    }
    return out;
}

// A context as compiled code hands it over: zero, with errors, end of file
// and end of record handled so that conditions come back as results.
inline constexpr uint32_t kHandleAll = KORVO_COND_END | KORVO_COND_EOR | KORVO_COND_ERR;

struct context {
    io_context ctx{};
    context() { std::memset(&ctx, 0, sizeof ctx); }
    ~context() {
        if (ctx.compiled_buf != nullptr) __TAVf2003_oDeAlloc(ctx.compiled_buf, ctx.compiled_cap);
    }
    context(const context &) = delete;
    context &operator=(const context &) = delete;
    io_context *operator->() { return &ctx; }
    io_context *get() { return &ctx; }
};

// The fields that every statement on an internal file starts with.
inline void expect_statement_start(const io_context &c, const char *file, int32_t line, const ifile_desc *d,
                                   const char *msg, int64_t msg_len, uint32_t cond_flags) {
    EXPECT_STREQ(c.source_file, file);
    EXPECT_EQ(c.source_line, line);
    EXPECT_EQ(c.unit, nullptr);
    EXPECT_EQ(c.ifile, d);
    EXPECT_EQ(c.iomsg, msg);
    EXPECT_EQ(c.iomsg_len, msg_len);
    EXPECT_EQ(c.cond_flags, cond_flags);
    EXPECT_EQ(c.state, 0u);
    EXPECT_EQ(c.stmt_aux, 0u);
    EXPECT_EQ(c.compiled_buf, nullptr);
}

// A character item under the current A edit, as compiled code writes it:
// the A conversion between the walk's steps (it carries out the pending
// move itself).
inline int32_t write_chars(io_context *ctx, const std::string &s) {
    using namespace korvo::format;
    if (int32_t rc = next_data_edit(ctx, MODE_OUTPUT)) return rc;
    if (int32_t rc = __TAVf2003_format_A(ctx, s.data(), static_cast<int64_t>(s.size()))) return rc;
    return advance_edit(ctx, MODE_OUTPUT);
}

}  // namespace korvo_ifile_test

#endif  // KORVO_TESTS_IO_IFILE_HARNESS_H
