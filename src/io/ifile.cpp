// Internal-file descriptors: their set-up for a scalar or an array, and what
// output and input on them share (kinds, record cursor, blank fill).
#include "io/ifile.h"

#include <algorithm>
#include <cstring>

#include "format/context.h"
#include "korvo/diag.h"
#include "korvo/io.h"

namespace korvo::io {

int32_t encoding_of_kind(uint8_t cdtype) {
    switch (cdtype) {
        case kKindDefault:
            return 0;
        case kKind2a:
            return 11;
        case kKind2b:
            return 10;
        case kKind4:
            return 9;
        default:
            __TAVf2003_crash("Invalid cdtype of internal file");
    }
}

// With a null unit and a zero state, __TAVf2003_ioerr neither releases a unit nor ends a
// sequential read, and it picks the messages without a unit number. The record cursor and encoding
// are not set here.
void begin_ifile_statement(io_context *ctx, const char *file, int32_t line, ifile_desc *ifile, char *iomsg,
                           int64_t iomsg_len, uint32_t cond_flags) {
    ctx->source_file = file;
    ctx->source_line = line;
    ctx->unit = nullptr;
    ctx->iomsg = iomsg;
    ctx->iomsg_len = iomsg_len;
    ctx->state = 0;
    ctx->cond_flags = cond_flags;
    ctx->stmt_aux = 0;
    ctx->compiled_buf = nullptr;
    ctx->ifile = ifile;
}

// The child goes on at the parent's position within the same record. The capacity is not copied.
void continue_parent_record(io_context *ctx, const io_context &parent) {
    ctx->record = parent.record;
    ctx->pos = parent.pos;
    ctx->tidemark = parent.tidemark;
    ctx->encoding = parent.encoding;
}

// One empty dimension leaves the whole array without records; a scalar, with rank 0, has one.
bool has_no_record(const ifile_desc *ifile) {
    for (int d = 0; d < ifile->rank; ++d)
        if (ifile->dim[d].extent < 1) return true;
    return false;
}

// Advances the indices like an odometer, first dimension fastest, and gives the distance from the
// current record to the next. With extents 2 and 3, strides 10 and 50 and indices (1,0), the step
// is 50 - 1*10 = 40 and the indices become (0,1). When there is no next record, `step` and the
// indices stay as they were.
bool step_to_next_record(ifile_desc *ifile, int64_t &step) {
    const int rank = ifile->rank;
    int j = 0;
    while (j < rank && ifile->dim[j].index >= ifile->dim[j].extent - 1) ++j;
    if (j == rank) return false;  // every dimension at its last index, or a scalar
    // Back along the lower dimensions to their first elements, then one step
    // along dimension j.
    step = ifile->dim[j].stride;
    for (int i = 0; i < j; ++i) {
        step -= ifile->dim[i].index * ifile->dim[i].stride;
        ifile->dim[i].index = 0;
    }
    ++ifile->dim[j].index;
    return true;
}

namespace {

// Copies each blank with memcpy because `at` need not be aligned for Unit.
template <typename Unit>
void store_blanks(char *at, int64_t n) {
    constexpr Unit blank = 32;
    for (int64_t i = 0; i < n; ++i)
        std::memcpy(at + i * static_cast<int64_t>(sizeof(Unit)), &blank, sizeof blank);
}

}  // namespace

// `from` and the capacity count characters, not bytes. With capacity 10, `from` 4 and 2-byte
// characters, filling starts at byte 8 and stores 6 blanks. A negative `from` blanks the whole
// record.
void fill_with_blanks(io_context *ctx, int64_t from) {
    from = std::max<int64_t>(from, 0);
    if (ctx->record == nullptr || from >= ctx->capacity) return;
    const int width = format::char_width(ctx->encoding);
    char *at = ctx->record + from * width;
    const int64_t n = ctx->capacity - from;
    switch (width) {
        case 1:
            std::memset(at, ' ', static_cast<size_t>(n));
            break;
        case 2:
            store_blanks<uint16_t>(at, n);
            break;
        default:
            store_blanks<uint32_t>(at, n);
            break;
    }
}

}  // namespace korvo::io

extern "C" {

// Rank 0 marks a scalar: step_to_next_record then finds no further record, and `dim` is never
// read.
void __TAVf2003_scalar_ifilex(ifile_desc *ifile, char *addr, int64_t len, int32_t cdtype) {
    ifile->record_addr = addr;
    ifile->parent_ctx = nullptr;
    ifile->record_len = len;
    ifile->cdtype = static_cast<uint8_t>(cdtype);
    ifile->rank = 0;
}

// Reads the address from word 0 and the record length from word 1. Each dimension has three words
// from word 3 on, of which the first two are used: words 3 and 4, then 6 and 7.
void __TAVf2003_array_ifilex(ifile_desc *ifile, int32_t rank, const int64_t *desc, int32_t cdtype) {
    ifile->record_addr = reinterpret_cast<char *>(desc[0]);
    ifile->parent_ctx = nullptr;
    ifile->record_len = desc[1];
    ifile->cdtype = static_cast<uint8_t>(cdtype);
    ifile->rank = static_cast<int8_t>(rank);
    for (int32_t d = 0; d < rank; ++d) {
        const int64_t *words = desc + 3 + 3 * d;
        ifile->dim[d] = ifile_dim{words[0], words[1], 0};
    }
}

}  // extern "C"
