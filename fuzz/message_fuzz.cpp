// Expansion of every catalogue message, in both languages, into short
// character variables, into message sinks (with and without the no-newline
// flag) and into a stream, with insertion values taken from the input.
// Nothing is written outside the variable, and a Japanese text cut to fit
// never ends in half a Shift_JIS character.
//
// Input: the message number (two bytes), the language and target flags,
// the variable length, then the insertion values: integers, doubles and
// the text of the strings.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diag/message.h"
#include "fuzz_support.h"
#include "korvo/diag.h"

namespace {

using korvo::fuzz::bytes;
using namespace korvo::diag;

constexpr size_t kGuard = 16;

// The insertion values of one call.  Integers and addresses travel in the
// general registers and on the stack in order, doubles (and the two halves
// of a double-double) in the floating-point registers: the expansion takes
// each kind in its own order, so one argument list serves every text that
// has at most eight floating-point values.
struct values {
    uint64_t word[12];
    double real[8];
};

// Calls f with the buffer, length, number and every value.
template <typename F>
void with_values(F f, const values &v) {
    f(v.word[0], v.word[1], v.word[2], v.word[3], v.word[4], v.word[5], v.word[6], v.word[7], v.word[8],
      v.word[9], v.word[10], v.word[11], v.real[0], v.real[1], v.real[2], v.real[3], v.real[4], v.real[5],
      v.real[6], v.real[7]);
}

// The letters of the text's slots, in slot order (numbered or not).
std::string slot_letters(const char *text) {
    char slot[11] = {};
    int next = 0;
    for (const char *p = text; *p; ++p) {
        if (static_cast<unsigned char>(*p) & 0x80) {
            if (p[1]) ++p;
            continue;
        }
        if (*p != '$' || p[1] == '\0' || p[1] == ' ') continue;
        if (p[1] >= '1' && p[1] <= '9' && p[2]) {
            slot[p[1] - '0'] = p[2];
            p += 2;
        } else if (next < 10) {
            slot[++next] = p[1];
            ++p;
        }
    }
    std::string letters;
    for (int i = 1; i <= 10 && slot[i]; ++i) letters += slot[i];
    return letters;
}

bool lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool ends_in_half_character(const char *text, size_t n) {
    size_t i = 0;
    while (i < n) {
        if (!lead_byte(static_cast<unsigned char>(text[i])))
            ++i;
        else if (i + 1 < n)
            i += 2;
        else
            return true;
    }
    return false;
}

// Expands with the no-newline flag set: the text goes on from the sink's
// position and nothing is blank-filled.
void continue_sink(message_sink *sink, int32_t number, ...) {
    va_list args;
    va_start(args, number);
    rt_message_core(nullptr, sink, number, args, 1);
    va_end(args);
}

FILE *null_stream() {
    static FILE *stream = std::fopen("/dev/null", "w");
    return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    bytes in(data, size);
    const int32_t number = in.take<uint16_t>() % message_count;
    const uint8_t flags = in.u8();
    const int64_t length = in.u8() % 100;
    const bool japanese = flags & 1;
    const bool ascii_strings = flags & 2;

    // Strings for $C, $Y and $Z, each at most 40 bytes and NUL-terminated.
    std::string strings[3];
    for (std::string &s : strings) {
        s = in.take_string(in.u8() % 41);
        s = s.substr(0, s.find('\0'));
        if (ascii_strings)
            for (char &c : s) c = static_cast<char>(c & 0x7f ? c & 0x7f : 'x');
    }
    io_context unit_ctx{};
    unit_record unit{};
    unit.name = const_cast<char *>(strings[0].c_str());
    unit.form = in.u8() & 1;
    unit.access = in.u8() % 4;
    unit.status = in.u8() % 4;
    unit_ctx.unit = (flags & 4) ? &unit : nullptr;

    __TAVf2003_rt_set_language(japanese ? 1 : 0);
    const std::string letters = slot_letters(message_text(number));
    values v{};
    int w = 0, r = 0, s = 0;
    for (char letter : letters) {
        if (w >= 12 || r >= 8) break;
        switch (letter) {
            case 'C':
            case 'Y':
                v.word[w++] = reinterpret_cast<uintptr_t>(strings[s++ % 3].c_str());
                break;
            case 'Z':
                v.word[w++] = reinterpret_cast<uintptr_t>(strings[2].data());
                if (w < 12) v.word[w++] = static_cast<uint64_t>(static_cast<int64_t>(strings[2].size()) - (in.u8() & 1));
                break;
            case 'U':
                v.word[w++] = reinterpret_cast<uintptr_t>(&unit_ctx);
                break;
            case 'D':
                v.word[w++] = in.u8() % 16;
                break;
            case 'E':
                v.word[w++] = in.u8() % 140;
                break;
            case 'F':
                v.real[r++] = in.take<double>();
                break;
            case 'G':
                v.real[r++] = in.take<double>();
                if (r < 8) v.real[r++] = in.take<double>();
                break;
            default:
                v.word[w++] = in.take<uint64_t>();
                break;
        }
    }

    // Into a character variable of `length` bytes.
    std::vector<char> block(static_cast<size_t>(length) + 2 * kGuard, '\x5a');
    char *variable = block.data() + kGuard;
    with_values([&](auto... a) { __TAVf2003_rtstring(variable, length, number, a...); }, v);
    for (size_t i = 0; i < kGuard; ++i)
        if (block[i] != '\x5a' || block[kGuard + static_cast<size_t>(length) + i] != '\x5a') std::abort();
    if (japanese && ascii_strings && ends_in_half_character(variable, static_cast<size_t>(length))) std::abort();

    // Into a sink that is already partly filled, without the newline step.
    std::memset(block.data(), '\x5a', block.size());
    message_sink sink{variable, length, length / 2};
    with_values([&](auto... a) { continue_sink(&sink, number, a...); }, v);
    if (sink.position < 0 || sink.position > length) std::abort();
    for (size_t i = 0; i < kGuard; ++i)
        if (block[i] != '\x5a' || block[kGuard + static_cast<size_t>(length) + i] != '\x5a') std::abort();

    // Onto a stream.
    with_values([&](auto... a) { rt_message(null_stream(), nullptr, number, a...); }, v);
    __TAVf2003_rt_set_language(0);
    return 0;
}
