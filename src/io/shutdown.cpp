// Ending statements and shutting the I/O system down.
#include "io/shutdown.h"

#include "korvo/alloc.h"
#include "korvo/diag.h"

namespace korvo::io {

void release_unit(unit_record *unit) { unit->busy = 0; }

void finish_sequential_read(io_context *ctx) {
    if (ctx->size_var != nullptr) *ctx->size_var = ctx->size_base;
    ctx->state &= ~KORVO_STATE_SEQ_READ;
    if (ctx->unit != nullptr) release_unit(ctx->unit);
}

void shutdown_units() {}

void finish_io() {
    for (atexit_proc_node *node = __TAVf2003_get_and_clear_atexit_procs(); node != nullptr;) {
        atexit_proc_node *next = node->next;
        node->proc();
        __TAVf2003_oDeAlloc(node, sizeof(atexit_proc_node));
        node = next;
    }
    shutdown_units();
}

}  // namespace korvo::io
