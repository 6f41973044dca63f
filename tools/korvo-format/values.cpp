// Converting command-line text to item values.
#include "values.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace korvo_tool {
namespace {

constexpr int32_t kBadInteger = 106, kTooLargeKind1 = 107, kTooLargeKind2 = 108, kTooLargeDefault = 110,
                  kTooLarge64 = 211, kBadReal = 111, kBadLogical = 112, kBadComplex = 113;

// Only the view shrinks and no characters are copied, so the result is valid no longer than the
// caller's text. Blanks inside stay: "1 2" is later refused because parsing stops at the gap.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

int32_t convert_integer(int bytes, std::string_view text, int64_t &value) {
    text = trim(text);
    // from_chars takes a leading minus but no plus.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing must use up the whole text: "12x" stops at the x and gives 106.
    const bool complete = end == text.data() + text.size() && !text.empty();
    // On overflow from_chars still moves end past all the digits, so twenty nines give 211, while
    // the same digits with a letter behind them give 106.
    if (ec == std::errc::result_out_of_range && complete) return kTooLarge64;
    if (ec != std::errc{} || !complete) return kBadInteger;
    // The number is already stored when its range is tested: 200 for one byte returns 107 with
    // value at 200, so value counts only when the result is 0.
    switch (bytes) {
        case 1:
            return value < -128 || value > 127 ? kTooLargeKind1 : 0;
        case 2:
            return value < -32768 || value > 32767 ? kTooLargeKind2 : 0;
        case 4:
            return value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()
                       ? kTooLargeDefault
                       : 0;
        // For eight bytes the parse into int64_t was itself the range check.
        default:
            return 0;
    }
}

// As L input reads a field: an optional period, then T or F; the rest of
// the field is not looked at.
int32_t convert_logical(std::string_view text, int64_t &value) {
    text = trim(text);
    if (!text.empty() && text[0] == '.') text.remove_prefix(1);
    if (text.empty()) return kBadLogical;
    // toupper is undefined for negative arguments, which a plain char may hold, hence the cast.
    switch (std::toupper(static_cast<unsigned char>(text[0]))) {
        case 'T':
            value = 1;
            return 0;
        case 'F':
            value = 0;
            return 0;
        default:
            return kBadLogical;
    }
}

int32_t convert_real(int bytes, std::string_view text, double &value) {
    text = trim(text);
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    const char *end = text.data() + text.size();
    if (bytes == 4) {
        // Parsing as float rounds the decimal text once; going through double could round twice.
        // Widening to double is exact, so narrowing it again later gives back the same float.
        float f = 0;
        const auto r = std::from_chars(text.data(), end, f);
        if ((r.ec != std::errc{} && r.ec != std::errc::result_out_of_range) || r.ptr != end || text.empty())
            return kBadReal;
        value = f;
        return 0;
    }
    const auto r = std::from_chars(text.data(), end, value);
    if ((r.ec != std::errc{} && r.ec != std::errc::result_out_of_range) || r.ptr != end || text.empty())
        return kBadReal;
    return 0;
}

// "(re,im)" or "re,im".
int32_t convert_complex(int bytes, std::string_view text, double &re, double &im) {
    text = trim(text);
    // Parentheses come off only as a pair; in "(1,2" the first one stays and makes the real part
    // fail.
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = text.substr(1, text.size() - 2);
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return kBadComplex;
    if (convert_real(bytes, text.substr(0, comma), re) != 0) return kBadComplex;
    // A second comma ends up in this part, so "1,2,3" fails at "2,3". Code 111 from either part
    // becomes 113.
    if (convert_real(bytes, text.substr(comma + 1), im) != 0) return kBadComplex;
    return 0;
}

}  // namespace

int32_t convert_value(const item_type &type, std::string_view text, item_value &value) {
    switch (type.kind) {
        case item_kind::integer:
            return convert_integer(type.bytes, text, value.integer);
        case item_kind::logical:
            return convert_logical(text, value.integer);
        case item_kind::real:
            return convert_real(type.bytes, text, value.re);
        case item_kind::complex:
            return convert_complex(type.bytes, text, value.re, value.im);
        // The text itself is the value, so nothing is stored; write_character works from the text.
        case item_kind::character:
            return 0;
    }
    return 0;
}

}  // namespace korvo_tool
