// Termination after a fatal error.
#include "diag/terminate.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "diag/message.h"
#include "diag/report.h"
#include "io/shutdown.h"
#include "korvo/diag.h"

namespace korvo::diag {

namespace {
// Set by the first termination.
int32_t crashed = 0;
}  // namespace

void begin_termination() {
    if (crashed != 0) std::abort();
    crashed = 1;
}

void end_termination() {
    FILE *out = error_stream();
    if (__TAVf2003_lineno != 0) __TAVf2003_dump_gline_stack(out);
    // The report must survive abort() on a buffered stream; flushing before
    // the shutdown, which may close that very stream if a unit uses it.
    std::fflush(out);
    __TAVf2003_clear_atexit_procs();
    korvo::io::finish_io();
    std::abort();
}

void rt_abort() {
    begin_termination();
    // Message 1 carries its own newline and no insertions: written as it stands.
    std::fputs(message_text(1), error_stream());
    end_termination();
}

}  // namespace korvo::diag
