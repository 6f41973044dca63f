// Sequential formatted WRITE on a unit: the record callbacks that the
// context of such a statement carries, and the writing of one record to the
// unit's file.
#ifndef KORVO_SRC_IO_WRITE_SEQ_H
#define KORVO_SRC_IO_WRITE_SEQ_H

#include <cstdint>

#include "korvo/records.h"

namespace korvo::io {

// A private bit of the context's `state`: a sequential WRITE on a unit is
// in progress (set by the set-up, cleared by the end of the statement).
constexpr uint32_t kStateSeqWrite = 0x80u;

// Record callback: writes the record (pos characters) and a line feed to
// the unit's file and starts the next record at position 0.
int32_t write_sequential_buffer_output(io_context *ctx);

// Overflow callback: the record is full.  Past an explicit RECL= the
// record-overflow condition (100); otherwise the buffer doubles.
int32_t write_sequential_buffer_overflow(io_context *ctx);

// Writes `chars` characters of the unit's buffer, then a line feed when
// `newline`, to the unit's stream or descriptor: 0 or the error number.
int put_record(unit_record *u, int64_t chars, bool newline);

}  // namespace korvo::io

#endif  // KORVO_SRC_IO_WRITE_SEQ_H
