// Item entry points of formatted input for integer, logical and real items.
//
// One implementation serves every item kind and both families.  An item:
// a data edit made current and checked against the item, the move in front
// of the field made, the field converted into the item (conditions raised
// there, before the format moves on), then the format advanced.  Items of
// one and two bytes keep their old value unless the field gave a value
// that fits them.
#include <cstdint>
#include <cstring>

#include "format/read_field.h"
#include "format/read_integer.h"
#include "format/read_items.h"
#include "format/read_real.h"
#include "korvo/conditions.h"
#include "korvo/format.h"

namespace korvo::format::input {

int32_t catch_up_input(io_context *ctx) {
    if (pending_target(ctx) == 0) return 0;  // the common case: no move pending
    const int64_t from = ctx->pos;
    const int32_t rc = catch_up(ctx, MODE_INPUT);
    if (ctx->size_var != nullptr && ctx->pos > from) ctx->size_base -= ctx->pos - from;
    return rc;
}

int32_t begin_item(io_context *ctx, Family family, Kind kind, int bytes, Edit &edit) {
    if (int32_t rc = next_edit(ctx, family)) return rc;
    edit = current_data_edit(ctx, family == Family::dusty && ctx->compiled != 0);
    if (!accepts(family, kind, edit)) return __TAVf2003_ioerr(ctx, bad_edit_code(kind));
    // Edits written without a width take the default width (and digits),
    // which stay with the edit for its repetitions.
    if (ctx->w == -1 && edit != Edit::A) {
        ctx->w = default_width(edit, kind, bytes);
        if (kind == Kind::real && ctx->d < 0) ctx->d = default_digits(edit, bytes);
    }
    return catch_up_input(ctx);
}

namespace {

template <Kind K, typename T>
struct item_traits {
    static constexpr Kind kind = K;
    using value_type = T;
    static constexpr int bytes = sizeof(T);
};

using int1 = item_traits<Kind::integer, int8_t>;
using int2 = item_traits<Kind::integer, int16_t>;
using int4 = item_traits<Kind::integer, int32_t>;
using int8 = item_traits<Kind::integer, int64_t>;
using log1 = item_traits<Kind::logical, int8_t>;
using log2 = item_traits<Kind::logical, int16_t>;
using log4 = item_traits<Kind::logical, int32_t>;
using log8 = item_traits<Kind::logical, int64_t>;
using real4 = item_traits<Kind::real, float>;
using real8 = item_traits<Kind::real, double>;

template <class Item>
int32_t convert_integer(io_context *ctx, Edit edit, typename Item::value_type *item) {
    int_value v;
    const integer_kind kind = kind_of_bytes(Item::bytes);
    int32_t rc;
    switch (edit) {
        case Edit::B:
            rc = read_BOZ(ctx, ctx->w, 2, kind, v);
            break;
        case Edit::O:
            rc = read_BOZ(ctx, ctx->w, 8, kind, v);
            break;
        case Edit::Z:
            rc = read_BOZ(ctx, ctx->w, 16, kind, v);
            break;
        default:
            rc = read_I(ctx, ctx->w, kind, v);
            break;
    }
    // The digits before an invalid character reach only the wide items.
    const bool keep = rc == 0 || rc == kEndOfRecord || Item::bytes >= 4;
    if (v.has_value && keep) *item = static_cast<typename Item::value_type>(v.value);
    return rc;
}

template <class Item>
int32_t convert_logical(io_context *ctx, typename Item::value_type *item) {
    int_value v;
    const int32_t rc = read_L(ctx, ctx->w, v);
    if (v.has_value) *item = static_cast<typename Item::value_type>(v.value);
    return rc;
}

template <class Item>
int32_t convert(io_context *ctx, Edit edit, typename Item::value_type *item) {
    if (edit == Edit::A) return read_A(ctx, reinterpret_cast<char *>(item), Item::bytes);
    if constexpr (Item::kind == Kind::integer) {
        return convert_integer<Item>(ctx, edit, item);
    } else if constexpr (Item::kind == Kind::logical) {
        return convert_logical<Item>(ctx, item);
    } else if constexpr (Item::bytes == 4) {
        return read_real_single(ctx, item);
    } else {
        return read_real_double(ctx, item);
    }
}

template <Family F, class Item>
int32_t read_item(io_context *ctx, typename Item::value_type *item) {
    Edit edit;
    if (int32_t rc = begin_item(ctx, F, Item::kind, Item::bytes, edit)) return rc;
    if (int32_t rc = convert<Item>(ctx, edit, item)) return rc;
    return advance(ctx, F);
}

// A complex item is two items, each under its own edit; after an end of
// record in the real part the imaginary part is zero.
template <Family F, class Item>
int32_t read_complex(io_context *ctx, typename Item::value_type *parts) {
    const int32_t rc = read_item<F, Item>(ctx, parts);
    if (rc == kEndOfRecord) parts[1] = 0;
    if (rc != 0) return rc;
    return read_item<F, Item>(ctx, parts + 1);
}

constexpr Family standard = Family::standard;
constexpr Family dusty = Family::dusty;

}  // namespace
}  // namespace korvo::format::input

using namespace korvo::format::input;

extern "C" {

int32_t __TAVf2003_fmt_read_i1(io_context *ctx, int8_t *v) { return read_item<standard, int1>(ctx, v); }
int32_t __TAVf2003_fmt_read_i2(io_context *ctx, int16_t *v) { return read_item<standard, int2>(ctx, v); }
int32_t __TAVf2003_fmt_read_i(io_context *ctx, int32_t *v) { return read_item<standard, int4>(ctx, v); }
int32_t __TAVf2003_fmt_read_i4(io_context *ctx, int64_t *v) { return read_item<standard, int8>(ctx, v); }
int32_t __TAVf2003_fmt_read_l1(io_context *ctx, int8_t *v) { return read_item<standard, log1>(ctx, v); }
int32_t __TAVf2003_fmt_read_l2(io_context *ctx, int16_t *v) { return read_item<standard, log2>(ctx, v); }
int32_t __TAVf2003_fmt_read_l(io_context *ctx, int32_t *v) { return read_item<standard, log4>(ctx, v); }
int32_t __TAVf2003_fmt_read_l4(io_context *ctx, int64_t *v) { return read_item<standard, log8>(ctx, v); }
int32_t __TAVf2003_fmt_read_r(io_context *ctx, float *v) { return read_item<standard, real4>(ctx, v); }
int32_t __TAVf2003_fmt_read_d(io_context *ctx, double *v) { return read_item<standard, real8>(ctx, v); }
int32_t __TAVf2003_fmt_read_c(io_context *ctx, float *v) { return read_complex<standard, real4>(ctx, v); }
int32_t __TAVf2003_fmt_read_dc(io_context *ctx, double *v) { return read_complex<standard, real8>(ctx, v); }

int32_t __TAVf2003_dusty_fmt_read_i1(io_context *ctx, int8_t *v) { return read_item<dusty, int1>(ctx, v); }
int32_t __TAVf2003_dusty_fmt_read_i2(io_context *ctx, int16_t *v) { return read_item<dusty, int2>(ctx, v); }
int32_t __TAVf2003_dusty_fmt_read_i(io_context *ctx, int32_t *v) { return read_item<dusty, int4>(ctx, v); }
int32_t __TAVf2003_dusty_fmt_read_i4(io_context *ctx, int64_t *v) { return read_item<dusty, int8>(ctx, v); }
int32_t __TAVf2003_dusty_fmt_read_l1(io_context *ctx, int8_t *v) { return read_item<dusty, log1>(ctx, v); }
int32_t __TAVf2003_dusty_fmt_read_l2(io_context *ctx, int16_t *v) { return read_item<dusty, log2>(ctx, v); }
int32_t __TAVf2003_dusty_fmt_read_l(io_context *ctx, int32_t *v) { return read_item<dusty, log4>(ctx, v); }
int32_t __TAVf2003_dusty_fmt_read_l4(io_context *ctx, int64_t *v) { return read_item<dusty, log8>(ctx, v); }
int32_t __TAVf2003_dusty_fmt_read_r(io_context *ctx, float *v) { return read_item<dusty, real4>(ctx, v); }
int32_t __TAVf2003_dusty_fmt_read_d(io_context *ctx, double *v) { return read_item<dusty, real8>(ctx, v); }
int32_t __TAVf2003_dusty_fmt_read_c(io_context *ctx, float *v) { return read_complex<dusty, real4>(ctx, v); }
int32_t __TAVf2003_dusty_fmt_read_dc(io_context *ctx, double *v) { return read_complex<dusty, real8>(ctx, v); }

// Compiled code reads a character item under A through this directly.
int32_t __TAVf2003_input_format_A(io_context *ctx, char *var, int64_t len) {
    if (int32_t rc = catch_up_input(ctx)) return rc;
    return korvo::format::read_A(ctx, var, len);
}

}  // extern "C"
