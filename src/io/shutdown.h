// Ending statements and shutting the I/O system down.  The unit table does
// not exist yet: the routines that need it hold their place here so that
// their callers stay as they must be, and close the units once it lands.
#ifndef KORVO_SRC_IO_SHUTDOWN_H
#define KORVO_SRC_IO_SHUTDOWN_H

#include "korvo/records.h"

namespace korvo::io {

// Releases the unit of a finished statement: it is no longer in use.
void release_unit(unit_record *unit);

// Finishes a sequential formatted READ: stores the SIZE= count, ends the
// statement's READ state and releases its unit.  Takes the place of the
// full end of a sequential READ until that lands.
void finish_sequential_read(io_context *ctx);

// Flushes and closes every connected unit, deleting scratch files.  With no
// unit table yet there is nothing to close.
void shutdown_units();

// The I/O shutdown at the end of a run: runs the registered exit procedures
// newest first, releasing each node after its call, then closes the units.
void finish_io();

}  // namespace korvo::io

#endif  // KORVO_SRC_IO_SHUTDOWN_H
