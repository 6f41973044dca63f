// Ending statements and shutting the I/O system down.
#include "io/shutdown.h"

#include "io/close.h"
#include "io/units.h"
#include "korvo/alloc.h"
#include "korvo/diag.h"
#include "korvo/io.h"

namespace korvo::io {
namespace {

void close_quietly(unit_record *u) {
    if (is_connected(u)) close_connection(u, u->status == kStatusScratch, false);
}

// Closes the records of a list and releases its nodes, connected or not (a
// NEWUNIT whose OPEN failed leaves an unconnected one behind).
void close_list(unit_node *&list) {
    for (unit_node *node = list; node != nullptr;) {
        unit_node *next = node->next;
        close_quietly(&node->record);
        __TAVf2003_oDeAlloc(node, sizeof *node);
        node = next;
    }
    list = nullptr;
}

}  // namespace

void release_unit(unit_record *unit) {
    // A child statement leaves its parent's claim on the unit alone.
    if (unit->parent_ctx == nullptr) unit->busy = 0;
}

void finish_sequential_read(io_context *ctx) { __TAVf2003_end_read_sequential(ctx); }

void shutdown_units() {
    for (int unit = 1; unit < kFixedUnits; ++unit) close_quietly(&__TAVf2003_file_info[unit]);
    for (int slot = 0; slot < kFixedNewunits; ++slot)
        if ((fixed_unit_map >> slot & 1) != 0) close_quietly(&fixed_newunit[slot]);
    fixed_unit_map = 0;
    close_list(ext_finfo);
    close_list(ext_newunit);
    // Unit 0 last: it may be the stream that reports go to.
    close_quietly(&__TAVf2003_file_info[0]);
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

extern "C" void f90_io_finish(void) { korvo::io::finish_io(); }
