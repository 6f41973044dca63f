// Taking a statement's unit: the three lock routines, which resolve the unit
// number into the context and catch recursive I/O, and the lookup of a
// connected unit by the name of its file.
#include <cstring>

#include "io/units.h"
#include "korvo/conditions.h"
#include "korvo/diag.h"
#include "korvo/io.h"

namespace korvo::io {
namespace {

constexpr int32_t kRecursiveIo = 194;

// The three lock routines differ only in the two flags: create lets resolve_unit add a record for
// a unit of 100 or above, and mark_busy claims the unit for the statement.
unit_record *take_unit(io_context *ctx, int64_t unit, bool create, bool mark_busy) {
    unit_record *u = resolve_unit(unit, create);
    // Stored before the null test, so a number that names no unit also clears what the context
    // held.
    ctx->unit = u;
    if (u == nullptr) return nullptr;
    // A statement on a unit that another statement is still using, unless it
    // is a child transfer of that statement.
    if (u->busy != 0 && u->parent_ctx == nullptr)
        __TAVf2003_rterr(ctx->source_file, ctx->source_line, kRecursiveIo, static_cast<int32_t>(unit));
    // The claim lasts until release_unit drops it; korvo_end_write_sequential writes nothing for a
    // unit that is not busy.
    if (mark_busy) u->busy = 1;
    __TAVf2003_iostat = 0;
    return u;
}

// The stored name ends in a null byte while the given one is counted, so equal lengths are
// required first; that also keeps memcmp inside both.
bool name_matches(const unit_record &u, const char *name, int64_t length) {
    if (u.name == nullptr) return false;
    return static_cast<int64_t>(std::strlen(u.name)) == length && std::memcmp(u.name, name, length) == 0;
}

// Sets unit only on a match, which lets search_by_name chain the two lists with a short-circuit.
// Unconnected nodes can stay in a list and are passed over.
bool search_list(const unit_node *list, const char *name, int64_t length, int64_t &unit) {
    for (const unit_node *node = list; node != nullptr; node = node->next) {
        if (!is_connected(&node->record) || !name_matches(node->record, name, length)) continue;
        unit = node->record.unit;
        return true;
    }
    return false;
}

// The number of the first connected unit with that name, by table order.
bool search_by_name(const char *name, int64_t length, int64_t &unit) {
    for (int i = 0; i < kFixedUnits; ++i) {
        const unit_record &u = __TAVf2003_file_info[i];
        if (!is_connected(&u) || !name_matches(u, name, length)) continue;
        unit = i;
        return true;
    }
    for (int slot = 0; slot < kFixedNewunits; ++slot) {
        const unit_record &u = fixed_newunit[slot];
        // A slot counts only while its bit in the map is set; slot 3, for instance, is bit 3 and
        // unit -2134114301.
        if ((fixed_unit_map >> slot & 1) == 0 || !is_connected(&u) || !name_matches(u, name, length)) continue;
        unit = kFixedNewunitFirst + slot;
        return true;
    }
    return search_list(ext_finfo, name, length, unit) || search_list(ext_newunit, name, length, unit);
}

// The checks of a unit for a formatted transfer, POS= included.
int32_t check_formatted_unit(io_context *ctx, const unit_record *u, int32_t unit, const int64_t *pos,
                             transfer_direction direction) {
    // A child transfer is exempt, since it works inside its parent's record.
    if (u->access == kAccessDirect && u->parent_ctx == nullptr) return __TAVf2003_ioerr(ctx, 150, unit);
    const bool input = direction == transfer_direction::input;
    // Only the opposite action is refused, so a unit opened for both passes in either direction.
    if (u->action == (input ? kActionWrite : kActionRead))
        return __TAVf2003_ioerr(ctx, input ? 151 : 153, unit);
    if (u->form == kFormUnformatted) return __TAVf2003_ioerr(ctx, 152, unit);
    if (pos != nullptr && u->access != kAccessStream) return __TAVf2003_ioerr(ctx, 228);
    // POS= counts bytes from 1: enter_writing seeks to *pos - 1, so 1 is the start of the file and
    // 0 would lie before it.
    if (pos != nullptr && *pos < 1) return __TAVf2003_ioerr(ctx, 229);
    return 0;
}

}  // namespace

void begin_transfer_statement(io_context *ctx, const char *file, int32_t line, char *iomsg, int64_t iomsg_len,
                              uint32_t cond_flags) {
    ctx->unit = nullptr;
    ctx->ifile = nullptr;
    ctx->iomsg = iomsg;
    ctx->iomsg_len = iomsg_len;
    // The end of a WRITE acts only if its state bit is set, so a set-up that fails after this
    // point leaves it nothing to write.
    ctx->state = 0;
    ctx->cond_flags = cond_flags;
    ctx->source_file = file;
    ctx->source_line = line;
    ctx->stmt_aux = 0;
    ctx->compiled_buf = nullptr;
}

int32_t take_formatted_transfer_unit(io_context *ctx, int64_t unit, const int64_t *pos,
                                     transfer_direction direction, unit_record *&u) {
    u = __TAVf2003_data_transfer_lock_unit(ctx, unit);
    if (u == nullptr) return __TAVf2003_ioerr(ctx, 147, unit);
    // The narrowing loses nothing, because resolve_unit returns null for numbers outside 32 bits.
    const auto number = static_cast<int32_t>(unit);
    if (!is_connected(u)) {
        // A NEWUNIT number has no default file to be preconnected to.
        if ((u->flags & KORVO_UNIT_CONNECTED_ONCE) != 0 || number < 0)
            return __TAVf2003_ioerr(ctx, 148, number);
        if (int32_t rc = __TAVf2003_preconnect_openf(number, 0, ctx)) return rc;
    }
    return check_formatted_unit(ctx, u, number, pos, direction);
}

void begin_unit_statement(io_context *ctx, const char *file, int32_t line, char *iomsg, int64_t iomsg_len,
                          uint32_t cond_flags) {
    // Unlike begin_transfer_statement, this wipes the whole context, so nothing the caller stored
    // there earlier survives.
    std::memset(ctx, 0, sizeof *ctx);
    ctx->source_file = file;
    ctx->source_line = line;
    ctx->iomsg = iomsg;
    ctx->iomsg_len = iomsg_len;
    ctx->cond_flags = cond_flags;
}

}  // namespace korvo::io

using namespace korvo::io;

extern "C" {

unit_record *__TAVf2003_data_transfer_lock_unit(io_context *ctx, int64_t unit) {
    return take_unit(ctx, unit, true, true);
}

// Checks for recursive use but does not claim the unit.
unit_record *__TAVf2003_aux_lock_unit(io_context *ctx, int64_t unit) { return take_unit(ctx, unit, true, false); }

// Yields null for a unit of 100 or above that has no record; units 0 to 99 have one even when
// unconnected.
unit_record *__TAVf2003_aux_maybe_lock_unit(io_context *ctx, int64_t unit) {
    return take_unit(ctx, unit, false, false);
}

unit_record *__TAVf2003_find_unit_by_name(io_context *ctx, const char *name, int64_t name_len) {
    if (io_initialised == 0) f90_io_init();
    int64_t length = name_len;
    while (length > 0 && name[length - 1] == ' ') --length;
    int64_t unit = 0;
    if (!search_by_name(name, length, unit)) return nullptr;
    // Going back through the number gives the lookup the same recursion check and context set-up
    // as the other statements. Without a match the context's unit is left as it was.
    return __TAVf2003_aux_lock_unit(ctx, unit);
}

}  // extern "C"
