// The start-up connection of units 0, 5 and 6 to the process's standard
// error, input and output streams.  The units share the C streams
// themselves, so that a program's own C output and its Fortran records
// reach the stream in the order the program wrote them.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/units.h"
#include "korvo/alloc.h"
#include "korvo/diag.h"
#include "korvo/format.h"
#include "korvo/io.h"

namespace korvo::io {
namespace {

constexpr int64_t kDefaultRecl = 65536;

struct standard_unit {
    int32_t unit;
    FILE *stream;
    int32_t action;
};

// Whether the unit's preconnection variable (FORT06 with the default
// prefix) names a file: then the unit keeps its default connection.
bool named_by_environment(int32_t unit) {
    if (__TAVf2003_pcio_prefix[0] == '\0') return false;
    char variable[48];
    std::snprintf(variable, sizeof variable, "%s%02d", __TAVf2003_pcio_prefix, unit);
    const char *value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

void connect(unit_record *u, const standard_unit &s) {
    auto *buffer = static_cast<char *>(__TAVf2003_zoAlloc(kDefaultRecl + 1));
    if (buffer == nullptr) __TAVf2003_crash("Out of memory");
    std::memset(buffer, 0, kDefaultRecl + 1);
    std::memset(u, 0, sizeof *u);
    u->stream = s.stream;
    u->buffer = buffer;
    u->recl = kDefaultRecl;
    u->record_end = -1;
    u->pending_len = -1;
    u->unit = s.unit;
    u->access = kAccessSequential;
    u->action = s.action;
    u->position = kPosAsis;
    u->blank = __TAVf2003_str_eq_keyw(__TAVf2003_pcio_blank, static_cast<int64_t>(std::strlen(__TAVf2003_pcio_blank)),
                                      "ZERO") != 0
                   ? 1
                   : 0;
    u->form = kFormFormatted;
    u->status = kStatusUnknown;
    u->decimal = '.';
    u->sign = 2;  // processor-defined
    u->flags = KORVO_UNIT_CONNECTED_ONCE | KORVO_UNIT_PAD;
}

}  // namespace
}  // namespace korvo::io

using namespace korvo::io;

extern "C" void korvo_connect_standard_units(void) {
    f90_io_init();
    const standard_unit units[] = {
        {0, stderr, kActionWrite},
        {5, stdin, kActionRead},
        {6, stdout, kActionWrite},
    };
    for (const standard_unit &s : units) {
        unit_record *u = &__TAVf2003_file_info[s.unit];
        if (is_connected(u) || named_by_environment(s.unit)) continue;
        connect(u, s);
    }
    // Output to a pipe whose reader has gone is an I/O error of the
    // statement (EPIPE), not the end of the process; a program that has
    // chosen its own handling keeps it.
    struct sigaction current;
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);
}
