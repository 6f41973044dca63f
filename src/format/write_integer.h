// I, B, O and Z editing of integer values, and the field of asterisks that a
// numeric conversion writes when its value does not fit the field.
//
// The conversions read the operands w (field width, 0 for the minimal width)
// and m (minimum number of digits) and the sign mode from the I/O context and
// store characters through the record-buffer stores of format/context.h.
#ifndef KORVO_FORMAT_WRITE_INTEGER_H
#define KORVO_FORMAT_WRITE_INTEGER_H

#include <cstdint>

#include "korvo/records.h"

namespace korvo::format {

// I editing of value, or of *value64 when value64 is not null.
int32_t format_I(io_context *ctx, int32_t value, const int64_t *value64);

// B, O or Z editing of a zero-terminated string of digit characters, most
// significant first.
int32_t boz_write(const char *digits, io_context *ctx);

// Binary and octal editing of 32- and 64-bit bit patterns.
int32_t format_B(uint32_t value, io_context *ctx);
int32_t format_O(uint32_t value, io_context *ctx);
int32_t format_B4(uint64_t value, io_context *ctx);
int32_t format_O4(uint64_t value, io_context *ctx);
// Hexadecimal editing (upper-case digits) of a 64-bit bit pattern.
int32_t format_Z(uint64_t value, io_context *ctx);

}  // namespace korvo::format

#endif  // KORVO_FORMAT_WRITE_INTEGER_H
