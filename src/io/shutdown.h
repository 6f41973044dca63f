// Ending statements and shutting the I/O system down: what the condition
// routine and the termination call, without reaching into the statements.
#ifndef KORVO_SRC_IO_SHUTDOWN_H
#define KORVO_SRC_IO_SHUTDOWN_H

#include "korvo/records.h"

namespace korvo::io {

// Releases the unit of a finished statement: it is no longer in use (a
// child statement leaves that to its parent).
void release_unit(unit_record *unit);

// Finishes a sequential formatted READ: stores the SIZE= count, ends the
// statement's READ state and releases its unit.
void finish_sequential_read(io_context *ctx);

// Flushes and closes every connected unit, deleting scratch files, and
// returns the unit tables to their state at load.
void shutdown_units();

// The I/O shutdown at the end of a run: runs the registered exit procedures
// newest first, releasing each node after its call, then closes the units.
void finish_io();

}  // namespace korvo::io

#endif  // KORVO_SRC_IO_SHUTDOWN_H
