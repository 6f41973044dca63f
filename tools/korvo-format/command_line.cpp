// Parsing the command line.  Options start with "--" (or are -t and -h);
// every other argument, negative numbers included, is an operand, and a bare
// "--" makes all that follow operands.
#include "command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace korvo_tool {
namespace {

// Builds an options value from argv in one pass from left to right, stopping at the first mistake.
// Options and operands may be mixed: the first operand becomes the command and the later ones go
// to operands in order, the format first. Mode values such as those of --round are stored as plain
// text, while unit numbers, language names and commands are checked here. The checks on the
// command and the format come after the loop, because either may stand anywhere on the line. A
// request for help returns early, so callers must look at help before they use the result.
void split_types(std::string_view list, std::vector<std::string> &types) {
    // An empty list adds nothing. "i4,,r8" gives three entries with an empty one in the middle,
    // while "i4," gives just "i4", because nothing is left after the comma.
    while (!list.empty()) {
        const size_t comma = list.find(',');
        types.emplace_back(list.substr(0, comma));
        // With no comma left, the entry just added was the whole rest. The loop must end here,
        // since npos + 1 wraps to 0 and remove_prefix would then never shorten the list.
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
}

// Accepts a decimal number from 0 to 2147483647 that fills the whole text; "10x" fails because
// strtol stops at the x. On failure unit keeps its old value.
bool parse_unit(const char *text, int &unit) {
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise be taken for one of this call.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // The test of end against text catches empty text, where strtol returns 0 and *end is already
    // the terminator.
    if (end == text || *end != '\0' || errno != 0 || value < 0 || value > 2147483647L) return false;
    unit = static_cast<int>(value);
    return true;
}

}  // namespace

const char *usage_text() {
    return "usage: korvo-format [OPTION]... write FORMAT [VALUE]...\n"
           "       korvo-format [OPTION]... read FORMAT [TYPE]...\n"
           "       korvo-format [OPTION]... compile FORMAT\n"
           "\n"
           "Applies a Fortran format with the korvo run-time library.\n"
           "\n"
           "  write    writes the values under the format as one WRITE statement and\n"
           "           prints its records, one line each (or writes them to --file)\n"
           "  read     reads records from standard input (or --file, --unit) under the\n"
           "           format, one READ statement after the other, and prints each\n"
           "           value on its own line\n"
           "  compile  prints the edit list that the format compiles to\n"
           "\n"
           "Item types (-t, and the TYPE operands of read): i1 i2 i4 i8 (integers of\n"
           "that many bytes, i = i4), l1 l2 l4 l8 (logicals, l = l4), r4 r8 (reals,\n"
           "r = r8), c4 c8 (complex, c = c8), a or aN (character, N characters).\n"
           "Without a type an item takes it from its edit descriptor: I, B, O, Z\n"
           "integer; F, E, EN, ES, D real; L logical; A character; G from the value.\n"
           "\n"
           "Options:\n"
           "  -t, --types=LIST     item types, comma-separated, for the first items\n"
           "  --round=MODE         UP, DOWN, ZERO, NEAREST, COMPATIBLE, PROCESSOR_DEFINED\n"
           "  --decimal=MODE       POINT or COMMA\n"
           "  --sign=MODE          PLUS, SUPPRESS or PROCESSOR_DEFINED\n"
           "  --blank=MODE         NULL or ZERO (input)\n"
           "  --pad=MODE           YES or NO (input)\n"
           "  --advance=MODE       YES or NO\n"
           "  --dusty              compile the format and use the dusty item family\n"
           "  --input              compile: compile the format for input\n"
           "  --file=PATH          OPEN this file (write: STATUS='REPLACE', read: 'OLD')\n"
           "  --unit=N             the unit of the statements (default 6 for write and\n"
           "                       5 for read, on the standard streams; 10 with --file)\n"
           "  --iostat             report a condition as its IOSTAT code and IOMSG text\n"
           "  --lang=ja            messages in Japanese (Shift_JIS); --lang=en English\n"
           "  -h, --help           this text\n"
           "\n"
           "Exit status: 0 success, 1 an I/O condition, 2 a mistake on the command line.\n";
}

std::optional<options> parse_command_line(int argc, char **argv, bool &help) {
    options opts;
    help = false;
    bool operands_only = false;
    auto fail = [](const char *what, const char *arg) -> std::optional<options> {
        std::fprintf(stderr, "korvo-format: %s: %s\nTry 'korvo-format --help'.\n", what, arg);
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        const std::string_view a = arg;
        // The size test comes first so that a[1] is read only when it exists. "-5" and a lone "-"
        // become operands, and so does "-ti4", since -t must stand as an argument of its own.
        if (operands_only || a.size() < 2 || a[0] != '-' || (a[1] != '-' && a != "-t" && a != "-h")) {
            if (opts.command.empty())
                opts.command = arg;
            else
                opts.operands.emplace_back(arg);
            continue;
        }
        if (a == "--") {
            operands_only = true;
            continue;
        }
        if (a == "-h" || a == "--help") {
            // The command may still be empty here, as the checks after the loop are skipped.
            help = true;
            return opts;
        }
        // --name=value, or --name value for the options that take one.
        std::string name{a};
        // Stays unset when there is no "=", which keeps "--file=" (an empty value) apart from
        // "--file" (the value is the next argument).
        std::optional<std::string> value;
        // Only the first "=" splits, so "--file=a=b" names the file "a=b". The value is copied
        // before resize cuts it off the name.
        if (const size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        // Flags are settled before a value is fetched; otherwise "--dusty write" would swallow the
        // command.
        static const char *const flags[] = {"--iostat", "--dusty", "--input"};
        bool is_flag = false;
        for (const char *f : flags) is_flag = is_flag || name == f;
        if (is_flag) {
            if (value) return fail("option takes no value", arg);
            if (name == "--iostat") opts.iostat = true;
            if (name == "--dusty") opts.dusty = true;
            if (name == "--input") opts.input = true;
            continue;
        }
        if (!value) {
            if (i + 1 >= argc) return fail("option needs a value", arg);
            // The next argument is taken whatever it looks like, even when it starts with "--".
            // Advancing i keeps the loop from reading it again.
            value = argv[++i];
        }
        // Repeated lists add up, so "-t i4 -t r8" gives two types, whereas a repeated --round or
        // --file replaces the earlier value.
        if (name == "-t" || name == "--types")
            split_types(*value, opts.types);
        else if (name == "--round")
            opts.round = value;
        else if (name == "--decimal")
            opts.decimal = value;
        else if (name == "--sign")
            opts.sign = value;
        else if (name == "--blank")
            opts.blank = value;
        else if (name == "--pad")
            opts.pad = value;
        else if (name == "--advance")
            opts.advance = value;
        else if (name == "--file")
            opts.file = value;
        else if (name == "--unit") {
            int unit = 0;
            if (!parse_unit(value->c_str(), unit)) return fail("not a unit number", value->c_str());
            opts.unit = unit;
        } else if (name == "--lang") {
            if (*value == "ja")
                opts.japanese = true;
            else if (*value != "en")
                return fail("unknown language (en or ja)", value->c_str());
        } else {
            return fail("unknown option", arg);
        }
    }
    if (opts.command.empty()) {
        std::fputs(usage_text(), stderr);
        return std::nullopt;
    }
    if (opts.command != "write" && opts.command != "read" && opts.command != "compile")
        return fail("unknown command", opts.command.c_str());
    // The commands read operands[0] without a test of their own and rely on this check. How many
    // further operands are allowed is left to them.
    if (opts.operands.empty()) return fail("missing FORMAT after", opts.command.c_str());
    return opts;
}

}  // namespace korvo_tool
