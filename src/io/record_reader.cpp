// Reading one record of a formatted sequential or stream file: the bytes up
// to a line feed (a carriage return just before it belongs to the end), a
// buffer that grows for stream access, the byte-order-mark check of the
// first READ, and the callbacks that input editing calls.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "format/context.h"
#include "io/open.h"
#include "io/read_seq.h"
#include "io/units.h"
#include "korvo/alloc.h"
#include "korvo/conditions.h"

namespace korvo::io {
namespace {

constexpr int32_t kEndOfFile = -1;
constexpr int32_t kEndOfRecord = -2;
constexpr int32_t kRecordTooLong = 104;
constexpr int32_t kShortRecordNoPad = 207;
constexpr int32_t kInvalidContents = 239;
constexpr int32_t kInvalidEncoding = 226;
constexpr int32_t kUtf8 = 5, kUtf16 = 7, kUtf32 = 9;

// Bytes handed back, per unit, instead of relying on more than one ungetc.
struct carry_slot {
    const unit_record *unit = nullptr;
    int count = 0;
    unsigned char bytes[8] = {};
};
carry_slot carried[16];
int slots_in_use = 0;  // slots with bytes: none is the common case, tested first

carry_slot *slot_of(const unit_record *u) {
    if (slots_in_use == 0) return nullptr;
    for (carry_slot &slot : carried)
        if (slot.unit == u && slot.count > 0) return &slot;
    return nullptr;
}

inline bool nothing_carried(const unit_record *u) { return slots_in_use == 0 || slot_of(u) == nullptr; }

// A read that met the end or an error: retried when a signal interrupted it.
__attribute__((noinline)) int after_end(FILE *stream) {
    int c = EOF;
    while (ferror(stream) && errno == EINTR) {
        clearerr(stream);
        if ((c = getc_unlocked(stream)) != EOF) break;
    }
    return c;
}

__attribute__((noinline)) int carried_or_stream(const unit_record *u) {
    if (carry_slot *slot = slot_of(u)) {
        const int c = slot->bytes[0];
        std::memmove(slot->bytes, slot->bytes + 1, static_cast<size_t>(--slot->count));
        if (slot->count == 0) --slots_in_use;
        return c;
    }
    const int c = getc_unlocked(u->stream);
    return c != EOF ? c : after_end(u->stream);
}

// Copies the bytes of a record that the stream holds in its buffer already,
// up to the first line feed or carriage return and at most `room` of them,
// and takes them from the stream: their count.  (The C library's buffer is
// read in place where it lets it be seen; elsewhere byte by byte suffices.)
inline int64_t take_buffered(FILE *stream, char *to, int64_t room) {
#ifdef __GLIBC__
    char *from = stream->_IO_read_ptr;
    const int64_t held = stream->_IO_read_end - from;
    if (held <= 0 || room <= 0) return 0;
    const size_t span = static_cast<size_t>(held < room ? held : room);
    const void *lf = std::memchr(from, '\n', span);
    const size_t before_lf = lf != nullptr ? static_cast<size_t>(static_cast<const char *>(lf) - from) : span;
    const void *cr = std::memchr(from, '\r', before_lf);
    const size_t n = cr != nullptr ? static_cast<size_t>(static_cast<const char *>(cr) - from) : before_lf;
    std::memcpy(to, from, n);
    stream->_IO_read_ptr = from + n;
    return static_cast<int64_t>(n);
#else
    (void)stream, (void)to, (void)room;
    return 0;
#endif
}

// The next byte of the unit's input: carried bytes first, then the stream.
inline int next_byte(const unit_record *u) {
    if (slots_in_use != 0) return carried_or_stream(u);
    const int c = getc_unlocked(u->stream);
    return c != EOF ? c : after_end(u->stream);
}

// Hands a byte back: it comes first in what is read next.
void give_back(const unit_record *u, int c) {
    carry_slot *slot = slot_of(u);
    if (slot == nullptr) {
        for (carry_slot &free : carried)
            if (free.count == 0) {
                slot = &free;
                break;
            }
        if (slot == nullptr) {
            ungetc(c, u->stream);
            return;
        }
        slot->unit = u;
        ++slots_in_use;
    }
    if (slot->count == static_cast<int>(sizeof slot->bytes)) return;  // never: at most four are handed back
    std::memmove(slot->bytes + 1, slot->bytes, static_cast<size_t>(slot->count++));
    slot->bytes[0] = static_cast<unsigned char>(c);
}

void give_back_all(const unit_record *u, const int *bytes, int n) {
    for (int i = n - 1; i >= 0; --i) give_back(u, bytes[i]);
}

// Doubles the buffer of a stream-access unit that a record outgrows.
bool grow_buffer(io_context *ctx, unit_record *u) {
    const int64_t n = u->recl;
    if (n > INT64_MAX / 2 - 1) return false;
    auto *bigger = static_cast<char *>(__TAVf2003_zoAlloc(2 * n + 1));
    if (bigger == nullptr) return false;
    std::memcpy(bigger, u->buffer, static_cast<size_t>(n));
    __TAVf2003_oDeAlloc(u->buffer, n + 1);
    u->buffer = ctx->record = bigger;
    u->recl = ctx->capacity = 2 * n;
    return true;
}

int32_t raise_read_error(io_context *ctx) { return raise_system_error(ctx, errno != 0 ? errno : EIO); }

// What the first bytes of the file say for the unit's encoding: 0 to read
// on (the bytes given back), 1 for a UTF-8 mark that is consumed, or an
// error code.
int32_t judge_mark(const int *b, int n, int32_t encoding) {
    const bool utf8 = encoding == kUtf8, utf16 = encoding == kUtf16, utf32 = encoding == kUtf32;
    const bool unicode = utf8 || utf16 || utf32;
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return utf16 || utf32 ? kInvalidContents : 1;
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return unicode ? kInvalidContents : 0;
    if (n >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0)
        return utf8 || utf16 ? kInvalidContents : 0;
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xFE) return utf8 || utf32 ? kInvalidContents : 0;
    if (n >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return unicode ? kInvalidEncoding : 0;
    return 0;
}

// How many bytes the candidate marks need to be told apart after the bytes
// seen so far (0: no candidate).
int bytes_wanted(const int *b, int n) {
    if (n == 0) return 1;
    switch (b[0]) {
        case 0xEF:
            return n < 3 && (n < 2 || b[1] == 0xBB) ? n + 1 : 0;
        case 0xFE:
            return n < 2 ? 2 : 0;
        case 0xFF:
            if (n == 1) return 2;
            return b[1] == 0xFE && n < 4 && (n < 3 || b[2] == 0) ? n + 1 : 0;
        case 0x00:
            if (n >= 4) return 0;
            if (n >= 2 && b[1] != 0) return 0;
            if (n >= 3 && b[2] != 0xFE) return 0;
            return n + 1;
        default:
            return 0;
    }
}

}  // namespace

int carried_bytes(const unit_record *u) {
    const carry_slot *slot = slot_of(u);
    return slot != nullptr ? slot->count : 0;
}

int64_t bytes_read_ahead(const unit_record *u) {
    int64_t back = carried_bytes(u);
    if (u->access == kAccessStream && u->form == kFormFormatted && u->record_end >= 0) {
        const int width = korvo::format::char_width(u->encoding);
        back += (u->record_end - u->record_pos) * width;
        if ((u->flags & KORVO_UNIT_EOF_RECORD) == 0) back += (u->flags2 & kUnit2Crlf) != 0 ? 2 : 1;
    }
    return back;
}

void forget_carried_bytes(const unit_record *u) {
    for (carry_slot &slot : carried) {
        if (slot.unit != u) continue;
        if (slot.count > 0) --slots_in_use;
        slot = carry_slot{};
    }
}

int32_t check_byte_order_mark(io_context *ctx, unit_record *u) {
    u->flags2 &= static_cast<uint8_t>(~KORVO_UNIT2_BOM_CHECK);
    int b[4];
    int n = 0;
    bool at_end = false;
    while (n < 4 && bytes_wanted(b, n) > n) {
        const int c = next_byte(u);
        if (c == EOF) {
            if (ferror(u->stream)) return raise_read_error(ctx);
            at_end = true;
            break;
        }
        b[n++] = c;
    }
    if (n == 0) {
        u->position = kPosAtEnd;
        return __TAVf2003_ioerr(ctx, kEndOfFile);
    }
    // A file that ends inside a candidate mark is read as it stands.
    const int32_t verdict = at_end ? 0 : judge_mark(b, n, u->encoding);
    if (verdict == 1) {
        u->flags2 |= KORVO_UNIT2_UTF8_BOM;
        if (u->encoding == 0) u->encoding = kUtf8;
        give_back_all(u, b + 3, n - 3);
        return 0;
    }
    give_back_all(u, b, n);
    if (verdict != 0) return __TAVf2003_ioerr(ctx, verdict);
    if (at_end) clearerr(u->stream);
    return 0;
}

int32_t read_sequential_buffer_input(io_context *ctx) {
    unit_record *u = ctx->unit;
    // The characters of the record left behind count for SIZE= here, once.
    ctx->size_base += ctx->pos;
    ctx->pos = 0;
    clearerr(u->stream);
    u->flags &= static_cast<uint8_t>(~KORVO_UNIT_EOF_RECORD);
    u->flags2 &= static_cast<uint8_t>(~kUnit2Crlf);
    errno = 0;
    int64_t n = 0;
    bool ended_by_eof = false;
    char *buffer = u->buffer;
    int64_t capacity = u->recl;
    for (;;) {
        // The bytes of the record that fit: in bulk from the stream's buffer
        // unless bytes carried over must come first, else one by one.
        if (nothing_carried(u)) n += take_buffered(u->stream, buffer + n, capacity - n);
        int c = next_byte(u);
        while (c != '\n' && c != '\r' && c != EOF && n < capacity) {
            buffer[n++] = static_cast<char>(c);
            if (nothing_carried(u)) n += take_buffered(u->stream, buffer + n, capacity - n);
            c = next_byte(u);
        }
        if (c == EOF) {
            if (ferror(u->stream)) return raise_read_error(ctx);
            ended_by_eof = true;
            break;
        }
        if (c == '\n') break;
        if (c == '\r') {
            const int after = next_byte(u);
            if (after == '\n') {
                u->flags2 |= kUnit2Crlf;
                break;
            }
            if (after == EOF && ferror(u->stream)) return raise_read_error(ctx);
            if (after != EOF) give_back(u, after);  // a data byte, read next
        }
        if (n == capacity) {
            if (u->access != kAccessStream || !grow_buffer(ctx, u)) {
                give_back(u, c);
                return __TAVf2003_ioerr(ctx, kRecordTooLong);
            }
            buffer = u->buffer;
            capacity = u->recl;
        }
        buffer[n++] = static_cast<char>(c);
    }
    if (ended_by_eof && n == 0) {
        u->position = kPosAtEnd;
        return __TAVf2003_ioerr(ctx, kEndOfFile);
    }
    if (ended_by_eof) u->flags |= KORVO_UNIT_EOF_RECORD;
    // Whole characters only: a cut last character is not part of the record.
    const int64_t characters = n / korvo::format::char_width(ctx->encoding);
    u->record_end = ctx->record_end = characters;
    ctx->pos = 0;
    return 0;
}

int32_t read_sequential_buffer_underflow(io_context *ctx) {
    // The condition routine counts the characters read for SIZE=.
    if (ctx->advance == 0 || ctx->pad != 0) return __TAVf2003_ioerr(ctx, kEndOfRecord);
    return __TAVf2003_ioerr(ctx, kShortRecordNoPad);
}

}  // namespace korvo::io
