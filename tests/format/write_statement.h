// A formatted output statement on a growing record buffer, for tests of the
// item entry points: records are ended by a newline in the same buffer.
#ifndef KORVO_TESTS_FORMAT_WRITE_STATEMENT_H
#define KORVO_TESTS_FORMAT_WRITE_STATEMENT_H

#include <algorithm>
#include <cstdint>
#include <string>

#include "format/context.h"
#include "korvo/format.h"
#include "write_test_context.h"

namespace korvo::test {

inline int32_t end_record_with_newline(io_context *ctx) { return format::ioctx_putc(ctx, '\n'); }

enum class form { text, edit_list };

struct statement : test_record {
    const std::string format;  // the context points into it
    int32_t established;

    statement(const std::string &fmt, form f, int32_t encoding = 0) : test_record(16, encoding), format(fmt) {
        ctx.record_cb = end_record_with_newline;
        ctx.tidemark = 0;
        const auto len = static_cast<int64_t>(format.size());
        established = f == form::text ? __TAVf2003_establish_format(&ctx, format.data(), len, 2)
                                      : __TAVf2003_establish_format_internal(&ctx, format.data(), len, 2);
    }

    // The records written so far, each ended by a newline but the last, which
    // ends at its furthest written position.
    std::string records() const {
        return std::string(ctx.record, static_cast<size_t>(std::max(ctx.pos, ctx.tidemark)));
    }
};

}  // namespace korvo::test

#endif  // KORVO_TESTS_FORMAT_WRITE_STATEMENT_H
