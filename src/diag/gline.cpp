// Program-unit tracking: the stack of callers' positions saved on entry to
// each program unit, and the traceback written from it.
#include "diag/gline.h"

#include <cstdio>

#include "korvo/alloc.h"
#include "korvo/diag.h"

extern "C" {
const char *__TAVf2003_filename = nullptr;
int32_t __TAVf2003_lineno = 0;
}

namespace korvo::diag {

namespace {

// The state of the caller, saved on entry to a unit.
struct frame {
    const char *routine;
    const char *file;
    int32_t line;
};

struct gline_block {
    frame frames[gline_frames_per_block];
    gline_block *next;  // the next older block, null for the oldest
};

static_assert(sizeof(frame) == 24);
static_assert(sizeof(gline_block) == 3080);

const char *current_routine = nullptr;
gline_block *gline_stack = nullptr;  // the newest block, null when empty
int32_t gline_sp = 0;                // frames used in the newest block
gline_block *empty_gline_block = nullptr;

// The spare block, or a new one, as the newest block on top of `older`.
gline_block *push_block(gline_block *older) {
    gline_block *block = empty_gline_block;
    if (block != nullptr) {
        empty_gline_block = nullptr;
    } else {
        block = static_cast<gline_block *>(__TAVf2003_oAlloc(sizeof(gline_block)));
        if (block == nullptr) __TAVf2003_rtcrash(155);  // "Out of memory"
    }
    block->next = older;
    gline_stack = block;
    gline_sp = 0;
    return block;
}

void release_block(gline_block *block) { __TAVf2003_oDeAlloc(block, sizeof(gline_block)); }

}  // namespace

gline_view gline_state() { return {current_routine, gline_stack, gline_sp, empty_gline_block}; }

}  // namespace korvo::diag

using namespace korvo::diag;

extern "C" {

void __TAVf2003_enter_pu(const char *name) {
    gline_block *block = gline_stack;
    if (block == nullptr)
        block = push_block(nullptr);
    else if (gline_sp == gline_frames_per_block)
        block = push_block(block);
    block->frames[gline_sp++] = {current_routine, __TAVf2003_filename, __TAVf2003_lineno};
    current_routine = name;
    __TAVf2003_filename = nullptr;
    __TAVf2003_lineno = 0;
}

void __TAVf2003_exit_pu(void) {
    gline_block *block = gline_stack;
    if (block == nullptr) return;
    const frame &saved = block->frames[--gline_sp];
    current_routine = saved.routine;
    __TAVf2003_filename = saved.file;
    __TAVf2003_lineno = saved.line;
    if (gline_sp != 0) return;
    // Keep the emptied block as the spare, so that a program calling back and
    // forth across a block boundary does not allocate on every call.
    if (empty_gline_block != nullptr) release_block(empty_gline_block);
    empty_gline_block = block;
    gline_stack = block->next;
    gline_sp = gline_stack != nullptr ? gline_frames_per_block : 0;
}

void __TAVf2003_delete_gline_stack(void) {
    for (gline_block *block = gline_stack; block != nullptr;) {
        gline_block *older = block->next;
        release_block(block);
        block = older;
    }
    if (empty_gline_block != nullptr) release_block(empty_gline_block);
    gline_stack = nullptr;
    gline_sp = 0;
    empty_gline_block = nullptr;
}

void __TAVf2003_dump_gline_stack(FILE *stream) {
    FILE *saved_stream = __TAVf2003_runtime_error_file;
    __TAVf2003_runtime_error_file = stream;
    if (__TAVf2003_lineno != 0)
        __TAVf2003_rtmsg(349, __TAVf2003_filename, __TAVf2003_lineno, current_routine);
    int32_t used = gline_sp;
    for (const gline_block *block = gline_stack; block != nullptr; block = block->next) {
        for (int32_t i = used; i-- > 0;) {
            const frame &caller = block->frames[i];
            // The frame saved on entry to the main program names no unit.
            if (caller.routine != nullptr) __TAVf2003_rtmsg(350, caller.file, caller.line, caller.routine);
        }
        used = gline_frames_per_block;
    }
    // The dump is written once, as the program ends: the walk leaves the
    // stack empty without releasing its blocks.
    gline_stack = nullptr;
    gline_sp = 0;
    __TAVf2003_runtime_error_file = saved_stream;
}

}  // extern "C"
