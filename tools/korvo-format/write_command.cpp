// korvo-format write: one formatted WRITE statement with the values as its
// list items, made of the calls compiled code makes for it.
#include <cstdio>
#include <string>

#include "commands.h"
#include "items.h"
#include "statement.h"
#include "values.h"

namespace korvo_tool {
namespace {

constexpr int32_t kBadCharacterEdit = 145;
constexpr int32_t kOutput = 2;
// Not a condition code: the library this tool was built on has no real output.
constexpr int32_t kNotInThisBuild = -1000;

int32_t write_integer(io_context *ctx, bool dusty, int bytes, int64_t v) {
    switch (bytes) {
        case 1:
            return dusty ? __TAVf2003_dusty_fmt_write_i1(ctx, static_cast<int8_t>(v))
                         : __TAVf2003_fmt_write_i1(ctx, static_cast<int8_t>(v));
        case 2:
            return dusty ? __TAVf2003_dusty_fmt_write_i2(ctx, static_cast<int16_t>(v))
                         : __TAVf2003_fmt_write_i2(ctx, static_cast<int16_t>(v));
        case 4:
            return dusty ? __TAVf2003_dusty_fmt_write_i(ctx, static_cast<int32_t>(v))
                         : __TAVf2003_fmt_write_i(ctx, static_cast<int32_t>(v));
        default:
            return dusty ? __TAVf2003_dusty_fmt_write_i4(ctx, v) : __TAVf2003_fmt_write_i4(ctx, v);
    }
}

int32_t write_logical(io_context *ctx, bool dusty, int bytes, int64_t v) {
    switch (bytes) {
        case 1:
            return dusty ? __TAVf2003_dusty_fmt_write_l1(ctx, static_cast<int8_t>(v))
                         : __TAVf2003_fmt_write_l1(ctx, static_cast<int8_t>(v));
        case 2:
            return dusty ? __TAVf2003_dusty_fmt_write_l2(ctx, static_cast<int16_t>(v))
                         : __TAVf2003_fmt_write_l2(ctx, static_cast<int16_t>(v));
        case 4:
            return dusty ? __TAVf2003_dusty_fmt_write_l(ctx, static_cast<int32_t>(v))
                         : __TAVf2003_fmt_write_l(ctx, static_cast<int32_t>(v));
        default:
            return dusty ? __TAVf2003_dusty_fmt_write_l4(ctx, v) : __TAVf2003_fmt_write_l4(ctx, v);
    }
}

// A character item: compiled code brings an A (or G) edit up itself, writes
// the characters with the A conversion and moves the format on.
int32_t write_character(statement_frame &frame, const item_type &type, const std::string &text) {
    io_context *ctx = &frame.ctx;
    const char letter = current_edit_letter(*ctx);
    if (letter != 'A' && letter != 'G') return raise(frame, kBadCharacterEdit);
    std::string chars = text;
    if (type.length >= 0) chars.resize(static_cast<size_t>(type.length), ' ');
    if (int32_t rc = __TAVf2003_format_A(ctx, chars.data(), static_cast<int64_t>(chars.size()))) return rc;
    return ctx->compiled != 0 ? __TAVf2003_maybe_next_iedit(ctx, kOutput) : __TAVf2003_maybe_next_edit(ctx, kOutput);
}

#if KORVO_TOOL_REAL_OUTPUT
int32_t write_real(io_context *ctx, bool dusty, int bytes, double v) {
    if (bytes == 4) {
        const float f = static_cast<float>(v);
        return dusty ? __TAVf2003_dusty_fmt_write_r(ctx, f) : __TAVf2003_fmt_write_r(ctx, f);
    }
    return dusty ? __TAVf2003_dusty_fmt_write_d(ctx, v) : __TAVf2003_fmt_write_d(ctx, v);
}

// A complex item: two parts, each under its own edit.
int32_t write_complex(io_context *ctx, bool dusty, int bytes, double re, double im) {
    if (bytes == 4) {
        _Complex float z;
        __real__ z = static_cast<float>(re);
        __imag__ z = static_cast<float>(im);
        return dusty ? __TAVf2003_dusty_fmt_write_c(ctx, z) : __TAVf2003_fmt_write_c(ctx, z);
    }
    return dusty ? __TAVf2003_dusty_fmt_write_dc(ctx, re, im) : __TAVf2003_fmt_write_dc(ctx, re, im);
}
#endif

int32_t write_value(statement_frame &frame, bool dusty, const item_type &type, const std::string &text) {
    item_value value;
    if (int32_t code = convert_value(type, text, value)) return raise(frame, code);
    io_context *ctx = &frame.ctx;
    switch (type.kind) {
        case item_kind::integer:
            return write_integer(ctx, dusty, type.bytes, value.integer);
        case item_kind::logical:
            return write_logical(ctx, dusty, type.bytes, value.integer);
        case item_kind::character:
            return write_character(frame, type, text);
#if KORVO_TOOL_REAL_OUTPUT
        case item_kind::real:
            return write_real(ctx, dusty, type.bytes, value.re);
        case item_kind::complex:
            return write_complex(ctx, dusty, type.bytes, value.re, value.im);
#else
        case item_kind::real:
        case item_kind::complex:
            break;
#endif
    }
    return kNotInThisBuild;
}

}  // namespace

int run_write(const options &opts) {
    statement_frame frame;
    record_collector out;
    out.begin(frame);
    io_context *ctx = &frame.ctx;
    const std::string &format = opts.operands[0];
    int32_t rc = apply_advance(*ctx, opts);
    if (rc == 0)
        rc = opts.dusty ? __TAVf2003_establish_format_internal(ctx, format.data(),
                                                                static_cast<int64_t>(format.size()), kOutput)
                        : __TAVf2003_establish_format(ctx, format.data(), static_cast<int64_t>(format.size()),
                                                      kOutput);
    if (rc == 0) rc = apply_modes(*ctx, opts);
    size_t i = 1;
    for (; rc == 0 && i < opts.operands.size(); ++i) {
        const std::string &text = opts.operands[i];
        // The item entry points bring up the next data edit themselves; the
        // tool does it first to see which type the item takes from it.
        if (walk_stopped(*ctx))
            rc = ctx->compiled != 0 ? __TAVf2003_definitely_next_iedit(ctx, kOutput)
                                    : __TAVf2003_definitely_next_edit(ctx, kOutput);
        if (rc != 0) break;
        std::optional<item_type> type;
        if (i - 1 < opts.types.size()) {
            type = parse_type(opts.types[i - 1]);
            if (!type) return usage_error("unknown item type", opts.types[i - 1].c_str());
        } else {
            type = type_from_edit(current_edit_letter(*ctx), text);
            if (!type) return usage_error("the DT edit descriptor needs a derived-type item", text.c_str());
        }
        rc = write_value(frame, opts.dusty, *type, text);
        if (rc == kNotInThisBuild) return usage_error("real and complex items are not in this build yet", text.c_str());
        if (rc != 0) break;
    }
    if (ctx->compiled_buf != nullptr) __TAVf2003_oDeAlloc(ctx->compiled_buf, ctx->compiled_cap);
    if (rc != 0) {
        std::fputs(out.text().c_str(), stdout);
        std::string where = "in the format";
        if (i < opts.operands.size()) where = "at item " + std::to_string(i) + " '" + opts.operands[i] + "'";
        return report_condition(opts, frame, rc, nullptr, 0, where);
    }
    out.end(frame);
    std::fputs(out.text().c_str(), stdout);
    return 0;
}

}  // namespace korvo_tool
