// Page colours: linear probing over a fixed table of 256 MiB regions.
#include "alloc/page_colours.h"

#include <cstring>

#include "korvo/alloc.h"

namespace korvo::alloc {

// Keeps one slot per 256 MiB region in a fixed hash table, each slot pointing to that region's
// array of page colours. set_colour writes those arrays and creates missing ones, while the colour
// query only reads them. Both find their slot through probe_with_sweep, which reclaims fully
// released regions once no slot is left. The query leaves its latest hit in last_region for the
// inline page_colour, so the sweep resets that memo before it frees an array.
region_memo last_region{~uint64_t{0}, nullptr};

namespace {

top_slot top_index[top_slots];

// A slot whose region went back to the system in full.  Clearing it would
// cut the probe chains of regions stored behind it, so it keeps a mark that
// lookups pass over and that a new region may take.
alignas(8) uint8_t emptied_mark_byte;
uint8_t *const emptied = &emptied_mark_byte;

// Regions 1 TiB apart collide: bases 0x10000000 and 0x10010000000 give 1 and 4097 % 4096, both
// slot 1.
constexpr int home_slot(uint64_t base) { return static_cast<int>((base >> region_shift) % top_slots); }

enum class probe_end { found, absent, full };

struct probe_result {
    probe_end end;
    int slot;  // found: the region's slot; absent: where a new region goes
};

probe_result probe(uint64_t base) {
    int h = home_slot(base);
    int reuse = -1;
    for (int i = 0; i < top_slots; ++i) {
        int s = (h + i) % top_slots;
        uint8_t *arr = top_index[s].colours;
        if (arr == nullptr) return {probe_end::absent, reuse >= 0 ? reuse : s};
        if (arr == emptied) {
            // Only the first mark is remembered and the walk goes on, since the region may be
            // stored further along; stopping here could give it a second slot.
            if (reuse < 0) reuse = s;
        } else if (top_index[s].base == base) {
            return {probe_end::found, s};
        }
    }
    if (reuse >= 0) return {probe_end::absent, reuse};
    return {probe_end::full, -1};
}

// A page still at colour 0 also fails the test, so a region that was only partly mapped keeps its
// array.
bool all_released(const uint8_t *arr) {
    for (uint64_t i = 0; i < pages_per_region; ++i)
        if (arr[i] != released_colour) return false;
    return true;
}

// Empties the slots of regions whose every page has gone back.
void sweep() {
    last_region = region_memo{~uint64_t{0}, nullptr};
    for (top_slot &slot : top_index) {
        uint8_t *arr = slot.colours;
        if (arr == nullptr || arr == emptied || !all_released(arr)) continue;
        // The mark goes in before the array is freed, because freemem calls set_colour, which
        // probes this same table.
        slot.colours = emptied;
        __TAVf2003_freemem(arr, pages_per_region);
    }
}

probe_result probe_with_sweep(uint64_t base) {
    probe_result r = probe(base);
    if (r.end != probe_end::full) return r;
    sweep();
    return probe(base);
}

}  // namespace

// Works region by region. getmem returns a colour table without recording its pages, so each new
// array waits in `pending` and is coloured by a recursive call once its slot is filled in.
int set_colour(const void *a, uint64_t n, int32_t c) {
    uint64_t addr = reinterpret_cast<uint64_t>(a);
    uint64_t pages = (n + colour_page_bytes - 1) / colour_page_bytes;
    uint64_t first = (addr >> colour_page_shift) % pages_per_region;
    uint64_t base = addr & ~(region_bytes - 1);
    uint8_t *pending = nullptr;  // a colour array made here and not yet recorded
    bool done_one = false;
    // The first pass runs even for n = 0, which creates the region's slot but writes no colours.
    while (!done_one || pages > 0) {
        done_one = true;
        probe_result r = probe_with_sweep(base);
        if (r.end == probe_end::full) {
            if (pending) set_colour(pending, pages_per_region, colour_table_colour);
            return 0;
        }
        if (r.end == probe_end::absent) {
            if (pending) {
                uint8_t *earlier = pending;
                pending = nullptr;
                if (!set_colour(earlier, pages_per_region, colour_table_colour)) return 0;
                r = probe_with_sweep(base);  // the recording may have taken slots
                if (r.end == probe_end::full) return 0;
            }
        }
        // Tested afresh because colouring the earlier array may itself have created this region.
        if (r.end == probe_end::absent) {
            void *arr = __TAVf2003_getmem(pages_per_region, colour_table_colour);
            if (arr == nullptr) return 0;
            top_index[r.slot].colours = static_cast<uint8_t *>(arr);
            top_index[r.slot].base = base;
            pending = static_cast<uint8_t *>(arr);
        }
        // With first = 65530 and pages = 10, this pass writes 6 pages and the next writes 4 from
        // page 0.
        uint64_t here = pages < pages_per_region - first ? pages : pages_per_region - first;
        std::memset(top_index[r.slot].colours + first, c, here);
        pages -= here;
        first = 0;
        base += region_bytes;
    }
    if (pending) return set_colour(pending, pages_per_region, colour_table_colour);
    return 1;
}

top_slot *top_index_for_tests() { return top_index; }
uint8_t *emptied_slot_mark() { return emptied; }
void sweep_for_tests() { sweep(); }

}  // namespace korvo::alloc

using namespace korvo::alloc;

extern "C" int32_t __TAVf2003_pagecolour(const void *address, int64_t length) {
    uint64_t addr = reinterpret_cast<uint64_t>(address);
    uint64_t base = addr & ~(region_bytes - 1);
    probe_result r = probe_with_sweep(base);
    if (r.end == probe_end::absent) return foreign_colour;
    if (r.end == probe_end::full) return uncoloured;
    uint64_t page = (addr >> colour_page_shift) % pages_per_region;
    const uint8_t *arr = top_index[r.slot].colours;
    last_region = region_memo{base, arr};
    int32_t c = arr[page];
    if (c == uncoloured) return uncoloured;
    if (length <= static_cast<int64_t>(colour_page_bytes)) return c;
    uint64_t pages = (static_cast<uint64_t>(length) + colour_page_bytes - 1) / colour_page_bytes;
    for (uint64_t seen = 1; seen < pages; ++seen) {
        if (++page == pages_per_region) {
            base += region_bytes;
            r = probe_with_sweep(base);
            // The first page's region was found, so a later region without a slot means the range
            // has no single colour.
            if (r.end != probe_end::found) return foreign_colour;
            arr = top_index[r.slot].colours;
            page = 0;
        }
        if (arr[page] != c) return foreign_colour;
    }
    return c;
}
