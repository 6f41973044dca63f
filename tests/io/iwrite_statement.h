// A formatted WRITE on an internal file as compiled code issues it: set-up,
// format establishment, one entry point per item, end of the statement.
#ifndef KORVO_TESTS_IO_IWRITE_STATEMENT_H
#define KORVO_TESTS_IO_IWRITE_STATEMENT_H

#include <cstdint>
#include <string>
#include <vector>

#include "ifile_harness.h"

namespace korvo_ifile_test {

enum class form { text, edit_list };

inline const char *form_name(form f) { return f == form::text ? "text" : "edit_list"; }

struct item {
    enum kind_t { I, L, A } kind;
    int64_t value;
    std::string chars;
};
inline item I(int64_t v) { return {item::I, v, {}}; }
inline item L(int64_t v) { return {item::L, v, {}}; }
inline item A(std::string s) { return {item::A, 0, std::move(s)}; }

// Item output through the standard entry points on format text and through
// the dusty ones (which also walk edit lists) on an edit list.
inline int32_t write_item(io_context *ctx, const item &it, form f) {
    switch (it.kind) {
        case item::I:
            return f == form::text ? __TAVf2003_fmt_write_i4(ctx, it.value)
                                   : __TAVf2003_dusty_fmt_write_i4(ctx, it.value);
        case item::L:
            return f == form::text ? __TAVf2003_fmt_write_l(ctx, static_cast<int32_t>(it.value))
                                   : __TAVf2003_dusty_fmt_write_l(ctx, static_cast<int32_t>(it.value));
        case item::A:
            return write_chars(ctx, it.chars);
    }
    return -99;
}

// The statement body after the set-up: 0, or the first condition code (the
// statement is then abandoned, as compiled code does on a handled error).
inline int32_t write_body(io_context *ctx, const std::string &fmt, form f, const std::vector<item> &items) {
    const auto len = static_cast<int64_t>(fmt.size());
    if (int32_t rc = f == form::text ? __TAVf2003_establish_format(ctx, fmt.data(), len, 2)
                                     : __TAVf2003_establish_format_internal(ctx, fmt.data(), len, 2))
        return rc;
    for (const item &it : items)
        if (int32_t rc = write_item(ctx, it, f)) return rc;
    return __TAVf2003_end_write_ifile(ctx);
}

inline int32_t write_statement(io_context *ctx, ifile_desc *d, const std::string &fmt, form f,
                               const std::vector<item> &items) {
    if (int32_t rc = __TAVf2003_write_ifile_line("prog.f90", 12, ctx, d, nullptr, 0, kHandleAll)) return rc;
    return write_body(ctx, fmt, f, items);
}

}  // namespace korvo_ifile_test

#endif  // KORVO_TESTS_IO_IWRITE_STATEMENT_H
