// Private view of the program-unit stack, for the unit tests.
#ifndef KORVO_SRC_DIAG_GLINE_H
#define KORVO_SRC_DIAG_GLINE_H

#include <cstdint>

namespace korvo::diag {

// Frames per block of the stack of saved positions.
inline constexpr int32_t gline_frames_per_block = 128;

struct gline_view {
    const char *routine;  // name of the running program unit, or null
    const void *newest;   // the newest block, or null when the stack is empty
    int32_t used;         // frames used in the newest block
    const void *spare;    // the spare block kept for reuse, or null
};

gline_view gline_state();

}  // namespace korvo::diag

#endif  // KORVO_SRC_DIAG_GLINE_H
