// The keyword tables of OPEN: the words each specifier accepts, their codes,
// the default of an absent specifier and the code of an invalid value.
#ifndef KORVO_SRC_IO_OPEN_KEYWORDS_H
#define KORVO_SRC_IO_OPEN_KEYWORDS_H

#include <cstdint>

#include "korvo/records.h"

namespace korvo::io {

struct keyword {
    const char *word;  // null ends a table
    int32_t code;      // at the end: the I/O error code of an invalid value
};

// The table of specifier i of the OPEN block (the default conversion uses
// the CONVERT table).
const keyword *open_keyword_table(int index);

// Looks `value` up in `table` (case-insensitive, trailing blanks ignored):
// true and its code, or false and the table's invalid-value code.  An absent
// value (null) takes the first entry's code.
bool look_up_keyword(const keyword *table, const char *value, int64_t length, int32_t &code);

// The CONVERT code of a recognised conversion that is not supported.
constexpr int32_t kConvertUnsupported = -1;

}  // namespace korvo::io

#endif  // KORVO_SRC_IO_OPEN_KEYWORDS_H
