// The records of a sequential formatted WRITE: each one goes to the unit's
// file with its line feed as soon as it ends, and a record longer than the
// buffer either grows it or, past an explicit RECL=, raises its condition.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "format/context.h"
#include "io/open.h"
#include "io/units.h"
#include "io/write_seq.h"
#include "korvo/alloc.h"
#include "korvo/conditions.h"

namespace korvo::io {
namespace {

constexpr int32_t kRecordOverflow = 100;

// Writes all n bytes to a descriptor: 0 or the error number.
int put_bytes(int fd, const char *bytes, size_t n) {
    while (n > 0) {
        const ssize_t done = write(fd, bytes, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += done;
        n -= static_cast<size_t>(done);
    }
    return 0;
}

int put_stream(FILE *stream, const char *bytes, size_t n) {
    if (n == 0) return 0;
    errno = 0;
    if (fwrite_unlocked(bytes, 1, n, stream) == n) return 0;
    // A short write that left no reason is still a loss.
    return errno != 0 ? errno : EIO;
}

}  // namespace

int put_record(unit_record *u, int64_t chars, bool newline) {
    const int width = korvo::format::char_width(u->encoding);
    const auto bytes = static_cast<size_t>(chars) * static_cast<size_t>(width);
    char *record = u->buffer;
    // The buffer has one byte more than its record length: with one-byte
    // characters the line feed goes behind the record, and both leave in one
    // write.
    size_t total = bytes;
    if (newline && width == 1) record[total++] = '\n';
    const int err = u->stream != nullptr ? put_stream(u->stream, record, total) : put_bytes(u->fd, record, total);
    if (err != 0 || !newline || width == 1) return err;
    // A line feed of the encoding's width, in the order the characters have.
    char unit[4] = {};
    const uint32_t lf = '\n';
    std::memcpy(unit, &lf, sizeof lf);
    return u->stream != nullptr ? put_stream(u->stream, unit, static_cast<size_t>(width))
                                : put_bytes(u->fd, unit, static_cast<size_t>(width));
}

int32_t write_sequential_buffer_output(io_context *ctx) {
    unit_record *u = ctx->unit;
    if (int err = put_record(u, ctx->pos, true)) return raise_system_error(ctx, err);
    ctx->pos = 0;
    return 0;
}

constexpr int64_t kLongestGrownRecord = int64_t{1} << 30;

int32_t write_sequential_buffer_overflow(io_context *ctx) {
    unit_record *u = ctx->unit;
    if ((u->flags & KORVO_UNIT_RECL_GIVEN) != 0) return __TAVf2003_ioerr(ctx, kRecordOverflow);
    const int width = korvo::format::char_width(ctx->encoding);
    const int64_t old_length = u->recl;
    // Without RECL= a record may grow to 1 GiB, the default record length
    // other compilers give such a connection; a format that moves far beyond
    // that fails at once instead of claiming the machine's memory.
    if (old_length > kLongestGrownRecord / 2) return __TAVf2003_ioerr(ctx, kRecordOverflow);
    const int64_t length = 2 * old_length;
    auto *buffer = static_cast<char *>(__TAVf2003_zoAlloc(length + 1));
    if (buffer == nullptr) return __TAVf2003_ioerr(ctx, kRecordOverflow);
    std::memcpy(buffer, u->buffer, static_cast<size_t>(old_length));
    std::memset(buffer + old_length, 0, static_cast<size_t>(length - old_length + 1));
    ctx->record = buffer + (ctx->record - u->buffer);
    __TAVf2003_oDeAlloc(u->buffer, old_length + 1);
    u->buffer = buffer;
    u->recl = length;
    ctx->capacity = length / width;
    return 0;
}

}  // namespace korvo::io
