// korvo-format: applies Fortran formats from the shell with the korvo
// run-time library, as the statements of a compiled program would.
#include <cstdio>

#include "commands.h"
#include "korvo.h"

namespace korvo_tool {

int usage_error(const char *what, const char *detail) {
    std::fflush(stdout);
    std::fprintf(stderr, "korvo-format: %s: %s\n", what, detail);
    return 2;
}

}  // namespace korvo_tool

int main(int argc, char **argv) {
    using namespace korvo_tool;
    bool help = false;
    const std::optional<options> opts = parse_command_line(argc, argv, help);
    if (help) {
        std::fputs(usage_text(), stdout);
        return 0;
    }
    if (!opts) return 2;
    __TAVf2003_rt_set_language(opts->japanese ? 1 : 0);
    if (opts->command == "write") return run_write(*opts);
    if (opts->command == "read") return run_read(*opts);
    return run_compile(*opts);
}
