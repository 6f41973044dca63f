// Codes of the edit list (the compiled form of a format) and their classes.
#ifndef KORVO_FORMAT_EDIT_TABLE_H
#define KORVO_FORMAT_EDIT_TABLE_H

#include <array>
#include <cstdint>

namespace korvo::format {

namespace code {
constexpr uint8_t S = 12, SS = 13, SP = 14, BN = 15, BZ = 16;
constexpr uint8_t STRING = 18;  // length, then the characters
constexpr uint8_t T = 19, X = 20, REPEAT = 21, P_POS = 22, P_NEG = 23, TLR = 24;
constexpr uint8_t COLON = 26, SLASH = 27, GROUP = 28, START = 29, GROUP_END = 30, END = 31;
constexpr uint8_t F = 32, E = 33, E_EXP = 34, D = 37, G = 39, G_EXP = 40, G0 = 41;
constexpr uint8_t L = 43, A = 44, A_NO_WIDTH = 45;
constexpr uint8_t I = 48, Z = 49, O = 50, B = 51;
constexpr uint8_t EN = 58, ES = 60;
constexpr uint8_t DOLLAR = 73, DC = 96, DP = 97, DT = 98;
constexpr uint8_t RU = 99, RD = 100, RZ = 101, RN = 102, RC = 103, RP = 104;
// Offsets from a data edit's base code to its other forms.
constexpr uint8_t WITH_EXPONENT = 1, WITH_MIN_DIGITS = 6, WITHOUT_WIDTH = 80;
}  // namespace code

// Class of every code that ends a walk without a data edit.
constexpr uint32_t STOP_CLASS = code::COLON;

constexpr int EDIT_TABLE_SIZE = 144;

// Maps each data-edit code to its base code and the stopping codes (colon,
// group end, format end) to STOP_CLASS; 0 for everything else.
constexpr std::array<uint32_t, EDIT_TABLE_SIZE> make_edit_table() {
    std::array<uint32_t, EDIT_TABLE_SIZE> t{};
    constexpr uint8_t bases[] = {code::F, code::E, code::D, code::G, code::L,  code::A,
                                 code::I, code::Z, code::O, code::B, code::EN, code::ES};
    for (uint8_t base : bases) {
        t[base] = base;
        if (base != code::A) t[base + code::WITHOUT_WIDTH] = base;
    }
    for (uint8_t base : {code::E, code::G, code::EN, code::ES}) t[base + code::WITH_EXPONENT] = base;
    for (uint8_t base : {code::I, code::Z, code::O, code::B}) t[base + code::WITH_MIN_DIGITS] = base;
    t[code::G0] = code::G;
    t[code::A_NO_WIDTH] = code::A;
    t[code::COLON] = t[code::GROUP_END] = t[code::END] = STOP_CLASS;
    return t;
}

inline constexpr std::array<uint32_t, EDIT_TABLE_SIZE> edit_classes = make_edit_table();

constexpr uint32_t edit_class(uint8_t c) { return c < EDIT_TABLE_SIZE ? edit_classes[c] : 0; }

// Whether c is a data edit (DT included).
constexpr bool is_data_code(uint8_t c) {
    return c == code::DT || (edit_class(c) != 0 && edit_class(c) != STOP_CLASS);
}

}  // namespace korvo::format

#endif  // KORVO_FORMAT_EDIT_TABLE_H
