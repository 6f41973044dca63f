// The language setting and the expansion of catalogue messages.
#include "diag/message.h"

#include "korvo/diag.h"

namespace korvo::diag {

const char *const *rtmsg = english_messages;
const char *runtime_error_prefix = english_prefix;

// The table is read at each call, so a language change affects the next message. The caller owns
// `args`: it ends the list and must not read further values from it afterwards.
void rt_message_core(FILE *stream, message_sink *sink, int32_t number, va_list args, int32_t no_newline) {
    expand_message_text(stream, sink, rtmsg[number], args, no_newline);
}

void rt_message(FILE *stream, message_sink *sink, int32_t number, ...) {
    va_list args;
    va_start(args, number);
    rt_message_core(stream, sink, number, args, 0);
    va_end(args);
}

}  // namespace korvo::diag

extern "C" void __TAVf2003_rt_set_language(int32_t language) {
    using namespace korvo::diag;
    // Only 1 selects Japanese; every other value, such as 0 or 2, selects English.
    const bool japanese = language == 1;
    rtmsg = japanese ? japanese_messages : english_messages;
    runtime_error_prefix = japanese ? japanese_prefix : english_prefix;
}
