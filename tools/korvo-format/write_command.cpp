// korvo-format write: one formatted WRITE statement with the values as its
// list items, made of the calls compiled code makes for it.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "items.h"
#include "statement.h"
#include "values.h"

namespace korvo_tool {
namespace {

constexpr int32_t kBadCharacterEdit = 145;
constexpr int32_t kOutput = 2;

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
    return ctx->compiled != 0 ? __TAVf2003_maybe_next_iedit(ctx, kOutput)
                              : __TAVf2003_maybe_next_edit(ctx, kOutput);
}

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
        case item_kind::real:
            return write_real(ctx, dusty, type.bytes, value.re);
        case item_kind::complex:
            return write_complex(ctx, dusty, type.bytes, value.re, value.im);
    }
    return 0;
}

// The list items of the statement set up in frame: the format, the modes,
// one item per value.  0, a condition code, or kUsage with the message
// written.  failed_at is the operand of the item that failed.
constexpr int32_t kUsage = -2000;

int32_t transfer_items(statement_frame &frame, const options &opts, size_t &failed_at) {
    io_context *ctx = &frame.ctx;
    const std::string &format = opts.operands[0];
    int32_t rc = apply_advance(*ctx, opts);
    if (rc == 0)
        rc = opts.dusty ? __TAVf2003_establish_format_internal(ctx, format.data(),
                                                               static_cast<int64_t>(format.size()), kOutput)
                        : __TAVf2003_establish_format(ctx, format.data(), static_cast<int64_t>(format.size()),
                                                      kOutput);
    if (rc == 0) rc = apply_modes(*ctx, opts);
    for (failed_at = 1; rc == 0 && failed_at < opts.operands.size(); ++failed_at) {
        const std::string &text = opts.operands[failed_at];
        // The item entry points bring up the next data edit themselves; the
        // tool does it first to see which type the item takes from it.
        if (walk_stopped(*ctx))
            rc = ctx->compiled != 0 ? __TAVf2003_definitely_next_iedit(ctx, kOutput)
                                    : __TAVf2003_definitely_next_edit(ctx, kOutput);
        if (rc != 0) break;
        std::optional<item_type> type;
        if (failed_at - 1 < opts.types.size()) {
            type = parse_type(opts.types[failed_at - 1]);
        } else {
            type = type_from_edit(current_edit_letter(*ctx), text);
            if (!type) {
                usage_error("the DT edit descriptor needs a derived-type item", text.c_str());
                return kUsage;
            }
        }
        rc = write_value(frame, opts.dusty, *type, text);
        if (rc != 0) break;
    }
    return rc;
}

std::string where_of(const options &opts, size_t failed_at) {
    if (failed_at >= opts.operands.size()) return "in the format";
    return "at item " + std::to_string(failed_at) + " '" + opts.operands[failed_at] + "'";
}

void release_format(io_context &ctx) {
    if (ctx.compiled_buf != nullptr) __TAVf2003_oDeAlloc(ctx.compiled_buf, ctx.compiled_cap);
    ctx.compiled_buf = nullptr;
}

constexpr int64_t kFileUnit = 10, kStandardOutput = 6;

// OPEN (unit, FILE=path, STATUS='REPLACE', ACTION='WRITE').
int32_t open_for_writing(statement_frame &frame, int64_t unit, const std::string &path) {
    open_specs specs;
    std::memset(&specs, 0, sizeof specs);
    specs.version = KORVO_OPEN_SPEC_VERSION;
    static const char kReplace[] = "REPLACE", kWrite[] = "WRITE";
    specs.value[OPEN_STATUS] = kReplace;
    specs.length[OPEN_STATUS] = 7;
    specs.value[OPEN_ACTION] = kWrite;
    specs.length[OPEN_ACTION] = 5;
    return __TAVf2003_openf4("korvo-format", 0, unit, nullptr, 0, path.data(),
                             static_cast<int64_t>(path.size()), &specs, nullptr, frame.iomsg,
                             sizeof frame.iomsg, kHandleAll);
}

// One WRITE statement on a unit: standard output (unit 6 of the standard
// connection), the file of --file, or the unit of --unit as a program
// would find it.
int write_to_unit(const options &opts) {
    statement_frame frame;
    const int64_t unit = opts.unit.value_or(opts.file ? kFileUnit : kStandardOutput);
    bool opened = false;
    if (opts.file) {
        if (int32_t rc = open_for_writing(frame, unit, *opts.file))
            return report_condition(opts, frame, rc, nullptr, 0, "opening " + *opts.file);
        opened = true;
    } else if (!opts.unit) {
        korvo_connect_standard_units();
    }
    io_context *ctx = &frame.ctx;
    int32_t rc =
        korvo_write_seq("korvo-format", 0, ctx, unit, nullptr, frame.iomsg, sizeof frame.iomsg, kHandleAll);
    size_t failed_at = opts.operands.size();
    if (rc == 0) rc = transfer_items(frame, opts, failed_at);
    release_format(*ctx);
    if (rc == 0) {
        rc = korvo_end_write_sequential(ctx);
        // The record a nonadvancing WRITE left pending goes out without a
        // line feed, as a program's last record does under gfortran.
        if (rc == 0 && ctx->advance == 0 && ctx->unit != nullptr &&
            (ctx->unit->flags & KORVO_UNIT_PARTIAL) != 0)
            __TAVf2003_partial_write(ctx->unit, 0);
    } else if (rc == kUsage) {
        korvo_end_write_sequential(ctx);
    }
    int status = 0;
    if (rc == kUsage)
        status = 2;
    else if (rc != 0)
        status = report_condition(opts, frame, rc, nullptr, 0, where_of(opts, failed_at));
    if (opened) __TAVf2003_close4("korvo-format", 0, unit, nullptr, 0, nullptr, 0, kHandleAll);
    f90_io_finish();
    return status;
}

}  // namespace

int run_write(const options &opts) {
    for (const std::string &t : opts.types)
        if (!parse_type(t)) return usage_error("unknown item type", t.c_str());
    return write_to_unit(opts);
}

}  // namespace korvo_tool
