// CLOSE: the statement, and the one routine that disconnects a unit record.
#include "io/close.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "io/open.h"
#include "io/read_seq.h"
#include "io/units.h"
#include "korvo/alloc.h"
#include "korvo/conditions.h"
#include "korvo/format.h"
#include "korvo/io.h"

namespace korvo::io {
namespace {

constexpr int32_t kKeepScratch = 172;

int descriptor_of(const unit_record *u) { return u->stream != nullptr ? fileno(u->stream) : u->fd; }

// Writes that all went to the end of the file (an appending descriptor)
// leave nothing to cut: another writer's lines may follow them.
bool appends(const unit_record *u) {
    const int flags = fcntl(descriptor_of(u), F_GETFL);
    return flags >= 0 && (flags & O_APPEND) != 0;
}

bool cuts_at_close(const unit_record *u) {
    const bool sequential_text =
        u->access == kAccessSequential || (u->access == kAccessStream && u->form == kFormFormatted);
    return sequential_text && u->status != kStatusNew && (u->flags & KORVO_UNIT_TRUNCATE) != 0 &&
           !is_standard_stream(u->stream) && !appends(u);
}

int flush_connection(unit_record *u) {
    if (u->stream != nullptr) return std::fflush(u->stream) == 0 ? 0 : errno;
    // A descriptor that cannot be synchronised (a pipe, a terminal) has
    // nothing waiting.
    return fdatasync(u->fd) == 0 || errno == EINVAL ? 0 : errno;
}

// Closes the stream or descriptor; a standard stream is only flushed.
int end_stream(unit_record *u) {
    if (u->stream == stdin) return 0;
    if (is_standard_stream(u->stream)) return std::fflush(u->stream) == 0 ? 0 : errno;
    errno = 0;
    if (u->stream != nullptr) return std::fclose(u->stream) == 0 ? 0 : errno;
    return close(u->fd) == 0 ? 0 : errno;
}

// Closes and removes the file, but only the file that was open: a name that
// now names another file is left alone.  A file that fails to close is kept,
// unless it is a scratch file, which never outlives its connection.
int close_and_delete(unit_record *u) {
    if (is_standard_stream(u->stream)) return end_stream(u);
    struct stat opened;
    const bool known = fstat(descriptor_of(u), &opened) == 0;
    const int closed = end_stream(u);
    if (closed != 0 && u->status != kStatusScratch) return closed;
    if (u->name == nullptr || !known) return closed;
    struct stat now;
    if (lstat(u->name, &now) != 0 || now.st_dev != opened.st_dev || now.st_ino != opened.st_ino) return closed;
    const int removed = unlink(u->name) == 0 ? 0 : errno;
    return closed != 0 ? closed : removed;
}

void release_record(unit_record *u) {
    forget_carried_bytes(u);
    u->stream = nullptr;
    u->fd = 0;
    if (u->buffer != nullptr) __TAVf2003_oDeAlloc(u->buffer, u->recl + 1);
    u->buffer = nullptr;
    release_file_name(u);
    u->record_end = -1;
    u->record_pos = 0;
    u->pending_len = -1;
}

}  // namespace

int32_t close_connection(unit_record *u, bool del, bool free_number) {
    int result = 0;
    if (del) {
        result = close_and_delete(u);
    } else {
        if (u->status == kStatusScratch) return kKeepScratch;
        if (u->position == kPosWriting) {
            if (has_pending_record(u)) __TAVf2003_partial_write(u, 1);
            // A failed flush has lost data: nothing is cut after it.
            result = flush_connection(u);
            if (result == 0 && cuts_at_close(u)) result = __TAVf2003_truncate(u->unit, u);
        }
        const int closed = end_stream(u);
        if (result == 0) result = closed;
    }
    release_record(u);
    if (free_number && u->unit < 0) __TAVf2003_delete_newunit(u->unit);
    return result;
}

}  // namespace korvo::io

using namespace korvo::io;

extern "C" {

int32_t __TAVf2003_force_closef(unit_record *record, int32_t del) { return close_connection(record, del != 0, true); }

int32_t __TAVf2003_close4(const char *file, int32_t line, int64_t unit, const char *status, int64_t status_len,
                          char *iomsg, int64_t iomsg_len, uint32_t cond_flags) {
    io_context ctx;
    begin_unit_statement(&ctx, file, line, iomsg, iomsg_len, cond_flags);
    unit_record *u = __TAVf2003_aux_maybe_lock_unit(&ctx, unit);
    if (u == nullptr) return unit < 0 ? __TAVf2003_ioerr(&ctx, 147, unit) : 0;
    if (!is_connected(u)) return 0;
    if (u->parent_ctx != nullptr) return __TAVf2003_ioerr(&ctx, 263);
    bool del = u->status == kStatusScratch;
    if (status != nullptr) {
        if (__TAVf2003_str_eq_keyw(status, status_len, "KEEP") != 0)
            del = false;
        else if (__TAVf2003_str_eq_keyw(status, status_len, "DELETE") != 0)
            del = true;
        else
            return __TAVf2003_ioerr(&ctx, 163);
    }
    if (__TAVf2003_pcio_verbose != 0 && (u->flags & KORVO_UNIT_CONNECTED_ONCE) != 0 && u->name != nullptr)
        std::fprintf(stderr, "preconn_io: Logical unit %d closed (file %s)\n", u->unit, u->name);
    // The record stays until its condition has been raised; then the number
    // of a NEWUNIT unit is freed.
    const int32_t result = close_connection(u, del, false);
    int32_t rc = 0;
    if (result == kKeepScratch)
        rc = __TAVf2003_ioerr(&ctx, kKeepScratch);
    else if (result != 0)
        rc = raise_system_error(&ctx, result);
    if (result != kKeepScratch && u->unit < 0) __TAVf2003_delete_newunit(u->unit);
    return rc;
}

}  // extern "C"
