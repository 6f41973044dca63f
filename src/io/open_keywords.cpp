// The keyword tables of OPEN and their lookup.
#include "io/open_keywords.h"

#include "korvo/format.h"

namespace korvo::io {
namespace {

// Maps the text of an OPEN specifier to an integer code. Each table holds its accepted words and
// ends with a null word, whose code is the error to raise for an unknown value. A caller picks a
// table by specifier index, then passes it to the lookup, which scans it from the front. The first
// entry doubles as the default, so reordering a table can change what an absent specifier means.
constexpr keyword access_words[] = {{"SEQUENTIAL", 1}, {"DIRECT", 2}, {"STREAM", 3}, {nullptr, 164}};
constexpr keyword action_words[] = {{"READWRITE", 3}, {"READ", 1}, {"WRITE", 2}, {nullptr, 168}};
constexpr keyword asynchronous_words[] = {{"NO", 0}, {"YES", 1}, {nullptr, 225}};
constexpr keyword blank_words[] = {{"NULL", 0}, {"ZERO", 1}, {nullptr, 166}};
// Several spellings share a code, such as BIG_ENDIAN and BIG_IEEE with 3. The words with -1 still
// count as found, so a caller must test the code as well as the result.
constexpr keyword convert_words[] = {
    {"NATIVE", 0},        {"BIG_NATIVE", 1},      {"LITTLE_NATIVE", 0}, {"BIG_ENDIAN", 3},
    {"LITTLE_ENDIAN", 2}, {"BIG_IEEE", 3},        {"LITTLE_IEEE", 2},   {"BIG_IEEE_DD", 1},
    {"LITTLE_IEEE_DD", 0}, {"CRAY", -1},          {"FDX", -1},          {"FGX", -1},
    {"IBM", -1},          {"VAXD", -1},           {"VAXG", -1},         {nullptr, 236}};
// These codes are the ASCII values of the characters themselves: 46 is '.' and 44 is ','.
constexpr keyword decimal_words[] = {{"POINT", 46}, {"COMMA", 44}, {nullptr, 222}};
constexpr keyword delim_words[] = {{"NONE", 0}, {"APOSTROPHE", 39}, {"QUOTE", 34}, {nullptr, 169}};
constexpr keyword encoding_words[] = {{"DEFAULT", 0}, {"ASCII", 1},  {"ISO-8859-1", 3}, {"SHIFT_JIS", 4},
                                      {"UTF-8", 5},   {"UTF-16", 7}, {"UTF-32", 9},     {nullptr, 226}};
constexpr keyword form_words[] = {{"FORMATTED", 0}, {"UNFORMATTED", 1}, {nullptr, 165}};
constexpr keyword pad_words[] = {{"YES", 1}, {"NO", 0}, {nullptr, 170}};
constexpr keyword position_words[] = {{"ASIS", 3}, {"REWIND", 5}, {"APPEND", 6}, {nullptr, 167}};
constexpr keyword round_words[] = {{"PROCESSOR_DEFINED", 0}, {"UP", 1},      {"DOWN", 2},      {"ZERO", 3},
                                   {"NEAREST", 4},           {"COMPATIBLE", 5}, {nullptr, 223}};
constexpr keyword sign_words[] = {{"PROCESSOR_DEFINED", 2}, {"PLUS", 0}, {"SUPPRESS", 1}, {nullptr, 224}};
constexpr keyword status_words[] = {{"UNKNOWN", 0}, {"OLD", 1},     {"NEW", 2},
                                    {"SCRATCH", 3}, {"REPLACE", 4}, {nullptr, 163}};

// In the order of the specifier block.
constexpr const keyword *tables[OPEN_SPEC_COUNT] = {
    access_words, action_words,   asynchronous_words, blank_words, convert_words,
    decimal_words, delim_words,   encoding_words,     form_words,  pad_words,
    position_words, round_words,  sign_words,         status_words, convert_words};

}  // namespace

// No range check: index must lie from 0 to OPEN_SPEC_COUNT - 1.
const keyword *open_keyword_table(int index) { return tables[index]; }

bool look_up_keyword(const keyword *table, const char *value, int64_t length, int32_t &code) {
    if (value == nullptr) {
        code = table[0].code;
        return true;
    }
    const keyword *entry = table;
    for (; entry->word != nullptr; ++entry) {
        if (__TAVf2003_str_eq_keyw(value, length, entry->word) == 0) continue;
        code = entry->code;
        return true;
    }
    // The loop stopped on the null word, so entry holds the error code: an unknown ACCESS value
    // yields 164 and false.
    code = entry->code;
    return false;
}

}  // namespace korvo::io
