// The command line of korvo-format: the subcommand, its operands and the
// options that set the statement's changeable modes.
#ifndef KORVO_FORMAT_TOOL_COMMAND_LINE_H
#define KORVO_FORMAT_TOOL_COMMAND_LINE_H

#include <optional>
#include <string>
#include <vector>

namespace korvo_tool {

struct options {
    std::string command;                // write, read or compile
    std::vector<std::string> operands;  // the format first, then values or types
    std::vector<std::string> types;     // from -t, one entry per item
    // Changeable modes, as the keyword values of the Fortran specifiers.
    std::optional<std::string> round, decimal, sign, blank, pad, advance;
    bool japanese = false;
    bool iostat = false;              // report conditions as IOSTAT= and IOMSG= would
    bool dusty = false;               // the edit list and the dusty item family
    bool input = false;               // compile: compile for input rather than output
    std::optional<std::string> file;  // the file to OPEN
    std::optional<int> unit;          // the unit of the statements
};

// Parses argv; on a mistake writes a message to standard error and returns
// nothing.  help is set when --help or -h was given.
std::optional<options> parse_command_line(int argc, char **argv, bool &help);

// The usage text of --help.
const char *usage_text();

}  // namespace korvo_tool

#endif  // KORVO_FORMAT_TOOL_COMMAND_LINE_H
