/*
 * Turns format text into a flat byte list of one-byte codes, each followed by its 32-bit operands
 * or its string characters. run() allocates the buffer and calls item() until the format's own
 * closing parenthesis, a fallback or an error; item() reads one edit and emits it through the put
 * functions. A repeat count is written before its edit is known, and edits that carry the count
 * themselves take it back. The buffer and its capacity live in the context and may be replaced
 * while growing, so positions are kept as offsets. compiled_len is stored when the format's own
 * parenthesis closes, not on a fallback or an error.
 */
#include "format/compile.h"

#include <cstring>

#include "format/control_edits.h"
#include "format/edit_table.h"
#include "format/scan.h"
#include "korvo/alloc.h"
#include "korvo/conditions.h"
#include "korvo/diag.h"

namespace korvo::format {
namespace {

constexpr int64_t INITIAL_CAPACITY = 2048;
// Room kept free at the start of every item.
constexpr int64_t ITEM_MARGIN = 12;

class compiler {
  public:
    // The second pointer of cur_ addresses the last character itself, not the place after it: for
    // "(I5)" with len 4 it is fmt + 3, the closing parenthesis.
    compiler(io_context *ctx, const char *fmt, int64_t len, int32_t mode)
        : ctx_(ctx), input_(mode == MODE_INPUT), cur_{fmt, fmt + len - 1} {}

    int32_t run(bool &fallback);

  private:
    int32_t fail(int32_t code) { return __TAVf2003_ioerr(ctx_, code); }
    int32_t fail_char(int32_t code, char c) { return __TAVf2003_ioerr(ctx_, code, static_cast<int>(c)); }
    // A nonzero result of read_number() is raised here, so callers hand the result on without
    // raising it again.
    int32_t number(int32_t &value) {
        if (int32_t rc = read_number(cur_, value)) return fail(rc);
        return 0;
    }

    void double_buffer();
    // Makes sure that n more bytes fit.
    void room(int64_t n) {
        while (written_ + n > ctx_->compiled_cap) double_buffer();
    }
    void put_code(uint8_t c) {
        room(1);
        ctx_->compiled_buf[written_++] = static_cast<char>(c);
    }
    // Operands follow one-byte codes and so fall on any offset; memcpy stores them without needing
    // alignment. room() comes first because it may replace compiled_buf.
    void put_int(int32_t v) {
        room(sizeof v);
        std::memcpy(ctx_->compiled_buf + written_, &v, sizeof v);
        written_ += sizeof v;
    }
    void put_code(uint8_t c, int32_t a) {
        put_code(c);
        put_int(a);
    }
    void put_code(uint8_t c, int32_t a, int32_t b) {
        put_code(c, a);
        put_int(b);
    }
    // Takes 13 bytes, and a REPEAT in front adds 5, so the space checked at the start of item() is
    // not enough alone; the room() calls inside the stores are needed too.
    void put_code(uint8_t c, int32_t a, int32_t b, int32_t e) {
        put_code(c, a, b);
        put_int(e);
    }
    // Grows until written_ + n is below the capacity less the margin, which leaves space for the
    // string's 5-byte header. With 6 bytes written and capacity 2048, n = 2029 still fits and n =
    // 2030 doubles the buffer.
    void put_string_room(int64_t n) {
        while (ctx_->compiled_cap - ITEM_MARGIN <= n + written_) double_buffer();
    }
    // Takes back the repeat count written for the current item.
    void take_back_count() {
        // Rewinding is valid only while the REPEAT is the last thing written. Without a REPEAT the
        // offset is -1 and nothing changes.
        if (count_at_ >= 0) written_ = count_at_;
        count_at_ = -1;
    }

    int32_t item(bool &done, bool &fallback);
    int32_t quoted(char q);
    int32_t open_group(bool &fallback);
    int32_t close_group(bool &done);
    int32_t edit_F(uint8_t base);
    int32_t edit_G(uint8_t base, bool is_G);
    int32_t edit_I(uint8_t base);

    io_context *ctx_;
    bool input_;
    text_cursor cur_;
    int64_t written_ = 0;
    int depth_ = 0;
    // Offset of the GROUP code of each open group, innermost at depth_ - 1; close_group() writes
    // it into the matching GROUP_END.
    int64_t group_at_[KORVO_MAX_GROUP_DEPTH] = {};
    int32_t group_count_[KORVO_MAX_GROUP_DEPTH] = {};
    bool repeated_ = false;
    // 1 when the item has no count, -1 after an asterisk.
    int32_t count_ = 1;
    int64_t count_at_ = -1;  // offset of the repeat code of this item, -1 when none
    // Set by data edits and cleared at an asterisk, so that close_group() can tell whether an
    // unlimited group holds a data edit.
    bool data_seen_ = false;
};

// Moves the written bytes to a buffer of twice the size. The old capacity is handed to the
// deallocation, so compiled_cap must match the allocated size at all times. Any pointer into the
// old buffer is invalid afterwards.
void compiler::double_buffer() {
    const int64_t cap = ctx_->compiled_cap;
    char *grown = static_cast<char *>(__TAVf2003_zoAlloc(2 * cap));
    if (grown == nullptr) __TAVf2003_crash("Out of memory");
    std::memcpy(grown, ctx_->compiled_buf, static_cast<size_t>(written_));
    __TAVf2003_oDeAlloc(ctx_->compiled_buf, cap);
    ctx_->compiled_buf = grown;
    ctx_->compiled_cap = 2 * cap;
}

int32_t compiler::run(bool &fallback) {
    fallback = false;
    cur_.skip_leading_blanks();
    // Both failures here come before the allocation, so compiled_buf is left as it was.
    if (cur_.past_end()) return fail_char(115, 0);
    if (*cur_.p != '(') return fail_char(115, *cur_.p);
    ++cur_.p;
    ctx_->compiled_buf = static_cast<char *>(__TAVf2003_zoAlloc(INITIAL_CAPACITY));
    if (ctx_->compiled_buf == nullptr) __TAVf2003_crash("Out of memory");
    ctx_->compiled_cap = INITIAL_CAPACITY;
    put_code(code::START);
    // The opening parenthesis is already consumed, so a closing one met at depth 0 ends the
    // format. A fallback also leaves the loop with 0, and the partial list stays in the buffer.
    for (bool done = false; !done && !fallback;)
        if (int32_t rc = item(done, fallback)) return rc;
    return 0;
}

// Handles one edit, separator or parenthesis: first an optional count or asterisk, then the letter
// that selects the case. A prefix and its edit are taken in the same call, so the count fields are
// reset each time.
int32_t compiler::item(bool &done, bool &fallback) {
    if (written_ >= ctx_->compiled_cap - ITEM_MARGIN) double_buffer();
    cur_.skip_blanks();
    // The last character of the text has to be a closing parenthesis, so an edit letter standing
    // there means the format was cut short.
    if (cur_.past_end() || (cur_.at_last() && *cur_.p != ')')) return fail(116);

    repeated_ = false;
    count_ = 1;
    count_at_ = -1;
    if (cur_.digit_next()) {
        int32_t n = 0;
        if (int32_t rc = number(n)) return rc;
        // A number before P is a scale factor, not a count. 1P3F10.2 gives P_POS 1 in one call,
        // then REPEAT 3 and F 10 2 in the next.
        if (upper(cur_.peek()) == 'P') {
            ++cur_.p;
            put_code(code::P_POS, n);
            return 0;
        }
        // Tested after P, because 0P is valid while a repeat count of zero is not.
        if (n == 0) return fail(121);
        count_at_ = written_;
        put_code(code::REPEAT, n);
        repeated_ = true;
        count_ = n;
        cur_.skip_blanks();
        if (cur_.past_end()) return fail(116);
    } else if (*cur_.p == '*') {
        // No REPEAT is written for an asterisk; the -1 in count_ reaches the list as an operand of
        // GROUP, the only thing allowed to follow.
        ++cur_.p;
        cur_.skip_blanks();
        if (cur_.peek() != '(') return fail(244);
        repeated_ = true;
        count_ = -1;
        data_seen_ = false;
    }

    const char c = upper(*cur_.p++);
    switch (c) {
        case '\'':
        case '"':
            if (repeated_) return fail(130);
            if (input_) return fail(133);
            return quoted(c);
        case '$':
            put_code(code::DOLLAR);
            return 0;
        case '(':
            return open_group(fallback);
        case ')':
            return close_group(done);
        case '+':
        case '-': {
            int32_t n = 0;
            // A signed number can only be a scale factor. The sign is kept in both code and
            // operand: -2P becomes P_NEG with -2.
            if (int32_t rc = number(n)) return rc;
            if (upper(cur_.peek()) != 'P') return fail(123);
            ++cur_.p;
            if (c == '+')
                put_code(code::P_POS, n);
            else
                put_code(code::P_NEG, -n);
            return 0;
        }
        case ',':
            // A comma emits nothing, so a count in front of it would attach itself to the next
            // edit.
            if (repeated_) return fail(126);
            return 0;
        case '/':
            // A count stays in front as its own code: 3/ becomes REPEAT 3, SLASH.
            put_code(code::SLASH);
            return 0;
        case ':':
            // A count in front of a colon has nothing to repeat.
            if (repeated_) return fail(126);
            fallback = true;
            return 0;
        case 'A':
            cur_.skip_blanks();
            data_seen_ = true;
            if (cur_.digit_next()) {
                int32_t w = 0;
                if (int32_t rc = number(w)) return rc;
                if (w == 0) return fail(121);
                put_code(code::A, w);
            } else {
                put_code(code::A_NO_WIDTH);
            }
            return 0;
        case 'B':
            cur_.skip_blanks();
            // Three edits share the letter: digits mean a binary edit with width, N or Z a blank
            // mode, anything else a binary edit without width.
            if (cur_.digit_next()) return edit_I(code::B);
            if (upper(cur_.peek()) == 'N' || upper(cur_.peek()) == 'Z') {
                if (repeated_) return fail(128);
                put_code(upper(*cur_.p++) == 'N' ? code::BN : code::BZ);
                return 0;
            }
            data_seen_ = true;
            put_code(code::B + code::WITHOUT_WIDTH);
            return 0;
        case 'D': {
            cur_.skip_blanks();
            if (cur_.digit_next()) return edit_F(code::D);
            const char next = upper(cur_.peek());
            if (next == 'C' || next == 'P') {
                ++cur_.p;
                put_code(next == 'C' ? code::DC : code::DP);
                return 0;
            }
            // DC and DP have returned by now; they are modes and must not count as the data edit
            // an unlimited group needs.
            data_seen_ = true;
            if (next == 'T') {
                ++cur_.p;
                put_code(code::DT);
            } else {
                put_code(code::D + code::WITHOUT_WIDTH);
            }
            return 0;
        }
        case 'E': {
            cur_.skip_blanks();
            const char next = upper(cur_.peek());
            uint8_t base = code::E;
            if (next == 'N' || next == 'S') {
                ++cur_.p;
                base = next == 'N' ? code::EN : code::ES;
                // Blanks are not significant in a format: EN 10.2 is EN10.2.
                cur_.skip_blanks();
            }
            return edit_G(base, false);
        }
        case 'F':
            return edit_F(code::F);
        case 'G':
            return edit_G(code::G, true);
        case 'H': {
            // The count is the length of the string and is therefore required. 5HHELLO becomes
            // STRING 5 and the five characters, with the REPEAT 5 taken back.
            if (!repeated_) return fail(129);
            if (input_) return fail(133);
            const int64_t n = count_;
            // last - p leaves out the final character, which is kept for the closing parenthesis.
            if (cur_.last - cur_.p < n) return fail(137);
            take_back_count();
            put_string_room(n);
            put_code(code::STRING, static_cast<int32_t>(n));
            room(n);
            std::memcpy(ctx_->compiled_buf + written_, cur_.p, static_cast<size_t>(n));
            written_ += n;
            cur_.p += n;
            return 0;
        }
        case 'I':
            return edit_I(code::I);
        case 'O':
            return edit_I(code::O);
        case 'Z':
            return edit_I(code::Z);
        case 'L':
            data_seen_ = true;
            if (cur_.digit_next()) {
                int32_t w = 0;
                if (int32_t rc = number(w)) return rc;
                if (w == 0) return fail(121);
                put_code(code::L, w);
            } else {
                put_code(code::L + code::WITHOUT_WIDTH);
            }
            return 0;
        case 'P':
            put_code(code::P_POS, 1);
            return 0;
        case 'R': {
            if (repeated_) return fail(250);
            cur_.skip_blanks();
            uint8_t r = 0;
            switch (upper(cur_.peek())) {
                case 'U':
                    r = code::RU;
                    break;
                case 'D':
                    r = code::RD;
                    break;
                case 'Z':
                    r = code::RZ;
                    break;
                case 'N':
                    r = code::RN;
                    break;
                case 'C':
                    r = code::RC;
                    break;
                case 'P':
                    r = code::RP;
                    break;
                default:
                    // Names R as the offending character, not the letter found after it.
                    return fail_char(125, 'R');
            }
            ++cur_.p;
            put_code(r);
            return 0;
        }
        case 'S':
            if (repeated_) return fail(127);
            cur_.skip_blanks();
            if (upper(cur_.peek()) == 'P') {
                ++cur_.p;
                put_code(code::SP);
            } else if (upper(cur_.peek()) == 'S') {
                ++cur_.p;
                put_code(code::SS);
            } else {
                put_code(code::S);
            }
            return 0;
        case 'T': {
            if (repeated_) return fail(132);
            cur_.skip_blanks();
            const char kind = upper(cur_.peek());
            if (kind == 'L' || kind == 'R') ++cur_.p;
            int32_t n = 0;
            if (int32_t rc = number(n)) return rc;
            if (n == 0) return fail(121);
            // TL and TR share one code and differ in the operand's sign: TL3 gives -3, TR3 gives
            // 3.
            if (kind == 'L')
                put_code(code::TLR, -n);
            else if (kind == 'R')
                put_code(code::TLR, n);
            else
                put_code(code::T, n);
            return 0;
        }
        case 'X':
            // The count moves into the operand: 5X becomes X 5 and a bare X becomes X 1. It cannot
            // be -1 here, as an asterisk is accepted only before a parenthesis.
            take_back_count();
            put_code(code::X, count_);
            return 0;
        default:
            return fail_char(125, c);
    }
}

// Two passes are needed because the length is written ahead of the characters. The text it''s
// between quotes counts as 4, each doubled quote giving one character.
int32_t compiler::quoted(char q) {
    // Find the end first and count the characters after reduction.
    int64_t n = 0;
    const char *close = cur_.p;
    for (;;) {
        // The closing quote must come before the last character, which also keeps close[1] inside
        // the text.
        if (close >= cur_.last) return fail(137);
        if (*close == q) {
            if (close[1] != q) break;
            ++close;
        }
        ++close;
        ++n;
    }
    put_string_room(n);
    put_code(code::STRING, static_cast<int32_t>(n));
    room(n);
    for (const char *s = cur_.p; s < close; ++s) {
        ctx_->compiled_buf[written_++] = *s;
        // Skips the second of a doubled quote after the first was copied.
        if (*s == q) ++s;
    }
    cur_.p = close + 1;
    return 0;
}

int32_t compiler::open_group(bool &fallback) {
    // The walk of an edit list re-enters the reversion group one level
    // deeper; a format nested this deep is walked as text instead.
    if (depth_ + 1 >= KORVO_MAX_GROUP_DEPTH) {
        fallback = true;
        return 0;
    }
    cur_.skip_blanks();
    if (cur_.past_end()) return fail(116);
    if (*cur_.p == ')') return fail(243);
    // Must come before the offset is recorded, so that group_at_ points at the GROUP code itself,
    // which replaces the REPEAT.
    take_back_count();
    group_at_[depth_] = written_;
    group_count_[depth_] = count_;
    ++depth_;
    put_code(code::GROUP, 0, count_);
    return 0;
}

int32_t compiler::close_group(bool &done) {
    if (repeated_) return fail(132);
    if (depth_ == 0) {
        put_code(code::END, 1);
        ctx_->compiled_len = written_;
        done = true;
        return 0;
    }
    const int d = depth_ - 1;
    if (group_count_[d] == -1) {
        // An unlimited group without a data edit would repeat for ever.
        if (!data_seen_) return fail(245);
        // The parenthesis of the whole format is still to come, so the text cannot end after an
        // unlimited group.
        cur_.skip_blanks();
        if (cur_.past_end()) return fail(116);
    }
    put_code(code::GROUP_END, static_cast<int32_t>(group_at_[d]));
    --depth_;
    return 0;
}

int32_t compiler::edit_F(uint8_t base) {
    data_seen_ = true;
    if (!cur_.digit_next()) {
        put_code(base + code::WITHOUT_WIDTH);
        return 0;
    }
    int32_t w = 0, d = 0;
    if (int32_t rc = number(w)) return rc;
    // A zero width is accepted on output only: F0.2 compiles there and raises 121 on input.
    if (w == 0 && input_) return fail(121);
    if (cur_.peek() != '.') return fail(122);
    ++cur_.p;
    if (int32_t rc = number(d)) return rc;
    put_code(base, w, d);
    return 0;
}

int32_t compiler::edit_G(uint8_t base, bool is_G) {
    data_seen_ = true;
    if (!cur_.digit_next()) {
        put_code(base + code::WITHOUT_WIDTH);
        return 0;
    }
    int32_t w = 0, d = 0, e = 0;
    if (int32_t rc = number(w)) return rc;
    const bool zero = w == 0;
    if (zero && !(is_G && !input_)) return fail(121);
    if (cur_.peek() == '.') {
        ++cur_.p;
        if (int32_t rc = number(d)) return rc;
        if (upper(cur_.peek()) == 'E') {
            if (zero) return fail(249);
            ++cur_.p;
            if (int32_t rc = number(e)) return rc;
            if (e == 0) return fail(121);
            put_code(base + code::WITH_EXPONENT, w, d, e);
        } else {
            put_code(base, w, d);
        }
        return 0;
    }
    // Without a decimal part only G0 is left as valid; G10 raises 122.
    if (!zero) return fail(122);
    put_code(code::G0);
    return 0;
}

// Serves I, O, Z and B. I5.3 becomes the minimum-digits variant with 5 and 3. The variants are
// reached by adding fixed distances, so the code table must keep the same spacing for each base.
int32_t compiler::edit_I(uint8_t base) {
    data_seen_ = true;
    if (!cur_.digit_next()) {
        put_code(base + code::WITHOUT_WIDTH);
        return 0;
    }
    int32_t w = 0, m = 0;
    if (int32_t rc = number(w)) return rc;
    if (w == 0 && input_) return fail(121);
    if (cur_.peek() == '.') {
        ++cur_.p;
        if (int32_t rc = number(m)) return rc;
        put_code(base + code::WITH_MIN_DIGITS, w, m);
    } else {
        put_code(base, w);
    }
    return 0;
}

}  // namespace

int32_t compile_format(io_context *ctx, const char *fmt, int64_t len, int32_t mode, bool &fallback) {
    return compiler(ctx, fmt, len, mode).run(fallback);
}

}  // namespace korvo::format
