// I, B, O, Z, L and A input: the conversion of the current edit's field
// into a value.  Each reads its field through take_field (read_field.h),
// stores what the field gives and returns 0 or a condition code.
#ifndef KORVO_FORMAT_READ_INTEGER_H
#define KORVO_FORMAT_READ_INTEGER_H

#include <cstdint>

#include "korvo/records.h"

namespace korvo::format {

// The integer kind an I, B, O or Z field is read for: its width in bits and
// the condition raised for a value that does not fit it.
struct integer_kind {
    int bits;
    int32_t overflow_code;
};

constexpr integer_kind kind_of_bytes(int bytes) {
    switch (bytes) {
        case 1:
            return {8, 107};
        case 2:
            return {16, 108};
        case 4:
            return {32, 110};
        default:
            return {64, 211};
    }
}

// What a conversion read: has_value is set once the field has given a value
// (then also on 141-144, the digits before the invalid character, and on a
// pending end of record raised after it), never on an overflow, a sign
// without digits or a field that could not be read.
struct int_value {
    int64_t value = 0;
    bool has_value = false;
};

// I editing of a field of w characters for an item of `kind` (its most
// negative value included).
int32_t read_I(io_context *ctx, int64_t w, integer_kind kind, int_value &out);

// B, O or Z editing (radix 2, 8 or 16) into the kind's own bits: a pattern
// with a set bit above the kind raises its overflow code.
int32_t read_BOZ(io_context *ctx, int64_t w, int radix, integer_kind kind, int_value &out);

// The 32- and 64-bit forms.
int32_t input_format_I(io_context *ctx, int32_t *out);
int32_t input_format_I4(io_context *ctx, int64_t *out);
int32_t input_format_B(io_context *ctx, uint32_t *out);
int32_t input_format_O(io_context *ctx, uint32_t *out);
int32_t input_format_Z(io_context *ctx, uint32_t *out);
int32_t input_format_B4(io_context *ctx, uint64_t *out);
int32_t input_format_O4(io_context *ctx, uint64_t *out);
int32_t input_format_Z4(io_context *ctx, uint64_t *out);

// L editing: 1 for T, 0 for F.
int32_t read_L(io_context *ctx, int64_t w, int_value &out);
int32_t input_format_L(io_context *ctx, int32_t *out);

// A editing into len bytes at var, without the catch-up in front of the
// field (the item entry points have done it).
int32_t read_A(io_context *ctx, char *var, int64_t len);

}  // namespace korvo::format

#endif  // KORVO_FORMAT_READ_INTEGER_H
