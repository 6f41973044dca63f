// korvo-format read: formatted READ statements, one after the other, over
// the records of a unit until its end of file.  The unit is the file of
// --file (OPENed with STATUS='OLD', ACTION='READ'), the unit --unit as the
// program would find it (preconnected when never opened), or standard input.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "commands.h"
#include "items.h"
#include "statement.h"

namespace korvo_tool {
namespace {

constexpr int32_t kInput = 1;
constexpr int32_t kEndOfFile = -1, kEndOfRecord = -2;
constexpr int32_t kBadCharacterEdit = 145;
constexpr int64_t kFileUnit = 10, kStandardInput = 5;
// A character variable of the tool holds at most this many characters; a
// wider A edit needs its length given (-t aN).
constexpr int64_t kLongestCharacter = int64_t{1} << 20;
constexpr int32_t kTooLong = -3000;  // not a condition code

// One value read, as it is printed.
std::string shortest(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string shortest(float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

int32_t next_edit(io_context *ctx) {
    if (!walk_stopped(*ctx)) return 0;
    return ctx->compiled != 0 ? __TAVf2003_definitely_next_iedit(ctx, kInput)
                              : __TAVf2003_definitely_next_edit(ctx, kInput);
}

template <typename T, typename Read>
int32_t read_number(io_context *ctx, Read read, std::string &text) {
    T v{};
    if (int32_t rc = read(ctx, &v)) return rc;
    if constexpr (std::is_floating_point_v<T>)
        text = shortest(v);
    else
        text = std::to_string(static_cast<long long>(v));
    return 0;
}

template <typename T, typename Read>
int32_t read_logical(io_context *ctx, Read read, std::string &text) {
    T v{};
    if (int32_t rc = read(ctx, &v)) return rc;
    text = v != 0 ? "T" : "F";
    return 0;
}

template <typename T, typename Read>
int32_t read_complex(io_context *ctx, Read read, std::string &text) {
    T v[2]{};
    if (int32_t rc = read(ctx, v)) return rc;
    text = "(" + shortest(v[0]) + "," + shortest(v[1]) + ")";
    return 0;
}

// A character item, as compiled code reads one: the A (or G) edit brought
// up, the A conversion into the variable, the step to the next edit.  The
// variable is as long as the type says, else as the edit's width, else the
// rest of the record.
int32_t read_character(statement_frame &frame, const item_type &type, std::string &text) {
    io_context *ctx = &frame.ctx;
    const char letter = current_edit_letter(*ctx);
    if (letter != 'A' && letter != 'G') return raise(frame, kBadCharacterEdit);
    int64_t length = type.length;
    if (length < 0) length = ctx->w > 0 ? ctx->w : std::max<int64_t>(ctx->record_end - ctx->pos, 0);
    if (length > kLongestCharacter) return kTooLong;
    std::string var(static_cast<size_t>(length), ' ');
    if (int32_t rc = __TAVf2003_input_format_A(ctx, var.data(), length)) return rc;
    text = var;
    return ctx->compiled != 0 ? __TAVf2003_maybe_next_iedit(ctx, kInput)
                              : __TAVf2003_maybe_next_edit(ctx, kInput);
}

int32_t read_item(statement_frame &frame, bool dusty, const item_type &type, std::string &text) {
    io_context *ctx = &frame.ctx;
    switch (type.kind) {
        case item_kind::integer:
            switch (type.bytes) {
                case 1:
                    return read_number<int8_t>(
                        ctx, dusty ? __TAVf2003_dusty_fmt_read_i1 : __TAVf2003_fmt_read_i1, text);
                case 2:
                    return read_number<int16_t>(
                        ctx, dusty ? __TAVf2003_dusty_fmt_read_i2 : __TAVf2003_fmt_read_i2, text);
                case 4:
                    return read_number<int32_t>(
                        ctx, dusty ? __TAVf2003_dusty_fmt_read_i : __TAVf2003_fmt_read_i, text);
                default:
                    return read_number<int64_t>(
                        ctx, dusty ? __TAVf2003_dusty_fmt_read_i4 : __TAVf2003_fmt_read_i4, text);
            }
        case item_kind::logical:
            switch (type.bytes) {
                case 1:
                    return read_logical<int8_t>(
                        ctx, dusty ? __TAVf2003_dusty_fmt_read_l1 : __TAVf2003_fmt_read_l1, text);
                case 2:
                    return read_logical<int16_t>(
                        ctx, dusty ? __TAVf2003_dusty_fmt_read_l2 : __TAVf2003_fmt_read_l2, text);
                case 4:
                    return read_logical<int32_t>(
                        ctx, dusty ? __TAVf2003_dusty_fmt_read_l : __TAVf2003_fmt_read_l, text);
                default:
                    return read_logical<int64_t>(
                        ctx, dusty ? __TAVf2003_dusty_fmt_read_l4 : __TAVf2003_fmt_read_l4, text);
            }
        case item_kind::real:
            if (type.bytes == 4)
                return read_number<float>(ctx, dusty ? __TAVf2003_dusty_fmt_read_r : __TAVf2003_fmt_read_r,
                                          text);
            return read_number<double>(ctx, dusty ? __TAVf2003_dusty_fmt_read_d : __TAVf2003_fmt_read_d,
                                       text);
        case item_kind::complex:
            if (type.bytes == 4)
                return read_complex<float>(ctx, dusty ? __TAVf2003_dusty_fmt_read_c : __TAVf2003_fmt_read_c,
                                           text);
            return read_complex<double>(ctx, dusty ? __TAVf2003_dusty_fmt_read_dc : __TAVf2003_fmt_read_dc,
                                        text);
        case item_kind::character:
            return read_character(frame, type, text);
    }
    return 0;
}

// OPEN (unit, FILE=path, STATUS='OLD', ACTION='READ').
int32_t open_for_reading(statement_frame &frame, int64_t unit, const std::string &path) {
    open_specs specs;
    std::memset(&specs, 0, sizeof specs);
    specs.version = KORVO_OPEN_SPEC_VERSION;
    static const char kOld[] = "OLD", kRead[] = "READ";
    specs.value[OPEN_STATUS] = kOld;
    specs.length[OPEN_STATUS] = 3;
    specs.value[OPEN_ACTION] = kRead;
    specs.length[OPEN_ACTION] = 4;
    return __TAVf2003_openf4("korvo-format", 0, unit, nullptr, 0, path.data(),
                             static_cast<int64_t>(path.size()), &specs, nullptr, frame.iomsg,
                             sizeof frame.iomsg, kHandleAll);
}

// The format of the statement: its text must stay in place while the
// statement runs, and it does (it lives in opts).
int32_t begin_statement(statement_frame &frame, const options &opts, int64_t unit, const char *name,
                        int32_t number) {
    io_context *ctx = &frame.ctx;
    *ctx = io_context{};
    const std::string &format = opts.operands[0];
    int32_t rc =
        __TAVf2003_read_seq4(name, number, ctx, unit, nullptr, frame.iomsg, sizeof frame.iomsg, kHandleAll);
    if (rc == 0) rc = apply_advance(*ctx, opts);
    if (rc == 0)
        rc = opts.dusty ? __TAVf2003_establish_format_internal(ctx, format.data(),
                                                               static_cast<int64_t>(format.size()), kInput)
                        : __TAVf2003_establish_format(ctx, format.data(), static_cast<int64_t>(format.size()),
                                                      kInput);
    if (rc == 0) rc = apply_modes(*ctx, opts);
    return rc;
}

void release_format(io_context &ctx) {
    if (ctx.compiled_buf != nullptr) __TAVf2003_oDeAlloc(ctx.compiled_buf, ctx.compiled_cap);
    ctx.compiled_buf = nullptr;
}

}  // namespace

int run_read(const options &opts) {
    std::vector<item_type> types;
    for (size_t i = 1; i < opts.operands.size(); ++i) {
        const std::optional<item_type> t = parse_type(opts.operands[i]);
        if (!t) return usage_error("unknown item type", opts.operands[i].c_str());
        types.push_back(*t);
    }
    for (const std::string &t : opts.types)
        if (!parse_type(t)) return usage_error("unknown item type", t.c_str());
    const bool unlimited = opts.operands[0].find('*') != std::string::npos;

    statement_frame frame;
    int64_t unit = opts.unit.value_or(opts.file ? kFileUnit : kStandardInput);
    std::string name = opts.file ? *opts.file : opts.unit ? "unit " + std::to_string(unit) : "standard input";
    bool opened = false;
    if (opts.file) {
        if (int32_t rc = open_for_reading(frame, unit, *opts.file))
            return report_condition(opts, frame, rc, nullptr, 0, "opening " + *opts.file);
        opened = true;
    } else if (!opts.unit) {
        korvo_connect_standard_units();
    }

    int status = 0;
    for (int32_t number = 1;; ++number) {
        io_context *ctx = &frame.ctx;
        int32_t rc = begin_statement(frame, opts, unit, name.c_str(), number);
        std::vector<std::string> values;
        for (size_t i = 0; rc == 0; ++i) {
            // Listed types make the item list; without them the format's
            // data edits do, up to its end (or the end of the record, for an
            // unlimited group).
            const bool listed = !types.empty();
            if (listed && i >= types.size()) break;
            if (!listed && (walk_stopped(*ctx) || (unlimited && i > 0 && ctx->pos >= ctx->record_end))) break;
            rc = next_edit(ctx);
            if (rc != 0) break;
            std::optional<item_type> type;
            if (listed)
                type = types[i];
            else if (i < opts.types.size())
                type = parse_type(opts.types[i]);
            else
                type = type_from_edit(current_edit_letter(*ctx), "0.5");  // under G: a real
            if (!type) {
                release_format(*ctx);
                __TAVf2003_end_read_sequential(ctx);
                return usage_error("the DT edit descriptor needs a derived-type item",
                                   opts.operands[0].c_str());
            }
            std::string text;
            rc = read_item(frame, opts.dusty, *type, text);
            if (rc == kTooLong) {
                release_format(*ctx);
                __TAVf2003_end_read_sequential(ctx);
                return usage_error("a character item wider than 1048576 characters needs its length (-t aN)",
                                   opts.operands[0].c_str());
            }
            if (rc == 0) values.push_back(text);
        }
        release_format(*ctx);
        for (const std::string &v : values) std::printf("%s\n", v.c_str());
        if (rc == 0) {
            __TAVf2003_end_read_sequential(ctx);
            continue;
        }
        if (rc == kEndOfFile) break;
        // A nonadvancing READ that meets the end of its record goes on with
        // the next record.
        if (rc == kEndOfRecord && ctx->advance == 0) continue;
        status = report_condition(opts, frame, rc, name.c_str(), number,
                                  "in READ statement " + std::to_string(number) + " of " + name);
        break;
    }
    if (opened) __TAVf2003_close4("korvo-format", 0, unit, nullptr, 0, nullptr, 0, kHandleAll);
    std::fflush(stdout);
    f90_io_finish();
    return status;
}

}  // namespace korvo_tool
