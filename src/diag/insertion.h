// Insertion slots of a message expansion and the routines that write them.
#ifndef KORVO_SRC_DIAG_INSERTION_H
#define KORVO_SRC_DIAG_INSERTION_H

#include <cstdint>
#include <cstdio>

#include "korvo/records.h"

namespace korvo::diag {

// One insertion of an expansion: its letter (0 for an unused slot) and the
// value taken for it from the caller's arguments.
struct insertion_slot {
    char letter;
    const void *address;  // C, U, Y, Z
    int64_t integer;      // D, E, I, L (32-bit values, widened), H, V; the length of Z
    double high;          // F; the high part of G
    double low;           // the low part of G
};

// Ten slots per expansion, numbered 1 to 10.
inline constexpr int insertion_slots = 10;

// Writes one filled slot as its letter says.  A C or Y slot whose address is
// null writes nothing.
void write_insertion(FILE *stream, message_sink *sink, const insertion_slot &slot);

// Writes `string` between two `quote` characters: at most its first 250
// bytes, control bytes 1 to 31 as "^" and the byte plus 64, the quote
// doubled.  `$Y` quotes with the apostrophe, unless the string holds an
// apostrophe and no quotation mark.
void quoted_f_or_string_puts(FILE *stream, message_sink *sink, const char *string, char quote);

// Expands message 331 (the file name part of a unit description) into the
// same target, without newline or blank filling.
void recursive_rt_message(FILE *stream, message_sink *sink, ...);

}  // namespace korvo::diag

#endif  // KORVO_SRC_DIAG_INSERTION_H
