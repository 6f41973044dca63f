// The walk of a format given as an edit list: the same protocol as the text
// walk over the byte code of the compiler.
#include <cstring>

#include "format/control_edits.h"
#include "format/edit_table.h"
#include "format/walk.h"
#include "format/walk_groups.h"
#include "korvo/conditions.h"
#include "korvo/format.h"

namespace korvo::format {
namespace {

// One object serves one walk. The cursor p_ runs ahead of ctx->format_pos, which is brought up to
// date when the walk stops or raises a code and around H_edit. Anything that reads format_pos in
// between sees an older place.
class list_walk {
  public:
    list_walk(io_context *ctx, int32_t mode)
        : ctx_(ctx), mode_(mode), p_(ctx->format_pos), last_(ctx->format_end) {}

    int32_t run();

  private:
    // Stores the cursor first, so that format_pos shows how far the list had been read when the
    // code is raised.
    int32_t fail(int32_t code) {
        ctx_->format_pos = p_;
        return __TAVf2003_ioerr(ctx_, code);
    }
    // Reads the next 32-bit operand; false when the list ends first.
    bool operand(int32_t &v) {
        // last_ is the last byte itself, so four bytes remain when the difference is at least 3.
        // The copy goes through memcpy because an operand behind a one-byte code need not be
        // aligned.
        if (p_ > last_ || last_ - p_ < 3) return false;
        std::memcpy(&v, p_, sizeof v);
        p_ += sizeof v;
        return true;
    }
    int32_t operands(int n, int32_t *v) {
        for (int i = 0; i < n; ++i)
            if (!operand(v[i])) return fail(116);
        return 0;
    }
    int32_t stop() {
        return stop_at_data_edit(ctx_, high_, mode_, static_cast<uint8_t>(ctx_->edit_code) == code::DT);
    }
    int32_t data_edit(uint8_t c);
    int32_t control_edit(uint8_t c, bool &stop);

    io_context *ctx_;
    int32_t mode_;
    const char *p_;
    const char *last_;
    int64_t high_ = 0;
    group_passes groups_;
};

// Either keeps the current edit for another repetition or reads codes until a data edit, a colon
// or the end stops it. Control edits are carried out on the way.
int32_t list_walk::run() {
    high_ = walk_high(ctx_);
    // With a count of 3, the calls after the first and second items lower repeat to 2 and 1 and
    // keep the edit. The call after the third reaches 0 and reads on.
    if (ctx_->repeating != 0 && --ctx_->repeat > 0) return stop();
    ctx_->repeat = 1;
    ctx_->repeating = 0;
    for (;;) {
        if (p_ > last_) return fail(116);
        const uint8_t c = static_cast<uint8_t>(*p_);
        // The last byte has to be END, so a list cut off in front of it raises 116 instead of
        // being read past its end.
        if (p_ == last_ && c != code::END) return fail(116);
        ++p_;
        // Set before the edit is carried out, so that at a colon or END the context holds the stop
        // code which no_data_edit_current looks for.
        ctx_->edit_code = static_cast<char>(c);
        if (is_data_code(c)) return data_edit(c);
        bool stop = false;
        if (int32_t rc = control_edit(c, stop)) return rc;
        if (stop) return 0;
        if (c != code::REPEAT) {
            // A count is used up by the edit that follows it.
            ctx_->repeat = 1;
            ctx_->repeating = 0;
        }
    }
}

// The code is the class of the edit plus an offset for its form, and the form tells how many
// operands follow. Fields that the form leaves out get a fixed value, so nothing from an earlier
// edit lingers in them.
int32_t list_walk::data_edit(uint8_t c) {
    int32_t v[3] = {-1, -1, -1};
    const uint32_t base = edit_class(c);
    if (c == code::DT) {
        // nothing to read
    } else if (c >= base + code::WITHOUT_WIDTH) {  // no width
        if (int32_t rc = operands(0, v)) return rc;
        // The item routine replaces -1 by the default width of its type, and a d of -1 by the
        // default digits.
        ctx_->w = -1;
        if (base == code::I || base == code::Z || base == code::O || base == code::B) {
            ctx_->m = 1;
        } else if (base != code::L) {
            ctx_->d = ctx_->e = -1;
        }
    } else if (c == code::G0) {
        // Width 0 is how the real conversion tells G0 from a G with a width.
        ctx_->w = 0;
        ctx_->d = ctx_->e = -1;
    } else if (c == code::A_NO_WIDTH) {
        ctx_->w = 0;
    } else if (base == code::L || base == code::A) {
        if (int32_t rc = operands(1, v)) return rc;
        ctx_->w = v[0];
    } else if (base == code::I || base == code::Z || base == code::O || base == code::B) {
        const bool with_m = c == base + code::WITH_MIN_DIGITS;
        if (int32_t rc = operands(with_m ? 2 : 1, v)) return rc;
        ctx_->w = v[0];
        ctx_->m = with_m ? v[1] : 1;
    } else {  // F, E, D, G, EN, ES with w.d, possibly Ee
        const bool with_e = c == base + code::WITH_EXPONENT;
        if (int32_t rc = operands(with_e ? 3 : 2, v)) return rc;
        ctx_->w = v[0];
        ctx_->d = v[1];
        ctx_->e = with_e ? v[2] : -1;
    }
    // Tells the end of an unlimited group around this edit that the pass met a data edit.
    ctx_->data_seen = 1;
    ctx_->format_pos = p_;
    return stop();
}

// Sets stop at a colon or END; after any other edit that succeeds, run reads the next code.
int32_t list_walk::control_edit(uint8_t c, bool &stop) {
    int32_t v[2] = {0, 0};
    switch (c) {
        case code::S:
        case code::SS:
            set_sign_mode(ctx_, 1);
            return 0;
        case code::SP:
            set_sign_mode(ctx_, 0);
            return 0;
        case code::BN:
            set_blank_mode(ctx_, 0);
            return 0;
        case code::BZ:
            set_blank_mode(ctx_, 1);
            return 0;
        case code::DC:
            set_decimal_mode(ctx_, ',');
            return 0;
        case code::DP:
            set_decimal_mode(ctx_, '.');
            return 0;
        case code::RU:
            set_round_mode(ctx_, 1);
            return 0;
        case code::RD:
            set_round_mode(ctx_, 2);
            return 0;
        case code::RZ:
            set_round_mode(ctx_, 3);
            return 0;
        case code::RN:
            set_round_mode(ctx_, 4);
            return 0;
        case code::RC:
            set_round_mode(ctx_, 5);
            return 0;
        case code::RP:
            set_round_mode(ctx_, 0);
            return 0;
        case code::DOLLAR:
            groups_.wrote(ctx_);
            stop_advancing(ctx_);
            return 0;
        case code::P_POS:
        case code::P_NEG:
            if (int32_t rc = operands(1, v)) return rc;
            // The operand carries its own sign, so both codes store it unchanged. It stays in
            // force for later edits until another scale factor replaces it.
            ctx_->k = v[0];
            return 0;
        case code::STRING:
            if (int32_t rc = operands(1, v)) return rc;
            if (mode_ == MODE_INPUT) return fail(133);
            groups_.wrote(ctx_);
            // H_edit receives the operand through repeat and finds the text through format_pos,
            // which it moves on. run sets repeat back to 1 afterwards, so the operand does not act
            // as a count for the next edit.
            ctx_->repeat = v[0];
            // A position to the right of the high-water mark means a move is still outstanding; it
            // has to be carried out before the string is written.
            if (ctx_->pos > high_)
                if (int32_t rc = position_file_from(ctx_, high_, mode_)) return rc;
            ctx_->format_pos = p_;
            if (int32_t rc = H_edit(ctx_)) return rc;
            p_ = ctx_->format_pos;
            after_string(ctx_, high_);
            return 0;
        case code::T:
            if (int32_t rc = operands(1, v)) return rc;
            groups_.moved(ctx_, group_passes::move::absolute, 0);
            move_t(ctx_, v[0] < 1 ? 1 : v[0], high_);
            return 0;
        case code::TLR: {
            if (int32_t rc = operands(1, v)) return rc;
            // Widened to 64 bits so that -n cannot overflow, even for the smallest operand. An
            // operand of -3 is a move to the left by 3.
            const int64_t n = v[0];
            groups_.moved(ctx_, n >= 0 ? group_passes::move::right : group_passes::move::left, -n);
            if (n < 0)
                move_tl(ctx_, -n, high_);
            else
                move_tr(ctx_, n, high_);
            return 0;
        }
        case code::X:
            if (int32_t rc = operands(1, v)) return rc;
            // A negative count moves nothing. groups_ is not told, because a move to the right
            // changes none of its records.
            move_x(ctx_, v[0] < 0 ? 0 : v[0]);
            return 0;
        case code::REPEAT:
            if (int32_t rc = operands(1, v)) return rc;
            ctx_->repeating = 1;
            // run leaves repeat and repeating alone after this code, so the count reaches the next
            // edit.
            ctx_->repeat = v[0];
            return 0;
        case code::COLON:
            // A count in front of a colon has nothing to repeat.
            if (ctx_->repeating != 0) return fail(126);
            ctx_->format_pos = p_;
            stop = true;
            return stop_without_data_edit(ctx_, high_, mode_);
        case code::SLASH:
            groups_.wrote(ctx_);
            return walk_slash(ctx_, high_, ctx_->repeat);
        case code::GROUP: {
            // The reversion point is the GROUP code itself, so a reversion reads the code and its
            // operands again.
            const char *at = p_ - 1;
            if (int32_t rc = operands(2, v)) return rc;
            if (ctx_->depth >= KORVO_MAX_GROUP_DEPTH) return fail(118);
            const int d = ctx_->depth++;
            groups_.opened(d, ctx_->pos);
            ctx_->group_start[d] = p_;
            // The second operand is the number of passes, with -1 for an unlimited group. The
            // first is read just to step over it.
            ctx_->group_count[d] = v[1];
            if (v[1] == -1) ctx_->data_seen = 0;
            // A later group opened at depth 0 replaces the reversion point, so reversion goes back
            // to the last one met.
            if (d == 0) {
                ctx_->revert_pos = at;
                ctx_->revert_depth = 1;
                ctx_->revert_count = v[1];
            }
            return 0;
        }
        case code::GROUP_END: {
            if (int32_t rc = operands(1, v)) return rc;
            if (ctx_->depth == 0) return fail(116);
            const int d = ctx_->depth - 1;
            if (ctx_->group_count[d] == -1) {
                // An unlimited group without a data edit would repeat for ever;
                // each pass must meet one anew.
                if (ctx_->data_seen == 0) return fail(245);
                ctx_->data_seen = 0;
                p_ = ctx_->group_start[d];
            } else if (--ctx_->group_count[d] > 0 && !groups_.skip_passes(ctx_, d, ctx_->group_count[d])) {
                p_ = ctx_->group_start[d];
            } else {
                ctx_->group_count[d] = 0;
                --ctx_->depth;
                groups_.closed(d);
            }
            return 0;
        }
        case code::END:
            stop = true;
            if (int32_t rc = stop_without_data_edit(ctx_, high_, mode_)) return rc;
            // Equal positions are how definitely recognises the end. format_end is pulled back to
            // the END code in case bytes follow it.
            ctx_->format_end = ctx_->format_pos = p_ - 1;
            return 0;
        default:
            ctx_->format_pos = p_;
            return __TAVf2003_ioerr(ctx_, 125, static_cast<int>(c));
    }
}

}  // namespace
}  // namespace korvo::format

namespace korvo::format {
int32_t list_walk_next(io_context *ctx, int32_t mode) { return list_walk(ctx, mode).run(); }
}  // namespace korvo::format

extern "C" int32_t __TAVf2003_maybe_next_iedit(io_context *ctx, int32_t mode) {
    return korvo::format::list_walk_next(ctx, mode);
}
