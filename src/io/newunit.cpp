// NEWUNIT numbers: the 64 fixed slots first for default and 8-byte integer
// variables, then the lowest free number of the variable's range.
#include <algorithm>
#include <bit>
#include <cstring>

#include "io/units.h"
#include "korvo/alloc.h"
#include "korvo/diag.h"
#include "korvo/io.h"

namespace korvo::io {
namespace {

// Type codes of the NEWUNIT= variable.
constexpr int32_t kKindInt1 = 1, kKindInt2 = 2, kKindInt4 = 3, kKindInt8 = 14;
constexpr int64_t kLastNewunit = -2;  // -1 reports failure

int64_t range_start(int32_t kind) {
    if (kind == kKindInt1) return -128;
    if (kind == kKindInt2) return -32768;
    return kExtNewunitFirst;
}

// The lowest number from start to kLastNewunit that no node of ext_newunit
// holds, or -1 (never a NEWUNIT number).  Each pass over the nodes marks
// the numbers of a stretch of 65 536 in a bit map and takes its first clear
// bit, so that one pass serves all but programs with more units than that:
// the cost stays linear in the nodes.
int64_t lowest_free(int64_t start) {
    constexpr int64_t kStretch = 65536;
    uint64_t used[kStretch / 64];
    for (int64_t first = start; first <= kLastNewunit; first += kStretch) {
        const int64_t span = std::min(kStretch, kLastNewunit - first + 1);
        std::memset(used, 0, sizeof used);
        for (const unit_node *node = ext_newunit; node != nullptr; node = node->next) {
            const int64_t offset = node->record.unit - first;
            if (offset >= 0 && offset < span) used[offset / 64] |= uint64_t{1} << (offset % 64);
        }
        for (int64_t w = 0; w * 64 < span; ++w) {
            if (used[w] == ~uint64_t{0}) continue;
            const int64_t offset = w * 64 + std::countr_one(used[w]);
            if (offset < span) return first + offset;
            break;
        }
    }
    return -1;
}

}  // namespace
}  // namespace korvo::io

using namespace korvo::io;

extern "C" {

int32_t __TAVf2003_newunit(int32_t kind) {
    if (io_initialised == 0) f90_io_init();
    if ((kind == kKindInt4 || kind == kKindInt8) && fixed_unit_map != ~uint64_t{0}) {
        const int slot = std::countr_one(fixed_unit_map);
        fixed_unit_map |= uint64_t{1} << slot;
        // A slot starts unconnected, as a fresh extended record does.
        unit_record &u = fixed_newunit[slot];
        std::memset(&u, 0, sizeof u);
        u.unit = kFixedNewunitFirst + slot;
        u.record_end = -1;
        u.pending_len = -1;
        return u.unit;
    }
    const int64_t free_number = lowest_free(range_start(kind));
    if (free_number == -1) return -1;
    const int32_t n = static_cast<int32_t>(free_number);
    unit_node *node = new_unit_node(n);
    if (node == nullptr) return -1;
    node->next = ext_newunit;
    ext_newunit = node;
    return n;
}

void __TAVf2003_delete_newunit(int32_t unit) {
    if (is_fixed_newunit(unit)) {
        const uint64_t bit = uint64_t{1} << (unit - kFixedNewunitFirst);
        if ((fixed_unit_map & bit) == 0) __TAVf2003_crash("newunit not in use?");
        fixed_unit_map &= ~bit;
        return;
    }
    for (unit_node **link = &ext_newunit; *link != nullptr; link = &(*link)->next) {
        if ((*link)->record.unit != unit) continue;
        unit_node *node = *link;
        *link = node->next;
        __TAVf2003_oDeAlloc(node, sizeof *node);
        return;
    }
    __TAVf2003_crash("newunit not found?");
}

}  // extern "C"
