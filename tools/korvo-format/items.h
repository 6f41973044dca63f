// Types of the list items the tool transfers: given with -t (or as the
// TYPE operands of read) or taken from the edit descriptor an item meets.
#ifndef KORVO_FORMAT_TOOL_ITEMS_H
#define KORVO_FORMAT_TOOL_ITEMS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "korvo.h"

namespace korvo_tool {

enum class item_kind { integer, logical, real, complex, character };

struct item_type {
    item_kind kind;
    int bytes;            // of the integer or logical, of each real part
    int64_t length = -1;  // character: its length; -1 when the edit decides
};

// "i4", "l", "r8", "c4", "a", "a12", ...; nothing for a name it does not know.
std::optional<item_type> parse_type(std::string_view name);
std::string type_name(const item_type &type);

// The letter class of the data edit current in ctx: 'I', 'B', 'O', 'Z', 'F',
// 'E', 'D', 'G', 'L', 'A', 'N' for EN, 'S' for ES, 'T' for DT; 0 when no data
// edit is current.
char current_edit_letter(const io_context &ctx);

// Whether ctx has stopped at a colon or the end of the format, so that the
// next item needs the walk's reversion first.
bool walk_stopped(const io_context &ctx);

// The type an item takes from the edit letter; under G (and for a value
// given as text) from the value's own look.  Nothing under DT.
std::optional<item_type> type_from_edit(char letter, std::string_view value);

}  // namespace korvo_tool

#endif  // KORVO_FORMAT_TOOL_ITEMS_H
