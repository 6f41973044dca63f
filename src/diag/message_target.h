// The target of one message expansion: a C stream, or the character
// variable of a message sink when the stream is null.
#ifndef KORVO_SRC_DIAG_MESSAGE_TARGET_H
#define KORVO_SRC_DIAG_MESSAGE_TARGET_H

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "korvo/records.h"

namespace korvo::diag {

struct message_target {
    FILE *stream;
    message_sink *sink;

    // A character goes into the sink only while its position is below the
    // capacity; the rest of a long message is dropped.
    void put(char c) const {
        if (stream) {
            std::fputc(static_cast<unsigned char>(c), stream);
        } else if (sink && sink->position < sink->capacity) {
            sink->buffer[sink->position++] = c;
        }
    }

    void write(const char *bytes, size_t count) const {
        if (stream) {
            if (count) std::fwrite(bytes, 1, count, stream);
            return;
        }
        for (size_t i = 0; i < count; ++i) put(bytes[i]);
    }

    void puts(const char *text) const { write(text, std::strlen(text)); }
};

}  // namespace korvo::diag

#endif  // KORVO_SRC_DIAG_MESSAGE_TARGET_H
