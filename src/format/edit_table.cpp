/*
 * Emits the class table that make_edit_table computes as a constant array with C linkage, one word
 * per edit code, fixed at compile time.
 */
#include "format/edit_table.h"

#include "korvo/format.h"

static_assert(sizeof(__TAVf2003_edit_table) / sizeof(__TAVf2003_edit_table[0]) ==
              korvo::format::EDIT_TABLE_SIZE);

// The 18 groups of eight fill entries 0 to 143; raising EDIT_TABLE_SIZE without adding groups
// would leave the new entries zero.
extern "C" constinit const uint32_t __TAVf2003_edit_table[korvo::format::EDIT_TABLE_SIZE] = {
#define KORVO_ROW(i) korvo::format::edit_classes[i]
#define KORVO_ROW8(i)                                                                                       \
    KORVO_ROW(i), KORVO_ROW(i + 1), KORVO_ROW(i + 2), KORVO_ROW(i + 3), KORVO_ROW(i + 4), KORVO_ROW(i + 5), \
        KORVO_ROW(i + 6), KORVO_ROW(i + 7)
    KORVO_ROW8(0),  KORVO_ROW8(8),   KORVO_ROW8(16),  KORVO_ROW8(24),  KORVO_ROW8(32),  KORVO_ROW8(40),
    KORVO_ROW8(48), KORVO_ROW8(56),  KORVO_ROW8(64),  KORVO_ROW8(72),  KORVO_ROW8(80),  KORVO_ROW8(88),
    KORVO_ROW8(96), KORVO_ROW8(104), KORVO_ROW8(112), KORVO_ROW8(120), KORVO_ROW8(128), KORVO_ROW8(136),
#undef KORVO_ROW8
#undef KORVO_ROW
};
