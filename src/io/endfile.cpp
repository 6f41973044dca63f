// ENDFILE, the cut of a file at its current position, and the writing out of
// a record that nonadvancing output left pending.
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "io/close.h"
#include "io/open.h"
#include "io/read_seq.h"
#include "io/units.h"
#include "korvo/conditions.h"
#include "korvo/io.h"

namespace korvo::io {
namespace {

// Cuts the file of descriptor fd at `point`: 0, or an error number (a file
// that cannot be cut, such as a pipe or a character device, is not one).
int cut_at(int fd, off_t point) {
    int rc;
    do rc = ftruncate(fd, point);
    while (rc != 0 && errno == EINTR);
    if (rc == 0 || errno == EINVAL) return 0;
    return errno;
}

}  // namespace
}  // namespace korvo::io

using namespace korvo::io;

extern "C" {

void __TAVf2003_partial_write(unit_record *record, int32_t newline) {
    if (record->pending_len > 0 && record->buffer != nullptr) {
        if (record->stream != nullptr)
            std::fwrite(record->buffer, 1, static_cast<size_t>(record->pending_len), record->stream);
        else if (write(record->fd, record->buffer, static_cast<size_t>(record->pending_len)) < 0)
            (void)0;  // the flush that follows reports a failing descriptor
    }
    if (newline != 0) {
        if (record->stream != nullptr)
            std::fputc('\n', record->stream);
        else if (write(record->fd, "\n", 1) < 0)
            (void)0;
    }
    record->pending_len = -1;
    record->record_pos = 0;
    record->flags &= static_cast<uint8_t>(~KORVO_UNIT_PARTIAL);
}

int32_t __TAVf2003_truncate(int64_t, unit_record *record) {
    if (record->stream == nullptr) {
        const off_t here = lseek(record->fd, 0, SEEK_CUR);
        return here < 0 ? 0 : cut_at(record->fd, here);
    }
    // What the stream holds goes out first, so that the cut is where the
    // data really ends.
    if (std::fflush(record->stream) != 0) return errno;
    const off_t here = ftello(record->stream);
    if (here < 0) return 0;  // a stream without positions cannot be cut
    return cut_at(fileno(record->stream), here);
}

int32_t __TAVf2003_endfile4(const char *file, int32_t line, int64_t unit, char *iomsg, int64_t iomsg_len,
                            uint32_t cond_flags) {
    io_context ctx;
    begin_unit_statement(&ctx, file, line, iomsg, iomsg_len, cond_flags);
    unit_record *u = __TAVf2003_aux_lock_unit(&ctx, unit);
    if (u == nullptr) return __TAVf2003_ioerr(&ctx, 147, unit);
    const auto number = static_cast<int32_t>(unit);
    if (!is_connected(u)) return __TAVf2003_ioerr(&ctx, 148, number);
    if (u->parent_ctx != nullptr) return __TAVf2003_ioerr(&ctx, 264);
    if (u->access == kAccessDirect) return __TAVf2003_ioerr(&ctx, 150, number);
    if (u->action == kActionRead) return __TAVf2003_ioerr(&ctx, 153, number);
    if (u->position == kPosAtEnd) return __TAVf2003_ioerr(&ctx, 173, number);
    if (u->position == kPosWriting && has_pending_record(u))
        __TAVf2003_partial_write(u, u->access != kAccessStream ? 1 : 0);
    if (u->stream != nullptr && std::fflush(u->stream) != 0) return raise_system_error(&ctx, errno);
    if ((u->flags & KORVO_UNIT_TRUNCATE) != 0 && u->stream != nullptr) {
        off_t point = ftello(u->stream);
        if (u->position == kPosReading && point >= 0) point -= static_cast<off_t>(bytes_read_ahead(u));
        if (point >= 0) {
            if (int err = cut_at(fileno(u->stream), point)) {
                u->position = kPosAtEnd;
                return raise_system_error(&ctx, err);
            }
            std::fflush(u->stream);
        }
    }
    u->position = kPosAtEnd;
    u->record_end = -1;
    forget_carried_bytes(u);  // they lay past the new end
    return 0;
}

}  // extern "C"
