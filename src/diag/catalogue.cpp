// Temporary empty tables until the generated catalogue lands.
#include "diag/message.h"

namespace korvo::diag {
const char *const english_messages[message_count] = {};
const char *const japanese_messages[message_count] = {};
const char english_prefix[] = "Runtime Error: ";
const char japanese_prefix[] = "";
const char *const cdtype_name[16] = {};
} // namespace korvo::diag
