// A formatted READ on an internal file for the tests of item input: the
// records of a character scalar or array, a format in either form, and the
// changeable modes of the statement.
#ifndef KORVO_TESTS_FORMAT_READ_STATEMENT_H
#define KORVO_TESTS_FORMAT_READ_STATEMENT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "korvo/alloc.h"
#include "korvo/conditions.h"
#include "korvo/format.h"
#include "korvo/io.h"

namespace korvo::read_test {

enum class form { text, edit_list };
inline const char *form_name(form f) { return f == form::text ? "text" : "list"; }

constexpr uint32_t kHandleAll = KORVO_COND_END | KORVO_COND_EOR | KORVO_COND_ERR;

// Room for a descriptor of one dimension.
struct descriptor {
    alignas(ifile_desc) unsigned char raw[sizeof(ifile_desc) + sizeof(ifile_dim)]{};
    ifile_desc *get() { return reinterpret_cast<ifile_desc *>(raw); }
};

// Every record is a heap block of exactly its length, one after the other
// in one block for an array (so that a read past the variable is seen by
// AddressSanitizer).
struct read_statement {
    using descriptor_storage = descriptor;
    std::vector<char> storage;
    std::string fmt;
    descriptor d;
    io_context ctx{};
    char iomsg[80];
    int32_t started = 0;
    int32_t established = 0;

    // A scalar when records has one element and `array` is false.
    read_statement(const std::vector<std::string> &records, const std::string &format, form f = form::text,
                   uint32_t cond_flags = kHandleAll, bool array = false)
        : fmt(format) {
        std::memset(&ctx, 0, sizeof ctx);
        std::memset(iomsg, 0, sizeof iomsg);
        const size_t len = records.empty() ? 0 : records[0].size();
        for (const auto &r : records) storage.insert(storage.end(), r.begin(), r.end());
        storage.shrink_to_fit();
        if (records.size() == 1 && !array) {
            __TAVf2003_scalar_ifilex(d.get(), storage.data(), static_cast<int64_t>(len), 10);
        } else {
            const int64_t words[] = {reinterpret_cast<int64_t>(storage.data()), static_cast<int64_t>(len), 0,
                                     static_cast<int64_t>(records.size()), static_cast<int64_t>(len), 0};
            __TAVf2003_array_ifilex(d.get(), 1, words, 10);
        }
        started = __TAVf2003_read_internal_file_line("t.f90", 7, &ctx, d.get(), iomsg, sizeof iomsg, cond_flags);
        if (started != 0) return;
        const auto n = static_cast<int64_t>(fmt.size());
        established = f == form::text ? __TAVf2003_establish_format(&ctx, fmt.data(), n, 1)
                                      : __TAVf2003_establish_format_internal(&ctx, fmt.data(), n, 1);
    }
    ~read_statement() {
        if (ctx.compiled_buf != nullptr) __TAVf2003_oDeAlloc(ctx.compiled_buf, ctx.compiled_cap);
    }
    read_statement(const read_statement &) = delete;
    read_statement &operator=(const read_statement &) = delete;

    io_context *operator->() { return &ctx; }
    io_context *get() { return &ctx; }

    // BLANK=, DECIMAL=, PAD=, ROUND= as the statement gives them (null: not given).
    void modes(const char *blank, const char *decimal, const char *pad, const char *round) {
        auto len = [](const char *s) { return s != nullptr ? static_cast<int64_t>(std::strlen(s)) : 0; };
        ASSERT_EQ(__TAVf2003_set_ioctx(&ctx, blank, len(blank), decimal, len(decimal), pad, len(pad), round,
                                       len(round), nullptr, 0, nullptr, 0),
                  0);
    }

    // The IOMSG= text without its trailing blanks.
    std::string message() const {
        std::string m(iomsg, sizeof iomsg);
        m.erase(m.find_last_not_of(" \0", std::string::npos, 2) + 1);
        return m;
    }
};

}  // namespace korvo::read_test

#endif  // KORVO_TESTS_FORMAT_READ_STATEMENT_H
