// Formatted WRITE on an internal file: characters go straight into the
// variable, one element of an array after the other.
#include "io/iwrite.h"

#include <algorithm>

#include "format/context.h"
#include "io/ifile.h"
#include "korvo/conditions.h"
#include "korvo/io.h"

namespace korvo::io {
namespace {

constexpr int32_t kRecordOverflow = 100;
constexpr int32_t kFileOverflow = 101;

constexpr int64_t kBlankRun = 64;
constexpr char kBlanks[kBlankRun + 1] = "                                                                ";
static_assert(sizeof kBlanks == kBlankRun + 1 && kBlanks[kBlankRun - 1] == ' ');

}  // namespace

int32_t write_internal_file_buffer_overflow(io_context *ctx) {
    return __TAVf2003_ioerr(ctx, ctx->record != nullptr ? kRecordOverflow : kFileOverflow);
}

int32_t write_internal_file_buffer_output(io_context *ctx) {
    if (ctx->record == nullptr) return __TAVf2003_ioerr(ctx, kFileOverflow);
    // The short blank tail of a one-byte record is stored in place; anything
    // else goes through the general fill.
    const int64_t rest = ctx->capacity - ctx->pos;
    if (format::char_width(ctx->encoding) == 1 && ctx->pos >= 0 && rest > 0 && rest <= kBlankRun)
        format::copy_short(ctx->record + ctx->pos, kBlanks, rest);
    else
        fill_with_blanks(ctx, ctx->pos);
    // One dimension not at its last element: the next element is one stride on.
    ifile_desc *ifile = ctx->ifile;
    int64_t step = 0;
    if (ifile->rank == 1 && ifile->dim[0].index < ifile->dim[0].extent - 1) {
        step = ifile->dim[0].stride;
        ++ifile->dim[0].index;
    } else if (!step_to_next_record(ifile, step)) {
        return __TAVf2003_ioerr(ctx, kFileOverflow);
    }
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
