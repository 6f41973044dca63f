// L editing of logical values and A editing of runs of characters.
#ifndef KORVO_FORMAT_WRITE_LOGICAL_CHAR_H
#define KORVO_FORMAT_WRITE_LOGICAL_CHAR_H

#include <cstdint>

#include "korvo/records.h"

namespace korvo::format {

// Writes w - 1 blanks, then T for a nonzero value and F for zero.  A width
// below 1 writes nothing.
int32_t format_L(io_context *ctx, int32_t value);

// The same with an explicit width, which leaves the context's w alone.
int32_t format_L_width(io_context *ctx, int32_t value, int64_t w);

}  // namespace korvo::format

#endif  // KORVO_FORMAT_WRITE_LOGICAL_CHAR_H
