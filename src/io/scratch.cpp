// Scratch files: a unique file from the template "%sunit_%d.XXXXXX" in the
// directory TMPDIR names (or /tmp/), opened read/write.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/open.h"

namespace korvo::io {
namespace {

// TMPDIR as the run first saw it, with a slash at its end; empty when it is
// unset, empty or too long to name a file in.
char tmpdir_prefix[kNameBuffer];
bool prefix_known = false;

const char *scratch_directory() {
    if (!prefix_known) {
        prefix_known = true;
        tmpdir_prefix[0] = '\0';
        const char *dir = std::getenv("TMPDIR");
        size_t length = dir != nullptr ? strnlen(dir, kNameBuffer) : 0;
        if (length > 0 && length < kNameBuffer - 1) {
            std::memcpy(tmpdir_prefix, dir, length);
            if (dir[length - 1] != '/') tmpdir_prefix[length++] = '/';
            tmpdir_prefix[length] = '\0';
        }
    }
    return tmpdir_prefix;
}

}  // namespace

void reset_scratch_prefix() { prefix_known = false; }

int errno_of_scratch_file(int32_t unit, char *path, FILE *&stream) {
    stream = nullptr;
    // The whole template, slash and unit digits included, must fit a name.
    const char *dir = scratch_directory();
    int length = std::snprintf(path, kNameBuffer, "%sunit_%d.XXXXXX", dir, unit);
    if (dir[0] == '\0' || length < 0 || length > kMaxFileName)
        std::snprintf(path, kNameBuffer, "/tmp/unit_%d.XXXXXX", unit);
    errno = 0;
    const int fd = mkstemp(path);
    if (fd < 0) return errno;
    stream = fdopen(fd, "w+");
    if (stream != nullptr) return 0;
    const int err = errno;
    close(fd);
    unlink(path);
    return err;
}

}  // namespace korvo::io
