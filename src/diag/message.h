// Private interface of the message catalogue and its expansion: the language
// setting, the error prefix and the routines that expand a numbered message
// into a C stream or into a fixed-length character variable.
#ifndef KORVO_SRC_DIAG_MESSAGE_H
#define KORVO_SRC_DIAG_MESSAGE_H

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "korvo/records.h"

namespace korvo::diag {

// Number of messages in each language's table (0 to 543).
inline constexpr int32_t message_count = 544;

// Language setting.  `rtmsg` and `runtime_error_prefix` always change
// together, through __TAVf2003_rt_set_language; both start English.
extern const char *const *rtmsg;          // the table of texts in use
extern const char *runtime_error_prefix;  // "Runtime Error: " or its translation

// The prefix written before a run-time error report, in the language set.
inline const char *current_prefix() { return runtime_error_prefix; }
// The raw text of message `number` in the language set (0 to 543, unchecked).
inline const char *message_text(int32_t number) { return rtmsg[number]; }

// The tables of both languages, for callers that need one regardless of the
// setting.  English texts are ASCII, Japanese texts Shift_JIS.
extern const char *const english_messages[message_count];
extern const char *const japanese_messages[message_count];
extern const char english_prefix[];   // "Runtime Error: " (15 bytes)
extern const char japanese_prefix[];  // 14 Shift_JIS bytes

// Type names of the `$D` insertion, indexed by a type code 0 to 15.
extern const char *const cdtype_name[16];

// Expands message `number` with the insertion values in `args` into
// `stream`, or into `sink` when `stream` is null.  Unless `no_newline` is
// set, a newline ends the text on a stream, and a sink is filled from the
// start and blank-filled to its capacity (its position stays after the
// text).  A malformed text writes one CORRUPT line instead.
void rt_message_core(FILE *stream, message_sink *sink, int32_t number, va_list args, int32_t no_newline);

// Expands `text` as rt_message_core expands a catalogue text.
void expand_message_text(FILE *stream, message_sink *sink, const char *text, va_list args,
                         int32_t no_newline);

// rt_message_core with the insertion values as arguments (and a newline).
void rt_message(FILE *stream, message_sink *sink, int32_t number, ...);

}  // namespace korvo::diag

#endif  // KORVO_SRC_DIAG_MESSAGE_H
