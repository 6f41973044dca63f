// Remembered walks of format text.
//
// A statement that reverts once per record walks the same short stretch of
// its format again and again: from the reversion point to the data edit,
// and from after the data edit to the final parenthesis.  A walk over such
// a stretch depends on nothing but its characters and the direction of the
// transfer when it passes only blanks, commas, mode edits and scale factors
// and then stops at a data edit (other than DT).  Such a walk is remembered, together with the characters it
// read, and is replayed whenever a walk starts on the same characters: the
// same fields are set to the same values, and the stop itself (tidemark,
// pending move) runs as in the walk.  Walks from the reversion point use it.
//
// The memory belongs to the thread; entries are checked against the text
// itself, never against an address alone, so a format text that changes or
// is freed can never replay a walk it does not describe.
#ifndef KORVO_FORMAT_WALK_MEMO_H
#define KORVO_FORMAT_WALK_MEMO_H

#include <cstdint>

#include "format/control_edits.h"
#include "korvo/records.h"

namespace korvo::format {

// Which fields of the context a remembered walk sets.
enum memo_field_bit : uint32_t {
    MEMO_W = 1u << 0,
    MEMO_D = 1u << 1,
    MEMO_E = 1u << 2,
    MEMO_M = 1u << 3,
    MEMO_K = 1u << 4,
    MEMO_SIGNED_VALUE = 1u << 5,
    MEMO_SIGN = 1u << 6,
    MEMO_BLANK = 1u << 7,
    MEMO_ROUND = 1u << 8,
    MEMO_DECIMAL = 1u << 9,
    MEMO_EDIT_CODE2 = 1u << 10,
    MEMO_MODES = MEMO_K | MEMO_SIGNED_VALUE | MEMO_SIGN | MEMO_BLANK | MEMO_ROUND | MEMO_DECIMAL
};

constexpr int kMemoText = 40;

// The values a remembered walk leaves in the context's fields.
struct memo_values {
    int32_t w, d, e, m, k, signed_value, sign, blank, round;
    char decimal, edit_code2;
};

struct walk_memo {
    const char *start;  // where the walk began (a hint; the text decides)
    const char *last;   // the format's last character then
    int32_t mode;
    int32_t span;       // characters read from start, 0 when nothing is remembered
    bool refused;       // the walk from start cannot be remembered
    char edit_code;
    int32_t stop;       // format_pos - start after the walk
    int32_t repeat, repeating;
    uint32_t set;       // memo_field_bit of the fields the walk set
    memo_values value;
    char text[kMemoText];
};

// The thread's entry for a walk that starts at `start`.
walk_memo &memo_for(const char *start);

// Whether the entry remembers the walk from format_pos on the same text.
inline bool memo_matches(const walk_memo &m, const io_context *ctx, int32_t mode) {
    const char *start = ctx->format_pos;
    if (m.span == 0 || m.mode != mode || start == nullptr || ctx->format_end == nullptr) return false;
    // The text read must lie inside the format and be the same.  Only the
    // characters the walk read are compared, one by one: after the end of
    // the format has been reached, format_end stands one past its text, and
    // the text that matches so far ends before it.
    if (m.span > ctx->format_end - start + 1) return false;
    for (int32_t i = 0; i < m.span; ++i)
        if (m.text[i] != start[i]) return false;
    return true;
}

// Whether the entry says that the walk from format_pos was found not to be
// rememberable.
bool memo_refuses(const walk_memo &memo, const io_context *ctx, int32_t mode);

// Replays a remembered walk that stops at a data edit: 0 or the stop's code.
inline int32_t replay_walk(io_context *ctx, const walk_memo &m, int32_t mode) {
    const int64_t high = walk_high(ctx);
    const uint32_t set = m.set;
    const memo_values &v = m.value;
    if (set & MEMO_W) ctx->w = v.w;
    if (set & MEMO_D) ctx->d = v.d;
    if (set & MEMO_E) ctx->e = v.e;
    if (set & MEMO_M) ctx->m = v.m;
    if (set & MEMO_EDIT_CODE2) ctx->edit_code2 = v.edit_code2;
    if ((set & MEMO_MODES) != 0) {
        if (set & MEMO_K) ctx->k = v.k;
        if (set & MEMO_SIGNED_VALUE) ctx->signed_value = v.signed_value;
        if (set & MEMO_SIGN) set_sign_mode(ctx, v.sign);
        if (set & MEMO_BLANK) set_blank_mode(ctx, v.blank);
        if (set & MEMO_ROUND) set_round_mode(ctx, v.round);
        if (set & MEMO_DECIMAL) set_decimal_mode(ctx, v.decimal);
    }
    ctx->repeat = m.repeat;
    ctx->repeating = m.repeating;
    ctx->edit_code = m.edit_code;
    ctx->data_seen = 1;
    ctx->format_pos += m.stop;
    return stop_at_data_edit(ctx, high, mode, false);
}

// Records one walk into an entry: set up before the walk (the fields it may
// set are marked), finished after it with its result and whether it passed
// only what a remembered walk may pass.  Fields the walk did not set keep
// their values.
class walk_recorder {
  public:
    walk_recorder(io_context *ctx, int32_t mode, walk_memo &memo);
    void finish(int32_t rc, bool simple);

  private:
    io_context *ctx_;
    int32_t mode_;
    walk_memo &memo_;
    const char *start_;
    const char *last_;
    memo_values saved_;
};


// The reversion of a statement whose reverted part is one data edit and
// nothing else: from the reversion point (at depth 0) the walk passes at
// most blanks and commas, stops at a data edit without a repeat count and
// without mode edits, and after the edit only blanks stand before the final
// parenthesis.  Each such reversion then leaves the same state: the walk
// that establishes the format (and every later walk from the reversion
// point) recognises it once, and the definitely routine, finding the
// context at the end of the format with the same reversion point and end,
// carries out the reversion and the stop at the edit without reading the
// text.  It lives in the context, outside the part a child statement
// copies, and is written by every walk from the reversion point, so that a
// statement never sees what an earlier statement left there.
// It is read and written through the bytes of the context (may_alias).
struct __attribute__((may_alias)) single_edit_reversion {
    const char *revert;  // revert_pos when it was recognised
    int32_t w, d, e, m;  // the values the walk gives the fields in `set`
    uint8_t stop;        // format_pos - revert after the walk to the edit
    uint8_t end;         // the final parenthesis - revert
    char edit_code, edit_code2;
    uint16_t set;        // MEMO_W, MEMO_D, MEMO_E, MEMO_M, MEMO_EDIT_CODE2
    uint8_t mode;        // the direction of the transfer; 0: nothing recognised
};
static_assert(sizeof(single_edit_reversion) <= sizeof(io_context::reserved776) &&
              alignof(single_edit_reversion) <= alignof(uint64_t));

inline single_edit_reversion &reversion_fact(io_context *ctx) {
    return *reinterpret_cast<single_edit_reversion *>(ctx->reserved776);
}

// Whether the context stands at the end of its format with the reversion
// that the fact describes, so that the definitely routine may use it.
inline bool reversion_fact_applies(io_context *ctx, int32_t mode) {
    const single_edit_reversion &f = reversion_fact(ctx);
    return f.mode == mode && ctx->revert_pos == f.revert && ctx->format_pos == ctx->format_end &&
           ctx->format_end == f.revert + f.end && ctx->edit_code == ')' && ctx->revert_depth == 0 &&
           ctx->compiled == 0 && !(ctx->repeating != 0 && ctx->repeat > 1);
}

// After a successful walk from the reversion point that `memo` remembers:
// records the fact when the reversion is of that kind, else clears it.
void recognise_single_edit(io_context *ctx, const walk_memo &memo, const char *start, int32_t mode);

// The reversion and the walk to the data edit as the definitely routine
// carries them out when the fact applies: 0 or the code of the record step.
inline int32_t revert_single_edit(io_context *ctx, int32_t mode) {
    const single_edit_reversion &f = reversion_fact(ctx);
    ctx->format_pos = f.revert;
    ctx->depth = 0;
    if (int32_t rc = end_record(ctx)) return rc;
    const int64_t high = walk_high(ctx);
    const uint32_t set = f.set;
    if (set & MEMO_W) ctx->w = f.w;
    if (set & MEMO_D) ctx->d = f.d;
    if (set & MEMO_E) ctx->e = f.e;
    if (set & MEMO_M) ctx->m = f.m;
    if (set & MEMO_EDIT_CODE2) ctx->edit_code2 = f.edit_code2;
    ctx->repeat = 1;
    ctx->repeating = 0;
    ctx->edit_code = f.edit_code;
    ctx->data_seen = 1;
    ctx->format_pos = f.revert + f.stop;
    return stop_at_data_edit(ctx, high, mode, false);
}

}  // namespace korvo::format

#endif  // KORVO_FORMAT_WALK_MEMO_H
