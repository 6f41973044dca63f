// The changeable modes of a statement (BLANK=, DECIMAL=, PAD=, ROUND=,
// DELIM=, SIGN=, ADVANCE=, SIZE=, ASYNCHRONOUS=) and the field status.
#include <cstring>

#include "format/context.h"
#include "format/control_edits.h"
#include "korvo/conditions.h"
#include "korvo/format.h"

namespace {

// Codes must not be negative, because lookup returns -1 for no match and its callers take any
// negative result as a bad keyword.
struct keyword {
    const char *name;
    int32_t code;
};

// Looks value up in table; -1 when it matches none of its keywords.
template <size_t N>
int32_t lookup(const char *value, int64_t len, const keyword (&table)[N]) {
    for (const keyword &k : table)
        if (__TAVf2003_str_eq_keyw(value, len, k.name)) return k.code;
    return -1;
}

constexpr keyword blank_keys[] = {{"NULL", 0}, {"ZERO", 1}};
// The code is the decimal character itself, stored in the context after a cast to char.
constexpr keyword decimal_keys[] = {{"POINT", '.'}, {"COMMA", ','}};
constexpr keyword pad_keys[] = {{"YES", 1}, {"NO", 0}};
constexpr keyword round_keys[] = {{"PROCESSOR_DEFINED", 0}, {"UP", 1},        {"DOWN", 2}, {"ZERO", 3},
                                  {"NEAREST", 4},           {"COMPATIBLE", 5}};
// The nonzero codes are the ASCII values of the delimiter characters, 39 for the apostrophe and 34
// for the quote.
constexpr keyword delim_keys[] = {{"NONE", 0}, {"APOSTROPHE", 39}, {"QUOTE", 34}};
constexpr keyword sign_keys[] = {{"PROCESSOR_DEFINED", 2}, {"PLUS", 0}, {"SUPPRESS", 1}};
constexpr keyword yes_no_keys[] = {{"YES", 1}, {"NO", 0}};

}  // namespace

using korvo::format::parent_of;
using korvo::format::stop_advancing;

extern "C" {

// A null pointer means the specifier is absent and leaves its mode alone. Specifiers are handled
// in parameter order and the first bad keyword ends the call, so modes stored before it stay
// changed.
int32_t __TAVf2003_set_ioctx(io_context *ctx, const char *blank, int64_t blank_len, const char *decimal,
                             int64_t decimal_len, const char *pad, int64_t pad_len, const char *round,
                             int64_t round_len, const char *delim, int64_t delim_len, const char *sign,
                             int64_t sign_len) {
    if (blank != nullptr) {
        int32_t v = lookup(blank, blank_len, blank_keys);
        if (v < 0) return __TAVf2003_ioerr(ctx, 166);
        // With the state bit set the keyword is still checked, but the mode in force is kept;
        // DECIMAL=, ROUND= and SIGN= follow the same rule.
        if ((ctx->state & KORVO_STATE_BLANK_EDIT) == 0) ctx->blank = v;
    }
    if (decimal != nullptr) {
        int32_t v = lookup(decimal, decimal_len, decimal_keys);
        if (v < 0) return __TAVf2003_ioerr(ctx, 222);
        if ((ctx->state & KORVO_STATE_DECIMAL_EDIT) == 0) {
            ctx->decimal = static_cast<char>(v);
            // A decimal comma cannot also separate values, so COMMA switches both separator fields
            // to a semicolon (59) and POINT restores the comma (44).
            ctx->separator = v == '.' ? ',' : ';';
            ctx->value_separator = v == '.' ? 44 : 59;
        }
    }
    if (pad != nullptr) {
        int32_t v = lookup(pad, pad_len, pad_keys);
        if (v < 0) return __TAVf2003_ioerr(ctx, 170);
        // No state bit guards this one: a valid keyword replaces whatever inherit_modes worked
        // out.
        ctx->pad = v;
    }
    if (round != nullptr) {
        int32_t v = lookup(round, round_len, round_keys);
        if (v < 0) return __TAVf2003_ioerr(ctx, 223);
        if ((ctx->state & KORVO_STATE_ROUND_EDIT) == 0) ctx->round = v;
    }
    if (delim != nullptr) {
        int32_t v = lookup(delim, delim_len, delim_keys);
        if (v < 0) return __TAVf2003_ioerr(ctx, 169);
        // The list-directed and namelist state keeps the delimiter here.
        std::memcpy(reinterpret_cast<char *>(ctx) + KORVO_IOCTX_DELIM_OFFSET, &v, sizeof v);
    }
    if (sign != nullptr) {
        int32_t v = lookup(sign, sign_len, sign_keys);
        if (v < 0) return __TAVf2003_ioerr(ctx, 224);
        if ((ctx->state & KORVO_STATE_SIGN_EDIT) == 0) ctx->sign = v;
    }
    return 0;
}

int32_t __TAVf2003_set_ioctx_advance(io_context *ctx, const char *value, int64_t value_len) {
    int32_t v = lookup(value, value_len, yes_no_keys);
    if (v < 0) return __TAVf2003_ioerr(ctx, 220);
    // A child statement ignores ADVANCE=, but only after the check above, so a bad keyword still
    // raises 220 there.
    if (parent_of(ctx) != nullptr) return 0;
    if (v == 1)
        ctx->advance = 1;
    else
        stop_advancing(ctx);
    return 0;
}

void __TAVf2003_set_ioctx_nonadvancing(io_context *ctx) {
    if (parent_of(ctx) == nullptr) stop_advancing(ctx);
}

// The base is the negated start position, to be added to the final one. Starting at 10 gives -10;
// a forward move of 3 in catch_up_input makes it -13, and ending at 18 counts 5 characters.
int32_t __TAVf2003_set_ioctx_size(io_context *ctx, int64_t *size_var) {
    ctx->size_var = size_var;
    // Set even when the specifier is refused, so that the count stored at
    // the end of the statement is 0.
    ctx->size_base = -ctx->pos;
    // The advance mode must already be 0 here, so ADVANCE= has to be applied before SIZE=.
    if (size_var != nullptr && ctx->advance != 0) return __TAVf2003_ioerr(ctx, 221);
    return 0;
}

// Raises 254 when there is no unit or the unit lacks the asynchronous flag, and 256 when the unit
// has a parent context; the state bit is set only past both checks.
int32_t __TAVf2003_set_ioctx_async(io_context *ctx) {
    if (ctx->unit != nullptr && (ctx->unit->flags & KORVO_UNIT_ASYNC) != 0) {
        if (ctx->unit->parent_ctx != nullptr) return __TAVf2003_ioerr(ctx, 256);
        ctx->state |= KORVO_STATE_ASYNC;
        return 0;
    }
    return __TAVf2003_ioerr(ctx, 254);
}

void __TAVf2003_clear_field_status(io_context *ctx) { ctx->field_status = 0; }

int32_t __TAVf2003_get_field_status(io_context *ctx) { return ctx->field_status; }

}  // extern "C"
