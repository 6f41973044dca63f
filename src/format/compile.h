// Compiling format text into an edit list.
#ifndef KORVO_FORMAT_COMPILE_H
#define KORVO_FORMAT_COMPILE_H

#include <cstdint>

#include "korvo/records.h"

namespace korvo::format {

// Compiles the len characters at fmt into compiled_buf and compiled_len of
// the context (mode 1 input, 2 output).  Returns 0 or the raised code; a
// buffer already allocated stays in compiled_buf.  fallback is set, with 0
// returned, when the format must be used as text instead (a colon, or
// groups nested as deep as the walk of an edit list cannot revert into).
int32_t compile_format(io_context *ctx, const char *fmt, int64_t len, int32_t mode, bool &fallback);

}  // namespace korvo::format

#endif  // KORVO_FORMAT_COMPILE_H
