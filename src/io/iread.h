// Underflow and record routines of a formatted READ on an internal file.
#ifndef KORVO_IO_IREAD_H
#define KORVO_IO_IREAD_H

#include <cstdint>

#include "korvo/records.h"

namespace korvo::io {

// Underflow routine: a field needs characters past the record end and the
// statement does not pad: end of record, whatever the advance mode.
int32_t read_internal_file_buffer_underflow(io_context *ctx);

// Record routine: moves to the next record in array element order; end of
// file when there is none.
int32_t read_internal_file_buffer_input(io_context *ctx);

}  // namespace korvo::io

#endif  // KORVO_IO_IREAD_H
