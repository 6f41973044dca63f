// Helpers of the READ tests: a READ that takes whole records, the reading of
// characters as field extraction does it, and hex dumps of records.
#ifndef KORVO_TESTS_IO_READ_SUPPORT_H
#define KORVO_TESTS_IO_READ_SUPPORT_H

#include <string>

#include "format/context.h"
#include "unit_support.h"

namespace korvo::test {

struct read_result {
    int32_t code;
    std::string record;  // the bytes of the record's characters
    std::string iomsg;
};

// An advancing READ that takes the whole record.
inline read_result read_record(int64_t unit, const int64_t *pos = nullptr) {
    io_context ctx{};
    char iomsg[200];
    const int32_t rc = __TAVf2003_read_seq4("t.f90", 5, &ctx, unit, pos, iomsg, sizeof iomsg, kHandleAll);
    if (rc != 0) return {rc, "", trimmed(iomsg, sizeof iomsg)};
    const int width = korvo::format::char_width(ctx.encoding);
    std::string record(ctx.record, static_cast<size_t>(ctx.record_end * width));
    ctx.pos = ctx.record_end;
    __TAVf2003_end_read_sequential(&ctx);
    return {0, record, ""};
}

// Takes n characters at the context's position as field extraction does:
// past the record end blanks when the context pads, else the underflow
// routine's condition.
inline int32_t take(io_context &ctx, int n, std::string &out) {
    for (int i = 0; i < n; ++i) {
        if (ctx.pos >= ctx.record_end) {
            if (ctx.pad != 0) {
                out += ' ';
                continue;
            }
            if (int32_t rc = ctx.overflow_cb(&ctx)) return rc;
        }
        out += ctx.record[ctx.pos++];
    }
    return 0;
}

inline std::string hex(const std::string &bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace korvo::test

#endif  // KORVO_TESTS_IO_READ_SUPPORT_H
