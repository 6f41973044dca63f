// Message expansion: every insertion letter on a stream and in a sink,
// numbered insertions, sinks that are too short, the CORRUPT lines, unit
// descriptions, and texts that end in the middle of an insertion.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diag/message.h"
#include "korvo/diag.h"

namespace {

using namespace korvo::diag;

// A C stream that collects what is written to it.
class memory_stream {
  public:
    // open_memstream keeps the addresses of `data_` and `size_` and writes them again at each
    // flush and at the close, so this object must stay where it was built.
    memory_stream() : stream_(open_memstream(&data_, &size_)) {}
    // Closing comes first because fclose flushes and may still move the buffer; only then is
    // `data_` final. The buffer belongs to the caller, hence the free.
    ~memory_stream() {
        if (stream_) std::fclose(stream_);
        std::free(data_);
    }
    // A copy would close the same stream and free the same buffer a second time, and the stream
    // would go on updating the members of the first object.
    memory_stream(const memory_stream &) = delete;
    memory_stream &operator=(const memory_stream &) = delete;
    FILE *get() { return stream_; }
    // `data_` and `size_` are current only after a flush. The text is everything written since
    // construction, so calls can be repeated, and the explicit size keeps NUL characters that an
    // insertion wrote.
    std::string text() {
        std::fflush(stream_);
        return std::string(data_, size_);
    }

  private:
    // Declared before `stream_` because members are initialized in this order: with `stream_`
    // first, these initializers would wipe what open_memstream had stored.
    char *data_ = nullptr;
    size_t size_ = 0;
    FILE *stream_;
};

// A character variable of `capacity` characters, first filled with '#'.
struct variable {
    // The extra byte is a guard behind the variable, so a capacity of 0 still has storage to point
    // at. `sink.buffer` points into `bytes`; a copy of this struct would still write into the
    // first one's storage.
    explicit variable(int64_t capacity) : bytes(static_cast<size_t>(capacity) + 1, '#') {
        sink.buffer = bytes.data();
        sink.capacity = capacity;
        sink.position = 0;
    }
    // Returns the full capacity, blanks and untouched '#' included, not just the part before
    // `sink.position`.
    std::string text() const { return std::string(bytes.data(), static_cast<size_t>(sink.capacity)); }
    bool untouched_past_end() const { return bytes.back() == '#'; }
    std::vector<char> bytes;
    message_sink sink{};
};

// Expands a text given directly. Nothing converts the variable arguments, so each must have
// exactly the type its letter reads: `int64_t{5}` for the length of `$Z`, as a plain 5 would be
// passed as an int. One of `stream` and `sink` is null in each call here and selects the target.
void expand(FILE *stream, message_sink *sink, int32_t no_newline, const char *text, ...) {
    va_list args;
    va_start(args, text);
    expand_message_text(stream, sink, text, args, no_newline);
    va_end(args);
}

// The same for a text looked up by its number in the current language. The values follow the
// number in the order of the English text.
void message(FILE *stream, message_sink *sink, int32_t no_newline, int32_t number, ...) {
    va_list args;
    va_start(args, number);
    rt_message_core(stream, sink, number, args, no_newline);
    va_end(args);
}

// Three bytes for each input byte is enough: a one-byte half-width katakana becomes three bytes in
// UTF-8, a two-byte kanji also three. iconv moves `dst` forward, so the result runs from the start
// of `out` to `dst`.
std::string utf8(const char *sjis) {
    iconv_t cd = iconv_open("UTF-8", "SHIFT_JIS");
    std::string in = sjis;
    std::vector<char> out(in.size() * 3 + 8);
    char *src = in.data(), *dst = out.data();
    size_t src_left = in.size(), dst_left = out.size();
    iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    return std::string(out.data(), dst);
}

// One insertion case: a text, the call that passes its values, and what it
// writes.
struct insertion_case {
    // Variable arguments can't be stored in a table, so each case holds a function that makes the
    // call with its own typed values. It has to be a lambda without captures to convert to this
    // pointer. `expected` leaves out the newline or the blanks that end a message.
    const char *name;
    void (*run)(FILE *, message_sink *);
    std::string expected;
};

// Longer than the 250 characters that `$Y` shows, so the "Y long" case sees the cut, with the
// closing quote still written after it.
const char long_string[] =
    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789";

// The values are picked so that a wrong step shows. 0x141 has the low byte 0x41, which is 'A'.
// dd{2.0, 0.375} is 2.375 and rounds to 2.4, where the high part alone would give 2.0. Texts with
// a NUL inside are built with an explicit length, as a plain literal would end at the NUL.
std::vector<insertion_case> insertion_cases() {
    return {
        {"C", [](FILE *f, message_sink *s) { expand(f, s, 0, "<$C>", "abc"); }, "<abc>"},
        {"C null",
         [](FILE *f, message_sink *s) { expand(f, s, 0, "<$C>", static_cast<const char *>(nullptr)); }, "<>"},
        {"D", [](FILE *f, message_sink *s) { expand(f, s, 0, "$D/$D", 3, 15); }, "INTEGER(int32)/a label"},
        {"D outside the table", [](FILE *f, message_sink *s) { expand(f, s, 0, "<$D$D>", -1, 16); }, "<>"},
        {"E", [](FILE *f, message_sink *s) { expand(f, s, 0, "[$E]", ENOENT); },
         std::string("[") + std::strerror(ENOENT) + "]"},
        {"H zero", [](FILE *f, message_sink *s) { expand(f, s, 0, "$H", uint64_t{0}); }, "0"},
        {"H 255", [](FILE *f, message_sink *s) { expand(f, s, 0, "$H", uint64_t{255}); }, "FF"},
        {"H all bits", [](FILE *f, message_sink *s) { expand(f, s, 0, "$H", UINT64_MAX); },
         "FFFFFFFFFFFFFFFF"},
        {"I", [](FILE *f, message_sink *s) { expand(f, s, 0, "$I,$I,$I", 0, -42, INT32_MIN); },
         "0,-42,-2147483648"},
        {"L low byte", [](FILE *f, message_sink *s) { expand(f, s, 0, "'$L'", 0x141); }, "'A'"},
        {"V", [](FILE *f, message_sink *s) { expand(f, s, 0, "$V $V", int64_t{1} << 40, INT64_MIN); },
         "1099511627776 -9223372036854775808"},
        {"Y plain", [](FILE *f, message_sink *s) { expand(f, s, 0, "$Y", "abc"); }, "'abc'"},
        {"Y apostrophe", [](FILE *f, message_sink *s) { expand(f, s, 0, "$Y", "it's"); }, "\"it's\""},
        {"Y both quotes", [](FILE *f, message_sink *s) { expand(f, s, 0, "$Y", "a'b\"c"); }, "'a''b\"c'"},
        {"Y control bytes", [](FILE *f, message_sink *s) { expand(f, s, 0, "$Y", "a\tb\x1b"); }, "'a^Ib^['"},
        {"Y long", [](FILE *f, message_sink *s) { expand(f, s, 0, "$Y", long_string); },
         "'" + std::string(long_string, 250) + "'"},
        {"Y null",
         [](FILE *f, message_sink *s) { expand(f, s, 0, "<$Y>", static_cast<const char *>(nullptr)); }, "<>"},
        {"Z with NUL", [](FILE *f, message_sink *s) { expand(f, s, 0, "<$Z>", "ab\0cd", int64_t{5}); },
         std::string("<ab\0cd>", 7)},
        {"Z empty", [](FILE *f, message_sink *s) { expand(f, s, 0, "<$Z>", "abc", int64_t{0}); }, "<>"},
        {"Z negative", [](FILE *f, message_sink *s) { expand(f, s, 0, "<$Z>", "abc", int64_t{-3}); }, "<>"},
        {"Z then I", [](FILE *f, message_sink *s) { expand(f, s, 0, "$Z=$I", "abcdef", int64_t{3}, 9); },
         "abc=9"},
        {"F fixed", [](FILE *f, message_sink *s) { expand(f, s, 0, "$1F", 2.5); }, "2.5"},
        // F0.1 is a field of width 0: no zero before the decimal point, the
        // sign of a negative zero kept, infinities in their short form.
        {"F below one", [](FILE *f, message_sink *s) { expand(f, s, 0, "$1F/$2F", 0.75, -0.75); }, ".8/-.8"},
        {"F zeros", [](FILE *f, message_sink *s) { expand(f, s, 0, "$1F/$2F/$3F", 0.0, -0.0, -0.04); },
         ".0/-.0/-.0"},
        {"F infinities and NaN",
         [](FILE *f, message_sink *s) {
             // The infinities differ only by the minus sign; the positive one carries no plus.
             expand(f, s, 0, "$1F/$2F/$3F", HUGE_VAL, -HUGE_VAL, std::nan(""));
         },
         "Inf/-Inf/NaN"},
        {"F just below the limit", [](FILE *f, message_sink *s) { expand(f, s, 0, "$1F", -1.0e19); },
         "-10000000000000000000.0"},
        {"F at the limit", [](FILE *f, message_sink *s) { expand(f, s, 0, "$1F", 1.0e20); }, "1.000000E+020"},
        {"F exponent", [](FILE *f, message_sink *s) { expand(f, s, 0, "$1F", 1.0e25); }, "1.000000E+025"},
        {"F negative exponent", [](FILE *f, message_sink *s) { expand(f, s, 0, "$1F", -1.0e25); },
         "-1.000000E+025"},
        {"G below the limit",
         [](FILE *f, message_sink *s) {
             // The double nearest to 1.0e29 is 99999999999999991433150857216, and all its digits
             // appear. The same size of number would already be in exponent form under `$F`, which
             // changes over at 1.0e20.
             expand(f, s, 0, "$1G", dd{1.0e29, 0.0});
         },
         "99999999999999991433150857216.0"},
        {"G adds the low part", [](FILE *f, message_sink *s) { expand(f, s, 0, "$1G", dd{2.0, 0.375}); }, "2.4"},
        {"G below one has no leading zero",
         [](FILE *f, message_sink *s) { expand(f, s, 0, "$1G", dd{0.75, 0.0}); }, ".8"},
        {"G at the limit",
         [](FILE *f, message_sink *s) {
             // The limit itself already takes the exponent form, with six decimals and a
             // three-digit exponent.
             expand(f, s, 0, "$1G", dd{1.0e30, 0.0});
         },
         "1.000000E+030"},
        {"G negative",
         [](FILE *f, message_sink *s) {
             // The limit applies to the magnitude, so a large negative value changes form too.
             expand(f, s, 0, "$1G", dd{-1.0e30, 0.0});
         },
         "-1.000000E+030"},
        {"F and G between other values",
         [](FILE *f, message_sink *s) {
             // A pointer, a double, a pair of doubles and an int in one list: the 7 arrives intact
             // only if each earlier slot was read with its own type.
             expand(f, s, 0, "$1C $2F $3G $4I", "x", 1.0e25, dd{1.0e30, 0.0}, 7);
         },
         "x 1.000000E+025 1.000000E+030 7"},
        {"unnumbered F keeps later values in place",
         [](FILE *f, message_sink *s) { expand(f, s, 0, "a$Fb$C", 1.5, "s"); }, "a$Fbs"},
        {"dollar blank", [](FILE *f, message_sink *s) { expand(f, s, 0, "$ $C", "x"); }, "$ x"},
        {"ampersand", [](FILE *f, message_sink *s) { expand(f, s, 0, "a&b&"); }, "a&b"},
        {"newline inside", [](FILE *f, message_sink *s) { expand(f, s, 0, "a\nb"); }, "a\nb"},
    };
}

class EveryInsertion : public ::testing::TestWithParam<insertion_case> {};

// The cases ask for a newline, which on a stream is written after the text.
TEST_P(EveryInsertion, OnAStream) {
    memory_stream out;
    GetParam().run(out.get(), nullptr);
    EXPECT_EQ(out.text(), GetParam().expected + "\n");
}

// The same calls with a sink: blanks take the place of the newline. The variable is four
// characters longer than the text, so the fill is visible, and the position must stop after the
// text, not after the blanks.
TEST_P(EveryInsertion, InASink) {
    const std::string &expected = GetParam().expected;
    variable v(static_cast<int64_t>(expected.size()) + 4);
    GetParam().run(nullptr, &v.sink);
    EXPECT_EQ(v.text(), expected + "    ");
    EXPECT_EQ(v.sink.position, static_cast<int64_t>(expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Letters, EveryInsertion, ::testing::ValuesIn(insertion_cases()),
                         [](const auto &info) {
                             // Test names may hold only letters, digits and underscores, so "C
                             // null" becomes "C_null". Two case names that differ only in
                             // punctuation would collide.
                             std::string name = info.param.name;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The language is a setting of the whole process. Resetting it here keeps later tests in English
// even when a test leaves early.
class InLanguage : public ::testing::Test {
  protected:
    void TearDown() override { __TAVf2003_rt_set_language(0); }
};

// Message 48 gets rank, name, actual extent and expected extent in both languages. The Japanese
// text shows the name first and 7 before 5, so its numbered slots must pick the values out of
// order.
TEST_F(InLanguage, NumberedInsertionsTakeTheEnglishOrderOfValues) {
    memory_stream en;
    message(en.get(), nullptr, 0, 48, 2, "A", int64_t{5}, int64_t{7});
    message(en.get(), nullptr, 0, 3, "X", 3, 5);
    EXPECT_EQ(en.text(),
              "Vector subscript for rank 2 of A has extent 5 instead of 7\n"
              "Invalid procedure reference -\nActual argument for dummy argument X is INTEGER(int32) "
              "instead of REAL(real64)\n");

    // From here on no newline is requested, so the three messages run together; the one line break
    // expected is part of the text of message 3.
    __TAVf2003_rt_set_language(1);
    memory_stream ja;
    message(ja.get(), nullptr, 1, 48, 2, "A", int64_t{5}, int64_t{7});
    message(ja.get(), nullptr, 1, 3, "X", 3, 5);
    message(ja.get(), nullptr, 1, 251, "INTEGER(int32)", int64_t{2147483647}, "+", int64_t{1});
    EXPECT_EQ(utf8(ja.text().c_str()),
              "Aの2次元のベクトル添字の寸法が7ではなく5です"
              "無効な手続き参照-\n仮引数Xの実引数がREAL(real64)ではなくINTEGER(int32)です"
              "2147483647+1でINTEGER(int32)オーバーフローが発生しました");
}

// "End of file on unit 5" has 21 characters, so 9 of the 30 are blanks; unit 10 makes it 22 and 8.
TEST(Sink, BlankFillsAfterTheTextAndLeavesThePositionThere) {
    const struct {
        int32_t unit;
        int64_t length;
    } cases[] = {{5, 21}, {10, 22}};
    for (auto c : cases) {
        variable v(30);
        v.sink.position = 17;  // a fresh message starts at the beginning
        message(nullptr, &v.sink, 0, 320, c.unit);
        EXPECT_EQ(v.text(), "End of file on unit " + std::to_string(c.unit) +
                                std::string(static_cast<size_t>(30 - c.length), ' '));
        EXPECT_EQ(v.sink.position, c.length);
        EXPECT_TRUE(v.untouched_past_end());
    }
}

// The position stops at the capacity instead of counting the characters that didn't fit. With
// capacity 0 the guard byte is the only storage, so a single character written would be noticed.
TEST(Sink, TooShortKeepsTheStartOfTheMessage) {
    const struct {
        int64_t capacity;
        const char *kept;
    } cases[] = {{10, "End of fil"}, {1, "E"}, {0, ""}};
    for (auto c : cases) {
        variable v(c.capacity);
        message(nullptr, &v.sink, 0, 320, 5);
        EXPECT_EQ(v.text(), c.kept);
        EXPECT_EQ(v.sink.position, c.capacity);
        EXPECT_TRUE(v.untouched_past_end());
    }
}

// Here the position is respected: "ab7" goes to offsets 3 to 5 and leaves it at 6. With a newline
// requested, the sink would restart at 0 and be filled with blanks.
TEST(Sink, WithoutNewlineAppendsAndFillsNothing) {
    variable v(12);
    v.sink.position = 3;
    expand(nullptr, &v.sink, 1, "ab$I", 7);
    EXPECT_EQ(v.text(), "###ab7######");
    EXPECT_EQ(v.sink.position, 6);
}

TEST(Stream, WithoutNewlineWritesTheTextAlone) {
    memory_stream out;
    expand(out.get(), nullptr, 1, "ab$I", 7);
    EXPECT_EQ(out.text(), "ab7");
}

struct corrupt_case {
    const char *text;
    std::string line;
};

class Corrupt : public ::testing::TestWithParam<corrupt_case> {};

// The check covers the whole text before anything is written: in "$C $X" the valid `$C` comes
// first, yet "unused" never appears in the output.
TEST_P(Corrupt, WritesOneLineWithTheRawText) {
    memory_stream out;
    // The values are there for the texts that would take them; none is read.
    expand(out.get(), nullptr, 0, GetParam().text, "unused", 1, 2);
    EXPECT_EQ(out.text(), GetParam().line + "\n");

    variable v(static_cast<int64_t>(GetParam().line.size()) + 2);
    expand(nullptr, &v.sink, 0, GetParam().text, "unused", 1, 2);
    EXPECT_EQ(v.text(), GetParam().line + "  ");
}

// The lines tell apart a number after an unnumbered insertion, a missing number after a numbered
// one, one slot claimed by two letters, an unknown letter, and a list of eleven insertions.
INSTANTIATE_TEST_SUITE_P(
    Lines, Corrupt,
    ::testing::Values(corrupt_case{"$C and $2I", "CORRUPT ERROR unexpected number MESSAGE($C and $2I)"},
                      corrupt_case{"$1C and $I", "CORRUPT ERROR missing number MESSAGE($1C and $I)"},
                      corrupt_case{"$1C and $1I", "CORRUPT ERROR MESSAGE($1C and $1I)"},
                      corrupt_case{"$C $X", "CORRUPT CODE (X) IN ERROR MESSAGE($C $X)"},
                      corrupt_case{"$I$I$I$I$I$I$I$I$I$I$I",
                                   "CORRUPT ERROR MESSAGE($I$I$I$I$I$I$I$I$I$I$I)"}));

TEST(Corrupt, MessagesWithTheLetterQ) {
    memory_stream out;
    message(out.get(), nullptr, 0, 256, 1.0, "INTEGER");
    message(out.get(), nullptr, 0, 261, "INTEGER", "INT", 1.0);
    EXPECT_EQ(out.text(),
              "CORRUPT CODE (Q) IN ERROR MESSAGE(Overflow converting $1Q to $2C)\n"
              "CORRUPT CODE (Q) IN ERROR MESSAGE($1C overflow for $2C of $3Q)\n");
}

// Texts that end inside an insertion, or name a slot that takes no value, are
// copied as they stand and never read past their end nor take a value.
TEST(Malformed, CopiedAsTheyStand) {
    const struct {
        const char *text;
        std::string written;
    } cases[] = {
        {"100$", "100$"},
        {"$", "$"},
        {"x$5", "x$5"},
        {"$9", "$9"},
        {"$0 and $0", "$0 and $0"},
        {"cost $0C", "cost $0C"},
        {"ab\x81", "ab\x81"},
        {"\x81$C", "\x81"},  // the dollar sign is the second byte of a double-byte character
        {"$1C $3C", "v "},   // slot 3 follows a gap: it takes no value
    };
    // "v" and "w" are there to be noticed: if slot 3 took the next value, the last case would give
    // "v w" instead of "v ".
    for (const auto &c : cases) {
        std::vector<char> text(c.text,
                               c.text + std::strlen(c.text) + 1);  // exactly the bytes, for the sanitizers
        memory_stream out;
        expand(out.get(), nullptr, 0, text.data(), "v", "w");
        EXPECT_EQ(out.text(), c.written + "\n") << c.text;
    }
}

// A unit for the unit descriptions.
struct unit_fixture {
    // `ctx.unit` points at the member beside it, so a fixture must not be copied. With everything
    // else zero, the unit is described as "Formatted,Sequential".
    unit_fixture() {
        ctx.unit = &unit;
        unit.access = 1;
    }
    unit_record unit{};
    io_context ctx{};
};

// No newline is requested, so the result is the bare description.
std::string describe(io_context *ctx) {
    memory_stream out;
    expand(out.get(), nullptr, 1, "$U", ctx);
    return out.text();
}

TEST(UnitDescription, ConnectionFormAndAccess) {
    FILE *saved = __TAVf2003_runtime_error_file;
    memory_stream error_file;
    // Some cases set more than one property to fix the precedence: status 3 wins over standard
    // input and a name, and standard input wins over a name.
    const struct {
        const char *what;
        void (*set)(unit_record &, FILE *error_stream);
        const char *description;
    } cases[] = {
        {"scratch",
         [](unit_record &u, FILE *) { u.status = 3, u.name = const_cast<char *>("a"), u.stream = stdin; },
         "Scratch file,Formatted,Sequential"},
        {"input", [](unit_record &u, FILE *) { u.stream = stdin, u.name = const_cast<char *>("a"); },
         "Input_Unit,Formatted,Sequential"},
        {"output", [](unit_record &u, FILE *) { u.stream = stdout; }, "Output_Unit,Formatted,Sequential"},
        {"error file", [](unit_record &u, FILE *e) { u.stream = e; }, "Error_Unit,Formatted,Sequential"},
        {"named", [](unit_record &u, FILE *) { u.name = const_cast<char *>("data.txt"); },
         "File=\"data.txt\",Formatted,Sequential"},
        {"nothing known", [](unit_record &, FILE *) {}, "Formatted,Sequential"},
        {"asynchronous", [](unit_record &u, FILE *) { u.flags = KORVO_UNIT_ASYNC; },
         "Asynchronous,Formatted,Sequential"},
        {"unformatted stream", [](unit_record &u, FILE *) { u.form = 1, u.access = 3; },
         "Unformatted,Stream"},
        {"direct", [](unit_record &u, FILE *) { u.access = 2; }, "Formatted,Direct"},
        {"access 0", [](unit_record &u, FILE *) { u.access = 0; }, "Formatted,Direct"},
    };
    // The global must point at this stream while the cases run, since a unit is the error unit
    // when its stream equals it. It is put back before `error_file` is destroyed, and EXPECT,
    // unlike ASSERT, doesn't leave the test before that.
    __TAVf2003_runtime_error_file = error_file.get();
    for (const auto &c : cases) {
        unit_fixture f;
        c.set(f.unit, error_file.get());
        EXPECT_EQ(describe(&f.ctx), c.description) << c.what;
    }
    __TAVf2003_runtime_error_file = saved;
}

TEST(UnitDescription, StandardErrorIsTheErrorUnitBeforeAnyIo) {
    FILE *saved = __TAVf2003_runtime_error_file;
    // With no error file set, stderr itself is compared with the unit's stream.
    __TAVf2003_runtime_error_file = nullptr;
    unit_fixture f;
    f.unit.stream = stderr;
    EXPECT_EQ(describe(&f.ctx), "Error_Unit,Formatted,Sequential");
    __TAVf2003_runtime_error_file = saved;
}

// Both a context without a unit and a null context give an empty text.
TEST(UnitDescription, NoUnitWritesNothing) {
    io_context ctx{};
    EXPECT_EQ(describe(&ctx), "");
    EXPECT_EQ(describe(nullptr), "");
}

TEST_F(InLanguage, UnitDescriptionInsideAMessageOnBothTargets) {
    unit_fixture f;
    f.unit.name = const_cast<char *>("x.dat");
    const std::string english =
        "Program terminated by I/O error on unit 7 (File=\"x.dat\",Formatted,Sequential)";

    memory_stream out;
    message(out.get(), nullptr, 0, 324, 7, &f.ctx);
    EXPECT_EQ(out.text(), english + "\n");

    variable v(static_cast<int64_t>(english.size()) + 3);
    // A leftover position, to show that the message starts at 0 and that the nested description
    // continues where the surrounding text stands.
    v.sink.position = 5;
    message(nullptr, &v.sink, 0, 324, 7, &f.ctx);
    EXPECT_EQ(v.text(), english + "   ");
    EXPECT_EQ(v.sink.position, static_cast<int64_t>(english.size()));

    __TAVf2003_rt_set_language(1);
    memory_stream ja;
    message(ja.get(), nullptr, 1, 324, 7, &f.ctx);
    // The name "x.dat" is still set, but a scratch unit is described without it.
    f.unit.status = 3;
    f.unit.flags = KORVO_UNIT_ASYNC;
    f.unit.form = 1;
    f.unit.access = 3;
    message(ja.get(), nullptr, 1, 324, 8, &f.ctx);
    EXPECT_EQ(utf8(ja.text().c_str()),
              "装置7(ファイル=\"x.dat\",書式付き,順番)での入出力エラーによりプログラムが終了しました"
              "装置8(一時ファイル,非同期,書式無し,ストリーム)での入出力エラーによりプログラムが終了しました");
}

// Number 0 takes the first value as the finished message: `$C` stays as it is and so does the last
// '&', which `expand` drops from "a&b&". The newline is still added.
TEST(Message, ZeroPassesATextThrough) {
    memory_stream out;
    message(out.get(), nullptr, 0, 0, "any $C text & more&");
    EXPECT_EQ(out.text(), "any $C text & more&\n");
}

}  // namespace
