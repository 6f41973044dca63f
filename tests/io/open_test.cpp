// OPEN: the keyword tables, the checks of the specifiers, a re-OPEN of a
// connected unit, NEWUNIT, scratch files, the file names, and the refusals
// that real files give, with the fallbacks that must keep a file's contents.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>

#include "../diag/report_support.h"
#include "diag/report.h"
#include "io/open.h"
#include "io/open_keywords.h"
#include "korvo/conditions.h"
#include "korvo/diag.h"
#include "unit_support.h"

namespace {

using namespace korvo::io;
using namespace korvo::test;

class Open : public ::testing::Test {
  protected:
    void SetUp() override {
        korvo::diag::threadlock = 0;
        __TAVf2003_lineno = 0;
        reset_scratch_prefix();
    }
    temp_dir dir;
};
using OpenDeathTest = Open;

std::string system_text(int err) { return std::string(": ") + std::strerror(err); }

// ---- Keyword tables ------------------------------------------------------------

struct keyword_case {
    const char *name;
    open_spec_index index;
    const char *value;
    bool valid;
    int32_t code;  // the keyword's code, or the invalid-value code
};

const keyword_case keyword_cases[] = {
    {"status_old_lower_case", OPEN_STATUS, "old", true, 1},
    {"status_old_trailing_blanks", OPEN_STATUS, "OLD   ", true, 1},
    {"status_leading_blank", OPEN_STATUS, " OLD", false, 163},
    {"status_replace", OPEN_STATUS, "Replace", true, 4},
    {"access_stream", OPEN_ACCESS, "stream", true, 3},
    {"access_bad", OPEN_ACCESS, "RANDOM", false, 164},
    {"action_write", OPEN_ACTION, "write", true, 2},
    {"action_bad", OPEN_ACTION, "READ_WRITE", false, 168},
    {"asynchronous_bad", OPEN_ASYNCHRONOUS, "MAYBE", false, 225},
    {"blank_zero", OPEN_BLANK, "ZERO", true, 1},
    {"blank_bad", OPEN_BLANK, "ONE", false, 166},
    {"convert_big_ieee", OPEN_CONVERT, "BIG_IEEE", true, 3},
    {"convert_vaxg", OPEN_CONVERT, "VAXG", true, -1},
    {"convert_bad", OPEN_CONVERT, "MIDDLE_ENDIAN", false, 236},
    {"decimal_comma", OPEN_DECIMAL, "COMMA", true, 44},
    {"decimal_bad", OPEN_DECIMAL, "DOT", false, 222},
    {"delim_quote", OPEN_DELIM, "QUOTE", true, 34},
    {"delim_bad", OPEN_DELIM, "DOUBLE", false, 169},
    {"encoding_utf32", OPEN_ENCODING, "UTF-32", true, 9},
    {"encoding_bad", OPEN_ENCODING, "EBCDIC", false, 226},
    {"form_bad", OPEN_FORM, "BINARY", false, 165},
    {"pad_no", OPEN_PAD, "no", true, 0},
    {"pad_bad", OPEN_PAD, "MAYBE", false, 170},
    {"position_append", OPEN_POSITION, "APPEND", true, 6},
    {"position_bad", OPEN_POSITION, "END", false, 167},
    {"round_compatible", OPEN_ROUND, "COMPATIBLE", true, 5},
    {"round_bad", OPEN_ROUND, "HALF_UP", false, 223},
    {"sign_suppress", OPEN_SIGN, "SUPPRESS", true, 1},
    {"sign_bad", OPEN_SIGN, "MINUS", false, 224},
    {"default_convert_little", OPEN_DEFAULT_CONVERT, "LITTLE_ENDIAN", true, 2},
};

void PrintTo(const keyword_case &c, std::ostream *os) { *os << c.name; }

class Keywords : public ::testing::TestWithParam<keyword_case> {};

TEST_P(Keywords, LookUp) {
    const keyword_case &c = GetParam();
    int32_t code = 12345;
    EXPECT_EQ(look_up_keyword(open_keyword_table(c.index), c.value, static_cast<int64_t>(std::strlen(c.value)), code),
              c.valid);
    EXPECT_EQ(code, c.code);
}

INSTANTIATE_TEST_SUITE_P(Open, Keywords, ::testing::ValuesIn(keyword_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(KeywordTables, AbsentSpecifiersTakeTheFirstEntry) {
    const int32_t defaults[OPEN_SPEC_COUNT] = {1, 3, 0, 0, 0, 46, 0, 0, 0, 1, 3, 0, 2, 0, 0};
    for (int i = 0; i < OPEN_SPEC_COUNT; ++i) {
        int32_t code = -7;
        EXPECT_TRUE(look_up_keyword(open_keyword_table(i), nullptr, 0, code));
        EXPECT_EQ(code, defaults[i]) << "specifier " << i;
    }
}

TEST_F(Open, AnInvalidValueIsTheStatementsCondition) {
    const open_result r = open_unit(10, "a.txt", specs{{OPEN_STATUS, " OLD"}});
    EXPECT_EQ(r.code, 163);
    EXPECT_EQ(r.iomsg, "Invalid value for STATUS= specifier");
    EXPECT_FALSE(file_exists("a.txt"));
}

// ---- The record of a new connection ----------------------------------------------

TEST_F(Open, ANewConnectionFillsTheRecord) {
    ASSERT_EQ(open_unit(5, "data.txt", specs{{OPEN_BLANK, "ZERO"}, {OPEN_DECIMAL, "COMMA"}, {OPEN_PAD, "NO"},
                                             {OPEN_SIGN, "PLUS"}, {OPEN_ROUND, "UP"}, {OPEN_DELIM, "QUOTE"}})
                  .code,
              0);
    const unit_record *u = record_of(5);
    EXPECT_NE(u->stream, nullptr);
    EXPECT_EQ(u->unit, 5) << "every unit carries its number";
    EXPECT_EQ(u->recl, 65536);
    EXPECT_EQ(u->access, 1);
    EXPECT_EQ(u->action, 3);
    EXPECT_EQ(u->position, 3);
    EXPECT_EQ(u->form, 0);
    EXPECT_EQ(u->status, 0);
    EXPECT_EQ(u->blank, 1);
    EXPECT_EQ(u->decimal, ',');
    EXPECT_EQ(u->sign, 0);
    EXPECT_EQ(u->round, 1);
    EXPECT_EQ(u->delim, '"');
    EXPECT_EQ(u->record_end, -1);
    EXPECT_EQ(u->pending_len, -1);
    EXPECT_EQ(u->flags & KORVO_UNIT_PAD, 0);
    EXPECT_NE(u->flags & KORVO_UNIT_CONNECTED_ONCE, 0);
    EXPECT_NE(u->flags & KORVO_UNIT_TRUNCATE, 0) << "a regular file";
    EXPECT_NE(u->flags2 & KORVO_UNIT2_BOM_CHECK, 0);
    EXPECT_STREQ(u->name, "data.txt");
    ASSERT_EQ(u->wide_name_len, 8);
    EXPECT_EQ(u->wide_name[0], uint32_t{'d'});
    EXPECT_EQ(u->wide_name[8], 0u);
    EXPECT_TRUE(file_exists("data.txt")) << "UNKNOWN creates the file";
}

TEST_F(Open, FormFollowsTheAccessWhenAbsent) {
    const int64_t recl = 80;
    ASSERT_EQ(open_unit(11, "d.bin", specs{{OPEN_ACCESS, "DIRECT"}}, &recl).code, 0);
    EXPECT_EQ(record_of(11)->form, 1);
    EXPECT_EQ(record_of(11)->stream, nullptr) << "direct unformatted files go by descriptor";
    EXPECT_GT(record_of(11)->fd, 0);
    EXPECT_EQ(record_of(11)->flags2 & KORVO_UNIT2_BOM_CHECK, 0);
    ASSERT_EQ(open_unit(12, "s.bin", specs{{OPEN_ACCESS, "STREAM"}}).code, 0);
    EXPECT_EQ(record_of(12)->form, 1);
    EXPECT_NE(record_of(12)->stream, nullptr);
}

struct refusal_case {
    const char *name;
    specs given;
    bool with_file;
    int64_t recl;  // 0: no RECL=
    int32_t code;
    const char *iomsg;
};

const refusal_case refusal_cases[] = {
    {"direct_without_recl", specs{{OPEN_ACCESS, "DIRECT"}}, true, 0, 171, nullptr},
    {"stream_with_recl", specs{{OPEN_ACCESS, "STREAM"}}, true, 10, 218, nullptr},
    {"recl_zero", specs{}, true, -1, 213, nullptr},
    {"direct_with_position", specs{{OPEN_ACCESS, "DIRECT"}, {OPEN_POSITION, "REWIND"}}, true, 10, 216, nullptr},
    {"delim_unformatted", specs{{OPEN_FORM, "UNFORMATTED"}, {OPEN_DELIM, "QUOTE"}}, true, 0, 231, nullptr},
    {"convert_formatted", specs{{OPEN_CONVERT, "NATIVE"}}, true, 0, 237, nullptr},
    {"convert_unsupported", specs{{OPEN_FORM, "UNFORMATTED"}, {OPEN_CONVERT, "IBM"}}, true, 0, 238, nullptr},
    {"new_without_file", specs{{OPEN_STATUS, "NEW"}}, false, 0, 212, nullptr},
    {"scratch_with_file", specs{{OPEN_STATUS, "SCRATCH"}}, true, 0, 156, nullptr},
    {"old_without_file", specs{{OPEN_STATUS, "OLD"}}, false, 0, 155, "Unit 20 is not connected on OPEN with STATUS='OLD' and no FILE= specifier"},
    {"old_missing_file", specs{{OPEN_STATUS, "OLD"}}, true, 0, 175, nullptr},
};

void PrintTo(const refusal_case &c, std::ostream *os) { *os << c.name; }

class Refusals : public Open, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(Refusals, RaiseTheirCode) {
    const refusal_case &c = GetParam();
    const int64_t recl = c.recl < 0 ? 0 : c.recl;
    const open_result r = open_unit(20, c.with_file ? "x.dat" : nullptr, c.given, c.recl != 0 ? &recl : nullptr);
    EXPECT_EQ(r.code, c.code);
    if (c.iomsg != nullptr) {
        EXPECT_EQ(r.iomsg, c.iomsg);
    }
    EXPECT_FALSE(is_connected(record_of(20)));
    EXPECT_FALSE(file_exists("x.dat"));
}

INSTANTIATE_TEST_SUITE_P(Open, Refusals, ::testing::ValuesIn(refusal_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Re-OPEN of a connected unit -----------------------------------------------------

TEST_F(Open, AReOpenChangesOnlyTheChangeableModes) {
    ASSERT_EQ(open_unit(10, "a.txt", specs{{OPEN_ENCODING, "UTF-8"}}).code, 0);
    FILE *stream = record_of(10)->stream;
    EXPECT_EQ(open_unit(10, "a.txt", specs{{OPEN_FORM, "UNFORMATTED"}}).code, 159);
    EXPECT_EQ(open_unit(10, "a.txt  ", specs{{OPEN_STATUS, "NEW"}}).code, 157);
    EXPECT_EQ(open_unit(10, nullptr, specs{{OPEN_ACCESS, "STREAM"}}).code, 158);
    EXPECT_EQ(open_unit(10, nullptr, specs{{OPEN_ACTION, "READ"}}).code, 161);
    const int64_t recl = 10;
    EXPECT_EQ(open_unit(10, nullptr, specs{}, &recl).code, 160);
    EXPECT_EQ(open_unit(10, nullptr, specs{{OPEN_ASYNCHRONOUS, "YES"}}).code, 230);
    EXPECT_EQ(open_unit(10, nullptr, specs{{OPEN_POSITION, "APPEND"}}).code, 162);
    ASSERT_EQ(open_unit(10, "a.txt", specs{{OPEN_BLANK, "ZERO"}, {OPEN_POSITION, "REWIND"}}).code, 0);
    const unit_record *u = record_of(10);
    EXPECT_EQ(u->stream, stream) << "the same connection";
    EXPECT_EQ(u->blank, 1);
    EXPECT_EQ(u->encoding, 5) << "without ENCODING= the encoding stays";
    ASSERT_EQ(open_unit(10, nullptr, specs{{OPEN_ENCODING, "DEFAULT"}, {OPEN_PAD, "NO"}}).code, 0);
    EXPECT_EQ(u->encoding, 0);
    EXPECT_EQ(u->flags & KORVO_UNIT_PAD, 0);
}

TEST_F(Open, AReOpenWithAnotherFileClosesTheOldOne) {
    ASSERT_EQ(open_unit(10, nullptr, specs{{OPEN_STATUS, "SCRATCH"}}).code, 0);
    const std::string scratch = record_of(10)->name;
    EXPECT_TRUE(file_exists(scratch));
    ASSERT_EQ(open_unit(10, "b.txt").code, 0);
    EXPECT_FALSE(file_exists(scratch)) << "the scratch file went with its connection";
    EXPECT_STREQ(record_of(10)->name, "b.txt");
}

// ---- NEWUNIT -----------------------------------------------------------------------------

TEST_F(Open, NewunitStoresTheNumberWithTheVariablesWidth) {
    int64_t wide = 0x5555555555555555;
    specs s;
    ASSERT_EQ(__TAVf2003_openf4("t.f90", 3, 0, &wide, 14, "n.txt", 5, s.get(), nullptr, nullptr, 0, kHandleAll), 0);
    EXPECT_EQ(wide, -2134114304);
    int16_t narrow = 0;
    ASSERT_EQ(__TAVf2003_openf4("t.f90", 3, 0, &narrow, 2, "m.txt", 5, s.get(), nullptr, nullptr, 0, kHandleAll), 0);
    EXPECT_EQ(narrow, -32768);
    EXPECT_EQ(record_of(-32768)->unit, -32768);
}

TEST_F(Open, ANewunitWithoutAFileIsRefusedAndFreed) {
    int32_t n = 0;
    char iomsg[100];
    specs s;
    EXPECT_EQ(__TAVf2003_openf4("t.f90", 3, 0, &n, 0, nullptr, 0, s.get(), nullptr, iomsg, sizeof iomsg, kHandleAll),
              241);
    EXPECT_EQ(n, 0) << "nothing stored";
    EXPECT_EQ(__TAVf2003_find_unit(-2134114240), nullptr) << "the number is free again";
    specs scratch{{OPEN_STATUS, "SCRATCH"}};
    ASSERT_EQ(__TAVf2003_openf4("t.f90", 3, 0, &n, 0, nullptr, 0, scratch.get(), nullptr, nullptr, 0, kHandleAll), 0);
    EXPECT_EQ(n, 0) << "a variable of another kind receives nothing";
    EXPECT_NE(__TAVf2003_find_unit(-2134114240), nullptr) << "the lowest number again";
}

TEST_F(Open, ANewunitUnitCanBeOpenedAgain) {
    int32_t n = 0;
    specs s;
    ASSERT_EQ(__TAVf2003_openf4("t.f90", 3, 0, &n, 3, "one.txt", 7, s.get(), nullptr, nullptr, 0, kHandleAll), 0);
    EXPECT_EQ(open_unit(n, nullptr, specs{{OPEN_BLANK, "ZERO"}}).code, 0);
    EXPECT_EQ(record_of(n)->blank, 1);
    ASSERT_EQ(open_unit(n, "two.txt").code, 0);
    EXPECT_STREQ(record_of(n)->name, "two.txt");
    EXPECT_EQ(fixed_unit_map, 1u) << "the number stays taken";
    EXPECT_EQ(__TAVf2003_newunit(3), n + 1);
    EXPECT_EQ(close_unit(n).code, 0);
    EXPECT_EQ(fixed_unit_map, 2u) << "CLOSE frees it";
    EXPECT_EQ(open_unit(n, "three.txt").code, 147) << "a free NEWUNIT number names no unit";
}

TEST_F(Open, UnitNumbersOutOfRange) {
    EXPECT_EQ(open_unit(-3, "a").code, 147);
    const open_result r = open_unit(2147483648LL, "a");
    EXPECT_EQ(r.code, 147);
    EXPECT_EQ(r.iomsg, "Unit number 2147483648 out of range");
}

// ---- CONVERT from the environment ------------------------------------------------------

struct convert_case {
    const char *name;
    const char *value;
    int32_t code;     // the OPEN's result
    int32_t convert;  // the code recorded
};

void PrintTo(const convert_case &c, std::ostream *os) { *os << c.name; }

class EnvironmentConvert : public Open, public ::testing::WithParamInterface<convert_case> {};

TEST_P(EnvironmentConvert, OverridesConvertEquals) {
    const convert_case &c = GetParam();
    scoped_env env("FORT_CONVERT12", c.value);
    const open_result r =
        open_unit(12, "u.bin", specs{{OPEN_FORM, "UNFORMATTED"}, {OPEN_CONVERT, "LITTLE_ENDIAN"}});
    EXPECT_EQ(r.code, c.code);
    if (c.code == 0) {
        EXPECT_EQ(record_of(12)->convert, c.convert);
    }
}

const convert_case convert_cases[] = {
    {"big_endian", "BIG_ENDIAN", 0, 3},
    {"unset", nullptr, 0, 2},
    {"vaxd", "VAXD", 238, 0},
    {"no_such_word", "MIXED", 236, 0},
};

INSTANTIATE_TEST_SUITE_P(Open, EnvironmentConvert, ::testing::ValuesIn(convert_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Open, TheDefaultConversionAppliesOnlyWithoutConvertEquals) {
    ASSERT_EQ(open_unit(13, "v.bin", specs{{OPEN_FORM, "UNFORMATTED"}, {OPEN_DEFAULT_CONVERT, "BIG_ENDIAN"}}).code, 0);
    EXPECT_EQ(record_of(13)->convert, 3);
}

// ---- Scratch files -----------------------------------------------------------------------

TEST_F(Open, ScratchFilesGoWhereTmpdirSays) {
    const std::string here = dir.path();
    scoped_env env("TMPDIR", here.c_str());
    ASSERT_EQ(open_unit(14, nullptr, specs{{OPEN_STATUS, "SCRATCH"}}).code, 0);
    const std::string name = record_of(14)->name;
    ASSERT_EQ(name.size(), here.size() + std::string("/unit_14.XXXXXX").size());
    EXPECT_EQ(name.substr(0, here.size() + 9), here + "/unit_14.");
    EXPECT_EQ(record_of(14)->status, 3);
    EXPECT_TRUE(file_exists(name));
    EXPECT_EQ(close_unit(14).code, 0);
    EXPECT_FALSE(file_exists(name)) << "CLOSE deletes a scratch file";
}

struct tmpdir_case {
    const char *name;
    std::string value;
};

void PrintTo(const tmpdir_case &c, std::ostream *os) { *os << c.name; }

class ScratchFallback : public Open, public ::testing::WithParamInterface<tmpdir_case> {};

TEST_P(ScratchFallback, UsesTmp) {
    scoped_env env("TMPDIR", GetParam().value.c_str());
    ASSERT_EQ(open_unit(15, nullptr, specs{{OPEN_STATUS, "SCRATCH"}}).code, 0);
    const std::string name = record_of(15)->name;
    EXPECT_EQ(name.substr(0, 13), "/tmp/unit_15.");
    EXPECT_EQ(name.size(), 19u);
    EXPECT_EQ(close_unit(15).code, 0);
    EXPECT_FALSE(file_exists(name));
}

const tmpdir_case tmpdir_cases[] = {
    {"empty", ""},
    // 1009 characters, the slash, "unit_15." and six: one past a file name.
    {"template_too_long", "/" + std::string(1008, 'd')},
};

INSTANTIATE_TEST_SUITE_P(Open, ScratchFallback, ::testing::ValuesIn(tmpdir_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Open, KeepingAScratchFileIsRefused) {
    ASSERT_EQ(open_unit(16, nullptr, specs{{OPEN_STATUS, "SCRATCH"}}).code, 0);
    const std::string name = record_of(16)->name;
    const open_result r = close_unit(16, "KEEP");
    EXPECT_EQ(r.code, 172);
    EXPECT_EQ(r.iomsg, "STATUS='KEEP' is invalid for a SCRATCH file");
    EXPECT_TRUE(is_connected(record_of(16))) << "still connected";
    korvo::io::shutdown_units();
    EXPECT_FALSE(file_exists(name)) << "the shutdown deletes it";
}

// ---- File names ----------------------------------------------------------------------------

// A path of `length` characters made of directories of at most 200.
std::string long_path(size_t length) {
    std::string path;
    while (length - path.size() > 201) {
        path += std::string(200, 'p');
        mkdir(path.c_str(), 0755);
        path += '/';
    }
    path += std::string(length - path.size(), 'f');
    return path;
}

TEST_F(Open, NamesOf1023CharactersAreTheLongest) {
    const std::string longest = long_path(1023);
    ASSERT_EQ(open_unit(17, longest.c_str()).code, 0);
    EXPECT_TRUE(file_exists(longest));
    const std::string too_long = longest + "g";
    const open_result r = open_unit(18, too_long.c_str());
    EXPECT_EQ(r.code, 174);
    EXPECT_EQ(r.iomsg, "File name too long");
}

TEST_F(Open, ANulInsideTheNameIsRefused) {
    specs s;
    char iomsg[100];
    EXPECT_EQ(__TAVf2003_openf4("t.f90", 3, 19, nullptr, 0, "ab\0cd", 5, s.get(), nullptr, iomsg, sizeof iomsg,
                                kHandleAll),
              EINVAL);
    EXPECT_FALSE(file_exists("ab"));
}

struct utf8_case {
    const char *name;
    std::string bytes;
    std::vector<uint32_t> points;
};

const utf8_case utf8_cases[] = {
    {"ascii", "abc", {'a', 'b', 'c'}},
    {"two_three_four_bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0xE9, 0x20AC, 0x1F600}},
    {"latin1_byte_at_the_end", "caf\xE9", {'c', 'a', 'f', 0xFFFD}},
    {"shift_jis_pair", "\x83\x65x", {0xFFFD, 'e', 'x'}},
    {"cut_sequence", "\xE2\x82", {0xFFFD}},
    {"lead_then_ascii", "\xC3z", {0xFFFD, 'z'}},
    {"stray_continuation", "\x80z", {0xFFFD, 'z'}},
    {"lead_f8", "\xF8\x88\x80\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    {"overlong", "\xC0\xAF", {0xFFFD, 0xFFFD}},
    {"surrogate", "\xED\xA0\x80", {0xFFFD}},
    {"empty", "", {}},
};

void PrintTo(const utf8_case &c, std::ostream *os) { *os << c.name; }

class Utf8Names : public ::testing::TestWithParam<utf8_case> {};

TEST_P(Utf8Names, Decode) {
    const utf8_case &c = GetParam();
    std::vector<uint32_t> out(c.bytes.size() + 2, 0xAAAAAAAAu);
    const int64_t n = decode_utf8(c.bytes.data(), static_cast<int64_t>(c.bytes.size()), out.data());
    ASSERT_EQ(n, static_cast<int64_t>(c.points.size()));
    for (size_t i = 0; i < c.points.size(); ++i) EXPECT_EQ(out[i], c.points[i]) << i;
    EXPECT_EQ(out[n], 0u) << "terminated";
    EXPECT_EQ(out[n + 1], 0xAAAAAAAAu) << "nothing written past the terminator";
}

INSTANTIATE_TEST_SUITE_P(Open, Utf8Names, ::testing::ValuesIn(utf8_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Open, AConnectionKeepsTheDecodedName) {
    ASSERT_EQ(open_unit(21, "caf\xE9").code, 0);
    const unit_record *u = record_of(21);
    EXPECT_EQ(u->wide_name_len, 4);
    EXPECT_EQ(u->wide_name[3], 0xFFFDu);
}

// ---- Files that refuse ------------------------------------------------------------------------

TEST_F(Open, ADirectoryIsRefusedWithItsSystemError) {
    mkdir("sub", 0755);
    const open_result r = open_unit(22, "sub");
    EXPECT_EQ(r.code, EISDIR);
    EXPECT_EQ(r.iomsg, "I/O error on unit 22" + system_text(EISDIR));
}

TEST_F(Open, AMissingDirectory) {
    const open_result r = open_unit(23, "no/such/dir/f.txt");
    EXPECT_EQ(r.code, ENOENT);
    EXPECT_EQ(r.iomsg, "I/O error on unit 23" + system_text(ENOENT));
}

TEST_F(Open, NewIsRefusedForAnExistingFileAndADanglingLink) {
    write_file("there.txt", "old\n");
    EXPECT_EQ(open_unit(24, "there.txt", specs{{OPEN_STATUS, "NEW"}}).code, 176);
    ASSERT_EQ(symlink("target.txt", "link.txt"), 0);
    const open_result r = open_unit(24, "link.txt", specs{{OPEN_STATUS, "NEW"}});
    EXPECT_EQ(r.code, 176);
    EXPECT_EQ(r.iomsg, "NEW file already exists");
    EXPECT_FALSE(file_exists("target.txt")) << "the link was not followed";
    EXPECT_EQ(read_file("there.txt"), "old\n");
    ASSERT_EQ(open_unit(24, "fresh.txt", specs{{OPEN_STATUS, "NEW"}}).code, 0);
    EXPECT_EQ(record_of(24)->status, 1) << "NEW is recorded as OLD once open";
}

TEST_F(Open, ReplaceTruncatesInPlace) {
    write_file("r.txt", "old contents\n");
    ASSERT_EQ(symlink("r.txt", "r.link"), 0);
    ASSERT_EQ(open_unit(25, "r.link", specs{{OPEN_STATUS, "REPLACE"}}).code, 0);
    EXPECT_EQ(read_file("r.txt"), "");
    struct stat st;
    ASSERT_EQ(lstat("r.link", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    ASSERT_EQ(open_unit(26, "fifo", specs{{OPEN_STATUS, "REPLACE"}}).code, 0);
    ASSERT_EQ(lstat("fifo", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "a FIFO stays a FIFO";
    EXPECT_EQ(record_of(26)->flags & KORVO_UNIT_TRUNCATE, 0) << "a FIFO cannot be cut";
}

TEST_F(Open, ReplaceOfDevNullLeavesTheDevice) {
    ASSERT_EQ(open_unit(27, "/dev/null", specs{{OPEN_STATUS, "REPLACE"}}).code, 0);
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_NE(record_of(27)->flags & KORVO_UNIT_TRUNCATE, 0) << "a character device that is no terminal";
    EXPECT_EQ(close_unit(27).code, 0);
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(Open, OneFileIsConnectedToOneUnit) {
    ASSERT_EQ(open_unit(28, "shared.txt").code, 0);
    const open_result r = open_unit(29, "./shared.txt");
    EXPECT_EQ(r.code, EBUSY);
    EXPECT_EQ(r.iomsg, "I/O error on unit 29" + system_text(EBUSY));
    EXPECT_FALSE(is_connected(record_of(29)));
    EXPECT_EQ(close_unit(28).code, 0);
    EXPECT_EQ(open_unit(29, "./shared.txt").code, 0) << "free again after CLOSE";
}

// Checks in an unprivileged child: each returns its number when it fails.
TEST_F(Open, AReadOnlyFileIsConnectedForReading) {
    write_file("ro.txt", "data\n");
    chmod("ro.txt", 0444);
    const int failed = in_unprivileged_child(dir.path(), [] {
        if (open_unit(30, "ro.txt").code != 0) return 1;
        const unit_record *u = record_of(30);
        if (u->action != 1 || (u->flags2 & KORVO_UNIT2_READ_ONLY) == 0) return 2;
        if (close_unit(30).code != 0) return 5;
        const open_result r = open_unit(31, "ro.txt", specs{{OPEN_ACTION, "READWRITE"}});
        if (r.code != EACCES || r.iomsg != "I/O error on unit 31" + system_text(EACCES)) return 3;
        if (open_unit(32, "ro.txt", specs{{OPEN_ACTION, "WRITE"}}).code != EACCES) return 4;
        return 0;
    });
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(read_file("ro.txt"), "data\n");
}

TEST_F(Open, AWriteOnlyFileKeepsItsContents) {
    write_file("wo.txt", "keep me\n");
    chmod("wo.txt", 0222);
    const int failed = in_unprivileged_child(dir.path(), [] {
        if (open_unit(33, "wo.txt").code != 0) return 1;
        const unit_record *u = record_of(33);
        if (u->action != 2 || (u->flags2 & KORVO_UNIT2_WRITE_ONLY) == 0) return 2;
        if (u->position != 6) return 3;  // ASIS becomes APPEND
        if (close_unit(33).code != 0) return 4;
        return 0;
    });
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(read_file("wo.txt"), "keep me\n");
}

TEST_F(Open, ADirectoryWithoutWritePermission) {
    mkdir("locked", 0755);
    write_file("locked/old.txt", "precious\n");
    chmod("locked/old.txt", 0444);
    const int failed = in_unprivileged_child(dir.path(), [] {
        const open_result created = open_unit(34, "locked/new.txt");
        if (created.code != EACCES) return 1;
        // A read-only file that cannot be removed: REPLACE fails and keeps it.
        if (open_unit(35, "locked/old.txt", specs{{OPEN_STATUS, "REPLACE"}}).code != EACCES) return 2;
        return 0;
    });
    if (chown("locked", 0, 0) != 0 || chown("locked/old.txt", 0, 0) != 0) ADD_FAILURE();
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(file_exists("locked/new.txt"));
    EXPECT_EQ(read_file("locked/old.txt"), "precious\n");
}

TEST_F(Open, ReplaceOfAReadOnlyFileInAWritableDirectory) {
    write_file("old.txt", "precious\n");
    chmod("old.txt", 0444);
    const int failed = in_unprivileged_child(dir.path(), [] {
        if (chown("old.txt", 65534, 65534) == 0) return 9;  // cannot happen without privilege
        return open_unit(36, "old.txt", specs{{OPEN_STATUS, "REPLACE"}}).code == 0 ? 0 : 1;
    });
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(read_file("old.txt"), "") << "removed and created afresh";
}

TEST_F(Open, ReadingOnlyCreatesNothing) {
    const open_result r = open_unit(38, "absent.txt", specs{{OPEN_ACTION, "READ"}});
    EXPECT_EQ(r.code, ENOENT);
    EXPECT_FALSE(file_exists("absent.txt"));
}

TEST_F(Open, AppendPositionsAtTheEnd) {
    write_file("log.txt", "first\n");
    ASSERT_EQ(open_unit(37, "log.txt", specs{{OPEN_POSITION, "APPEND"}}).code, 0);
    const unit_record *u = record_of(37);
    EXPECT_EQ(u->position, 6);
    EXPECT_EQ(ftello(u->stream), 6);
    EXPECT_EQ(u->flags2 & KORVO_UNIT2_BOM_CHECK, 0);
}

TEST_F(OpenDeathTest, AMalformedSpecifierBlockIsAnInternalError) {
    specs s;
    s.block.version = 52;
    EXPECT_DEATH(
        __TAVf2003_openf4("t.f90", 3, 10, nullptr, 0, "a", 1, s.get(), nullptr, nullptr, 0, kHandleAll),
        exactly("Runtime Error: Incompatible version of OPEN specifiers.\nProgram terminated by fatal error\n"));
}

TEST_F(OpenDeathTest, AnUnhandledFailureNamesTheUnit) {
    mkdir("sub", 0755);
    specs s;
    EXPECT_DEATH(__TAVf2003_openf4("t.f90", 3, 40, nullptr, 0, "sub", 3, s.get(), nullptr, nullptr, 0, 0),
                 exactly("Runtime Error: t.f90, line 3: I/O error on unit 40" + system_text(EISDIR) +
                         "\nProgram terminated by fatal I/O error\n"));
}

}  // namespace

namespace {

using namespace korvo::test;

TEST(OpenDescriptors, DescriptorZeroIsARealDescriptor) {
    // Standard input closed: the next descriptor the system gives is 0.
    EXPECT_EXIT(
        {
            bool kept = false;
            {
                temp_dir dir;
                close(STDIN_FILENO);
                const int64_t recl = 8;
                const bool opened = open_unit(10, "d.bin", specs{{OPEN_ACCESS, "DIRECT"}}, &recl).code == 0;
                const unit_record *u = record_of(10);
                kept = opened && u->fd > 0 && fcntl(u->fd, F_GETFD) != -1 && is_connected(u);
            }
            _exit(kept ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
