// The unit table as the statements on units see it: the tables behind the
// exported array of units 0 to 99, the resolution of a unit number to its
// record, and the small facts about a record that every statement asks.
#ifndef KORVO_SRC_IO_UNITS_H
#define KORVO_SRC_IO_UNITS_H

#include <cstdint>

#include "korvo/records.h"

namespace korvo::io {

// A record of a unit outside the fixed tables, in a singly linked list.
struct unit_node {
    unit_node *next;
    unit_record record;
};
static_assert(sizeof(unit_node) == 8 + sizeof(unit_record), "a node is its link and its record");

constexpr int32_t kFixedUnits = 100;
constexpr int32_t kFixedNewunits = 64;
constexpr int32_t kFixedNewunitFirst = -2134114304;
constexpr int32_t kExtNewunitFirst = kFixedNewunitFirst + kFixedNewunits;  // -2134114240
constexpr int32_t kChildUnitFirst = -2134900736;
constexpr int32_t kChildUnits = 256;

// Codes of the unit record's fields.
constexpr int32_t kAccessSequential = 1, kAccessDirect = 2, kAccessStream = 3;
constexpr int32_t kActionRead = 1, kActionWrite = 2, kActionReadWrite = 3;
constexpr int32_t kPosReading = 1, kPosWriting = 2, kPosAsis = 3, kPosAtEnd = 4, kPosRewind = 5,
                  kPosAppend = 6;
constexpr int32_t kFormFormatted = 0, kFormUnformatted = 1;
constexpr int32_t kStatusUnknown = 0, kStatusOld = 1, kStatusNew = 2, kStatusScratch = 3, kStatusReplace = 4;

// Private bit of flags2: the record held was ended by a carriage return and
// a line feed.
constexpr uint8_t kUnit2Crlf = 0x10;

// Tables (zero at load).
extern unit_record fixed_newunit[kFixedNewunits];
extern uint64_t fixed_unit_map;
extern unit_node *ext_finfo;
extern unit_node *ext_newunit;
extern ifile_desc *child_ifiles[kChildUnits];
extern int32_t io_initialised;

inline bool is_connected(const unit_record *u) { return u->stream != nullptr || u->fd != 0; }

inline bool is_fixed_newunit(int64_t unit) {
    return unit >= kFixedNewunitFirst && unit < kFixedNewunitFirst + kFixedNewunits;
}
inline bool is_child_unit(int64_t unit) { return unit >= kChildUnitFirst && unit < kChildUnitFirst + kChildUnits; }

// Whether a stream is one of the process's standard streams, which no
// statement closes, deletes or truncates.
bool is_standard_stream(const FILE *stream);

// A fresh, unconnected record for `unit` (from the ordinary pool), or null.
unit_node *new_unit_node(int32_t unit);

// The record of a unit number: the fixed tables by index, the lists by a
// walk.  With `create`, a unit of 100 or above without a record gets one.
// Null for a number that names no unit.
unit_record *resolve_unit(int64_t unit, bool create);

// The start of a statement on a unit (OPEN, CLOSE, ENDFILE): a cleared
// context with the source position, IOMSG= and the condition flags.
void begin_unit_statement(io_context *ctx, const char *file, int32_t line, char *iomsg, int64_t iomsg_len,
                          uint32_t cond_flags);

// The start of a data-transfer statement (READ, WRITE) on a unit or an
// internal file: the context's statement fields and a cleared state; the
// rest of the context stays as the caller prepared it.
void begin_transfer_statement(io_context *ctx, const char *file, int32_t line, char *iomsg, int64_t iomsg_len,
                              uint32_t cond_flags);

enum class transfer_direction { input, output };

// The unit of a formatted sequential or stream transfer, taken for the
// statement: found and locked, preconnected to its default file when it
// was never opened (a NEWUNIT number has none), and checked for ACCESS=,
// the direction's ACTION=, FORM= and POS=.  0 with `u` set, or the raised
// condition.
int32_t take_formatted_transfer_unit(io_context *ctx, int64_t unit, const int64_t *pos,
                                     transfer_direction direction, unit_record *&u);

// The one-time set-up's check of the I/O context against the state areas of
// the three transfer kinds; true when they fit.
bool io_context_fits(int64_t context, int64_t formatted, int64_t list_directed, int64_t namelist);

}  // namespace korvo::io

#endif  // KORVO_SRC_IO_UNITS_H
