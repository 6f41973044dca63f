// Decimal text to a correctly rounded double-double.  The text is scanned
// into a chain of 18-digit blocks and a decimal exponent; the pair is then
// decided exactly (the fast route from the first 36 digits, the exact route
// where that cannot decide it) and stepped in the direction of the reader's
// ROUND mode.
#include <bit>
#include <cstdint>

#include "decimal/atodd_digits.h"
#include "decimal/nearest_rounding.h"
#include "korvo/alloc.h"
#include "korvo/decimal.h"

namespace korvo::decimal {
namespace {

enum : int32_t {
    converted = 0,
    no_storage = 1,
    sign_alone = 2,
    invalid = 3,
    second_point = 4,
    no_exponent_digits = 5,
    overflow = 6,
    underflow = 7,
    reader_result = 9,
};

// The reader's ROUND codes that direct the rounding.
enum round_code : int32_t { mode_up = 1, mode_down = 2, mode_zero = 3, mode_compatible = 5 };

constexpr uint64_t small_powers_of_ten[19] = {1,
                                              10,
                                              100,
                                              1000,
                                              10000,
                                              100000,
                                              1000000,
                                              10000000,
                                              100000000,
                                              1000000000,
                                              10000000000,
                                              100000000000,
                                              1000000000000,
                                              10000000000000,
                                              100000000000000,
                                              1000000000000000,
                                              10000000000000000,
                                              100000000000000000,
                                              1000000000000000000};
// Directions of a rounding step of a pair.
constexpr dd round_up = {1.0, 0.0};
constexpr dd round_down = {-1.0, 0.0};

constexpr uint64_t quiet_nan = 0x7FF8000000000000u;
constexpr uint64_t sign_bit = 0x8000000000000000u;

// Characters from a string, or through the reader; 0 ends the number.
class text_source {
  public:
    explicit text_source(const char *text) : text_(text) {}
    int32_t next() {
        ch_ = static_cast<unsigned char>(*text_);
        if (ch_ != 0) ++text_;
        return 0;
    }
    int ch() const { return ch_; }

  private:
    const char *text_;
    int ch_ = 0;
};

class reader_source {
  public:
    explicit reader_source(dd_reader *reader) : reader_(reader) {}
    // 0, or the failure of the next-character function: the code it left in
    // the reader's result field, else its own status.
    int32_t next() {
        if (int32_t status = reader_->next(reader_)) return reader_->result != 0 ? reader_->result : status;
        ch_ = reader_->character & 0xFF;
        return 0;
    }
    int ch() const { return ch_; }

  private:
    dd_reader *reader_;
    int ch_ = 0;
};

bool is_blank(int c) { return c == ' ' || c == '\t'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
bool is_alnum(int c) { return is_digit(c) || (upper(c) >= 'A' && upper(c) <= 'Z'); }

// The block chain: the first blocks live here (enough for the numbers of
// everyday length), the others are allocated nodes released by the
// destructor whatever the outcome.
class block_chain {
  public:
    block_chain() = default;
    block_chain(const block_chain &) = delete;
    block_chain &operator=(const block_chain &) = delete;
    ~block_chain() {
        digit_block *b = local_[local_blocks - 1].next;
        while (b != nullptr) {
            digit_block *next = b->next;
            __TAVf2003_oDeAlloc(b, sizeof(digit_block));
            b = next;
        }
    }

    // Stores a full block and opens the next one; false when no node could
    // be had for it.
    bool open_block(uint64_t full) {
        auto *node = blocks_ < local_blocks
                         ? &local_[blocks_]
                         : static_cast<digit_block *>(__TAVf2003_oAlloc(sizeof(digit_block)));
        if (node == nullptr) return false;
        last_->value = full;
        node->value = 0;
        node->next = nullptr;
        last_->next = node;
        last_ = node;
        ++blocks_;
        return true;
    }

    // Stores the last block, of `filled` digits, and the digit count.
    void close(uint64_t value, int filled, int64_t count) {
        last_->value = value;
        filled_ = filled;
        count_ = count;
    }

    int64_t count() const { return count_; }
    int64_t blocks() const { return blocks_; }

    // The digits without their trailing zeros, the last one at 10^exponent
    // once the zeros are dropped.
    digit_string trimmed(int64_t exponent) {
        digit_block *last_nonzero = nullptr;
        int64_t index = 0, last_index = 0;
        for (digit_block *b = local_; b != nullptr; b = b->next, ++index)
            if (b->value != 0) {
                last_nonzero = b;
                last_index = index;
            }
        const bool is_last = last_index + 1 == blocks_;
        int digits = is_last ? filled_ : block_digits;
        if (!is_last) exponent += (blocks_ - 2 - last_index) * block_digits + filled_;
        while (last_nonzero->value % 10 == 0) {
            last_nonzero->value /= 10;
            --digits;
            ++exponent;
        }
        return digit_string{local_, last_index + 1, digits, last_index * block_digits + digits, exponent};
    }

  private:
    static constexpr int64_t local_blocks = 4;
    digit_block local_[local_blocks] = {};
    digit_block *last_ = local_;
    int filled_ = 0;
    int64_t blocks_ = 1;
    int64_t count_ = 0;
};

struct parsed {
    bool negative = false;
    bool point = false;
    int64_t point_position = 0;  // P
    bool exponent_digits = false;
    int64_t exponent = 0;  // X
};

void store(double out[2], uint64_t hi, uint64_t lo) {
    out[0] = std::bit_cast<double>(hi);
    out[1] = std::bit_cast<double>(lo);
}

int32_t with_reader_result(const dd_reader *reader, int32_t code) {
    return reader != nullptr && reader->result != 0 ? reader_result : code;
}

// Steps after the special word: blanks, for NaN an optional parenthesised
// run of letters and digits, blanks, the end.
template <class source>
int32_t finish_special(source &in, bool nan) {
    while (is_blank(in.ch()))
        if (int32_t rc = in.next()) return rc;
    if (nan && in.ch() == '(') {
        if (int32_t rc = in.next()) return rc;
        while (is_alnum(in.ch()))
            if (int32_t rc = in.next()) return rc;
        if (in.ch() != ')') return invalid;
        if (int32_t rc = in.next()) return rc;
        while (is_blank(in.ch()))
            if (int32_t rc = in.next()) return rc;
    }
    return in.ch() == 0 ? converted : invalid;
}

template <class source>
int32_t match_word(source &in, const char *rest) {
    for (; *rest != 0; ++rest) {
        if (int32_t rc = in.next()) return rc;
        if (upper(in.ch()) != *rest) return invalid;
    }
    return in.next();
}

// The source is taken by value here and in convert: the scanning loop then
// keeps the text position in registers instead of memory.
template <class source>
int32_t special_value(source in, const dd_reader *reader, bool negative, double out[2]) {
    if (upper(in.ch()) == 'N') {
        if (int32_t rc = match_word(in, "AN")) return rc;
        if (int32_t rc = finish_special(in, true)) return rc;
        store(out, quiet_nan, quiet_nan);
    } else {
        if (int32_t rc = match_word(in, "NF")) return rc;
        if (upper(in.ch()) == 'I')
            if (int32_t rc = match_word(in, "NITY")) return rc;
        if (int32_t rc = finish_special(in, false)) return rc;
        store(out, (negative ? sign_bit : 0) | 0x7FF0000000000000u, 0);
    }
    return with_reader_result(reader, converted);
}

// Steps the pair of a magnitude toward +infinity (up) or toward zero.
void step_pair(uint64_t &hi, uint64_t &lo, bool up) {
    const dd r = __TAVf2003_nearest_dd(std::bit_cast<double>(hi), std::bit_cast<double>(lo),
                                       up ? round_up.hi : round_down.hi);
    hi = std::bit_cast<uint64_t>(r.hi);
    lo = std::bit_cast<uint64_t>(r.lo);
}

// The direction in which the magnitude is rounded.
enum class direction { nearest, up, down, away };

direction magnitude_direction(const dd_reader *reader, bool negative) {
    if (reader == nullptr) return direction::nearest;
    switch (reader->round) {
        case mode_up:
            return negative ? direction::down : direction::up;
        case mode_down:
            return negative ? direction::up : direction::down;
        case mode_zero:
            return direction::down;
        case mode_compatible:
            return direction::away;
        default:
            return direction::nearest;
    }
}

// Half a unit of 2^ulp as a bit pattern, or 0 when it is no double.
uint64_t half_unit(int ulp) {
    const int e = ulp - 1;
    if (e < -1074) return 0;
    if (e < -1022) return uint64_t{1} << (e + 1074);
    return static_cast<uint64_t>(e + 1023) << 52;
}

// Applies the direction to the exact nearest pair of the magnitude.
void direct(const nearest_pair &p, direction dir, uint64_t &hi, uint64_t &lo) {
    hi = p.hi;
    lo = p.lo;
    if (p.overflow) {
        hi = dir == direction::down ? 0x7FEFFFFFFFFFFFFFu : 0x7FF0000000000000u;
        lo = 0;
        return;
    }
    switch (dir) {
        case direction::nearest:
            break;
        case direction::up:
            if (p.rest_sign > 0) step_pair(hi, lo, true);
            break;
        case direction::down:
            if (p.rest_sign < 0) step_pair(hi, lo, false);
            break;
        case direction::away: {
            // Rounding the pair to a double steps away from zero exactly when
            // lo is half a unit of hi; make that hold exactly at a tie.
            const uint64_t half = half_unit(p.ulp_exponent);
            const bool lo_is_half = half != 0 && lo == half;
            if (p.tie_below && !lo_is_half)
                step_pair(hi, lo, true);
            else if (!p.tie_below && lo_is_half)
                step_pair(hi, lo, false);
            break;
        }
    }
}

template <class source>
int32_t convert(source in, dd_reader *reader, double out[2]) {
    if (int32_t rc = in.next()) return rc;
    while (is_blank(in.ch()))
        if (int32_t rc = in.next()) return rc;
    if (in.ch() == 0) {
        store(out, 0, 0);
        return converted;
    }
    parsed p;
    if (in.ch() == '+' || in.ch() == '-') {
        p.negative = in.ch() == '-';
        if (int32_t rc = in.next()) return rc;
        if (in.ch() == 0) return sign_alone;
    }
    if (upper(in.ch()) == 'N' || upper(in.ch()) == 'I') return special_value(in, reader, p.negative, out);

    const bool blank_zero = reader != nullptr && reader->blank_zero != 0;
    const int point = reader != nullptr ? static_cast<unsigned char>(reader->decimal) : '.';
    bool has_digit = false;
    while (in.ch() == '0' || is_blank(in.ch())) {
        if (in.ch() == '0' || blank_zero) has_digit = true;
        if (int32_t rc = in.next()) return rc;
    }
    if (in.ch() == point) {
        p.point = true;
        if (int32_t rc = in.next()) return rc;
        while (in.ch() == '0' || is_blank(in.ch())) {
            if (in.ch() == '0' || blank_zero) {
                --p.point_position;
                has_digit = true;
            }
            if (int32_t rc = in.next()) return rc;
        }
    }
    // The digits accumulate in locals; the chain takes each full block.
    block_chain chain;
    uint64_t block = 0;
    int filled = 0;
    int64_t count = 0;
    for (;;) {
        const int c = in.ch();
        if (is_digit(c) || (is_blank(c) && blank_zero)) {
            if (filled == block_digits) {
                if (!chain.open_block(block)) return no_storage;
                block = 0;
                filled = 0;
            }
            block = block * 10 + static_cast<uint64_t>(is_digit(c) ? c - '0' : 0);
            ++filled;
            ++count;
        } else if (c == point) {
            if (p.point) return second_point;
            p.point = true;
            p.point_position = count;
        } else if (!is_blank(c)) {
            break;
        }
        if (int32_t rc = in.next()) return rc;
    }
    chain.close(block, filled, count);
    const int64_t n = chain.count();
    if (n == 0 && !has_digit) return invalid;

    bool letter_or_sign = false;
    if (upper(in.ch()) == 'D' || upper(in.ch()) == 'E') {
        letter_or_sign = true;
        do {
            if (int32_t rc = in.next()) return rc;
        } while (is_blank(in.ch()));
    }
    bool exponent_negative = false;
    if (in.ch() == '+' || in.ch() == '-') {
        letter_or_sign = true;
        exponent_negative = in.ch() == '-';
        if (int32_t rc = in.next()) return rc;
    }
    if (letter_or_sign) {
        bool skipping = false;
        for (;;) {
            const int c = in.ch();
            if (is_digit(c) || (is_blank(c) && blank_zero && !skipping)) {
                p.exponent_digits = true;
                if (skipping || p.exponent > 214748364)
                    skipping = true;
                else
                    p.exponent = p.exponent * 10 + (is_digit(c) ? c - '0' : 0);
            } else if (!is_blank(c)) {
                break;
            }
            if (int32_t rc = in.next()) return rc;
        }
        if (exponent_negative) p.exponent = -p.exponent;
    }
    if (in.ch() != 0) return invalid;
    if (letter_or_sign && !p.exponent_digits) return no_exponent_digits;

    const uint64_t sign = p.negative ? sign_bit : 0;
    if (n == 0) {
        store(out, sign, 0);
        return with_reader_result(reader, converted);
    }

    // Decimal exponent of the last digit, and of block 0's last digit.
    int64_t last = 0;
    if (p.point) last += p.point_position - n;
    if (p.exponent_digits)
        last += p.exponent;
    else if (reader != nullptr)
        last -= reader->scale;
    if (reader != nullptr && !p.point) last -= reader->digits;
    const int64_t block0 = last + (chain.blocks() > 1 ? n - block_digits : 0);

    const direction dir = magnitude_direction(reader, p.negative);
    if (block0 < -616) {
        // Far below the smallest subnormal.
        store(out, sign, sign);
        if (dir == direction::up) {
            const dd r = __TAVf2003_nearest_dd(out[0], out[1], p.negative ? round_down.hi : round_up.hi);
            out[0] = r.hi;
            out[1] = r.lo;
            return converted;
        }
        return underflow;
    }

    const digit_string digits = chain.trimmed(last);
    const int64_t lead = digits.exponent + digits.count - 1;
    if (lead >= 314) return overflow;
    nearest_pair pair;
    if (lead <= -325) {
        // Below 2^-1075: hi and lo are zero and the whole value is the rest.
        pair = nearest_pair{0, 0, 1, false, false, -1074};
    } else if (lead >= 309) {
        if (lead == 313 && !exact_nearest_pair(digits, true, pair)) return overflow;
        pair.overflow = true;
    } else {
        // The first 36 digits, with the rest as a sticky remainder.
        const digit_block *b = digits.first;
        unsigned __int128 w = b->value;
        int64_t taken = digits.blocks == 1 ? digits.last_digits : block_digits;
        if (digits.blocks >= 2) {
            const int more = digits.blocks == 2 ? digits.last_digits : block_digits;
            w = w * small_powers_of_ten[more] + b->next->value;
            taken += more;
        }
        const bool done =
            fast_nearest_pair(w, static_cast<int>(lead - taken + 1), digits.count > taken, pair);
        if (!done) exact_nearest_pair(digits, false, pair);
    }
    uint64_t hi, lo;
    direct(pair, dir, hi, lo);
    store(out, hi | sign, lo ^ sign);
    const bool zero = (hi & ~sign_bit) == 0;
    return with_reader_result(reader, zero ? underflow : converted);
}

}  // namespace
}  // namespace korvo::decimal

extern "C" int32_t __TAVf2003_atodd(const char *text, dd_reader *reader, double out[2]) {
    const korvo::decimal::nearest_rounding hardware_rounding;
    if (text != nullptr) {
        korvo::decimal::text_source in(text);
        return korvo::decimal::convert(in, reader, out);
    }
    korvo::decimal::reader_source in(reader);
    return korvo::decimal::convert(in, reader, out);
}
