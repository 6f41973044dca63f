// Ending a connection, shared by CLOSE, an OPEN that switches files and the
// I/O shutdown.
#ifndef KORVO_SRC_IO_CLOSE_H
#define KORVO_SRC_IO_CLOSE_H

#include <cstdint>

#include "korvo/records.h"

namespace korvo::io {

// Disconnects the record: pending output written, the file flushed and cut
// where it must be, closed (never a standard stream), deleted when `del`,
// the buffers released.  0, the first system error number met, or 172 for
// keeping a scratch file (then nothing changes).  With `free_number` the
// NEWUNIT number of a negative unit is freed as well (and an extended
// record with it).
int32_t close_connection(unit_record *u, bool del, bool free_number);

// Whether a pending nonadvancing output record waits in the buffer.
inline bool has_pending_record(const unit_record *u) { return u->pending_len >= 0 && u->buffer != nullptr; }

}  // namespace korvo::io

#endif  // KORVO_SRC_IO_CLOSE_H
