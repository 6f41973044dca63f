// Ending statements and shutting the I/O system down.
#include "io/shutdown.h"

#include <initializer_list>

#include "io/units.h"
#include "korvo/alloc.h"
#include "korvo/diag.h"

namespace korvo::io {

void release_unit(unit_record *unit) {
    // A child statement leaves its parent's claim on the unit alone.
    if (unit->parent_ctx == nullptr) unit->busy = 0;
}

void finish_sequential_read(io_context *ctx) {
    if (ctx->size_var != nullptr) *ctx->size_var = ctx->size_base;
    ctx->state &= ~KORVO_STATE_SEQ_READ;
    if (ctx->unit != nullptr) release_unit(ctx->unit);
}

void shutdown_units() {
    for (unit_node **list : {&ext_finfo, &ext_newunit}) {
        for (unit_node *node = *list; node != nullptr;) {
            unit_node *next = node->next;
            __TAVf2003_oDeAlloc(node, sizeof *node);
            node = next;
        }
        *list = nullptr;
    }
    fixed_unit_map = 0;
    io_initialised = 0;
}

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
