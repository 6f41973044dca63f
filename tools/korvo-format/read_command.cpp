// korvo-format read: formatted READ statements, one after the other, over
// the records of standard input or a file.
#include "commands.h"

namespace korvo_tool {

int run_read(const options &opts) {
    (void)opts;
    return usage_error("read", "formatted input is not in this build yet");
}

}  // namespace korvo_tool
