// File names of connections: the copy in the record and its decoded form in
// 32-bit code points, and the question whether a file is already connected.
#include <sys/stat.h>

#include <cstring>

#include "io/open.h"
#include "io/units.h"
#include "korvo/alloc.h"
#include "korvo/diag.h"
#include "korvo/io.h"

namespace korvo::io {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length and the payload bits of the lead byte of a sequence, and the
// smallest code point a sequence of that length may carry; 0 for a byte that
// cannot begin one.
int sequence_length(unsigned char lead, uint32_t &bits, uint32_t &smallest) {
    if (lead < 0x80) {
        bits = lead;
        smallest = 0;
        return 1;
    }
    // C0 and C1 are left out because they could only begin overlong forms of values below 0x80;
    // they fall through to 0, as do stray continuation bytes and F5 to FF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        bits = lead & 0x1F;
        smallest = 0x80;
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        bits = lead & 0x0F;
        smallest = 0x800;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        bits = lead & 0x07;
        smallest = 0x10000;
        return 4;
    }
    return 0;
}

// Ends the program when memory runs out, so callers use the block without a null check.
void *allocate_or_stop(int64_t bytes) {
    void *block = __TAVf2003_oAlloc(bytes);
    if (block == nullptr) __TAVf2003_crash("Out of memory");
    return block;
}

// Compares device and inode of the open descriptor, not names, so a file reached through a link or
// renamed since it was opened still matches.
bool same_file(const unit_record &u, dev_t device, ino_t inode) {
    if (!is_connected(&u)) return false;
    struct stat st;
    const int fd = u.stream != nullptr ? fileno(u.stream) : u.fd;
    return fd >= 0 && fstat(fd, &st) == 0 && st.st_dev == device && st.st_ino == inode;
}

bool in_list(const unit_node *list, dev_t device, ino_t inode, const unit_record *except) {
    for (const unit_node *node = list; node != nullptr; node = node->next)
        if (&node->record != except && same_file(node->record, device, inode)) return true;
    return false;
}

}  // namespace

// Each pass consumes at least one byte and stores one code point, so `out` needs room for length +
// 1 entries, the last for the terminating 0. The result leaves that 0 out. E2 82 AC starts with
// 0x02, becomes 0x82, then 0x20AC.
int64_t decode_utf8(const char *bytes, int64_t length, uint32_t *out) {
    const auto *s = reinterpret_cast<const unsigned char *>(bytes);
    int64_t written = 0;
    int64_t i = 0;
    while (i < length) {
        uint32_t value = 0, smallest = 0;
        const int n = sequence_length(s[i], value, smallest);
        int taken = 1;
        // Only real continuation bytes inside the name are combined.
        while (n > 1 && taken < n && i + taken < length && is_continuation(s[i + taken])) {
            value = value << 6 | (s[i + taken] & 0x3F);
            ++taken;
        }
        const bool whole = n != 0 && taken == n;
        // Complete sequences can still be wrong: E0 80 80 gives 0, below the 0x800 its length
        // requires, and F4 90 80 80 gives 0x110000. Surrogates are refused too.
        const bool valid = whole && value >= smallest && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
        out[written++] = valid ? value : kReplacement;
        // A broken sequence gives one replacement for the bytes taken, and decoding resumes at the
        // byte that broke it: E2 82 41 yields U+FFFD, then 'A'.
        i += taken;
    }
    out[written] = 0;
    return written;
}

// The length may be at most kNameBuffer, the room in `decoded`. Names already in the record are
// overwritten without being freed, so release_file_name has to come first.
void store_file_name(unit_record *u, const char *name, int64_t length) {
    uint32_t decoded[kNameBuffer + 1];
    const int64_t points = decode_utf8(name, length, decoded);
    auto *wide = static_cast<uint32_t *>(allocate_or_stop(4 * (points + 1)));
    std::memcpy(wide, decoded, 4 * (points + 1));
    auto *copy = static_cast<char *>(allocate_or_stop(length + 1));
    std::memcpy(copy, name, length);
    copy[length] = '\0';
    u->wide_name = wide;
    u->wide_name_len = points;
    u->name = copy;
}

// A null name means nothing is stored, so a second call does nothing. The size of the copy is
// found again with strlen, which relies on a name without NUL bytes.
void release_file_name(unit_record *u) {
    if (u->name == nullptr) return;
    __TAVf2003_oDeAlloc(u->name, static_cast<int64_t>(std::strlen(u->name)) + 1);
    if (u->wide_name != nullptr) __TAVf2003_oDeAlloc(u->wide_name, 4 * (u->wide_name_len + 1));
    u->name = nullptr;
    u->wide_name = nullptr;
    u->wide_name_len = 0;
}

// Searches the unit table, the fixed NEWUNIT slots and both extension lists. `except` is matched
// by address, which lets a unit ask about its own file without finding itself.
bool file_in_use(dev_t device, ino_t inode, const unit_record *except) {
    for (const unit_record &u : __TAVf2003_file_info)
        if (&u != except && same_file(u, device, inode)) return true;
    // Only slots whose bit is set in the map are looked at: a map of 5 selects slots 0 and 2.
    for (int slot = 0; slot < kFixedNewunits; ++slot)
        if ((fixed_unit_map >> slot & 1) != 0 && &fixed_newunit[slot] != except &&
            same_file(fixed_newunit[slot], device, inode))
            return true;
    return in_list(ext_finfo, device, inode, except) || in_list(ext_newunit, device, inode, except);
}

}  // namespace korvo::io
