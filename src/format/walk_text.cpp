// The walk of a format given as text: one call moves to the next data edit,
// colon or end of the format, carrying out the control edits on the way.
#include "format/control_edits.h"
#include "format/walk.h"
#include "format/walk_groups.h"
#include "format/walk_memo.h"
#include "format/scan.h"
#include "korvo/conditions.h"
#include "korvo/format.h"

namespace korvo::format {
namespace {

// Moves over the format with a cursor of its own and publishes it to format_pos where the walk
// stops, fails or hands over to H_edit; between those points format_pos lags behind. An object
// serves one call of run(), because high_, simple_ and groups_ describe that walk alone, while
// whatever must survive to the next walk (repeat count, group stack, reversion point) lives in the
// context.
class text_walk {
  public:
    text_walk(io_context *ctx, int32_t mode)
        : ctx_(ctx), mode_(mode), input_(mode == MODE_INPUT), cur_{ctx->format_pos, ctx->format_end} {}

    int32_t run();

    // Whether the walk passed only what a remembered walk may pass (blanks,
    // commas, mode edits, scale factors) before its data edit or the end.
    bool simple() const { return simple_; }

  private:
    // The cursor is stored first, so the context shows where the walk stopped when the error is
    // raised. Callers return the result at once.
    int32_t fail(int32_t code) {
        ctx_->format_pos = cur_.p;
        return __TAVf2003_ioerr(ctx_, code);
    }
    int32_t fail_letter(char letter) {
        ctx_->format_pos = cur_.p;
        return __TAVf2003_ioerr(ctx_, 125, static_cast<int>(letter));
    }
    // The value goes straight into the caller's variable, often a context field such as w, so a
    // later failure in the same edit leaves that field already changed.
    int32_t number(int32_t &value) {
        if (int32_t rc = read_number(cur_, value)) return fail(rc);
        return 0;
    }
    // Setting data_seen is what lets an enclosing unlimited group start another pass. The position
    // is stored before the stop, so the next walk goes on behind this edit.
    int32_t data_edit() {
        ctx_->data_seen = 1;
        ctx_->format_pos = cur_.p;
        return stop();
    }
    int32_t stop() {
        return stop_at_data_edit(ctx_, high_, mode_, ctx_->edit_code == 'D' && ctx_->edit_code2 == 'T');
    }
    // A string or H edit first fills or passes the move in front of it.
    int32_t catch_up_now() { return ctx_->pos > high_ ? position_file_from(ctx_, high_, mode_) : 0; }

    int32_t open_group();
    int32_t close_group(bool &ended);
    int32_t edit_F();
    int32_t edit_G(bool is_G);
    int32_t edit_I();
    int32_t edit_R();
    int32_t edit_T();

    io_context *ctx_;
    int32_t mode_;
    bool input_;
    text_cursor cur_;
    // Set by run() from walk_high before anything else; a pos above it means that a move is still
    // pending.
    int64_t high_ = 0;
    // Starts true and is cleared by each step a replay could not reproduce from field values
    // alone, such as strings, slashes, moves and inner groups.
    bool simple_ = true;
    // Is told of groups, output and tab moves as the walk meets them, so that close_group can ask
    // whether the remaining passes of a group may be skipped.
    group_passes groups_;
};

// Each turn of the loop reads one item, a prefix and then an edit letter. Control edits break and
// go round again; a data edit, a colon, the final parenthesis or an error returns.
int32_t text_walk::run() {
    high_ = walk_high(ctx_);
    // A repeated data edit is served without reading text, as w, d and m still hold its values.
    // For 3I5 the first walk stops with repeat 3, the next two count down to 2 and 1 and stop
    // here, and the fourth reaches 0 and reads on.
    if (ctx_->repeating != 0 && --ctx_->repeat > 0) return stop();
    for (;;) {
        cur_.skip_blanks();
        // The last character may only be ')', so a format without its final parenthesis fails here
        // instead of being read beyond its end.
        if (cur_.past_end() || (cur_.at_last() && *cur_.p != ')')) return fail(116);

        // The item's prefix: a scale factor, a repeat count or '*'.
        if (cur_.digit_next()) {
            int32_t n = 0;
            if (int32_t rc = number(n)) return rc;
            // A number before P is a scale factor, not a count, so this test comes before the one
            // for zero: 0P sets the scale to 0, while 0I5 fails with 121.
            if (upper(cur_.peek()) == 'P') {
                ctx_->k = n;
                ++cur_.p;
                continue;
            }
            if (n == 0) return fail(121);
            ctx_->repeat = n;
            ctx_->repeating = 1;
            cur_.skip_blanks();
            if (cur_.past_end()) return fail(116);
        } else if (*cur_.p == '*') {
            simple_ = false;
            ++cur_.p;
            cur_.skip_blanks();
            if (cur_.peek() != '(') return fail(244);
            // A count of -1 marks the group as unlimited for close_group. Clearing data_seen makes
            // its first pass prove that it contains a data edit.
            ctx_->repeat = -1;
            ctx_->repeating = 1;
            ctx_->data_seen = 0;
        } else {
            // Without a count, repeat is still 1, so X, '/' and '(' can use it unconditionally;
            // repeating 0 records that none was written, which is how edits that forbid or require
            // a count decide.
            ctx_->repeat = 1;
            ctx_->repeating = 0;
        }

        const bool repeated = ctx_->repeating != 0;
        const char c = upper(*cur_.p++);
        ctx_->edit_code = c;
        switch (c) {
            case '\'':
            case '"':
                simple_ = false;
                groups_.wrote(ctx_);
                if (repeated) return fail(130);
                if (input_) return fail(133);
                // Both refusals come before this step, so a string that is not allowed leaves the
                // pending move undone.
                if (int32_t rc = catch_up_now()) return rc;
                if (int32_t rc = quoted_string(ctx_, cur_, c)) return rc;
                after_string(ctx_, high_);
                break;
            case '$':
                simple_ = false;
                groups_.wrote(ctx_);
                stop_advancing(ctx_);
                break;
            case '(':
                simple_ = false;
                if (int32_t rc = open_group()) return rc;
                break;
            case ')': {
                bool ended = false;
                if (int32_t rc = close_group(ended)) return rc;
                // If the group was an inner one, the loop goes on from cur_.p, which close_group
                // may have set back to the start of the group.
                if (ended) return 0;
                break;
            }
            case '+':
            case '-': {
                int32_t n = 0;
                if (int32_t rc = number(n)) return rc;
                // signed_value keeps the number without its sign: -2P leaves 2 here and -2 in k.
                ctx_->signed_value = n;
                if (upper(cur_.peek()) != 'P') return fail(123);
                ++cur_.p;
                ctx_->k = c == '-' ? -n : n;
                break;
            }
            case ',':
                if (repeated) return fail(126);
                break;
            case '/':
                simple_ = false;
                groups_.wrote(ctx_);
                if (int32_t rc = walk_slash(ctx_, high_, ctx_->repeat)) return rc;
                break;
            case ':':
                simple_ = false;
                // A count in front of a colon has nothing to repeat.
                if (repeated) return fail(126);
                // Stored behind the colon, so the next walk continues with the item after it.
                ctx_->format_pos = cur_.p;
                return stop_without_data_edit(ctx_, high_, mode_);
            case 'A':
                cur_.skip_blanks();
                // 0 stands for a missing width, which is why a written zero is refused: A gives 0,
                // A10 gives 10, A0 fails.
                ctx_->w = 0;
                if (cur_.digit_next()) {
                    if (int32_t rc = number(ctx_->w)) return rc;
                    if (ctx_->w == 0) return fail(121);
                }
                return data_edit();
            case 'B':
                cur_.skip_blanks();
                // B has three readings: with a digit it is a data edit like I, with N or Z it sets
                // the blank mode and the walk goes on, and otherwise it is a data edit without a
                // width.
                if (cur_.digit_next()) return edit_I();
                if (upper(cur_.peek()) == 'N' || upper(cur_.peek()) == 'Z') {
                    if (repeated) return fail(128);
                    set_blank_mode(ctx_, upper(*cur_.p++) == 'Z' ? 1 : 0);
                    break;
                }
                ctx_->w = -1;
                ctx_->m = 1;
                return data_edit();
            case 'D': {
                // Blanks are not significant in a format: D C is DC.
                cur_.skip_blanks();
                const char next = upper(cur_.peek());
                if (next == 'C' || next == 'P') {
                    ++cur_.p;
                    set_decimal_mode(ctx_, next == 'C' ? ',' : '.');
                    break;
                }
                if (next == 'T') {
                    simple_ = false;
                    ++cur_.p;
                    // The walk stops just behind the T and does not read what follows it.
                    ctx_->edit_code2 = 'T';
                    return data_edit();
                }
                // Must be cleared, or a D edit that follows a DT would be taken for another DT by
                // stop(). No exponent width is read for D, hence e is -1.
                ctx_->edit_code2 = 0;
                ctx_->e = -1;
                return edit_F();
            }
            case 'E': {
                cur_.skip_blanks();
                const char next = upper(cur_.peek());
                // EN and ES keep 'E' in edit_code and put their second letter here; plain E must
                // leave 0, not the letter of an earlier edit.
                ctx_->edit_code2 = 0;
                if (next == 'N' || next == 'S') {
                    ++cur_.p;
                    ctx_->edit_code2 = next;
                }
                cur_.skip_blanks();
                return edit_G(false);
            }
            case 'F':
                return edit_F();
            case 'G':
                return edit_G(true);
            case 'H':
                simple_ = false;
                groups_.wrote(ctx_);
                // Here the count is the length of the text, as in 5Hhello, so it is required.
                if (!repeated) return fail(129);
                if (input_) return fail(133);
                if (int32_t rc = catch_up_now()) return rc;
                // H_edit works on format_pos, not on the cursor, so the position is handed over
                // before the call and taken back after it.
                ctx_->format_pos = cur_.p;
                if (int32_t rc = H_edit(ctx_)) return rc;
                cur_.p = ctx_->format_pos;
                after_string(ctx_, high_);
                break;
            case 'I':
            case 'O':
            case 'Z':
                return edit_I();
            case 'L':
                ctx_->w = -1;
                if (cur_.digit_next()) {
                    if (int32_t rc = number(ctx_->w)) return rc;
                    if (ctx_->w == 0) return fail(121);
                }
                return data_edit();
            case 'P':
                ctx_->k = 1;
                break;
            case 'R':
                if (repeated) return fail(250);
                if (int32_t rc = edit_R()) return rc;
                break;
            case 'S':
                if (repeated) return fail(127);
                cur_.skip_blanks();
                if (upper(cur_.peek()) == 'P') {
                    ++cur_.p;
                    set_sign_mode(ctx_, 0);
                } else {
                    // S alone and SS have the same effect, mode 1; SP sets 0, the value for which
                    // the integer output writes a plus sign.
                    if (upper(cur_.peek()) == 'S') ++cur_.p;
                    set_sign_mode(ctx_, 1);
                }
                break;
            case 'T':
                simple_ = false;
                if (repeated) return fail(132);
                if (int32_t rc = edit_T()) return rc;
                break;
            case 'X':
                simple_ = false;
                move_x(ctx_, ctx_->repeat);
                break;
            default:
                return fail_letter(c);
        }
    }
}

// Pushes the group: where its text starts and how many passes it has. The depth test comes first
// because the old depth is the index into both arrays.
int32_t text_walk::open_group() {
    if (ctx_->depth >= KORVO_MAX_GROUP_DEPTH) return fail(118);
    const char *first = cur_.p;
    const int d = ctx_->depth++;
    groups_.opened(d, ctx_->pos);
    ctx_->group_start[d] = first;
    ctx_->group_count[d] = ctx_->repeat;
    // Each group opened at depth 0 replaces the reversion point, so the last one wins: in
    // (I3,2(F8.3),3(I5)) the walk leaves it behind the parenthesis of 3(I5), with count 3.
    if (d == 0) {
        ctx_->revert_pos = first;
        ctx_->revert_depth = 1;
        ctx_->revert_count = ctx_->repeat;
    }
    cur_.skip_blanks();
    if (cur_.past_end()) return fail(116);
    if (*cur_.p == ')') return fail(243);
    return 0;
}

// Either ends the format (depth 0, ended set to true), sends the cursor back for another pass, or
// pops the group and lets the walk go on behind it.
int32_t text_walk::close_group(bool &ended) {
    // A count in front of ')' would be left over for the next item.
    if (ctx_->repeating != 0) return fail(132);
    if (ctx_->depth == 0) {
        if (int32_t rc = stop_without_data_edit(ctx_, high_, mode_)) return rc;
        // The walk stands on the closing parenthesis, the last character it
        // may read: a walk started here again ends here again.
        ctx_->format_end = ctx_->format_pos = cur_.p - 1;
        ended = true;
        return 0;
    }
    // Only inner groups spoil the walk for remembering; the final parenthesis above does not.
    simple_ = false;
    const int d = ctx_->depth - 1;
    if (ctx_->group_count[d] == -1) {
        // An unlimited group without a data edit would repeat for ever; each
        // pass must meet one anew.
        if (ctx_->data_seen == 0) return fail(245);
        // Cleared for the coming pass, so a data edit met in an earlier pass does not count for
        // it.
        ctx_->data_seen = 0;
        cur_.skip_blanks();
        if (cur_.past_end()) return fail(116);
        cur_.p = ctx_->group_start[d];
    } else if (--ctx_->group_count[d] > 0 && !groups_.skip_passes(ctx_, d, ctx_->group_count[d])) {
        cur_.p = ctx_->group_start[d];
    } else {
        // Needed after a skip, which can leave the count above zero.
        ctx_->group_count[d] = 0;
        --ctx_->depth;
        groups_.closed(d);
    }
    return 0;
}

// Reads w.d for F and D. With no digits all three widths become -1; otherwise the '.d' part is
// required. A zero width, as in F0.3, is accepted for output only.
int32_t text_walk::edit_F() {
    if (!cur_.digit_next()) {
        ctx_->w = ctx_->d = ctx_->e = -1;
        return data_edit();
    }
    if (int32_t rc = number(ctx_->w)) return rc;
    if (ctx_->w == 0 && input_) return fail(121);
    if (cur_.peek() != '.') return fail(122);
    ++cur_.p;
    if (int32_t rc = number(ctx_->d)) return rc;
    return data_edit();
}

// Reads w.d with an optional Ee for E, EN, ES and G: E12.3E4 gives w 12, d 3, e 4, and without the
// last part e is -1. A zero width is accepted only for G on output.
int32_t text_walk::edit_G(bool is_G) {
    if (!cur_.digit_next()) {
        ctx_->w = ctx_->d = ctx_->e = -1;
        return data_edit();
    }
    if (int32_t rc = number(ctx_->w)) return rc;
    const bool zero = ctx_->w == 0;
    if (zero && !(is_G && !input_)) return fail(121);
    if (cur_.peek() == '.') {
        ++cur_.p;
        if (int32_t rc = number(ctx_->d)) return rc;
        if (upper(cur_.peek()) == 'E') {
            // G0.d may not carry an exponent width.
            if (zero) return fail(249);
            ++cur_.p;
            if (int32_t rc = number(ctx_->e)) return rc;
            if (ctx_->e == 0) return fail(121);
        } else {
            ctx_->e = -1;
        }
        return data_edit();
    }
    // A width without '.d' is accepted only as G0; G10 fails with 122.
    if (!zero) return fail(122);
    ctx_->d = ctx_->e = -1;  // G0
    return data_edit();
}

// The minimum digit count m defaults to 1, so that zero is written as a digit: I5 writes 0 as four
// blanks and '0', while I5.0 sets m to 0 and format_I writes five blanks.
int32_t text_walk::edit_I() {
    ctx_->m = 1;
    if (!cur_.digit_next()) {
        ctx_->w = -1;
        return data_edit();
    }
    if (int32_t rc = number(ctx_->w)) return rc;
    if (ctx_->w == 0 && input_) return fail(121);
    if (cur_.peek() == '.') {
        ++cur_.p;
        if (int32_t rc = number(ctx_->m)) return rc;
    }
    return data_edit();
}

// Turns the letter after R into the number set_round_mode takes. The letter is consumed only once
// it is recognised.
int32_t text_walk::edit_R() {
    cur_.skip_blanks();
    int32_t round = -1;
    switch (upper(cur_.peek())) {
        case 'U':
            round = 1;
            break;
        case 'D':
            round = 2;
            break;
        case 'Z':
            round = 3;
            break;
        case 'N':
            round = 4;
            break;
        case 'C':
            round = 5;
            break;
        case 'P':
            round = 0;
            break;
        default:
            return fail_letter('R');
    }
    ++cur_.p;
    set_round_mode(ctx_, round);
    return 0;
}

// T, TL and TR share one path: kind holds the second letter, and for a plain T it is whatever
// comes next and stays unread. A distance of zero is refused for all three.
int32_t text_walk::edit_T() {
    cur_.skip_blanks();
    const char kind = upper(cur_.peek());
    if (kind == 'L' || kind == 'R') ++cur_.p;
    int32_t n = 0;
    if (int32_t rc = number(n)) return rc;
    if (n == 0) return fail(121);
    ctx_->repeat = n;
    // Noted before the move is made, so groups_ still sees the position the move starts from.
    groups_.moved(ctx_,
                  kind == 'R'   ? group_passes::move::right
                  : kind == 'L' ? group_passes::move::left
                                : group_passes::move::absolute,
                  n);
    if (kind == 'L')
        move_tl(ctx_, n, high_);
    else if (kind == 'R')
        move_tr(ctx_, n, high_);
    else
        move_t(ctx_, n, high_);
    return 0;
}

}  // namespace
}  // namespace korvo::format

namespace korvo::format {
// The walk from the final right parenthesis at depth 0, as run() makes it:
// the end of the format, standing on that parenthesis so that a walk started
// there again ends there again.
int32_t end_of_format(io_context *ctx, int32_t mode, const char *paren) {
    // The fields get the values run() gives them for a ')' without a count. The single-edit
    // shortcut depends on this state: it tests for edit_code ')' and for format_pos equal to
    // format_end.
    const int64_t high = walk_high(ctx);
    ctx->repeat = 1;
    ctx->repeating = 0;
    ctx->edit_code = ')';
    if (int32_t rc = stop_without_data_edit(ctx, high, mode)) return rc;
    ctx->format_end = ctx->format_pos = paren;
    return 0;
}

namespace {
// A walk that continues a repeated data edit needs no text; a walk from the
// reversion point is replayed when remembered, and remembered when it can be.
[[gnu::noinline]] int32_t walk_from_text(io_context *ctx, int32_t mode) {
    // Comes before any look at the memory, because a count with stops left must be used up first.
    if (ctx->repeating != 0 && ctx->repeat > 1) return text_walk(ctx, mode).run();
    const char *p = ctx->format_pos;
    if (p != ctx->revert_pos) return text_walk(ctx, mode).run();
    // Cleared before the walk can fail or be refused, so that only a successful walk, through
    // recognise_single_edit below, sets it again.
    reversion_fact(ctx).mode = 0;
    walk_memo &memo = memo_for(p);
    int32_t rc;
    if (memo_matches(memo, ctx, mode)) {
        rc = replay_walk(ctx, memo, mode);
    } else if (memo_refuses(memo, ctx, mode)) {
        return text_walk(ctx, mode).run();
    } else {
        // Built before the walk, since it saves the fields and marks them in order to tell
        // afterwards which ones the walk set.
        walk_recorder recorder(ctx, mode, memo);
        text_walk walk(ctx, mode);
        rc = walk.run();
        recorder.finish(rc, walk.simple());
    }
    // p is passed because format_pos has moved on by now. The entry is the one just replayed or
    // just offered to the recorder.
    if (rc == 0) recognise_single_edit(ctx, memo, p, mode);
    return rc;
}
}  // namespace

// A walk that stands on the final parenthesis ends the format at once (the
// step after every item of a format whose list reverts); any other walks
// the text.
int32_t text_walk_next(io_context *ctx, int32_t mode) {
    const char *p = ctx->format_pos;
    // The bounds are tested before *p is read. At a depth above 0 the parenthesis closes an inner
    // group, which needs the full walk.
    if (!(ctx->repeating != 0 && ctx->repeat > 1) && p != nullptr && p <= ctx->format_end && *p == ')' &&
        ctx->depth == 0) {
        // A format with nothing to revert to has no single-edit reversion.
        if (p == ctx->revert_pos) reversion_fact(ctx).mode = 0;
        return end_of_format(ctx, mode, p);
    }
    return walk_from_text(ctx, mode);
}
}  // namespace korvo::format

// The entry point with C linkage. After a result of 0, edit_code tells the caller whether the walk
// stands at a data edit, a colon or the end of the format.
extern "C" int32_t __TAVf2003_maybe_next_edit(io_context *ctx, int32_t mode) {
    return korvo::format::text_walk_next(ctx, mode);
}
