// Formatted READ on an internal file: input editing reads the variable in
// place, one element of an array after the other.
#include "io/iread.h"

#include "io/ifile.h"
#include "korvo/conditions.h"
#include "korvo/io.h"

namespace korvo::io {
namespace {

constexpr int32_t kEndOfFile = -1;
constexpr int32_t kEndOfRecord = -2;

}  // namespace

int32_t read_internal_file_buffer_underflow(io_context *ctx) { return __TAVf2003_ioerr(ctx, kEndOfRecord); }

int32_t read_internal_file_buffer_input(io_context *ctx) {
    // One dimension not at its last element: the next element is one stride on.
    ifile_desc *ifile = ctx->ifile;
    int64_t step = 0;
    if (ifile->rank == 1 && ifile->dim[0].index < ifile->dim[0].extent - 1) {
        step = ifile->dim[0].stride;
        ++ifile->dim[0].index;
    } else if (!step_to_next_record(ifile, step)) {
        return __TAVf2003_ioerr(ctx, kEndOfFile);
    }
    ctx->record += step;
    ctx->pos = 0;
    return 0;
}

}  // namespace korvo::io

extern "C" {

int32_t __TAVf2003_read_internal_file_line(const char *file, int32_t line, io_context *ctx, ifile_desc *ifile,
                                           char *iomsg, int64_t iomsg_len, uint32_t cond_flags) {
    using namespace korvo::io;
    begin_ifile_statement(ctx, file, line, ifile, iomsg, iomsg_len, cond_flags);
    bool empty = false;
    if (const io_context *parent = ifile->parent_ctx; parent != nullptr) {
        continue_parent_record(ctx, *parent);
        ctx->advance = 0;
    } else {
        ctx->pos = 0;
        ctx->encoding = encoding_of_kind(ifile->cdtype);
        empty = has_no_record(ifile);
        ctx->record = empty ? nullptr : ifile->record_addr;
        ctx->advance = 1;
    }
    // Without a record nothing can be read: a field finds its end at once.
    ctx->capacity = ctx->record_end = ctx->record != nullptr ? ifile->record_len : 0;
    ctx->overflow_cb = read_internal_file_buffer_underflow;
    ctx->record_cb = read_internal_file_buffer_input;
    if (empty) return __TAVf2003_ioerr(ctx, kEndOfFile);
    return 0;
}

int32_t __TAVf2003_read_internal_file(io_context *ctx, ifile_desc *ifile, char *iomsg, int64_t iomsg_len,
                                      uint32_t cond_flags) {
    return __TAVf2003_read_internal_file_line(nullptr, 0, ctx, ifile, iomsg, iomsg_len, cond_flags);
}

int32_t __TAVf2003_end_read_internal(io_context *) { return 0; }

}  // extern "C"
