// Private side of the reporting entry points: the stream reports go to and
// the reporting gate.
#ifndef KORVO_SRC_DIAG_REPORT_H
#define KORVO_SRC_DIAG_REPORT_H

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace korvo::diag {

// The stream that receives reports: __TAVf2003_runtime_error_file, or
// standard error while no I/O statement has set it yet.
FILE *error_stream();

// The number of reports begun so far; it only grows.
extern std::atomic<uint32_t> threadlock;

// Counts one report; every report after the first of the process pauses
// 10 ms first, so that a report already writing (and usually terminating the
// program) can finish.  Returns whether it paused.
bool pass_gate();

}  // namespace korvo::diag

#endif  // KORVO_SRC_DIAG_REPORT_H
