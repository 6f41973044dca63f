// Exit procedures: registered by compiled code, run newest first by the
// normal I/O shutdown, dropped unrun by the error terminations.
#include "korvo/alloc.h"
#include "korvo/diag.h"

namespace {
atexit_proc_node *__TAVf2003_atexit_procs = nullptr;  // newest first
}  // namespace

extern "C" {

int32_t __TAVf2003_atexit(void (*proc)(void)) {
    auto *node = static_cast<atexit_proc_node *>(__TAVf2003_oAlloc(sizeof(atexit_proc_node)));
    if (node == nullptr) return 0;
    node->proc = proc;
    node->next = __TAVf2003_atexit_procs;
    __TAVf2003_atexit_procs = node;
    return 1;
}

atexit_proc_node *__TAVf2003_get_and_clear_atexit_procs(void) {
    atexit_proc_node *head = __TAVf2003_atexit_procs;
    __TAVf2003_atexit_procs = nullptr;
    return head;
}

void __TAVf2003_clear_atexit_procs(void) { __TAVf2003_atexit_procs = nullptr; }

}  // extern "C"
