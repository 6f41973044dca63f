// What the item input entry points share: the edits an item meets, the
// default widths of edits written without one, and the walk of each family.
#ifndef KORVO_FORMAT_READ_ITEMS_H
#define KORVO_FORMAT_READ_ITEMS_H

#include <algorithm>
#include <cstdint>

#include "format/data_edit.h"
#include "format/walk.h"
#include "korvo/format.h"

namespace korvo::format::input {

enum class Family { standard, dusty };
enum class Kind { integer, logical, real };
using Edit = data_edit;

constexpr int32_t kBadRealEdit = 134;
constexpr int32_t kBadIntegerEdit = 135;
constexpr int32_t kBadLogicalEdit = 136;
constexpr int32_t kEndOfRecord = -2;

constexpr bool is_real_edit(Edit e) {
    return e == Edit::F || e == Edit::E || e == Edit::D || e == Edit::G || e == Edit::EN || e == Edit::ES;
}

// Whether an item of `kind` can be read under the edit; the dusty family
// also reads every item under A.
constexpr bool accepts(Family family, Kind kind, Edit e) {
    if (e == Edit::A) return family == Family::dusty;
    switch (kind) {
        case Kind::integer:
            return e == Edit::I || e == Edit::G || e == Edit::B || e == Edit::O || e == Edit::Z;
        case Kind::logical:
            return e == Edit::L || e == Edit::G;
        default:
            return is_real_edit(e);
    }
}

constexpr int32_t bad_edit_code(Kind kind) {
    return kind == Kind::integer ? kBadIntegerEdit : kind == Kind::logical ? kBadLogicalEdit : kBadRealEdit;
}

// The width (and for reals the digits) that an edit written without a
// width takes, so that every field has an end: those of output.
constexpr int32_t default_width(Edit e, Kind kind, int bytes) {
    if (kind == Kind::real) {
        const bool single = bytes == 4;
        if (e == Edit::B) return single ? 33 : 65;
        if (e == Edit::O || e == Edit::Z) return single ? 12 : 23;
        return single ? 15 : 25;
    }
    if (e == Edit::B) return 8 * std::max(bytes, 2) + 1;
    if (e == Edit::L && kind == Kind::logical) return 2;
    return bytes <= 2 ? 7 : bytes == 4 ? 12 : 23;
}
constexpr int32_t default_digits(Edit e, int bytes) {
    const bool single = bytes == 4;
    return e == Edit::EN ? (single ? 6 : 15) : (single ? 7 : 16);
}
static_assert(default_width(Edit::I, Kind::integer, 4) == 12 && default_width(Edit::B, Kind::integer, 1) == 17);
static_assert(default_width(Edit::L, Kind::logical, 8) == 2 && default_width(Edit::G, Kind::logical, 4) == 12);
static_assert(default_width(Edit::E, Kind::real, 8) == 25 && default_digits(Edit::EN, 4) == 6);

// Makes a data edit current: the standard family walks the format text,
// the dusty family whichever form the context holds.
inline int32_t next_edit(io_context *ctx, Family family) {
    return family == Family::dusty ? next_data_edit(ctx, MODE_INPUT) : next_text_data_edit(ctx, MODE_INPUT);
}
inline int32_t advance(io_context *ctx, Family family) {
    return family == Family::dusty ? advance_edit(ctx, MODE_INPUT) : __TAVf2003_maybe_next_edit(ctx, MODE_INPUT);
}

// The move left pending in front of the field, which SIZE= does not count.
int32_t catch_up_input(io_context *ctx);

// The common start of an item: a data edit current and accepted, its
// default width given, the move in front of it made.  0 or the condition.
int32_t begin_item(io_context *ctx, Family family, Kind kind, int bytes, Edit &edit);

}  // namespace korvo::format::input

#endif  // KORVO_FORMAT_READ_ITEMS_H
