// A new connection: the file name, the existence checks, the opening with
// its fallbacks for files that refuse read/write access, and the unit record
// filled from the request.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "io/open.h"
#include "io/read_seq.h"
#include "io/units.h"
#include "korvo/alloc.h"
#include "korvo/conditions.h"
#include "korvo/diag.h"

namespace korvo::io {
namespace {

constexpr int32_t kFileNameTooLong = 174;
constexpr int32_t kFileMissing = 175;
constexpr int32_t kFileExists = 176;
constexpr int32_t kPositionCode = OPEN_POSITION;

// What the opening produced: a stream, or a descriptor alone (direct-access
// unformatted files), or the error number of the attempt that decides.
struct opening {
    FILE *stream = nullptr;
    int fd = -1;
    int err = 0;
};

int open_retrying(const char *name, int flags) {
    int fd;
    do {
        errno = 0;
        fd = open(name, flags | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Descriptor 0 is a real descriptor, but a record's fd of 0 means none: a
// connection by descriptor alone moves it off 0.
int off_zero(int fd) {
    if (fd != 0) return fd;
    const int moved = fcntl(fd, F_DUPFD, 3);
    const int err = errno;
    close(fd);
    errno = err;
    return moved;
}

// The creation part of the open flags for a status.
int creation_flags(int32_t status, bool exists) {
    switch (status) {
        case kStatusNew:
            return O_CREAT | O_EXCL;
        case kStatusReplace:
            return O_CREAT | O_TRUNC;
        case kStatusUnknown:
            return exists ? 0 : O_CREAT;
        default:
            return 0;
    }
}

FILE *stream_on(int fd, const char *mode) {
    if (fd < 0) return nullptr;
    FILE *stream = fdopen(fd, mode);
    if (stream == nullptr) {
        const int err = errno;
        close(fd);
        errno = err;
    }
    return stream;
}

const char *mode_of(int access_flags) {
    if (access_flags == O_RDONLY) return "r";
    if (access_flags == O_WRONLY) return "w";  // fdopen never truncates
    return "r+";
}

bool is_read_only_regular_file(const char *name) {
    struct stat st;
    return lstat(name, &st) == 0 && S_ISREG(st.st_mode) && access(name, W_OK) != 0;
}

// Opens a stream: the status and action choose the access; a file that
// refuses read/write access may be connected read-only or write-only.
opening open_stream(const char *name, open_request &rq, bool exists, unit_record *u) {
    const int32_t status = rq.status();
    const bool creates = status == kStatusNew || status == kStatusReplace;
    const int access_flags = !creates && rq.action() == kActionRead ? O_RDONLY : O_RDWR;
    // A connection for reading only opens a file that is there.
    const int creation = access_flags == O_RDONLY ? 0 : creation_flags(status, exists);
    opening result;
    int fd = open_retrying(name, access_flags | creation);
    // A read-only file to be replaced: removed, then created afresh.
    if (fd < 0 && errno == EACCES && status == kStatusReplace && is_read_only_regular_file(name) &&
        unlink(name) == 0)
        fd = open_retrying(name, O_RDWR | O_CREAT | O_EXCL);
    if (fd >= 0) {
        result.stream = stream_on(fd, mode_of(access_flags));
        result.err = result.stream != nullptr ? 0 : errno;
        return result;
    }
    result.err = errno;
    if (result.err != EROFS && result.err != EACCES) return result;
    const bool action_given = rq.given[OPEN_ACTION];
    if (!action_given && !creates) {
        if ((fd = open_retrying(name, O_RDONLY)) >= 0) {
            rq.code[OPEN_ACTION] = kActionRead;
            u->flags2 |= KORVO_UNIT2_READ_ONLY;
            result.stream = stream_on(fd, "r");
            result.err = result.stream != nullptr ? 0 : errno;
            return result;
        }
    }
    if (action_given && rq.action() != kActionWrite) return result;
    // Write-only: an existing file keeps its contents unless the status
    // asked for a new one.
    if ((fd = open_retrying(name, O_WRONLY | creation_flags(status, exists))) < 0) return result;
    rq.code[OPEN_ACTION] = kActionWrite;
    if (rq.position() == kPosAsis) rq.code[kPositionCode] = kPosAppend;
    u->flags2 |= KORVO_UNIT2_WRITE_ONLY;
    result.stream = stream_on(fd, "w");
    result.err = result.stream != nullptr ? 0 : errno;
    return result;
}

// Direct-access unformatted files are connected by descriptor alone.
opening open_descriptor(const char *name, open_request &rq, bool exists, unit_record *u) {
    static constexpr int by_action[] = {O_RDWR, O_RDONLY, O_WRONLY, O_RDWR};
    const int creation = creation_flags(rq.status(), exists);
    opening result;
    int fd = open_retrying(name, by_action[rq.action()] | creation);
    if (fd < 0 && !rq.given[OPEN_ACTION]) {
        result.err = errno;
        if ((fd = open_retrying(name, O_RDONLY | creation)) >= 0) u->flags2 |= KORVO_UNIT2_READ_ONLY;
    }
    if (fd >= 0) {
        result.fd = off_zero(fd);
        result.err = result.fd >= 0 ? 0 : errno;
    } else if (result.err == 0) {
        result.err = errno;
    }
    return result;
}

int descriptor_of(const opening &o) { return o.stream != nullptr ? fileno(o.stream) : o.fd; }

void discard(opening &o) {
    if (o.stream != nullptr) std::fclose(o.stream);
    if (o.fd > 0) close(o.fd);
    o = opening{};
}

// Files that can be cut at a position: regular files, directories, block
// devices and character devices that are not terminals.
bool can_truncate(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) || S_ISBLK(st.st_mode)) return true;
    return S_ISCHR(st.st_mode) && isatty(fd) == 0;
}

bool regular_file_in_use(const struct stat &st, const unit_record *u) {
    return S_ISREG(st.st_mode) && file_in_use(st.st_dev, st.st_ino, u);
}

// POSITION='APPEND': at the end, and every write goes there.
int position_at_end(opening &o, const char *name, const open_request &rq, bool truncatable) {
    if (truncatable) {
        if (fseeko(o.stream, 0, SEEK_END) != 0) return errno;
        const int fd = fileno(o.stream);
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0) fcntl(fd, F_SETFL, flags | O_APPEND);
        return 0;
    }
    if (rq.action() == kActionRead) return 0;
    errno = 0;
    o.stream = freopen(name, rq.action() == kActionWrite ? "a" : "a+", o.stream);
    return o.stream != nullptr ? 0 : (errno != 0 ? errno : EIO);
}

void fill_record(unit_record *u, const open_request &rq, const opening &o, bool truncatable) {
    u->stream = o.stream;
    u->fd = o.stream != nullptr ? 0 : o.fd;
    u->recl = rq.recl;
    u->action = rq.action();
    u->record_end = -1;
    u->record_pos = 0;
    u->pending_len = -1;
    u->access = rq.access();
    u->position = rq.position();
    u->delim = rq.code[OPEN_DELIM];
    u->blank = rq.code[OPEN_BLANK];
    u->decimal = rq.code[OPEN_DECIMAL];
    u->round = rq.code[OPEN_ROUND];
    uint8_t flags = KORVO_UNIT_CONNECTED_ONCE;
    if (rq.recl_given) flags |= KORVO_UNIT_RECL_GIVEN;
    if (rq.code[OPEN_PAD] != 0) flags |= KORVO_UNIT_PAD;
    if (rq.code[OPEN_ASYNCHRONOUS] != 0) flags |= KORVO_UNIT_ASYNC;
    if (truncatable) flags |= KORVO_UNIT_TRUNCATE;
    u->flags = flags;
    u->encoding = rq.encoding();
    const int32_t e = rq.encoding();
    if (rq.position() != kPosAppend && rq.access() != kAccessDirect && (e == 0 || e == 5 || e == 7 || e == 9))
        u->flags2 |= KORVO_UNIT2_BOM_CHECK;
    u->form = rq.form();
    u->sign = rq.code[OPEN_SIGN];
    const int32_t status = rq.status();
    u->status = status == kStatusNew || status == kStatusReplace ? kStatusOld : status;
    u->convert = rq.code[OPEN_CONVERT];
    u->parent_ctx = nullptr;
}

void allocate_buffer(unit_record *u) {
    // The buffer comes only once the file is safely open; its size in 64 bits.
    void *buffer = u->recl < INT64_MAX ? __TAVf2003_zoAlloc(u->recl + 1) : nullptr;
    if (buffer == nullptr) __TAVf2003_crash("Out of memory");
    u->buffer = static_cast<char *>(buffer);
}

// The name of the file: generated for a scratch file (later), the default
// file of the unit, or FILE=.
int32_t choose_name(io_context *ctx, const open_request &rq, char *name, int64_t &length) {
    if (rq.file == nullptr) {
        if (int32_t rc = default_file_name(rq.unit, name, length)) return __TAVf2003_ioerr(ctx, rc);
        return 0;
    }
    if (rq.file_len > kMaxFileName) return __TAVf2003_ioerr(ctx, kFileNameTooLong);
    // A NUL would end the name early: another file than the one named.
    if (std::memchr(rq.file, '\0', rq.file_len) != nullptr) return __TAVf2003_ioerr(ctx, EINVAL);
    std::memcpy(name, rq.file, rq.file_len);
    name[rq.file_len] = '\0';
    length = rq.file_len;
    return 0;
}

}  // namespace

int32_t connect_unit(io_context *ctx, unit_record *u, open_request &rq) {
    forget_carried_bytes(u);
    u->flags2 &= static_cast<uint8_t>(~(KORVO_UNIT2_WRITE_ONLY | KORVO_UNIT2_READ_ONLY | KORVO_UNIT2_UTF8_BOM |
                                        KORVO_UNIT2_BOM_CHECK | kUnit2Crlf));
    u->flags = static_cast<uint8_t>((u->flags | KORVO_UNIT_CONNECTED_ONCE) & ~KORVO_UNIT_EOF_RECORD);
    char name[kNameBuffer];
    int64_t length = 0;
    opening o;
    const bool scratch = rq.status() == kStatusScratch;
    if (scratch) {
        o.err = errno_of_scratch_file(rq.unit, name, o.stream);
        if (o.err != 0) return raise_system_error(ctx, o.err);
        length = static_cast<int64_t>(std::strlen(name));
    } else {
        if (int32_t rc = choose_name(ctx, rq, name, length)) return rc;
        errno = 0;
        const bool exists = access(name, F_OK) == 0;
        if (!exists && errno == ENOENT && rq.status() == kStatusOld) return __TAVf2003_ioerr(ctx, kFileMissing);
        if (exists && rq.status() == kStatusNew) return __TAVf2003_ioerr(ctx, kFileExists);
        // One file, one unit: two connections would cut each other's data.
        struct stat st;
        if (stat(name, &st) == 0 && regular_file_in_use(st, u)) return raise_system_error(ctx, EBUSY);
        const bool direct_unformatted = rq.access() == kAccessDirect && rq.form() == kFormUnformatted;
        o = direct_unformatted ? open_descriptor(name, rq, exists, u) : open_stream(name, rq, exists, u);
        if (o.stream == nullptr && o.fd < 0) {
            // An exclusive creation that meets a file (or a dangling link).
            if (o.err == EEXIST && rq.status() == kStatusNew) return __TAVf2003_ioerr(ctx, kFileExists);
            return raise_system_error(ctx, o.err);
        }
        if (fstat(descriptor_of(o), &st) == 0 && regular_file_in_use(st, u)) {
            discard(o);
            return raise_system_error(ctx, EBUSY);
        }
    }
    const bool truncatable = can_truncate(descriptor_of(o));
    if (rq.position() == kPosAppend && o.stream != nullptr) {
        if (int err = position_at_end(o, name, rq, truncatable)) {
            discard(o);
            if (scratch) unlink(name);
            return raise_system_error(ctx, err);
        }
    }
    fill_record(u, rq, o, truncatable);
    store_file_name(u, name, length);
    allocate_buffer(u);
    return 0;
}

}  // namespace korvo::io
