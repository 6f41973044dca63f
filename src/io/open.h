// What the pieces of OPEN and preconnection share: the decoded request, the
// file name rules, scratch files and the opening of the file itself.
#ifndef KORVO_SRC_IO_OPEN_H
#define KORVO_SRC_IO_OPEN_H

#include <sys/types.h>

#include <cstdint>
#include <cstdio>

#include "korvo/records.h"

namespace korvo::io {

// Longest file name, and the size of a name buffer.
constexpr int64_t kMaxFileName = 1023;
constexpr int kNameBuffer = 1024;

// The specifiers of one OPEN after the keyword lookup.
struct open_request {
    int32_t unit = 0;
    int32_t code[OPEN_SPEC_COUNT] = {};  // the keyword code of each specifier
    bool given[OPEN_SPEC_COUNT] = {};
    bool recl_given = false;
    int64_t recl = 0;
    const char *file = nullptr;  // FILE= without trailing blanks, null when absent
    int64_t file_len = 0;

    int32_t access() const { return code[OPEN_ACCESS]; }
    int32_t action() const { return code[OPEN_ACTION]; }
    int32_t form() const { return code[OPEN_FORM]; }
    int32_t position() const { return code[OPEN_POSITION]; }
    int32_t status() const { return code[OPEN_STATUS]; }
    int32_t encoding() const { return code[OPEN_ENCODING]; }
};

// Makes the new connection of the unit record ctx->unit (steps from the
// choice of the file name on): 0 or the raised condition.
int32_t connect_unit(io_context *ctx, unit_record *u, open_request &rq);

// Raises a failure of the operating system: its own number when that is one
// of 1 to 99, else the generic failure (251) with errno set to it; 183 for 0.
int32_t raise_system_error(io_context *ctx, int err);

// The default file of a unit: the value of the preconnection variable
// (prefix and the unit in two digits) or "fort.N", with the trace lines.
// 0, or 174 when the value is longer than a file name may be.
int32_t default_file_name(int32_t unit, char *name, int64_t &length);

// Creates the scratch file of a unit from its name template and opens it
// read/write: 0 and the stream with the generated path in `path`, or an
// errno value (nothing is left behind then).
int errno_of_scratch_file(int32_t unit, char *path, FILE *&stream);
// Forgets the directory of scratch files, so that the next one reads TMPDIR
// again.
void reset_scratch_prefix();

// Decodes UTF-8 bytes into code points (out holds length + 1 entries) and
// terminates them with 0: the number written.  Invalid or cut sequences
// give U+FFFD each.
int64_t decode_utf8(const char *bytes, int64_t length, uint32_t *out);
// Stores the file name and its decoded form in the record.
void store_file_name(unit_record *u, const char *name, int64_t length);
// Releases them.
void release_file_name(unit_record *u);

// Whether a connected unit other than `except` is connected to the file
// (device, inode).
bool file_in_use(dev_t device, ino_t inode, const unit_record *except);

}  // namespace korvo::io

#endif  // KORVO_SRC_IO_OPEN_H
