// Item entry points of formatted output for integer and logical items.
//
// One implementation serves every item kind and both families: the standard
// family accepts what the language allows for the item's type, the dusty
// family also accepts A for every item and B, O, Z for logicals, supplies
// default widths, and walks compiled edit lists as well as format text.
#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "format/data_edit.h"
#include "format/walk.h"
#include "format/write_integer.h"
#include "format/write_logical_char.h"
#include "korvo/conditions.h"
#include "korvo/format.h"

namespace korvo::format {
namespace {

constexpr int32_t kBadIntegerEdit = 135;
constexpr int32_t kBadLogicalEdit = 136;
constexpr int32_t kBadG0d = 248;

enum class Family { standard, dusty };
enum class Kind { integer, logical };
using Edit = data_edit;

template <Kind K, typename T>
struct item_traits {
    static constexpr Kind kind = K;
    using value_type = T;
    static constexpr int bytes = sizeof(T);
    static constexpr int32_t bad_edit = K == Kind::integer ? kBadIntegerEdit : kBadLogicalEdit;
    static constexpr const char *type_name = K == Kind::integer ? "INTEGER" : "LOGICAL";
};

using int1 = item_traits<Kind::integer, int8_t>;
using int2 = item_traits<Kind::integer, int16_t>;
using int4 = item_traits<Kind::integer, int32_t>;
using int8 = item_traits<Kind::integer, int64_t>;
using log1 = item_traits<Kind::logical, int8_t>;
using log2 = item_traits<Kind::logical, int16_t>;
using log4 = item_traits<Kind::logical, int32_t>;
using log8 = item_traits<Kind::logical, int64_t>;

// Width given to a descriptor written without one: B holds every bit of the
// item (at least 16) and a blank, L two characters, the others the decimal
// digits with room for a sign.
constexpr int32_t default_width(Edit edit, Kind kind, int bytes) {
    if (edit == Edit::B) return 8 * std::max(bytes, 2) + 1;
    if (edit == Edit::L && kind == Kind::logical) return 2;
    switch (bytes) {
        case 1:
        case 2:
            return 7;
        case 4:
            return 12;
        default:
            return 23;
    }
}
static_assert(default_width(Edit::B, Kind::integer, 1) == 17 &&
              default_width(Edit::B, Kind::logical, 8) == 65);
static_assert(default_width(Edit::I, Kind::integer, 4) == 12 &&
              default_width(Edit::Z, Kind::integer, 8) == 23);

template <Family F, class Item>
bool accepts(Edit edit) {
    switch (edit) {
        case Edit::G:
            return true;
        case Edit::I:
            return Item::kind == Kind::integer;
        case Edit::B:
        case Edit::O:
        case Edit::Z:
            return Item::kind == Kind::integer || F == Family::dusty;
        case Edit::L:
            return Item::kind == Kind::logical;
        case Edit::A:
            return F == Family::dusty;
        default:
            return false;
    }
}

// B, O or Z editing of the item's bit pattern at its own width.
template <class Item>
int32_t write_bits(io_context *ctx, Edit edit, typename Item::value_type value) {
    using unsigned_type = std::make_unsigned_t<typename Item::value_type>;
    const uint64_t bits = static_cast<unsigned_type>(value);
    constexpr bool wide = Item::bytes == 8;
    switch (edit) {
        case Edit::B:
            return wide ? format_B4(bits, ctx) : format_B(static_cast<uint32_t>(bits), ctx);
        case Edit::O:
            return wide ? format_O4(bits, ctx) : format_O(static_cast<uint32_t>(bits), ctx);
        default:
            return format_Z(bits, ctx);
    }
}

template <class Item>
int32_t write_decimal(io_context *ctx, typename Item::value_type value) {
    if constexpr (Item::bytes == 8) {
        const int64_t value64 = value;
        return format_I(ctx, 0, &value64);
    } else {
        return format_I(ctx, value, nullptr);
    }
}

// The value that L editing tests: the 8-byte item of the standard family is
// true when any bit is set, that of the dusty family when its low half is
// nonzero; narrower items are their value.
template <Family F, class Item>
int32_t truth_of(typename Item::value_type value) {
    if constexpr (Item::bytes == 8)
        return F == Family::standard ? value != 0 : static_cast<int32_t>(static_cast<uint32_t>(value));
    else
        return value;
}

template <Family F, class Item>
int32_t convert(io_context *ctx, Edit edit, typename Item::value_type value) {
    switch (edit) {
        case Edit::A:
            return __TAVf2003_format_A(ctx, reinterpret_cast<const char *>(&value), Item::bytes);
        case Edit::B:
        case Edit::O:
        case Edit::Z:
            return write_bits<Item>(ctx, edit, value);
        case Edit::I:
            return write_decimal<Item>(ctx, value);
        case Edit::G:
            if constexpr (Item::kind == Kind::integer) {
                ctx->m = 1;
                return write_decimal<Item>(ctx, value);
            } else {
                // G0 writes one character without making the width part of the edit.
                return ctx->w == 0 ? format_L_width(ctx, truth_of<F, Item>(value), 1)
                                   : format_L(ctx, truth_of<F, Item>(value));
            }
        default:
            return format_L(ctx, truth_of<F, Item>(value));
    }
}

// Both families walk whichever form the context holds: an edit list is
// never read as text.
template <Family F, class Item>
int32_t write_item(io_context *ctx, typename Item::value_type value) {
    if (int32_t rc = next_data_edit(ctx, MODE_OUTPUT)) return rc;

    const bool edit_list = ctx->compiled != 0;
    const Edit edit = current_data_edit(ctx, edit_list);
    if (!accepts<F, Item>(edit)) return __TAVf2003_ioerr(ctx, Item::bad_edit);
    if (edit == Edit::G && ctx->w == 0 && ctx->d != -1)
        return __TAVf2003_ioerr(ctx, kBadG0d, "G0.d", Item::type_name);
    // A descriptor without a width takes the item's default width, which
    // stays with the edit for its repetitions.
    if (ctx->w == -1) ctx->w = default_width(edit, Item::kind, Item::bytes);

    if (int32_t rc = catch_up(ctx, MODE_OUTPUT)) return rc;
    if (int32_t rc = convert<F, Item>(ctx, edit, value)) return rc;
    return advance_edit(ctx, MODE_OUTPUT);
}

constexpr Family standard = Family::standard;
constexpr Family dusty = Family::dusty;

}  // namespace
}  // namespace korvo::format

using namespace korvo::format;

extern "C" {

int32_t __TAVf2003_fmt_write_i1(io_context *ctx, int32_t v) {
    return write_item<standard, int1>(ctx, static_cast<int8_t>(v));
}
int32_t __TAVf2003_fmt_write_i2(io_context *ctx, int16_t v) { return write_item<standard, int2>(ctx, v); }
int32_t __TAVf2003_fmt_write_i(io_context *ctx, int32_t v) { return write_item<standard, int4>(ctx, v); }
int32_t __TAVf2003_fmt_write_i4(io_context *ctx, int64_t v) { return write_item<standard, int8>(ctx, v); }
int32_t __TAVf2003_fmt_write_l1(io_context *ctx, int8_t v) { return write_item<standard, log1>(ctx, v); }
int32_t __TAVf2003_fmt_write_l2(io_context *ctx, int16_t v) { return write_item<standard, log2>(ctx, v); }
int32_t __TAVf2003_fmt_write_l(io_context *ctx, int32_t v) { return write_item<standard, log4>(ctx, v); }
int32_t __TAVf2003_fmt_write_l4(io_context *ctx, int64_t v) { return write_item<standard, log8>(ctx, v); }

int32_t __TAVf2003_dusty_fmt_write_i1(io_context *ctx, int32_t v) {
    return write_item<dusty, int1>(ctx, static_cast<int8_t>(v));
}
int32_t __TAVf2003_dusty_fmt_write_i2(io_context *ctx, int16_t v) { return write_item<dusty, int2>(ctx, v); }
int32_t __TAVf2003_dusty_fmt_write_i(io_context *ctx, int32_t v) { return write_item<dusty, int4>(ctx, v); }
int32_t __TAVf2003_dusty_fmt_write_i4(io_context *ctx, int64_t v) { return write_item<dusty, int8>(ctx, v); }
int32_t __TAVf2003_dusty_fmt_write_l1(io_context *ctx, int8_t v) { return write_item<dusty, log1>(ctx, v); }
int32_t __TAVf2003_dusty_fmt_write_l2(io_context *ctx, int16_t v) { return write_item<dusty, log2>(ctx, v); }
int32_t __TAVf2003_dusty_fmt_write_l(io_context *ctx, int32_t v) { return write_item<dusty, log4>(ctx, v); }
int32_t __TAVf2003_dusty_fmt_write_l4(io_context *ctx, int64_t v) { return write_item<dusty, log8>(ctx, v); }
}
