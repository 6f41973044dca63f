// The OPEN statement: the specifiers checked against each other and against
// an existing connection, which a re-OPEN only changes, and the NEWUNIT
// number of a new one.
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/close.h"
#include "io/open.h"
#include "io/open_keywords.h"
#include "io/units.h"
#include "korvo/conditions.h"
#include "korvo/diag.h"
#include "korvo/io.h"

namespace korvo::io {
namespace {

// Decides what an OPEN does to its unit: change the modes of a live connection, replace that
// connection, or make a first one. __TAVf2003_openf4 settles the unit number and gets its record;
// __TAVf2003_open_filex1 then fills one open_request, which passes through keyword lookup,
// conversion choice and combination checks in that order, because later steps read codes that
// earlier ones settled. After these checks the record decides between change_connection and
// connect_unit. A failed step raises its condition on the io_context and ends the statement, and a
// number drawn for NEWUNIT= is given back when __TAVf2003_open_filex1 fails.
constexpr int64_t kDefaultRecl = 65536;

// Reads the specifier block into the request: the first invalid value is
// the statement's condition.
int32_t read_specifiers(io_context *ctx, const open_specs *specs, open_request &rq) {
    for (int i = 0; i < OPEN_SPEC_COUNT; ++i) {
        rq.given[i] = specs->value[i] != nullptr;
        // The lookup uses one slot for both results: the keyword's code on success, the condition
        // number to raise on failure.
        if (!look_up_keyword(open_keyword_table(i), specs->value[i], specs->length[i], rq.code[i]))
            return __TAVf2003_ioerr(ctx, rq.code[i]);
    }
    // The default form depends on the access, so it has to wait until the loop has decoded both:
    // sequential gives formatted, direct and stream give unformatted.
    if (!rq.given[OPEN_FORM])
        rq.code[OPEN_FORM] = rq.access() != kAccessSequential ? kFormUnformatted : kFormFormatted;
    return 0;
}

// The CONVERT code of an unformatted connection: the environment first, then
// CONVERT=, then the default conversion.
int32_t choose_conversion(io_context *ctx, open_request &rq) {
    // A formatted connection has nothing to convert, so CONVERT= on it is condition 237, and the
    // environment is not consulted.
    if (rq.form() != kFormUnformatted) return rq.given[OPEN_CONVERT] ? __TAVf2003_ioerr(ctx, 237) : 0;
    char variable[32];
    std::snprintf(variable, sizeof variable, "FORT_CONVERT%d", rq.unit);
    // Unit 12 reads FORT_CONVERT12. A variable that is set wins even over CONVERT=, and a bad
    // value raises 236 instead of falling back to the specifier.
    if (const char *value = std::getenv(variable)) {
        const size_t length = strnlen(value, kNameBuffer);
        int32_t code = 0;
        if (length >= static_cast<size_t>(kNameBuffer) ||
            !look_up_keyword(open_keyword_table(OPEN_CONVERT), value, static_cast<int64_t>(length), code))
            return __TAVf2003_ioerr(ctx, 236);
        rq.code[OPEN_CONVERT] = code;
    } else if (!rq.given[OPEN_CONVERT] && rq.given[OPEN_DEFAULT_CONVERT]) {
        rq.code[OPEN_CONVERT] = rq.code[OPEN_DEFAULT_CONVERT];
    }
    // Tested last, so that an unsupported conversion is refused whichever source it came from.
    if (rq.code[OPEN_CONVERT] == kConvertUnsupported) return __TAVf2003_ioerr(ctx, 238);
    return 0;
}

// The checks that do not depend on the file.
int32_t check_combinations(io_context *ctx, const unit_record *u, open_request &rq) {
    const int32_t unit = rq.unit;
    if (rq.access() == kAccessDirect && rq.given[OPEN_POSITION]) return __TAVf2003_ioerr(ctx, 216);
    if (rq.form() == kFormUnformatted && rq.given[OPEN_DELIM]) return __TAVf2003_ioerr(ctx, 231);
    const int32_t status = rq.status();
    if (rq.file == nullptr && (status == kStatusNew || status == kStatusReplace))
        return __TAVf2003_ioerr(ctx, 212, unit);
    if (rq.file != nullptr && status == kStatusScratch) return __TAVf2003_ioerr(ctx, 156);
    const bool connected = is_connected(u);
    // STATUS='OLD' without FILE= is allowed on a connected unit, where it means the file already
    // there; an unconnected unit has no such file.
    if (!connected && rq.file == nullptr && status == kStatusOld) return __TAVf2003_ioerr(ctx, 155, unit);
    // A NEWUNIT number has no default file; a connected one may still be
    // opened again without FILE= to change its modes.
    if (!connected && unit < 0 && rq.file == nullptr && status != kStatusScratch)
        return __TAVf2003_ioerr(ctx, 241);
    // RECL= is required for direct access, forbidden for stream and at least 1 elsewhere. Without
    // it, sequential and stream connections get 65536, which also sets the size of the record
    // buffer that connect_unit allocates.
    if (!rq.recl_given) {
        if (rq.access() != kAccessSequential && rq.access() != kAccessStream) return __TAVf2003_ioerr(ctx, 171);
        rq.recl = kDefaultRecl;
    } else {
        if (rq.access() == kAccessStream) return __TAVf2003_ioerr(ctx, 218);
        if (rq.recl < 1) return __TAVf2003_ioerr(ctx, 213);
    }
    return 0;
}

// The names are compared byte for byte, not by the file they lead to: "a" and "./a" count as
// different, so the old connection is closed first. The lengths are compared before the bytes,
// which keeps memcmp inside both names.
bool names_the_connected_file(const unit_record *u, const open_request &rq) {
    if (rq.file == nullptr) return true;
    if (u->name == nullptr) return false;
    return static_cast<int64_t>(std::strlen(u->name)) == rq.file_len &&
           std::memcmp(u->name, rq.file, rq.file_len) == 0;
}

// An OPEN of a connected unit and its own file: only the changeable modes
// may change.
int32_t change_connection(io_context *ctx, unit_record *u, const open_request &rq) {
    const int32_t unit = rq.unit;
    // Every check stands before the first assignment below, so a refused re-OPEN leaves the
    // connection's modes as they were.
    if (rq.given[OPEN_STATUS] && rq.status() != kStatusOld) return __TAVf2003_ioerr(ctx, 157, unit);
    if (rq.given[OPEN_ACCESS] && rq.access() != u->access) return __TAVf2003_ioerr(ctx, 158, unit);
    if (rq.given[OPEN_FORM] && rq.form() != u->form) return __TAVf2003_ioerr(ctx, 159, unit);
    if (rq.recl_given && rq.recl != u->recl) return __TAVf2003_ioerr(ctx, 160, unit);
    if (rq.given[OPEN_ACTION] && rq.action() != u->action) return __TAVf2003_ioerr(ctx, 161, unit);
    if (rq.given[OPEN_ASYNCHRONOUS] && rq.code[OPEN_ASYNCHRONOUS] != static_cast<int32_t>(u->flags & KORVO_UNIT_ASYNC))
        return __TAVf2003_ioerr(ctx, 230, unit);
    // POSITION= moves nothing here; it must already be true. An absent one counts as ASIS and
    // holds.
    const int32_t position = rq.given[OPEN_POSITION] ? rq.position() : kPosAsis;
    bool position_holds = true;
    if (position == kPosRewind) {
        // A connection by descriptor alone has no stream, so REWIND does not hold for it.
        position_holds = u->stream != nullptr && ftello(u->stream) == 0;
    } else if (position == kPosAppend) {
        position_holds = u->position == kPosWriting || u->position == kPosAppend;
    }
    if (!position_holds) return __TAVf2003_ioerr(ctx, 162, unit);
    // Only specifiers that were given are copied; copying the code of an omitted one would
    // overwrite a mode the connection already has.
    if (rq.given[OPEN_BLANK]) u->blank = rq.code[OPEN_BLANK];
    if (rq.given[OPEN_DELIM]) u->delim = rq.code[OPEN_DELIM];
    if (rq.given[OPEN_DECIMAL]) u->decimal = rq.code[OPEN_DECIMAL];
    if (rq.given[OPEN_ROUND]) u->round = rq.code[OPEN_ROUND];
    if (rq.given[OPEN_PAD])
        u->flags = static_cast<uint8_t>(rq.code[OPEN_PAD] != 0 ? u->flags | KORVO_UNIT_PAD
                                                                : u->flags & ~KORVO_UNIT_PAD);
    // Without ENCODING= the connection keeps the one it has.
    if (rq.given[OPEN_ENCODING]) u->encoding = rq.encoding();
    if (rq.given[OPEN_SIGN]) u->sign = rq.code[OPEN_SIGN];
    return 0;
}

// The kind codes are those __TAVf2003_newunit takes. The narrowing loses nothing, since that
// routine starts its search at -128 for kind 1 and at -32768 for kind 2. memcpy makes no demand on
// the variable's alignment.
void store_newunit(void *variable, int32_t kind, int32_t number) {
    switch (kind) {
        case 1: {
            const auto v = static_cast<int8_t>(number);
            std::memcpy(variable, &v, sizeof v);
            break;
        }
        case 2: {
            const auto v = static_cast<int16_t>(number);
            std::memcpy(variable, &v, sizeof v);
            break;
        }
        case 3:
            std::memcpy(variable, &number, sizeof number);
            break;
        case 14: {
            const auto v = static_cast<int64_t>(number);
            std::memcpy(variable, &v, sizeof v);
            break;
        }
        default:
            break;
    }
}

}  // namespace

// Condition numbers from 100 up have meanings of their own, so a larger system error cannot be
// raised as itself: 110 becomes 251 with errno set to 110.
int32_t raise_system_error(io_context *ctx, int err) {
    if (err >= 1 && err <= 99) return __TAVf2003_ioerr(ctx, err);
    if (err == 0) return __TAVf2003_ioerr(ctx, 183, ctx->unit != nullptr ? ctx->unit->unit : 0);
    errno = err;
    return __TAVf2003_ioerr(ctx, 251);
}

}  // namespace korvo::io

using namespace korvo::io;

extern "C" {

// Expects ctx->unit to point at the unit's record already. Trailing blanks are not part of the
// name; an all-blank FILE= becomes a name of length 0, which still counts as given.
int32_t __TAVf2003_open_filex1(io_context *ctx, int32_t unit, const char *name, int64_t name_len,
                               const open_specs *specs, const int64_t *recl) {
    open_request rq;
    rq.unit = unit;
    if (name != nullptr) {
        while (name_len > 0 && name[name_len - 1] == ' ') --name_len;
        rq.file = name;
        rq.file_len = name_len;
    }
    // Must precede read_specifiers, which relies on the layout of the block.
    if (specs->version != KORVO_OPEN_SPEC_VERSION) __TAVf2003_crash("Incompatible version of OPEN specifiers.");
    if (int32_t rc = read_specifiers(ctx, specs, rq)) return rc;
    if (int32_t rc = choose_conversion(ctx, rq)) return rc;
    rq.recl_given = recl != nullptr;
    if (recl != nullptr) rq.recl = *recl;
    unit_record *u = ctx->unit;
    u->unit = unit;
    if (int32_t rc = check_combinations(ctx, u, rq)) return rc;
    if (is_connected(u)) {
        if (names_the_connected_file(u, rq)) return change_connection(ctx, u, rq);
        // Another file: the old connection ends first; a NEWUNIT keeps its number.
        if (int32_t rc = close_connection(u, u->status == kStatusScratch, false))
            return rc >= 100 ? __TAVf2003_ioerr(ctx, rc, unit) : raise_system_error(ctx, rc);
    }
    // Reached by a unit that was not connected and by one whose old connection has just been
    // closed.
    return connect_unit(ctx, u, rq);
}

int32_t __TAVf2003_openf4(const char *file, int32_t line, int64_t unit, void *newunit_var, int32_t newunit_kind,
                          const char *name, int64_t name_len, const open_specs *specs, const int64_t *recl,
                          char *iomsg, int64_t iomsg_len, uint32_t cond_flags) {
    io_context ctx;
    begin_unit_statement(&ctx, file, line, iomsg, iomsg_len, cond_flags);
    int64_t number = unit;
    // With NEWUNIT= the unit argument is ignored as a number, and -1 can mean failure because no
    // NEWUNIT number is -1.
    if (newunit_var != nullptr) {
        number = __TAVf2003_newunit(newunit_kind);
        if (number == -1) return __TAVf2003_ioerr(&ctx, 240);
    } else if (unit < 0) {
        // A negative number names a unit only while the connection that
        // NEWUNIT= made lasts: that unit may be opened again.
        const unit_record *u = unit >= INT32_MIN ? __TAVf2003_aux_lock_unit(&ctx, unit) : nullptr;
        if (u == nullptr || !is_connected(u)) return __TAVf2003_ioerr(&ctx, 147, unit);
    } else if (unit > INT32_MAX) {
        // Unit numbers are 32 bits wide from here on: 3000000000 is refused rather than cut to
        // another unit's number.
        return __TAVf2003_ioerr(&ctx, 147, unit);
    }
    unit_record *u = __TAVf2003_aux_lock_unit(&ctx, number);
    if (u == nullptr) return __TAVf2003_ioerr(&ctx, 147, unit);
    // This test has to come before the opening, because a new connection clears parent_ctx in the
    // record.
    if (u->parent_ctx != nullptr) return __TAVf2003_ioerr(&ctx, 265);
    const int32_t rc = __TAVf2003_open_filex1(&ctx, static_cast<int32_t>(number), name, name_len, specs, recl);
    if (newunit_var == nullptr) return rc;
    // The caller's variable is written only after success, so a failed OPEN leaves its old value
    // and frees the number for a later NEWUNIT=.
    if (rc != 0) {
        __TAVf2003_delete_newunit(static_cast<int32_t>(number));
        return rc;
    }
    store_newunit(newunit_var, newunit_kind, static_cast<int32_t>(number));
    return 0;
}

}  // extern "C"
