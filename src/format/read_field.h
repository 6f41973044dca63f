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

// Whether the eight bytes (the first in the low byte) are all digits.
inline bool all_digits(uint64_t v) {
    // A byte below '0' borrows into its top bit, one above '9' carries into it.
    return (((v + 0x4646464646464646u) | (v - 0x3030303030303030u)) & 0x8080808080808080u) == 0;
}

// The value of eight digits, the first in the low byte.
inline uint64_t value_of_eight(uint64_t v) {
    v -= 0x3030303030303030u;
    v = v * 10 + (v >> 8);  // pairs of digits in every other byte
    return (((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
            (((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
           32;
}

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
inline int32_t take_field(io_context *ctx, int64_t w, field_view &view, field_buffer &buffer) {
    // The common field: one-byte characters, all in the record.
    const int32_t e = ctx->encoding;
    if (e != 7 && e != 9 && e != 10 && e != 11 && w >= 0 && ctx->pos >= 0 && w <= ctx->record_end - ctx->pos) {
        ctx->field_status = 0;
        view = field_view{ctx->record + ctx->pos, w, w, 1};
        ctx->pos += w;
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
