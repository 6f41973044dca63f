// Expansion of one message text: the scan that gives each insertion its
// slot, the taking of the values, and the writing of the text.
#include <cstdarg>
#include <cstring>

#include "diag/insertion.h"
#include "diag/message.h"
#include "diag/message_target.h"

namespace korvo::diag {
namespace {

// Slots 1 to 10; index 0 is not used.
using slot_table = insertion_slot[insertion_slots + 1];

enum class fault { none, unexpected_number, missing_number, slot_twice, bad_code };

bool is_digit_1_to_9(char c) { return c >= '1' && c <= '9'; }

// First pass: gives each insertion its slot and letter.  A double-byte
// Shift_JIS character is passed over whole.  A "$" followed by a blank, by
// "0", by the end of the text, or by a digit and the end of the text is
// plain text and takes no slot.
fault assign_slots(const char *text, slot_table &slots) {
    bool numbered = false, unnumbered = false;
    int last = 0;
    for (const char *p = text; *p;) {
        if (static_cast<unsigned char>(*p) & 0x80) {
            p += p[1] ? 2 : 1;
            continue;
        }
        if (*p != '$') {
            ++p;
            continue;
        }
        const char next = p[1];
        if (next == '\0') break;
        if (next == ' ' || next == '0') {
            p += 2;
            continue;
        }
        int slot;
        char letter;
        if (is_digit_1_to_9(next)) {
            if (p[2] == '\0') break;
            if (unnumbered) return fault::unexpected_number;
            numbered = true;
            slot = next - '0';
            letter = p[2];
            p += 3;
        } else {
            if (numbered) return fault::missing_number;
            unnumbered = true;
            slot = last + 1;
            letter = next;
            p += 2;
        }
        // An eleventh insertion has no slot to go to.
        if (slot > insertion_slots || slots[slot].letter) return fault::slot_twice;
        slots[slot].letter = letter;
        last = slot;
    }
    return fault::none;
}

// Takes the values of slots 1, 2, 3 ... up to the first slot without a
// letter.  Returns the number of slots filled, or -1 with `bad` set to the
// letter that names no insertion.
int take_values(slot_table &slots, va_list args, char &bad) {
    int slot = 1;
    for (; slot <= insertion_slots && slots[slot].letter; ++slot) {
        insertion_slot &s = slots[slot];
        switch (s.letter) {
            case 'C':
            case 'U':
            case 'Y':
                s.address = va_arg(args, const void *);
                break;
            case 'D':
            case 'E':
            case 'I':
            case 'L':
                s.integer = va_arg(args, int32_t);
                break;
            case 'F':
                s.high = va_arg(args, double);
                break;
            case 'G': {
                dd value = va_arg(args, dd);
                s.high = value.hi;
                s.low = value.lo;
                break;
            }
            case 'H':
                s.integer = static_cast<int64_t>(va_arg(args, uint64_t));
                break;
            case 'V':
                s.integer = va_arg(args, int64_t);
                break;
            case 'Z':
                s.address = va_arg(args, const void *);
                s.integer = va_arg(args, int64_t);
                break;
            default:
                bad = s.letter;
                return -1;
        }
    }
    return slot - 1;
}

void write_corrupt_line(const message_target &out, fault what, char bad, const char *text) {
    switch (what) {
        case fault::unexpected_number:
            out.puts("CORRUPT ERROR unexpected number MESSAGE(");
            break;
        case fault::missing_number:
            out.puts("CORRUPT ERROR missing number MESSAGE(");
            break;
        case fault::slot_twice:
            out.puts("CORRUPT ERROR MESSAGE(");
            break;
        case fault::bad_code:
            out.puts("CORRUPT CODE (");
            out.put(bad);
            out.puts(") IN ERROR MESSAGE(");
            break;
        case fault::none:
            return;
    }
    out.puts(text);
    out.put(')');
}

bool is_unnumbered_letter(char c) { return c != '\0' && std::strchr("CDEHILQUVYZ", c); }

// Second pass: the text with every insertion replaced.  Only slots whose
// value was taken are written, so a text whose slots leave a gap never
// writes a value it was not given.
void write_text(const message_target &out, const char *text, const slot_table &slots, int filled) {
    auto write_slot = [&](int slot) {
        if (slot >= 1 && slot <= filled) write_insertion(out.stream, out.sink, slots[slot]);
    };
    int next_unnumbered = 1;
    for (const char *p = text; *p;) {
        if (*p == '$') {
            const char next = p[1];
            if (next == '\0') {
                out.put('$');
                break;
            }
            if (is_unnumbered_letter(next)) {
                write_slot(next_unnumbered++);
                p += 2;
                continue;
            }
            if (is_digit_1_to_9(next)) {
                if (p[2] == '\0') {
                    out.put('$');
                    out.put(next);
                    break;
                }
                write_slot(next - '0');
                p += 3;
                continue;
            }
            // "$F" and "$G" in the unnumbered form stand as they are, but their
            // slot is used up, so that later insertions keep their own values.
            if (next == 'F' || next == 'G') ++next_unnumbered;
            out.put('$');
            out.put(next);
            p += 2;
            continue;
        }
        if (*p == '&' && p[1] == '\0') break;
        out.put(*p++);
    }
}

// A lead byte of a double-byte Shift_JIS character.
bool shift_jis_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// A Shift_JIS text cut to fit a full sink never ends in half a character:
// a lead byte whose trail byte did not fit becomes a blank.
void end_on_whole_character(message_sink *sink) {
    int64_t i = 0;
    while (i < sink->position) {
        if (!shift_jis_lead(static_cast<unsigned char>(sink->buffer[i]))) {
            ++i;
        } else if (i + 1 < sink->position) {
            i += 2;
        } else {
            sink->buffer[i] = ' ';
            break;
        }
    }
}

}  // namespace

void expand_message_text(FILE *stream, message_sink *sink, const char *text, va_list args,
                         int32_t no_newline) {
    const message_target out{stream, sink};
    slot_table slots{};
    char bad = 0;
    fault what = assign_slots(text, slots);
    int filled = 0;
    if (what == fault::none && (filled = take_values(slots, args, bad)) < 0) what = fault::bad_code;

    if (!stream && sink && !no_newline) sink->position = 0;
    if (what == fault::none)
        write_text(out, text, slots, filled);
    else
        write_corrupt_line(out, what, bad, text);

    if (no_newline) return;
    if (stream) {
        std::fputc('\n', stream);
    } else if (sink && sink->position < sink->capacity) {
        std::memset(sink->buffer + sink->position, ' ', static_cast<size_t>(sink->capacity - sink->position));
    } else if (sink && rtmsg == japanese_messages) {
        end_on_whole_character(sink);
    }
}

}  // namespace korvo::diag
