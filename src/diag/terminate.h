// Termination of the program after a fatal error.
#ifndef KORVO_SRC_DIAG_TERMINATE_H
#define KORVO_SRC_DIAG_TERMINATE_H

namespace korvo::diag {

// Claims the one termination of the process.  Error terminations and I/O
// terminations share it: a termination begun while another is under way
// (an error raised during the I/O shutdown of either) aborts at once,
// without writing anything.
void begin_termination();

// The common end of every termination: the traceback when a source line is
// known, the exit procedures dropped unrun, the I/O shut down, abort().
[[noreturn]] void end_termination();

// The termination after a fatal report: "Program terminated by fatal error"
// in the language set, then end_termination().
[[noreturn]] void rt_abort();

}  // namespace korvo::diag

#endif  // KORVO_SRC_DIAG_TERMINATE_H
