// Formatted WRITE on an internal file: characters go straight into the
// variable, one element of an array after the other.
#include "io/iwrite.h"

#include <algorithm>

#include "io/ifile.h"
#include "korvo/conditions.h"
#include "korvo/io.h"

namespace korvo::io {
namespace {

constexpr int32_t kRecordOverflow = 100;
constexpr int32_t kFileOverflow = 101;

}  // namespace

int32_t write_internal_file_buffer_overflow(io_context *ctx) {
    return __TAVf2003_ioerr(ctx, ctx->record != nullptr ? kRecordOverflow : kFileOverflow);
}

int32_t write_internal_file_buffer_output(io_context *ctx) {
    if (ctx->record == nullptr) return __TAVf2003_ioerr(ctx, kFileOverflow);
    fill_with_blanks(ctx, ctx->pos);
    int64_t step = 0;
    if (!step_to_next_record(ctx->ifile, step)) return __TAVf2003_ioerr(ctx, kFileOverflow);
    ctx->record += step;
    ctx->pos = 0;
    return 0;
}

}  // namespace korvo::io

extern "C" {

int32_t __TAVf2003_write_ifile_line(const char *file, int32_t line, io_context *ctx, ifile_desc *ifile,
                                    char *iomsg, int64_t iomsg_len, uint32_t cond_flags) {
    using namespace korvo::io;
    begin_ifile_statement(ctx, file, line, ifile, iomsg, iomsg_len, cond_flags);
    if (const io_context *parent = ifile->parent_ctx; parent != nullptr) {
        continue_parent_record(ctx, *parent);
    } else {
        ctx->encoding = encoding_of_kind(ifile->cdtype);
        // An array without elements has no record: the first character
        // stored, or the first record ended, overflows the file.
        ctx->record = has_no_record(ifile) ? nullptr : ifile->record_addr;
        ctx->pos = 0;
        ctx->tidemark = -1;
    }
    ctx->capacity = ctx->record != nullptr ? ifile->record_len : 0;
    ctx->overflow_cb = write_internal_file_buffer_overflow;
    ctx->record_cb = write_internal_file_buffer_output;
    return 0;
}

int32_t __TAVf2003_write_ifile(io_context *ctx, ifile_desc *ifile, char *iomsg, int64_t iomsg_len,
                               uint32_t cond_flags) {
    return __TAVf2003_write_ifile_line(nullptr, 0, ctx, ifile, iomsg, iomsg_len, cond_flags);
}

int32_t __TAVf2003_end_write_ifile(io_context *ctx) {
    if (io_context *parent = ctx->ifile->parent_ctx; parent != nullptr) {
        // The parent goes on in the same record, after what the child wrote.
        parent->record = ctx->record;
        parent->pos = ctx->pos;
        parent->tidemark = ctx->tidemark;
        return 0;
    }
    // The record keeps its furthest written length when a tab moved back.
    korvo::io::fill_with_blanks(ctx, std::max(ctx->pos, ctx->tidemark));
    return 0;
}

}  // extern "C"
