/*
 * Records what a walk over a short stretch of format text did to the context, in a small table
 * kept by each thread. A walk_recorder fills the fields a walk may set with marker values; after
 * the walk, finish sees from the markers which fields were set, restores the rest and stores the
 * result or a refusal in the memo. From such a memo recognise_single_edit can derive a fact in the
 * context for a format that holds a single data edit, which text_definitely consults before it
 * walks. The order is therefore constructor, walk, finish, and recognition last.
 */
#include "format/walk_memo.h"

#include <climits>
#include <cstring>

#include "format/control_edits.h"

namespace korvo::format {
namespace {

constexpr int kSlots = 4;
constexpr int32_t kUnset = INT32_MIN;  // no walk sets a field to this
constexpr char kUnsetChar = '\x7f';

// One table per thread, so no locking is needed.
thread_local walk_memo memos[kSlots];

// Takes a field's value into the memo when the walk set it, else puts the
// saved value back.
template <typename T>
void take(T &field, T saved, T unset, uint32_t flag, T &into, uint32_t &set) {
    if (field == unset) {
        field = saved;
    } else {
        into = field;
        set |= flag;
    }
}

}  // namespace

// The top two bits of the product give a slot from 0 to 3, so the shift has to change together
// with kSlots. Different formats can share a slot and overwrite each other, which is why a memo
// carries its start and last addresses.
walk_memo &memo_for(const char *start) {
    const auto h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(start)) * 0x9E3779B97F4A7C15ull;
    return memos[h >> 62];
}

// Compares addresses and mode, not the text itself.
bool memo_refuses(const walk_memo &m, const io_context *ctx, int32_t mode) {
    return m.refused && m.start == ctx->format_pos && m.last == ctx->format_end && m.mode == mode;
}

// From here until finish the context holds markers instead of its real values, so finish has to
// run on every path, failed walks included.
walk_recorder::walk_recorder(io_context *ctx, int32_t mode, walk_memo &memo)
    : ctx_(ctx), mode_(mode), memo_(memo), start_(ctx->format_pos), last_(ctx->format_end) {
    saved_ = memo_values{ctx->w,    ctx->d,     ctx->e,     ctx->m,       ctx->k,         ctx->signed_value,
                         ctx->sign, ctx->blank, ctx->round, ctx->decimal, ctx->edit_code2};
    ctx->w = ctx->d = ctx->e = ctx->m = ctx->k = ctx->signed_value = kUnset;
    ctx->sign = ctx->blank = ctx->round = kUnset;
    ctx->decimal = ctx->edit_code2 = kUnsetChar;
}

void walk_recorder::finish(int32_t rc, bool simple) {
    walk_memo m{};
    memo_values &v = m.value;
    take(ctx_->w, saved_.w, kUnset, MEMO_W, v.w, m.set);
    take(ctx_->d, saved_.d, kUnset, MEMO_D, v.d, m.set);
    take(ctx_->e, saved_.e, kUnset, MEMO_E, v.e, m.set);
    take(ctx_->m, saved_.m, kUnset, MEMO_M, v.m, m.set);
    take(ctx_->k, saved_.k, kUnset, MEMO_K, v.k, m.set);
    take(ctx_->signed_value, saved_.signed_value, kUnset, MEMO_SIGNED_VALUE, v.signed_value, m.set);
    take(ctx_->sign, saved_.sign, kUnset, MEMO_SIGN, v.sign, m.set);
    take(ctx_->blank, saved_.blank, kUnset, MEMO_BLANK, v.blank, m.set);
    take(ctx_->round, saved_.round, kUnset, MEMO_ROUND, v.round, m.set);
    take(ctx_->decimal, saved_.decimal, kUnsetChar, MEMO_DECIMAL, v.decimal, m.set);
    take(ctx_->edit_code2, saved_.edit_code2, kUnsetChar, MEMO_EDIT_CODE2, v.edit_code2, m.set);
    // The fields are already restored at this point; a failed walk leaves the previous memo in
    // place.
    if (rc != 0 || start_ == nullptr || last_ == nullptr) return;
    m.start = start_;
    m.last = last_;
    m.mode = mode_;
    const int64_t stop = ctx_->format_pos - start_;
    // A stop at a data edit has looked at the character after it.
    const int64_t span = stop + 1;
    // The text kept includes the character after the edit, since a different one there could
    // change the edit: I4 followed by 2 is I42. A walk over I4,F8.2 that stops at offset 2 has a
    // span of 3. That character must still lie within the format.
    if (!simple || ctx_->edit_code == ')' || stop < 1 || span > kMemoText || span > last_ - start_ + 1) {
        // span stays 0 in a refusal, which recognise_single_edit takes as nothing to use.
        m.refused = true;
        memo_ = m;
        return;
    }
    m.span = static_cast<int32_t>(span);
    m.edit_code = ctx_->edit_code;
    m.stop = static_cast<int32_t>(stop);
    m.repeat = ctx_->repeat;
    m.repeating = ctx_->repeating;
    std::memcpy(m.text, start_, static_cast<size_t>(span));
    memo_ = m;
}


void recognise_single_edit(io_context *ctx, const walk_memo &memo, const char *start, int32_t mode) {
    single_edit_reversion &f = reversion_fact(ctx);
    // Mode 0 marks the fact as absent. The real mode is stored last, so an early return leaves no
    // half-filled fact in force.
    f.mode = 0;
    if (mode != MODE_INPUT && mode != MODE_OUTPUT) return;
    constexpr uint32_t kDataFields = MEMO_W | MEMO_D | MEMO_E | MEMO_M | MEMO_EDIT_CODE2;
    // Any other field set, such as the scale factor or sign mode, means a control edit ran as
    // well, and the data edit alone would not reproduce the walk.
    if (memo.span == 0 || (memo.set & ~kDataFields) != 0 || memo.repeat != 1 || memo.repeating != 0) return;
    if (ctx->depth != 0 || ctx->revert_depth != 0 || ctx->format_end == nullptr ||
        ctx->format_pos != start + memo.stop)
        return;
    // Only blanks between the edit and the final parenthesis.
    const char *q = ctx->format_pos;
    while (q <= ctx->format_end && (*q == ' ' || *q == '\t')) ++q;
    // The offsets are stored in single bytes, so the parenthesis may be at most 255 characters
    // from start. With stop 2, a blank there and the parenthesis behind it, end is 3.
    if (q > ctx->format_end || *q != ')' || q - start > UINT8_MAX) return;
    f.revert = start;
    f.w = memo.value.w;
    f.d = memo.value.d;
    f.e = memo.value.e;
    f.m = memo.value.m;
    f.stop = static_cast<uint8_t>(memo.stop);
    f.end = static_cast<uint8_t>(q - start);
    f.edit_code = memo.edit_code;
    f.edit_code2 = memo.value.edit_code2;
    f.set = static_cast<uint16_t>(memo.set);
    f.mode = static_cast<uint8_t>(mode);
}

}  // namespace korvo::format
