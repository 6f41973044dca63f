// The field of one input edit: where its characters are, and the field
// status that a field cut short by the record end leaves to be raised once
// the item is stored.
//
// A field is read in place from the record wherever the record holds it, or
// where the positions past the record end are blanks (PAD='YES'); only a
// field that runs past the record end under PAD='NO' calls the underflow
// routine, and its characters are then gathered into a buffer of their own.
// A field is exhausted by its width alone: every character inside it,
// NUL included, is a character of the field.
#ifndef KORVO_FORMAT_READ_FIELD_H
#define KORVO_FORMAT_READ_FIELD_H

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "korvo/records.h"

namespace korvo::format {

constexpr int32_t kBlank = ' ';

inline bool is_blank(int32_t c) { return c == ' ' || c == '\t'; }
inline bool is_digit(int32_t c) { return c >= '0' && c <= '9'; }
inline int32_t upper(int32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// The characters of a field: `held` code units at `chars`, then blanks up to
// `width` characters.
struct field_view {
    const char *chars;
    int64_t held;
    int64_t width;
    int unit_bytes;

    // The character at index i < width: one signed byte, or an unsigned 16-
    // or 32-bit unit.
    int32_t at(int64_t i) const {
        if (i >= held) return kBlank;
        switch (unit_bytes) {
            case 1:
                return static_cast<signed char>(chars[i]);
            case 2: {
                uint16_t u;
                std::memcpy(&u, chars + 2 * i, 2);
                return u;
            }
            default: {
                uint32_t u;
                std::memcpy(&u, chars + 4 * i, 4);
                return static_cast<int32_t>(u);
            }
        }
    }
};

// Eight bytes of characters, the first in the low byte.
inline uint64_t load_eight(const char *p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The top bits of the bytes that are not digits.  A byte below '0' borrows
// into its top bit, one above '9' carries into it, and a byte above 0x7F
// has it already; a borrow or carry may mark a byte above a non-digit, but
// never one below it, so the lowest mark is exactly the first non-digit.
inline uint64_t non_digit_bits(uint64_t v) {
    return ((v + 0x4646464646464646u) | (v - 0x3030303030303030u)) & 0x8080808080808080u;
}

// Whether the eight bytes are all digits.
inline bool all_digits(uint64_t v) { return non_digit_bits(v) == 0; }

// How many of the eight bytes are digits before the first that is not (8
// when all are).
inline int leading_digit_count(uint64_t v) { return std::countr_zero(non_digit_bits(v)) >> 3; }

// The value of eight digit values 0..9 in bytes, the first (the most
// significant) in the low byte.
inline uint64_t value_of_digit_bytes(uint64_t v) {
    v = v * 10 + (v >> 8);  // pairs of digits in every other byte
    return (((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
            (((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
           32;
}

// The value of eight digits, the first in the low byte.
inline uint64_t value_of_eight(uint64_t v) { return value_of_digit_bytes(v - 0x3030303030303030u); }

// The value of the first k (1 to 8) bytes, digits: shifted to the top, the
// others out, with zero digits in front of them.
inline uint64_t value_of_leading(uint64_t v, int k) {
    return value_of_digit_bytes((v - 0x3030303030303030u) << (64 - 8 * k));
}

inline constexpr uint64_t kPowersOfTen[20] = {1u,
                                              10u,
                                              100u,
                                              1000u,
                                              10000u,
                                              100000u,
                                              1000000u,
                                              10000000u,
                                              100000000u,
                                              1000000000u,
                                              10000000000u,
                                              100000000000u,
                                              1000000000000u,
                                              10000000000000u,
                                              100000000000000u,
                                              1000000000000000u,
                                              10000000000000000u,
                                              100000000000000000u,
                                              1000000000000000000u,
                                              10000000000000000000u};

// The common field: one-byte characters, all held in the record.
struct byte_field {
    const char *chars;
    int64_t width;
    int32_t at(int64_t i) const { return static_cast<signed char>(chars[i]); }
};

// Calls fn with the field as the cheapest form that describes it.
template <class Fn>
decltype(auto) with_chars(const field_view &f, Fn &&fn) {
    if (f.unit_bytes == 1 && f.held == f.width) return fn(byte_field{f.chars, f.width});
    return fn(f);
}

// The index of the first character at or after i that is not a blank; a
// one-byte field is passed eight spaces at a time.
template <class Field>
int64_t skip_blanks(const Field &f, int64_t i) {
    if constexpr (std::is_same_v<Field, byte_field>) {
        while (f.width - i >= 8) {
            uint64_t eight;
            std::memcpy(&eight, f.chars + i, 8);
            const uint64_t other = eight ^ 0x2020202020202020u;  // zero bytes are spaces
            if (other != 0) {
                i += std::countr_zero(other) / 8;
                break;
            }
            i += 8;
        }
    }
    while (i < f.width && is_blank(f.at(i))) ++i;
    return i;
}

// The common field as the quick scans read it: one-byte characters, all
// `width` of them in the record, where `readable` bytes (at least width)
// may be loaded from its start, eight at a time.
struct record_field {
    const char *chars;
    int64_t width;
    int64_t readable;
};

// The index of the first character at or after i (i < width) that is not a
// space, or the width.  A tab stops it like any other character.
inline int64_t skip_spaces(const record_field &f, int64_t i) {
    while (f.readable - i >= 8) {
        const uint64_t other = load_eight(f.chars + i) ^ 0x2020202020202020u;  // zero bytes are spaces
        if (other != 0) return std::min<int64_t>(i + (std::countr_zero(other) >> 3), f.width);
        i += 8;
        if (i >= f.width) return f.width;
    }
    while (i < f.width && f.chars[i] == ' ') ++i;
    return i;
}

// Appends the run of digits from index i of the field (up to its end) to
// v, eight at a time where the record allows: the number of digits.  v is
// exact while it has at most 19 digits.
inline int64_t append_digits(const record_field &f, int64_t i, uint64_t &v) {
    const int64_t start = i;
    for (;;) {
        // One character first, and a second: a run that ends here (after a
        // multiple of eight digits, or one digit before a decimal symbol)
        // costs no more.
        if (i >= f.width || !is_digit(f.chars[i])) return i - start;
        if (i + 1 == f.width || !is_digit(f.chars[i + 1])) {  // one digit, as in front of most points
            v = v * 10 + static_cast<uint64_t>(f.chars[i] - '0');
            return i + 1 - start;
        }
        if (f.readable - i < 8) {
            do v = v * 10 + static_cast<uint64_t>(f.chars[i++] - '0');
            while (i < f.width && is_digit(f.chars[i]));
            return i - start;
        }
        const uint64_t eight = load_eight(f.chars + i);
        uint64_t ends = non_digit_bits(eight);
        const int64_t left = f.width - i;
        if (left < 8) ends |= ~uint64_t{0} << (8 * left);  // the bytes past the field
        if (ends == 0) {
            v = v * 100000000u + value_of_eight(eight);
            i += 8;
            continue;
        }
        const int k = std::countr_zero(ends) >> 3;  // at least 1: the first is a digit
        v = v * kPowersOfTen[k] + value_of_leading(eight, k);
        return i + k - start;
    }
}

// Whether the characters from index i to the end of the field are 1 to 19
// digits; then their value is in v.  Loads inside the field from its end
// where it has eight characters.
inline bool digits_to_end(const record_field &f, int64_t i, uint64_t &v) {
    const int64_t d = f.width - i;
    if (d < 1 || d > 19) return false;
    if (f.width >= 8 && d <= 8) {
        // The last eight characters, those in front of the run made zeros.
        const uint64_t keep = ~uint64_t{0} << (64 - 8 * d);
        const uint64_t eight = (load_eight(f.chars + f.width - 8) & keep) | (0x3030303030303030u & ~keep);
        if (!all_digits(eight)) return false;
        v = value_of_eight(eight);
        return true;
    }
    if (f.width >= 8 && d <= 16 && f.readable - i >= 8) {
        // The first d - 8 from the front, the last eight from the end.
        const uint64_t last = load_eight(f.chars + f.width - 8), first = load_eight(f.chars + i);
        const int k = static_cast<int>(d - 8);
        if (!all_digits(last) || (non_digit_bits(first) << (64 - 8 * k)) != 0) return false;
        v = value_of_leading(first, k) * 100000000u + value_of_eight(last);
        return true;
    }
    v = 0;
    return append_digits(f, i, v) == d;
}

// Storage for a field gathered outside the record; releases what it
// allocated.
class field_buffer {
  public:
    field_buffer() = default;
    field_buffer(const field_buffer &) = delete;
    field_buffer &operator=(const field_buffer &) = delete;
    ~field_buffer() {
        if (heap_ != nullptr) release();
    }
    // Room for n bytes, or null.
    char *room(int64_t n);

  private:
    void release();
    static constexpr int64_t local_bytes = 256;
    char local_[local_bytes];
    char *heap_ = nullptr;
    int64_t heap_bytes_ = 0;
};

// Takes the next field of w characters (w >= 0) from the record: clears the
// field status, advances the position over the characters the record holds
// and describes them in view.  Past the record end: under PAD='YES' the
// rest are blanks (and a nonadvancing statement gets an end of record in
// the field status); under PAD='NO' the underflow routine is called, and its
// nonzero result is returned.  0 or that result.
int32_t take_field_from_record(io_context *ctx, int64_t w, field_view &view, field_buffer &buffer);

// Whether the next field of w characters is the common one: one-byte
// characters, all in the record.  Then describes it in f, without taking it.
inline bool field_in_record(const io_context *ctx, int64_t w, record_field &f) {
    const int32_t e = ctx->encoding;
    if (e != 7 && e != 9 && e != 10 && e != 11 && w >= 0 && ctx->pos >= 0 && w <= ctx->record_end - ctx->pos) {
        f = record_field{ctx->record + ctx->pos, w, ctx->record_end - ctx->pos};
        return true;
    }
    return false;
}

// Takes a field that field_in_record has described, as take_field does.
inline void take_record_field(io_context *ctx, const record_field &f) {
    ctx->field_status = 0;
    ctx->pos += f.width;
}

inline int32_t take_field(io_context *ctx, int64_t w, field_view &view, field_buffer &buffer) {
    record_field f;
    if (field_in_record(ctx, w, f)) {
        take_record_field(ctx, f);
        view = field_view{f.chars, w, w, 1};
        return 0;
    }
    return take_field_from_record(ctx, w, view, buffer);
}

// Raises the field status as the statement's condition.
int32_t field_error(io_context *ctx);

// The end of a conversion: the field status raised when one is pending, else 0.
inline int32_t finish_field(io_context *ctx) { return ctx->field_status != 0 ? field_error(ctx) : 0; }

// The next character of the reader's field for the decimal-to-binary
// conversion: 0 and the character in the reader (0 once the field is
// exhausted; a character that has no place in a number, NUL or a unit above
// 0xFF, is delivered as an invalid byte), or the underflow routine's result,
// which is also left in the reader's result field.
int32_t get_character(dd_reader *reader);

}  // namespace korvo::format

#endif  // KORVO_FORMAT_READ_FIELD_H
