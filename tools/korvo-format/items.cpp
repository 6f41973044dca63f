// Item types: their names on the command line and the types that edit
// descriptors imply.
#include "items.h"

#include <cctype>
#include <charconv>

namespace korvo_tool {
namespace {

// Base codes of the data edits in an edit list.
enum : uint32_t {
    kF = 32,
    kE = 33,
    kD = 37,
    kG = 39,
    kL = 43,
    kA = 44,
    kI = 48,
    kZ = 49,
    kO = 50,
    kB = 51,
    kEN = 58,
    kES = 60,
    // kStop is compared with an entry of __TAVf2003_edit_table, like the codes above it, but kDT
    // with the raw edit code.
    kStop = 26,
    kDT = 98
};

// One optional sign and then at least one digit: "-12" passes, "+" and "1.0" do not. The size of
// the number is not looked at.
bool looks_integer(std::string_view v) {
    if (!v.empty() && (v[0] == '+' || v[0] == '-')) v.remove_prefix(1);
    if (v.empty()) return false;
    for (char c : v)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// from_chars takes a minus sign but no plus sign, hence the removal. The whole text must be used
// up, so "1.5x" fails, as does "1D3" with its Fortran exponent, while "inf" and "nan" pass.
bool looks_real(std::string_view v) {
    if (!v.empty() && v[0] == '+') v.remove_prefix(1);
    double d = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    return ec == std::errc{} && end == v.data() + v.size();
}

bool looks_logical(std::string_view v) {
    std::string u;
    // toupper is undefined for negative values other than EOF, which a plain char can hold, so the
    // cast is needed.
    for (char c : v) u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u == "T" || u == "F" || u == ".TRUE." || u == ".FALSE." || u == "TRUE" || u == "FALSE";
}

}  // namespace

// Reads a letter in either case and then an optional number: "R4" is a 4-byte real, "a12" a
// character item of length 12, and "i3" gives nothing.
std::optional<item_type> parse_type(std::string_view name) {
    if (name.empty()) return std::nullopt;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    std::string_view digits = name.substr(1);
    // -1 means that no number was given. Negative numbers are refused below, so "i-1" cannot pass
    // for a bare "i".
    int64_t n = -1;
    if (!digits.empty()) {
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (ec != std::errc{} || end != digits.data() + digits.size() || n < 0) return std::nullopt;
    }
    switch (letter) {
        case 'i':
        case 'l': {
            if (n == -1) n = 4;
            if (n != 1 && n != 2 && n != 4 && n != 8) return std::nullopt;
            return item_type{letter == 'i' ? item_kind::integer : item_kind::logical, static_cast<int>(n)};
        }
        case 'r':
        case 'c':
            // For complex this is the size of one part, so "c8" takes 16 bytes in all.
            if (n == -1) n = 8;
            if (n != 4 && n != 8) return std::nullopt;
            return item_type{letter == 'r' ? item_kind::real : item_kind::complex, static_cast<int>(n)};
        case 'a':
            return item_type{item_kind::character, 1, n};
        default:
            return std::nullopt;
    }
}

std::string type_name(const item_type &type) {
    // Indexed by item_kind, so the order must follow that enumeration.
    static const char letters[] = {'i', 'l', 'r', 'c', 'a'};
    std::string name(1, letters[static_cast<int>(type.kind)]);
    if (type.kind != item_kind::character)
        name += std::to_string(type.bytes);
    else if (type.length >= 0)
        name += std::to_string(type.length);
    return name;
}

// An interpreted format keeps the letters of the edit in ctx, a compiled one a byte code, so each
// has its own switch giving the same letters.
char current_edit_letter(const io_context &ctx) {
    const uint8_t c = static_cast<uint8_t>(ctx.edit_code);
    if (ctx.compiled == 0) {
        switch (ctx.edit_code) {
            case 'E':
                return ctx.edit_code2 == 'N' ? 'N' : ctx.edit_code2 == 'S' ? 'S' : 'E';
            case 'D':
                return ctx.edit_code2 == 'T' ? 'T' : 'D';
            case 'I':
            case 'B':
            case 'O':
            case 'Z':
            case 'F':
            case 'G':
            case 'L':
            case 'A':
                return ctx.edit_code;
            default:
                return 0;
        }
    }
    if (c == kDT) return 'T';
    // Codes from 144 up would index past the range used here, so they count as 0, which means no
    // data edit.
    switch (c < 144 ? __TAVf2003_edit_table[c] : 0) {
        case kF:
            return 'F';
        case kE:
            return 'E';
        case kD:
            return 'D';
        case kG:
            return 'G';
        case kL:
            return 'L';
        case kA:
            return 'A';
        case kI:
            return 'I';
        case kZ:
            return 'Z';
        case kO:
            return 'O';
        case kB:
            return 'B';
        case kEN:
            return 'N';
        case kES:
            return 'S';
        default:
            return 0;
    }
}

bool walk_stopped(const io_context &ctx) {
    if (ctx.compiled != 0) {
        const uint8_t c = static_cast<uint8_t>(ctx.edit_code);
        return c < 144 && __TAVf2003_edit_table[c] == kStop;
    }
    return ctx.edit_code == ')' || ctx.edit_code == ':';
}

// The value matters only under G; the other letters settle the type alone.
std::optional<item_type> type_from_edit(char letter, std::string_view value) {
    switch (letter) {
        case 'I':
        case 'B':
        case 'O':
        case 'Z':
            return item_type{item_kind::integer, 4};
        case 'F':
        case 'E':
        case 'D':
        case 'N':
        case 'S':
            return item_type{item_kind::real, 8};
        case 'L':
            return item_type{item_kind::logical, 4};
        case 'A':
            // The length stays -1, which makes read_character use the width of the edit or the
            // rest of the record.
            return item_type{item_kind::character, 1};
        case 'G':
            // Integers must be tried first, because looks_real accepts "12" as well. So "12"
            // becomes i4, "1.5" r8, "T" l4, and "abc" a character item.
            if (looks_integer(value)) return item_type{item_kind::integer, 4};
            if (looks_real(value)) return item_type{item_kind::real, 8};
            if (looks_logical(value)) return item_type{item_kind::logical, 4};
            return item_type{item_kind::character, 1};
        default:
            return std::nullopt;
    }
}

}  // namespace korvo_tool
