// Build-time generator of the message tables.
//
//   gen_catalogue ENGLISH.txt JAPANESE.txt OUTPUT.cpp
//
// Reads the two text files (UTF-8, one message a line: number, tab, text),
// checks that each holds every message from 0 to 543 exactly once and a
// prefix line, turns the Japanese texts into Shift_JIS and writes the tables
// as a C++ source.  Any fault in the inputs stops the build with a message
// that names the file and line.
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Both inputs are read and checked in full, then the English texts are held to ASCII and the
// Japanese ones converted, and only then is the C++ source put together in memory. It goes to a
// temporary file that is renamed over the output last, so a fault on the way leaves an earlier
// output as it was. Faults found here end the process through fail with status 1, a wrong argument
// count with 2.
constexpr int message_count = 544;

// An empty optional marks a message not yet given; has_prefix does the same for the prefix, which
// may itself be empty.
struct table {
    std::string prefix;
    std::vector<std::optional<std::string>> texts = std::vector<std::optional<std::string>>(message_count);
    bool has_prefix = false;
};

[[noreturn]] void fail(const std::string &where, const std::string &what) {
    std::cerr << where << ": " << what << '\n';
    std::exit(1);
}

// "\n" stands for a newline byte and "\\" for a backslash; no other escape
// exists, so that a stray backslash is caught rather than kept.
std::string unescape(const std::string &raw, const std::string &where) {
    std::string text;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            text += raw[i];
            continue;
        }
        if (i + 1 == raw.size()) fail(where, "backslash at the end of the text");
        // The pair is consumed together, so two backslashes and an n give one backslash and a
        // plain n, not a newline.
        char next = raw[++i];
        if (next == 'n')
            text += '\n';
        else if (next == '\\')
            text += '\\';
        else
            fail(where, std::string("unknown escape \\") + next);
    }
    return text;
}

table read_table(const char *path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, std::strerror(errno));
    table result;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string where = std::string(path) + ":" + std::to_string(number);
        // Tested before blank and comment lines are skipped, so those may not end in a carriage
        // return either; binary mode keeps the byte visible where text mode would translate it.
        if (!line.empty() && line.back() == '\r') fail(where, "carriage return at the end of the line");
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos) fail(where, "no tab after the message number");
        std::string key = line.substr(0, tab);
        std::string text = unescape(line.substr(tab + 1), where);
        if (key == "prefix") {
            if (result.has_prefix) fail(where, "second prefix line");
            result.prefix = text;
            result.has_prefix = true;
            continue;
        }
        // At most three digits keep std::stoi in range. Leading zeros pass, so 7 and 007 name the
        // same message and the second is caught as a duplicate.
        if (key.empty() || key.size() > 3 || key.find_first_not_of("0123456789") != std::string::npos)
            fail(where, "\"" + key + "\" is not a message number");
        int n = std::stoi(key);
        if (n >= message_count) fail(where, "message number " + key + " is past the last message");
        if (result.texts[n]) fail(where, "message " + key + " is given twice");
        if (text.empty()) fail(where, "message " + key + " is empty");
        result.texts[n] = text;
    }
    if (!result.has_prefix) fail(path, "no prefix line");
    for (int n = 0; n < message_count; ++n)
        if (!result.texts[n]) fail(path, "message " + std::to_string(n) + " is missing");
    return result;
}

void check_ascii(const std::string &text, const std::string &where) {
    // The unsigned type matters: where plain char is signed, bytes from 0x80 up would be negative
    // and pass.
    for (unsigned char c : text)
        if (c >= 0x80) fail(where, "not an ASCII text");
}

// Owns one iconv descriptor for many conversions; copying is deleted because two owners would
// close it twice.
class to_shift_jis {
  public:
    to_shift_jis() : cd_(iconv_open("SHIFT_JIS", "UTF-8")) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) fail("iconv", "no conversion from UTF-8 to SHIFT_JIS");
    }
    ~to_shift_jis() { iconv_close(cd_); }
    to_shift_jis(const to_shift_jis &) = delete;
    to_shift_jis &operator=(const to_shift_jis &) = delete;

    std::string operator()(const std::string &utf8, const std::string &where) {
        // Puts the descriptor back in its initial state, so no text depends on the one before.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::vector<char> in(utf8.begin(), utf8.end());
        // A UTF-8 character takes at least one byte and its Shift_JIS form at most two, so 10
        // input bytes need no more than 20; they get 36.
        std::vector<char> out(utf8.size() * 2 + 16);
        char *src = in.data();
        size_t src_left = in.size();
        char *dst = out.data();
        size_t dst_left = out.size();
        if (iconv(cd_, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1))
            fail(where, std::string("cannot be written in Shift_JIS (") + std::strerror(errno) +
                            ") at byte " + std::to_string(src - in.data()));
        return std::string(out.data(), dst);
    }

  private:
    iconv_t cd_;
};

// A C++ string literal of the exact bytes: printable ASCII as it stands,
// everything else as a three-digit octal escape (which cannot swallow the
// character after it, unlike a hexadecimal one).
std::string literal(const std::string &bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        // The trail byte of a Shift_JIS character can equal a backslash and needs this too: 0x95
        // 0x5C comes out as \225 and an escaped backslash.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f && c != '?') {
            out += static_cast<char>(c);
        } else {
            // A question mark comes here as \077, so no trigraph can form in the literal. The
            // longest escape fills five bytes, terminator included.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
        }
    }
    return out + "\"";
}

void write_table(std::ostream &out, const char *name, const std::vector<std::string> &texts) {
    // The generated array takes its size from the message_count its header supplies, which must
    // agree with the constant here: a smaller one fails to compile, a larger one leaves null
    // pointers at the end.
    out << "const char *const " << name << "[message_count] = {\n";
    for (int n = 0; n < message_count; ++n) out << "    /* " << n << " */ " << literal(texts[n]) << ",\n";
    out << "};\n\n";
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::cerr << "usage: gen_catalogue ENGLISH.txt JAPANESE.txt OUTPUT.cpp\n";
        return 2;
    }
    table english = read_table(argv[1]);
    table japanese = read_table(argv[2]);

    std::vector<std::string> english_texts, japanese_texts;
    check_ascii(english.prefix, std::string(argv[1]) + ": prefix");
    for (int n = 0; n < message_count; ++n) {
        // read_table returns only when each number has its text, so the optionals are dereferenced
        // without a test.
        check_ascii(*english.texts[n], std::string(argv[1]) + ": message " + std::to_string(n));
        english_texts.push_back(*english.texts[n]);
    }
    to_shift_jis convert;
    std::string japanese_prefix = convert(japanese.prefix, std::string(argv[2]) + ": prefix");
    for (int n = 0; n < message_count; ++n)
        japanese_texts.push_back(
            convert(*japanese.texts[n], std::string(argv[2]) + ": message " + std::to_string(n)));

    std::ostringstream out;
    out << "// Generated by gen_catalogue from messages.en.txt and messages.ja.txt.\n"
           "// Edit those files, not this one.\n"
           "#include \"diag/message.h\"\n\n"
           "namespace korvo::diag {\n\n";
    out << "const char english_prefix[] = " << literal(english.prefix) << ";\n";
    out << "const char japanese_prefix[] = " << literal(japanese_prefix) << ";\n\n";
    write_table(out, "english_messages", english_texts);
    write_table(out, "japanese_messages", japanese_texts);
    out << "} // namespace korvo::diag\n";

    std::string temporary = std::string(argv[3]) + ".tmp";
    {
        // The enclosing block closes the file before the rename.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << out.str();
        // A failed open or write sticks in the stream state, so this one test after the flush
        // reports either.
        if (!file.flush()) fail(temporary, "cannot be written");
    }
    if (std::rename(temporary.c_str(), argv[3]) != 0) fail(argv[3], std::strerror(errno));
    return 0;
}
