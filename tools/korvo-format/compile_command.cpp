// korvo-format compile: the edit list the format compiler makes of a
// format, one code a line with its offset, number, name and operands.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "statement.h"

namespace korvo_tool {
namespace {

// Has the run-time library compile one format and prints the resulting edit list as a table.
// run_compile prepares a statement frame, passes the format text to the library and hands the list
// it gets back to print_edit_list. An entry there is a one-byte code followed by its operands, and
// the table kCodes tells how many there are and how to show them. That table thus fixes the layout
// as well as the names: one operand letter too many or too few would shift the reading of the
// entries that follow. The list has to be printed before its buffer is released.
struct code_info {
    uint8_t code;
    const char *name;
    const char *operands;  // one letter per 32-bit operand; 's' a string, '0' reserved bytes
};

// Every code the compiler writes, and the colon that the interpreter knows.
constexpr code_info kCodes[] = {
    {12, "S", ""},          {13, "SS", ""},         {14, "SP", ""},      {15, "BN", ""},
    {16, "BZ", ""},         {18, "string", "s"},    {19, "T", "n"},      {20, "X", "n"},
    {21, "repeat", "r"},    {22, "P", "k"},         {23, "P", "k"},      {24, "TL/TR", "n"},
    {26, "colon", ""},      {27, "slash", ""},      {28, "group", "0r"}, {29, "start", ""},
    {30, "group end", "o"}, {31, "end", "x"},       {32, "Fw.d", "wd"},  {33, "Ew.d", "wd"},
    {34, "Ew.dEe", "wde"},  {37, "Dw.d", "wd"},     {39, "Gw.d", "wd"},  {40, "Gw.dEe", "wde"},
    {41, "G0", ""},         {43, "Lw", "w"},        {44, "Aw", "w"},     {45, "A", ""},
    {48, "Iw", "w"},        {49, "Zw", "w"},        {50, "Ow", "w"},     {51, "Bw", "w"},
    {54, "Iw.m", "wm"},     {55, "Zw.m", "wm"},     {56, "Ow.m", "wm"},  {57, "Bw.m", "wm"},
    {58, "ENw.d", "wd"},    {59, "ENw.dEe", "wde"}, {60, "ESw.d", "wd"}, {61, "ESw.dEe", "wde"},
    {73, "$", ""},          {96, "DC", ""},         {97, "DP", ""},      {98, "DT", ""},
    {99, "RU", ""},         {100, "RD", ""},        {101, "RZ", ""},     {102, "RN", ""},
    {103, "RC", ""},        {104, "RP", ""},        {112, "F", ""},      {113, "E", ""},
    {117, "D", ""},         {119, "G", ""},         {123, "L", ""},      {128, "I", ""},
    {129, "Z", ""},         {130, "O", ""},         {131, "B", ""},      {138, "EN", ""},
    {140, "ES", ""},
};

// Returns null for a code that is not in the table. The caller cannot go on after that, because
// the length of such an entry is unknown.
const code_info *find_code(uint8_t code) {
    for (const code_info &info : kCodes)
        if (info.code == code) return &info;
    return nullptr;
}

// Operands follow a one-byte code and can start at any address, so the bytes are copied rather
// than read through an int32_t pointer. The caller makes sure that four bytes are there.
int32_t operand_at(const char *p) {
    int32_t v = 0;
    std::memcpy(&v, p, sizeof v);  // little-endian, unaligned
    return v;
}

// Takes n bytes, with no terminator needed, and puts a backslash before quotes and backslashes, so
// that a"b prints as "a\"b". Other bytes pass through unchanged.
std::string quoted(const char *p, int32_t n) {
    std::string s = "\"";
    for (int32_t i = 0; i < n; ++i) {
        if (p[i] == '"' || p[i] == '\\') s += '\\';
        s += p[i];
    }
    return s + '"';
}

// Prints the list; false when it holds a code the tool does not know or
// runs past its end (which a sound compiler never gives).
bool print_edit_list(const char *list, int64_t length) {
    std::printf("%6s %4s  %-10s %s\n", "offset", "code", "edit", "operands");
    int64_t at = 0;
    while (at < length) {
        const uint8_t code = static_cast<uint8_t>(list[at]);
        const code_info *info = find_code(code);
        if (info == nullptr) {
            std::printf("%6lld %4u  unknown code\n", static_cast<long long>(at), code);
            return false;
        }
        // next runs ahead over the operands while at stays on the code, whose offset is printed.
        // An X edit at offset 0 has its operand in bytes 1 to 4, so the following entry starts at
        // 5.
        int64_t next = at + 1;
        std::string operands;
        for (const char *o = info->operands; *o != '\0'; ++o) {
            // Checked before the read, so a list cut off inside an entry ends with false and no
            // row for that entry.
            if (next + 4 > length) return false;
            const int32_t v = operand_at(list + next);
            next += 4;
            if (!operands.empty()) operands += ' ';
            switch (*o) {
                case 's':
                    // The count comes from the list itself, so it must be neither negative nor
                    // longer than what is left before quoted reads that many bytes.
                    if (v < 0 || next + v > length) return false;
                    operands += "n=" + std::to_string(v) + ' ' + quoted(list + next, v);
                    next += v;
                    break;
                case '0':
                    // A zero adds nothing to the row, so a group normally shows only its repeat
                    // count.
                    if (v != 0) operands += "reserved=" + std::to_string(v);
                    break;
                case 'o':
                    operands += "group at " + std::to_string(v);
                    break;
                case 'x':
                    operands += std::to_string(v);
                    break;
                case 'r':
                    operands += v == -1 ? std::string("r=*") : "r=" + std::to_string(v);
                    break;
                case 'n':
                    // Code 24 serves both directions and the sign tells them apart: -3 prints as
                    // "TL n=3" and 3 as "TR n=3". T and X share the letter n but fall through to
                    // the plain form.
                    if (code == 24) {
                        operands += (v < 0 ? "TL n=" : "TR n=") + std::to_string(v < 0 ? -v : v);
                        break;
                    }
                    [[fallthrough]];
                default:
                    // The table's letter becomes the label, so the operands 8 and 3 of an Fw.d
                    // entry print as "w=8 d=3".
                    operands += std::string(1, *o) + '=' + std::to_string(v);
                    break;
            }
        }
        while (!operands.empty() && operands.front() == ' ') operands.erase(0, 1);
        if (operands.empty())
            std::printf("%6lld %4u  %s\n", static_cast<long long>(at), code, info->name);
        else
            std::printf("%6lld %4u  %-10s %s\n", static_cast<long long>(at), code, info->name,
                        operands.c_str());
        at = next;
        // The end code finishes the walk even if length would allow more bytes.
        if (code == 31) break;
    }
    return true;
}

}  // namespace

int run_compile(const options &opts) {
    // The parser has already refused an empty operand list, so a count other than one means that
    // operands[1] exists.
    if (opts.operands.size() != 1) return usage_error("compile takes one FORMAT", opts.operands[1].c_str());
    statement_frame frame;
    record_collector out;
    out.begin(frame);
    io_context *ctx = &frame.ctx;
    const int32_t mode = opts.input ? 1 : 2;
    if (opts.input) ctx->tidemark = -1;
    const std::string &format = opts.operands[0];
    const int32_t rc =
        __TAVf2003_establish_format_internal(ctx, format.data(), static_cast<int64_t>(format.size()), mode);
    int status = 0;
    if (rc != 0) {
        status = report_condition(opts, frame, rc, nullptr, 0, "in the format");
    } else if (ctx->compiled == 0) {
        // This is a normal outcome, and the status stays 0.
        std::printf("not compiled: a format with a colon edit is interpreted from its text\n");
    } else if (!print_edit_list(ctx->compiled_base, ctx->compiled_len)) {
        std::fprintf(stderr, "korvo-format: the edit list is malformed\n");
        status = 1;
    }
    // Reached after errors as well, so a buffer left by a failed compile is released too. The call
    // takes the capacity of the buffer, not the length of the list.
    if (ctx->compiled_buf != nullptr) __TAVf2003_oDeAlloc(ctx->compiled_buf, ctx->compiled_cap);
    out.end(frame);
    return status;
}

}  // namespace korvo_tool
