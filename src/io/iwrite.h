// Record and overflow routines of a formatted WRITE on an internal file.
#ifndef KORVO_IO_IWRITE_H
#define KORVO_IO_IWRITE_H

#include <cstdint>

#include "korvo/records.h"

namespace korvo::io {

// Overflow routine: the record is full (100), or there is no record (101).
// Never succeeds.
int32_t write_internal_file_buffer_overflow(io_context *ctx);

// Record routine: blank-fills the current record and moves to the next one
// in array element order; 101 when there is none.
int32_t write_internal_file_buffer_output(io_context *ctx);

}  // namespace korvo::io

#endif  // KORVO_IO_IWRITE_H
