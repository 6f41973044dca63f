// Writing the insertions of a message: strings, type names, error texts,
// integers, quoted strings and unit descriptions.
#include "diag/insertion.h"

#include <charconv>
#include <cstdarg>
#include <cstring>
#include <iterator>

#include "diag/insertion_real.h"
#include "diag/message.h"
#include "diag/message_target.h"
#include "diag/report.h"

namespace korvo::diag {
namespace {

// Messages 327 to 337: the elements of a unit description.
enum unit_element : int32_t {
    scratch_file = 327,
    input_unit = 328,
    output_unit = 329,
    error_unit = 330,
    named_file = 331,
    asynchronous = 332,
    formatted = 333,
    unformatted = 334,
    stream_access = 335,
    sequential_access = 336,
    direct_access = 337,
};

// Codes of the unit record's status and access fields.
constexpr int32_t status_scratch = 3;
constexpr int32_t access_sequential = 1;
constexpr int32_t access_stream = 3;

// Expands a message into the target as part of the text being written.
void write_element(FILE *stream, message_sink *sink, int32_t number, ...) {
    va_list args;
    va_start(args, number);
    rt_message_core(stream, sink, number, args, 1);
    va_end(args);
}

// The description of the unit of an I/O context: where it is connected,
// whether it is asynchronous, its form and its access.
void write_unit_description(FILE *stream, message_sink *sink, const io_context *ctx) {
    const unit_record *u = ctx ? ctx->unit : nullptr;
    if (!u) return;
    if (u->status == status_scratch)
        write_element(stream, sink, scratch_file);
    else if (u->stream && u->stream == stdin)
        write_element(stream, sink, input_unit);
    else if (u->stream && u->stream == stdout)
        write_element(stream, sink, output_unit);
    else if (u->stream && u->stream == error_stream())
        write_element(stream, sink, error_unit);
    else if (u->name)
        recursive_rt_message(stream, sink, static_cast<const char *>(u->name));
    if (u->flags & KORVO_UNIT_ASYNC) write_element(stream, sink, asynchronous);
    write_element(stream, sink, u->form == 0 ? formatted : unformatted);
    write_element(stream, sink,
                  u->access == access_stream       ? stream_access
                  : u->access == access_sequential ? sequential_access
                                                   : direct_access);
}

// The quote of `$Y`: the apostrophe, unless the string holds an apostrophe
// and no quotation mark.
char quote_for(const char *string) {
    return std::strchr(string, '\'') && !std::strchr(string, '"') ? '"' : '\'';
}

template <typename Integer>
void write_number(const message_target &out, Integer value, int base) {
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, base);
    (void)ec;  // 24 characters hold every 64-bit value in bases 10 and 16
    for (char *p = digits; p < end; ++p)
        if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
    out.write(digits, static_cast<size_t>(end - digits));
}

}  // namespace

const char *const cdtype_name[16] = {
    "ERROR",        "INTEGER(int8)", "INTEGER(int16)",   "INTEGER(int32)",     "REAL(real32)",
    "REAL(real64)", "LOGICAL(byte)", "LOGICAL(word)",    "COMPLEX(real32)",    "COMPLEX(real64)",
    "CHARACTER",    "derived-type",  "LOGICAL(twobyte)", "LOGICAL(logical64)", "INTEGER(int64)",
    "a label",
};

void quoted_f_or_string_puts(FILE *stream, message_sink *sink, const char *string, char quote) {
    message_target out{stream, sink};
    out.put(quote);
    for (int i = 0; i < 250 && string[i]; ++i) {
        unsigned char c = static_cast<unsigned char>(string[i]);
        if (c < 32) {
            out.put('^');
            out.put(static_cast<char>(c + 64));
        } else {
            if (c == static_cast<unsigned char>(quote)) out.put(quote);
            out.put(static_cast<char>(c));
        }
    }
    out.put(quote);
}

void recursive_rt_message(FILE *stream, message_sink *sink, ...) {
    va_list args;
    va_start(args, sink);
    rt_message_core(stream, sink, named_file, args, 1);
    va_end(args);
}

void write_insertion(FILE *stream, message_sink *sink, const insertion_slot &slot) {
    message_target out{stream, sink};
    switch (slot.letter) {
        case 'C':
            if (slot.address) out.puts(static_cast<const char *>(slot.address));
            break;
        case 'D':
            // A code outside the table names no type: nothing is written.
            if (slot.integer >= 0 && slot.integer < std::ssize(cdtype_name)) out.puts(cdtype_name[slot.integer]);
            break;
        case 'E':
            out.puts(std::strerror(static_cast<int>(slot.integer)));
            break;
        case 'F':
            write_real_insertion(stream, sink, slot.high);
            break;
        case 'G':
            f_or_string_putdd(stream, sink, slot.high, slot.low);
            break;
        case 'H':
            write_number(out, static_cast<uint64_t>(slot.integer), 16);
            break;
        case 'I':
            write_number(out, static_cast<int32_t>(slot.integer), 10);
            break;
        case 'L':
            // A zero character shows nothing: it would end the text of an
            // IOMSG variable read as a C string, and the rest of the message
            // with it.
            if (static_cast<char>(slot.integer) != '\0') out.put(static_cast<char>(slot.integer));
            break;
        case 'U':
            write_unit_description(stream, sink, static_cast<const io_context *>(slot.address));
            break;
        case 'V':
            write_number(out, slot.integer, 10);
            break;
        case 'Y':
            if (slot.address) {
                const char *string = static_cast<const char *>(slot.address);
                quoted_f_or_string_puts(stream, sink, string, quote_for(string));
            }
            break;
        case 'Z':
            if (slot.address && slot.integer > 0)
                out.write(static_cast<const char *>(slot.address), static_cast<size_t>(slot.integer));
            break;
        default:
            break;
    }
}

}  // namespace korvo::diag
