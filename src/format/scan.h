// Reading format text: a cursor bounded by the last character of the format,
// and the numbers of repeat counts, widths, digit counts and positions.
#ifndef KORVO_FORMAT_SCAN_H
#define KORVO_FORMAT_SCAN_H

#include <cstdint>

namespace korvo::format {

struct text_cursor {
    const char *p;     // next character
    const char *last;  // last character of the format; nothing beyond it is read

    bool past_end() const { return p > last; }
    bool at_last() const { return p == last; }
    // The next character, or 0 beyond the last one.
    char peek() const { return p <= last ? *p : '\0'; }
    bool digit_next() const { return peek() >= '0' && peek() <= '9'; }
    void skip_blanks() {
        while (p <= last && (*p == ' ' || *p == '\t')) ++p;
    }
    // Skips the blanks in front of a format, stopping at its last character,
    // which is then the one reported when it is not '('.
    void skip_leading_blanks() {
        while (p < last && (*p == ' ' || *p == '\t')) ++p;
    }
};

constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Reads an unsigned number, skipping blanks before and inside it.  Returns 0
// or the code to raise: 116 when the text runs out first, 119 when the
// number would start at the last character, 120 when no digit is there or
// the value does not fit a signed 32-bit integer.
inline int32_t read_number(text_cursor &cur, int32_t &value) {
    cur.skip_blanks();
    if (cur.past_end()) return 116;
    if (!cur.digit_next()) return cur.at_last() ? 119 : 120;
    int64_t v = 0;
    while (!cur.past_end()) {
        char c = *cur.p;
        if (c >= '0' && c <= '9') {
            v = v * 10 + (c - '0');
            if (v > INT32_MAX) return 120;
        } else if (c != ' ' && c != '\t') {
            break;
        }
        ++cur.p;
    }
    value = static_cast<int32_t>(v);
    return 0;
}

}  // namespace korvo::format

#endif  // KORVO_FORMAT_SCAN_H
