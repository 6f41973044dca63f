// Sequential formatted READ on a unit: the record reader and its callbacks,
// the byte-order-mark check, and the bytes that were taken from a stream but
// belong to the next record.
#ifndef KORVO_SRC_IO_READ_SEQ_H
#define KORVO_SRC_IO_READ_SEQ_H

#include <cstdint>

#include "korvo/records.h"

namespace korvo::io {

// Input callback: reads the next record of ctx's unit into its buffer.
int32_t read_sequential_buffer_input(io_context *ctx);

// Underflow callback: a field needs characters past the record end.
int32_t read_sequential_buffer_underflow(io_context *ctx);

// Looks at the first bytes of the unit's file for a byte-order mark (the
// bytes not consumed are carried into the first record).  0 or the raised
// condition.
int32_t check_byte_order_mark(io_context *ctx, unit_record *u);

// Bytes taken from the unit's stream that the next record begins with (a
// byte that did not fit a full buffer, the peeked bytes of the mark check):
// how many there are, and their release when the position changes or the
// connection ends.
int carried_bytes(const unit_record *u);
void forget_carried_bytes(const unit_record *u);

// How far the place where reading logically stopped lies before the
// stream's offset, in bytes: the carried bytes and, on a formatted stream
// file, the unread rest of a held record with its terminator.  (A
// sequential file's held record ends with the READ: what follows comes
// after it.)  Output and ENDFILE after reading start there.
int64_t bytes_read_ahead(const unit_record *u);

}  // namespace korvo::io

#endif  // KORVO_SRC_IO_READ_SEQ_H
