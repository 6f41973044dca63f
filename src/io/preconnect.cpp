// Preconnection: an unopened unit connected to its default file at its
// first READ, from the process-wide settings; and the default file names.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/open.h"
#include "io/units.h"
#include "korvo/conditions.h"
#include "korvo/io.h"

extern "C" {
char __TAVf2003_pcio_prefix[31] = "FORT";
char __TAVf2003_pcio_position[7] = "REWIND";
char __TAVf2003_pcio_blank[5] = "NULL";
int32_t __TAVf2003_pcio_verbose = 0;
}

namespace korvo::io {
namespace {

constexpr int32_t kFileNameTooLong = 174;

// A setting as a specifier value: its characters up to the NUL or the end of
// its array.
void set_specifier(open_specs &block, int index, const char *setting, size_t capacity) {
    block.value[index] = setting;
    block.length[index] = static_cast<int64_t>(strnlen(setting, capacity));
}

// Piped input: a FIFO or socket opened for writing as well would keep its
// own write end open, and reading it would never see the end of file.
bool is_pipe_or_socket(const char *name) {
    struct stat st;
    return stat(name, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

}  // namespace

int32_t default_file_name(int32_t unit, char *name, int64_t &length) {
    name[0] = '\0';
    const size_t prefix_length = strnlen(__TAVf2003_pcio_prefix, sizeof __TAVf2003_pcio_prefix);
    if (prefix_length > 0) {
        char variable[sizeof __TAVf2003_pcio_prefix + 16];
        std::snprintf(variable, sizeof variable, "%.*s%02d", static_cast<int>(prefix_length),
                      __TAVf2003_pcio_prefix, unit);
        if (const char *value = std::getenv(variable)) {
            const size_t value_length = strnlen(value, kNameBuffer);
            // A name that does not fit is refused, as a FILE= of that length.
            if (value_length > static_cast<size_t>(kMaxFileName)) return kFileNameTooLong;
            std::memcpy(name, value, value_length);
            name[value_length] = '\0';
        } else if (__TAVf2003_pcio_verbose != 0) {
            std::fprintf(stderr, "preconn_io: No initialisation found for %s\n", variable);
        }
    }
    if (name[0] == '\0') std::snprintf(name, kNameBuffer, "fort.%d", unit);
    length = static_cast<int64_t>(std::strlen(name));
    if (__TAVf2003_pcio_verbose != 0) std::fprintf(stderr, "preconn_io: Logical unit %i opened to %s\n", unit, name);
    return 0;
}

}  // namespace korvo::io

using namespace korvo::io;

extern "C" {

int32_t __TAVf2003_preconnect_openf(int32_t unit, int32_t unformatted, io_context *ctx) {
    open_specs block{};
    block.version = KORVO_OPEN_SPEC_VERSION;
    set_specifier(block, OPEN_BLANK, __TAVf2003_pcio_blank, sizeof __TAVf2003_pcio_blank);
    set_specifier(block, OPEN_POSITION, __TAVf2003_pcio_position, sizeof __TAVf2003_pcio_position);
    static const char unformatted_word[] = "UNFORMATTED";
    if (unformatted == 1) set_specifier(block, OPEN_FORM, unformatted_word, sizeof unformatted_word);
    char name[kNameBuffer];
    int64_t length = 0;
    if (int32_t rc = default_file_name(unit, name, length)) {
        const int32_t raised = __TAVf2003_ioerr(ctx, rc);
        ctx->unit = nullptr;
        return raised;
    }
    static const char read_word[] = "READ";
    if (is_pipe_or_socket(name)) set_specifier(block, OPEN_ACTION, read_word, sizeof read_word);
    const int32_t rc = __TAVf2003_open_filex1(ctx, unit, name, length, &block, nullptr);
    if (rc != 0) {
        ctx->unit = nullptr;
        return rc;
    }
    ctx->unit->flags |= KORVO_UNIT_CONNECTED_ONCE;
    return 0;
}

}  // extern "C"
