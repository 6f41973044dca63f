// OPEN with arbitrary specifier values and file names inside a scratch
// directory, then a sequential READ of a record and CLOSE with an arbitrary
// STATUS: every statement either succeeds or gives its condition code (never
// a crash), and nothing is created outside the scratch directory.
//
// Input: the unit choice, which specifiers are given, the CLOSE status, and
// then the bytes of the file name and of each specifier value in turn, each
// preceded by its length.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "io/shutdown.h"
#include "korvo/format.h"
#include "korvo/io.h"

namespace {

using korvo::fuzz::bytes;

std::string scratch;

void empty_directory(const std::string &path) {
    if (DIR *dir = opendir(path.c_str())) {
        while (dirent *entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::string full = path + "/" + name;
            struct stat st;
            if (lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                empty_directory(full);
                rmdir(full.c_str());
            } else {
                unlink(full.c_str());
            }
        }
        closedir(dir);
    }
}

// Values that OPEN knows for each specifier, and a few it does not.
const char *const known[OPEN_SPEC_COUNT][6] = {
    {"SEQUENTIAL", "DIRECT", "STREAM", "append", "", "SEQ"},
    {"READ", "WRITE", "READWRITE", "read  ", "", "RW"},
    {"YES", "NO", "no", "", "MAYBE", "Y"},
    {"NULL", "ZERO", "zero", "", "ONE", "N"},
    {"NATIVE", "BIG_ENDIAN", "LITTLE_ENDIAN", "", "SWAP", "IBM"},
    {"POINT", "COMMA", "comma", "", "DOT", "P"},
    {"APOSTROPHE", "QUOTE", "NONE", "", "BOTH", "Q"},
    {"DEFAULT", "UTF-8", "ASCII", "", "EBCDIC", "SHIFT_JIS"},
    {"FORMATTED", "UNFORMATTED", "BINARY", "", "TEXT", "F"},
    {"YES", "NO", "yes", "", "PERHAPS", "N"},
    {"ASIS", "REWIND", "APPEND", "", "END", "asis"},
    {"UP", "DOWN", "ZERO", "NEAREST", "COMPATIBLE", "PROCESSOR_DEFINED"},
    {"PLUS", "SUPPRESS", "PROCESSOR_DEFINED", "", "MINUS", "S"},
    {"OLD", "NEW", "SCRATCH", "REPLACE", "UNKNOWN", "KEEP"},
    {"NATIVE", "BIG_ENDIAN", "", "LITTLE_ENDIAN", "X", "SWAP"},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    char pattern[] = "/tmp/korvo-open-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    scratch = pattern;
    if (chdir(scratch.c_str()) != 0) std::abort();
    // Nothing stays behind when the run ends.
    std::atexit([] {
        korvo::io::shutdown_units();
        empty_directory(scratch);
        rmdir(scratch.c_str());
    });
    setenv("TMPDIR", (scratch + "/").c_str(), 1);
    // Files the statements may find.
    FILE *f = std::fopen("old.txt", "w");
    std::fputs("  12 T 3.5\nsecond record\n", f);
    std::fclose(f);
    mkdir("dir", 0700);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    bytes in(data, size);
    const uint8_t unit_choice = in.u8();
    const uint16_t given = in.take<uint16_t>();
    const uint16_t raw = in.take<uint16_t>();
    const uint8_t close_choice = in.u8();

    // A name without a slash stays inside the scratch directory.
    std::string name = in.take_string(in.u8() % 24);
    for (char &c : name)
        if (c == '/' || c == '\0') c = '_';
    static const char *const names[] = {"old.txt", "new.txt", "dir", "", "  "};
    if (unit_choice & 0x80) name = names[(unit_choice >> 4) % 5];

    open_specs specs{};
    // A wrong block version is a compiler's fault, which ends the program.
    specs.version = KORVO_OPEN_SPEC_VERSION;
    std::string values[OPEN_SPEC_COUNT];
    for (int s = 0; s < OPEN_SPEC_COUNT; ++s) {
        if ((given & (1u << s)) == 0) continue;
        const uint8_t pick = in.u8();
        values[s] = (raw & (1u << s)) ? in.take_string(pick % 16) : known[s][pick % 6];
        specs.value[s] = values[s].data();
        specs.length[s] = static_cast<int64_t>(values[s].size());
    }
    const int64_t recl_value = static_cast<int64_t>(in.take<int32_t>());
    const int64_t *recl = (unit_choice & 0x20) ? &recl_value : nullptr;

    char iomsg[64];
    const uint32_t flags = KORVO_COND_ERR | KORVO_COND_END | KORVO_COND_EOR;
    int32_t newunit = 0;
    const bool use_newunit = (unit_choice & 0x0F) == 0x0F;
    int64_t unit = use_newunit ? 0 : 10 + (unit_choice & 0x0F);
    const int32_t rc = __TAVf2003_openf4("fuzz.f90", 1, unit, use_newunit ? &newunit : nullptr, 3, name.data(),
                                         static_cast<int64_t>(name.size()), &specs, recl, iomsg, sizeof iomsg,
                                         flags);
    if (use_newunit) unit = newunit;
    if (rc == 0) {
        io_context ctx{};
        if (__TAVf2003_read_seq4("fuzz.f90", 2, &ctx, unit, nullptr, iomsg, sizeof iomsg, flags) == 0) {
            if (__TAVf2003_establish_format(&ctx, "(I4,L2,F5.1)", 12, 1) == 0) {
                int32_t i = 0, l = 0;
                double x = 0;
                if (__TAVf2003_fmt_read_i(&ctx, &i) == 0 && __TAVf2003_fmt_read_l(&ctx, &l) == 0)
                    __TAVf2003_fmt_read_d(&ctx, &x);
            }
            __TAVf2003_end_read_sequential(&ctx);
        }
        static const char *const statuses[] = {"KEEP", "DELETE", "", "keep ", "BOGUS"};
        const char *status = statuses[close_choice % 5];
        __TAVf2003_close4("fuzz.f90", 3, unit, (close_choice & 8) ? status : nullptr,
                          static_cast<int64_t>(std::strlen(status)), iomsg, sizeof iomsg, flags);
    }
    // Every unit closed and every file but the two fixtures gone, so that
    // each input starts from the same directory.
    korvo::io::shutdown_units();
    if (DIR *dir = opendir(".")) {
        while (dirent *entry = readdir(dir)) {
            const std::string n = entry->d_name;
            if (n == "." || n == ".." || n == "old.txt" || n == "dir") continue;
            struct stat st;
            if (lstat(n.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                empty_directory(n);
                rmdir(n.c_str());
            } else {
                unlink(n.c_str());
            }
        }
        closedir(dir);
    }
    FILE *f = std::fopen("old.txt", "w");
    std::fputs("  12 T 3.5\nsecond record\n", f);
    std::fclose(f);
    return 0;
}
