// What an item entry point needs from the format walk.
//
// Protocol of one item: next_data_edit (a data edit becomes current, passing
// colons and reverting at the end of the format), check the edit against
// the item, catch_up (the move to the right that the walk left pending in
// front of this edit), convert, then advance_edit.  A walk that stops at a
// data edit does not fill or pass the move in front of it: a statement whose
// list ends there never uses it.  Until catch_up runs, pos is the high-water
// position of the record (everything before it is written on output).
// The walk runs the catch-up itself when it stops at DT, since the defined
// transfer that follows is not carried out by this library.
#ifndef KORVO_FORMAT_WALK_H
#define KORVO_FORMAT_WALK_H

#include <cstdint>

#include "format/control_edits.h"
#include "format/edit_table.h"
#include "korvo/records.h"

namespace korvo::format {

// Whether the current edit is a colon or the end of the format (so that the
// definitely routine must run before an item), for either form.
inline bool no_data_edit_current(const io_context *ctx) {
    if (ctx->compiled != 0) return edit_class(static_cast<uint8_t>(ctx->edit_code)) == STOP_CLASS;
    return ctx->edit_code == ')' || ctx->edit_code == ':';
}

// Makes a data edit current: the definitely routine of the context's form
// when none is.  0 or the walk's code.
int32_t next_data_edit(io_context *ctx, int32_t mode);

// The same for the text form only (the standard item family).
int32_t next_text_data_edit(io_context *ctx, int32_t mode);

// Carries out the move left pending in front of the current data edit.
int32_t catch_up_pending(io_context *ctx, int32_t mode);
inline int32_t catch_up(io_context *ctx, int32_t mode) {
    return pending_target(ctx) == 0 ? 0 : catch_up_pending(ctx, mode);
}

// Advances the format after an item: the maybe routine of the context's
// form.
int32_t advance_edit(io_context *ctx, int32_t mode);

// The walks behind the exported maybe and definitely routines of each form,
// called directly inside the library.
int32_t text_walk_next(io_context *ctx, int32_t mode);
int32_t list_walk_next(io_context *ctx, int32_t mode);
int32_t text_definitely(io_context *ctx, int32_t mode);
int32_t list_definitely(io_context *ctx, int32_t mode);

// Format reversion: back to the reversion point, ending the record as a
// slash does.
int32_t revert_format(io_context *ctx);

}  // namespace korvo::format

#endif  // KORVO_FORMAT_WALK_H
