// Values of list items given as text on the command line, converted to the
// item's type.  A value that does not convert raises the condition that
// the library's input editing raises for the same field.
#ifndef KORVO_FORMAT_TOOL_VALUES_H
#define KORVO_FORMAT_TOOL_VALUES_H

#include <cstdint>
#include <string_view>

#include "items.h"

namespace korvo_tool {

struct item_value {
    int64_t integer = 0;  // integers, and logicals as 1 or 0
    double re = 0, im = 0;
};

// 0 and the value, or the condition code: 106 to 110 and 211 for integers,
// 111 for reals, 112 for logicals, 113 for complex values.
int32_t convert_value(const item_type &type, std::string_view text, item_value &value);

}  // namespace korvo_tool

#endif  // KORVO_FORMAT_TOOL_VALUES_H
