// Field extraction for input editing: the characters of one field, taken in
// place from the record, with blanks past its end under PAD='YES' and the
// underflow routine under PAD='NO'.
#include "format/read_field.h"

#include <algorithm>

#include "format/context.h"
#include "korvo/alloc.h"
#include "korvo/conditions.h"
#include "korvo/diag.h"
#include "korvo/format.h"

namespace korvo::format {
namespace {

constexpr int32_t kEndOfRecord = -2;
constexpr int32_t kOutOfMemory = 168;

int32_t unit_at(const io_context *ctx, int64_t pos) {
    const field_view one{ctx->record + pos * char_width(ctx->encoding), 1, 1, char_width(ctx->encoding)};
    return one.at(0);
}

// Positions past the record end read as blanks; a nonadvancing statement
// meets the end of its record there, raised once the item is stored.
void pad_past_end(io_context *ctx) {
    if (ctx->advance == 0) ctx->field_status = kEndOfRecord;
}

// One character at the position, for a field that has one more.  0, or the
// underflow routine's result.
int32_t fetch(io_context *ctx, int32_t &ch) {
    if (ctx->pos < ctx->record_end) {
        ch = unit_at(ctx, ctx->pos++);
        return 0;
    }
    if (ctx->pad == 0 && ctx->overflow_cb != nullptr) {
        if (int32_t rc = ctx->overflow_cb(ctx)) return rc;
        // The routine may have brought more of the record; without it the
        // field goes on in blanks rather than reading past the record.
        if (ctx->pos < ctx->record_end) {
            ch = unit_at(ctx, ctx->pos++);
            return 0;
        }
    } else {
        pad_past_end(ctx);
    }
    ch = kBlank;
    return 0;
}

}  // namespace

void field_buffer::release() { __TAVf2003_oDeAlloc(heap_, heap_bytes_); }

char *field_buffer::room(int64_t n) {
    if (n <= local_bytes) return local_;
    if (heap_bytes_ < n) {
        if (heap_ != nullptr) __TAVf2003_oDeAlloc(heap_, heap_bytes_);
        heap_ = static_cast<char *>(__TAVf2003_oAlloc(n));
        heap_bytes_ = heap_ != nullptr ? n : 0;
    }
    return heap_;
}

int32_t take_field_from_record(io_context *ctx, int64_t w, field_view &view, field_buffer &buffer) {
    ctx->field_status = 0;
    w = std::max<int64_t>(w, 0);
    const int bytes = char_width(ctx->encoding);
    const int64_t held = std::clamp<int64_t>(ctx->record_end - ctx->pos, 0, w);
    view = field_view{ctx->record != nullptr ? ctx->record + ctx->pos * bytes : nullptr, held, w, bytes};
    ctx->pos += held;
    if (held == w) return 0;
    if (ctx->pad != 0 || ctx->overflow_cb == nullptr) {
        pad_past_end(ctx);
        return 0;
    }
    // Under PAD='NO' the underflow routine decides; should it bring more of
    // the record, the field is gathered from both parts.
    char *chars = buffer.room(w * bytes);
    if (chars == nullptr) __TAVf2003_rterr(ctx->source_file, ctx->source_line, kOutOfMemory);
    if (held > 0) std::memcpy(chars, view.chars, static_cast<size_t>(held * bytes));
    view.chars = chars;
    while (view.held < w) {
        if (int32_t rc = ctx->overflow_cb(ctx)) return rc;
        const int64_t more = std::clamp<int64_t>(ctx->record_end - ctx->pos, 0, w - view.held);
        if (more == 0) break;  // the rest of the field is blank
        std::memcpy(chars + view.held * bytes, ctx->record + ctx->pos * bytes, static_cast<size_t>(more * bytes));
        view.held += more;
        ctx->pos += more;
    }
    return 0;
}

int32_t field_error(io_context *ctx) {
    const int32_t unit = ctx->unit != nullptr ? ctx->unit->unit : -1;
    return __TAVf2003_ioerr(ctx, ctx->field_status, unit);
}

int32_t get_character(dd_reader *reader) {
    auto *ctx = static_cast<io_context *>(reader->context);
    if (reader->remaining <= 0) {
        reader->character = 0;
        return 0;
    }
    int32_t ch = 0;
    if (int32_t rc = fetch(ctx, ch)) {
        reader->result = rc;
        return rc;
    }
    --reader->remaining;
    // The conversion ends the number at a 0 and looks at the low byte only:
    // NUL and wide characters must stay what they are, invalid.
    if (ch == 0 || ch > 0xFF) ch = 0x7F;
    reader->character = ch;
    return 0;
}

}  // namespace korvo::format

extern "C" int32_t __TAVf2003_get_within_field(io_context *ctx, int32_t *remaining, int32_t *ch) {
    if (*remaining <= 0) {
        *ch = 0;
        return 0;
    }
    if (int32_t rc = korvo::format::fetch(ctx, *ch)) return rc;
    --*remaining;
    return 0;
}
