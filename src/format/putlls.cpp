// Decimal text of a signed 64-bit integer, shared by integer editing and the
// message insertions.
#include <charconv>

#include "korvo/format.h"

extern "C" int32_t __TAVf2003_putlls(int64_t value, char *buffer) {
    // At most 20 characters ("-9223372036854775808") and the terminator, as
    // "%ld" would write them.
    const auto conv = std::to_chars(buffer, buffer + 20, value);
    *conv.ptr = '\0';
    return static_cast<int32_t>(conv.ptr - buffer);
}
