// What internal-file output and input share: the start of a statement on a
// descriptor, the character kinds, the record cursor of an array file and
// the blank fill of a record.
#ifndef KORVO_IO_IFILE_H
#define KORVO_IO_IFILE_H

#include <cstdint>

#include "korvo/records.h"

namespace korvo::io {

// Character kind codes of an internal-file descriptor.
constexpr uint8_t kKindDefault = 10;  // one byte
constexpr uint8_t kKind2a = 21;       // two bytes
constexpr uint8_t kKind2b = 22;       // two bytes
constexpr uint8_t kKind4 = 23;        // four bytes

// The context encoding that a kind code selects (and so the width of one
// character in the record); any other code stops the program.
int32_t encoding_of_kind(uint8_t cdtype);

// Fills the fields that every statement on an internal file starts with:
// source position, no unit, IOMSG, condition flags, cleared statement state
// and the descriptor.
void begin_ifile_statement(io_context *ctx, const char *file, int32_t line, ifile_desc *ifile, char *iomsg,
                           int64_t iomsg_len, uint32_t cond_flags);

// A child statement goes on in its parent's record: the record, position,
// tidemark and character width of the parent's context.
void continue_parent_record(io_context *ctx, const io_context &parent);

// Whether an array file has no record at all (an extent below 1).
bool has_no_record(const ifile_desc *ifile);

// Moves the descriptor's cursor to the next record in array element order
// and gives the byte distance from the current record to it.  False, with
// the cursor unchanged, when the current record is the last (or the file is
// a scalar).
bool step_to_next_record(ifile_desc *ifile, int64_t &step);

// Stores blanks, in the record's character width, from position `from` to
// the end of the record; nothing when `from` is at or past it.
void fill_with_blanks(io_context *ctx, int64_t from);

}  // namespace korvo::io

#endif  // KORVO_IO_IFILE_H
