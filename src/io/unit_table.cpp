// The unit table: the exported records of units 0 to 99, the fixed NEWUNIT
// slots, the lists of the other units, the resolution of a unit number to its
// record, and the one-time set-up of the I/O system.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "io/units.h"
#include "korvo/alloc.h"
#include "korvo/diag.h"
#include "korvo/io.h"

extern "C" {
unit_record __TAVf2003_file_info[korvo::io::kFixedUnits];
}

namespace korvo::io {

unit_record fixed_newunit[kFixedNewunits];
uint64_t fixed_unit_map = 0;
unit_node *ext_finfo = nullptr;
unit_node *ext_newunit = nullptr;
ifile_desc *child_ifiles[kChildUnits];
int32_t io_initialised = 0;

namespace {

// Sizes of the state areas that the transfer kinds keep in the context's
// bytes 176 to 751: formatted (pad to field_status), list-directed, namelist.
constexpr int64_t kStateAreaStart = KORVO_IOCTX_STATE_OFFSET;
constexpr int64_t kStateAreaBytes = KORVO_IOCTX_STATE_COPY;
constexpr int64_t kFormattedState = 568;
constexpr int64_t kListDirectedState = 272;
constexpr int64_t kNamelistState = 320;

unit_record *find_in(unit_node *list, int64_t unit) {
    for (unit_node *node = list; node != nullptr; node = node->next)
        if (node->record.unit == unit) return &node->record;
    return nullptr;
}

}  // namespace

bool io_context_fits(int64_t context, int64_t formatted, int64_t list_directed, int64_t namelist) {
    const int64_t largest = std::max({formatted, list_directed, namelist});
    return context == 864 && largest <= kStateAreaBytes && kStateAreaStart + largest <= context;
}

bool is_standard_stream(const FILE *stream) {
    return stream != nullptr && (stream == stdin || stream == stdout || stream == stderr);
}

unit_node *new_unit_node(int32_t unit) {
    auto *node = static_cast<unit_node *>(__TAVf2003_oAlloc(sizeof(unit_node)));
    if (node == nullptr) return nullptr;
    std::memset(node, 0, sizeof *node);
    node->record.unit = unit;
    node->record.record_end = -1;
    node->record.pending_len = -1;
    return node;
}

unit_record *resolve_unit(int64_t unit, bool create) {
    if (io_initialised == 0) f90_io_init();
    if (unit < INT32_MIN || unit > INT32_MAX) return nullptr;
    if (unit >= 0 && unit < kFixedUnits) {
        // Messages take the number from the record, for these units too.
        __TAVf2003_file_info[unit].unit = static_cast<int32_t>(unit);
        return &__TAVf2003_file_info[unit];
    }
    if (is_fixed_newunit(unit)) {
        const int slot = static_cast<int>(unit - kFixedNewunitFirst);
        return (fixed_unit_map >> slot & 1) != 0 ? &fixed_newunit[slot] : nullptr;
    }
    if (unit < 0) return find_in(ext_newunit, unit);
    if (unit_record *found = find_in(ext_finfo, unit)) return found;
    if (!create) return nullptr;
    unit_node *node = new_unit_node(static_cast<int32_t>(unit));
    if (node == nullptr) __TAVf2003_crash("Out of memory");
    node->next = ext_finfo;
    ext_finfo = node;
    return &node->record;
}

}  // namespace korvo::io

using namespace korvo::io;

extern "C" {

void f90_io_init(void) {
    if (io_initialised != 0) return;
    __TAVf2003_runtime_error_file = stderr;
    if (!io_context_fits(sizeof(io_context), kFormattedState, kListDirectedState, kNamelistState)) {
        std::fprintf(__TAVf2003_runtime_error_file, "ioctx %d fio %d lio %d nio %d\n",
                     static_cast<int>(sizeof(io_context)), static_cast<int>(kFormattedState),
                     static_cast<int>(kListDirectedState), static_cast<int>(kNamelistState));
        __TAVf2003_crash("IO_context too big");
    }
    io_initialised = 1;
}

unit_record *__TAVf2003_find_unit(int64_t unit) {
    if (unit < INT32_MIN || unit > INT32_MAX) return nullptr;
    return find_in(unit >= 0 ? ext_finfo : ext_newunit, unit);
}

}  // extern "C"
