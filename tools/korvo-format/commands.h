// The three subcommands; each returns the exit status.
#ifndef KORVO_FORMAT_TOOL_COMMANDS_H
#define KORVO_FORMAT_TOOL_COMMANDS_H

#include "command_line.h"

namespace korvo_tool {

int run_write(const options &opts);
int run_read(const options &opts);
int run_compile(const options &opts);

// A mistake on the command line found while running: message, status 2.
int usage_error(const char *what, const char *detail);

}  // namespace korvo_tool

#endif  // KORVO_FORMAT_TOOL_COMMANDS_H
