// Sequential formatted READ on units: records of fixture files (with another
// compiler as the oracle where the rules agree), byte-order marks, long
// records, nonadvancing input, SIZE=, POS=, child statements and the
// refusals of the set-up.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "../diag/report_support.h"
#include "diag/report.h"
#include "korvo/conditions.h"
#include "korvo/diag.h"
#include "read_support.h"

namespace {

using namespace korvo::io;
using namespace korvo::test;

// Checks how sequential formatted READ finds records, by reading files of known bytes and
// comparing the records, codes and messages. Most tests go through read_record, which makes one
// whole statement; those that need part of a record, or the state between calls, drive an
// io_context directly and take characters from it. Several also look at or set fields of the
// unit's record, such as busy, position and flags, since these carry state from one statement to
// the next. The table of fixture files serves twice: against the expected records written in it,
// and against the output of another compiler's program.
class Read : public ::testing::Test {
  protected:
    void SetUp() override {
        korvo::diag::threadlock = 0;
        __TAVf2003_lineno = 0;
    }
    temp_dir dir;
};

// The second way to connect the same file. Records should split as on a sequential unit, but POS=
// is accepted and the buffer can grow.
const specs formatted_stream{{OPEN_ACCESS, "STREAM"}, {OPEN_FORM, "FORMATTED"}};

// ---- Records of fixture files ------------------------------------------------------

struct fixture_case {
    const char *name;
    std::string contents;
    std::vector<std::string> records;  // then end of file
    // RecordsAgreeWithAnotherCompiler skips the entries where this is false; Fixtures runs them
    // all.
    bool oracle;                       // another compiler reads the same records
};

void PrintTo(const fixture_case &c, std::ostream *os) { *os << c.name; }

// Contents with a NUL are built with an explicit length, since the literal alone would stop at the
// NUL. A carriage return is dropped only directly before a line feed, so "c\r" at the end of the
// file keeps it. The line of 65536 bytes is the longest that fits the default buffer; one byte
// more is tested under long records.
const fixture_case fixture_cases[] = {
    {"empty_file", "", {}, true},
    {"one_line", "abc\n", {"abc"}, true},
    {"no_final_line_feed", "abc\ndef", {"abc", "def"}, true},
    {"empty_lines", "x\n\ny\n\n", {"x", "", "y", ""}, true},
    {"carriage_return_line_feed", "ab\r\ncd\r\n", {"ab", "cd"}, true},
    {"carriage_return_inside_a_line", "a\rb\nc\r", {"a\rb", "c\r"}, false},
    {"lone_carriage_return_at_the_end", "ab\r", {"ab\r"}, false},
    {"nul_bytes", std::string("a\0b\n", 4), {std::string("a\0b", 3)}, true},
    {"line_of_exactly_65536", std::string(65536, 'q') + "\nz\n", {std::string(65536, 'q'), "z"}, true},
    {"utf8_mark", "\xEF\xBB\xBFhi\n", {"hi"}, false},
    {"mark_cut_by_the_end", "\xEF\xBB", {"\xEF\xBB"}, true},
    {"utf16_mark_in_a_default_file", "\xFE\xFFx\n", {"\xFE\xFFx"}, true},
    {"mark_like_bytes_after_the_start", "ab\xEF\xBB\xBF\n", {"ab\xEF\xBB\xBF"}, true},
};

// Read has no parameter of its own, so the interface is added here, and the plain TEST_F tests can
// go on using Read.
class Fixtures : public Read, public ::testing::WithParamInterface<fixture_case> {};

TEST_P(Fixtures, ReadAsRecords) {
    const fixture_case &c = GetParam();
    write_file("f.txt", c.contents);
    // The first round connects with no specifiers, the second as a formatted stream; both must
    // give the same records.
    for (const specs *s : {new specs, new specs(formatted_stream)}) {
        ASSERT_EQ(open_unit(10, "f.txt", *s).code, 0);
        for (const std::string &expected : c.records) {
            const read_result r = read_record(10);
            ASSERT_EQ(r.code, 0) << r.iomsg;
            EXPECT_EQ(hex(r.record), hex(expected));
        }
        const read_result end = read_record(10);
        EXPECT_EQ(end.code, -1);
        EXPECT_EQ(end.iomsg, "End of file on unit 10");
        // The unit remembers that it met the end of the file, which is why the READ below gets 210
        // and not a second -1. Closing the unit ends that state, so the next round starts afresh.
        EXPECT_EQ(record_of(10)->position, 4);
        EXPECT_EQ(read_record(10).code, 210) << "no READ after the end without positioning";
        ASSERT_EQ(close_unit(10).code, 0);
        delete s;
    }
    EXPECT_EQ(read_file("f.txt"), c.contents) << "reading changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Read, Fixtures, ::testing::ValuesIn(fixture_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// The oracle: a program of another compiler reads each fixture with
// nonadvancing input that pads (so that a last line without a line feed
// ends in end of record), and prints its records as ours are printed.
const char oracle_source[] = R"(program records
  character(len=4096) :: path
  character(len=70000) :: buf
  integer :: ios, n, i
  call get_command_argument(1, path)
  open(10, file=trim(path), status='old', access='sequential', form='formatted')
  do
    read(10, '(A70000)', advance='no', iostat=ios, size=n) buf
    if (is_iostat_end(ios)) exit
    write(*, '(A)', advance='no') 'R:'
    do i = 1, n
      write(*, '(Z2.2)', advance='no') ichar(buf(i:i))
    end do
    write(*, '(A)') ''
  end do
  write(*, '(A)') 'END'
end program
)";

// Both sides print one line per record in hexadecimal, so "abc\n" gives "R:616263" and then "END".
// The other program's buffer of 70000 characters is longer than the longest fixture line, so one
// read takes a whole record.
TEST_F(Read, RecordsAgreeWithAnotherCompiler) {
    if (std::system("command -v gfortran >/dev/null 2>&1") != 0) GTEST_SKIP() << "gfortran is not installed";
    write_file("oracle.f90", oracle_source);
    ASSERT_EQ(std::system("gfortran -o oracle oracle.f90 >/dev/null 2>&1"), 0);
    int compared = 0;
    for (const fixture_case &c : fixture_cases) {
        if (!c.oracle) continue;
        write_file("f.txt", c.contents);
        ASSERT_EQ(std::system("./oracle f.txt > theirs.txt"), 0) << c.name;
        std::string ours;
        ASSERT_EQ(open_unit(10, "f.txt").code, 0);
        // The loop ends at any nonzero code, so an error in the middle leaves our text short and
        // shows up as a difference.
        for (read_result r = read_record(10); r.code == 0; r = read_record(10)) ours += "R:" + hex(r.record) + "\n";
        ours += "END\n";
        ASSERT_EQ(close_unit(10).code, 0);
        EXPECT_EQ(ours, read_file("theirs.txt")) << c.name;
        ++compared;
    }
    // Fails if the table no longer has an entry to compare, as the loop would then pass without
    // testing anything.
    EXPECT_GT(compared, 0);
}

// ---- Long records ----------------------------------------------------------------------

TEST_F(Read, ALineLongerThanTheBufferIsRefusedAndItsRestIsTheNextRecord) {
    std::string line(65536, 'a');
    line += "bcd";
    write_file("long.txt", line + "\nnext\n");
    ASSERT_EQ(open_unit(11, "long.txt").code, 0);
    // The line has 65536 + 3 bytes. The refused READ uses up the first 65536, so the next one
    // starts at "bcd" and runs to the line feed.
    const read_result r = read_record(11);
    EXPECT_EQ(r.code, 104);
    EXPECT_EQ(r.iomsg, "Record too long for input buffer");
    EXPECT_EQ(read_record(11).record, "bcd") << "from the line's 65537th byte";
    EXPECT_EQ(read_record(11).record, "next");
}

TEST_F(Read, AStreamBufferGrows) {
    const std::string line(65537, 'x');
    write_file("long.txt", line + "\nend\n");
    ASSERT_EQ(open_unit(12, "long.txt", formatted_stream).code, 0);
    EXPECT_EQ(read_record(12).record, line);
    // One byte over 65536 doubles the length to 2 * 65536 = 131072, where the sequential unit in
    // the test above refuses the record.
    EXPECT_EQ(record_of(12)->recl, 131072);
    EXPECT_EQ(read_record(12).record, "end");
    EXPECT_EQ(close_unit(12).code, 0);
}

// With a record length of 3, "abc" fills the buffer and the carriage return after it can be judged
// only by the byte that follows. Here that is "d", so the carriage return is data, does not fit
// and must stay for the next READ. In the last line a line feed follows, so it belongs to the end
// of the record and takes no room.
TEST_F(Read, ACarriageReturnThatDoesNotFitComesBack) {
    const int64_t recl = 3;
    write_file("cr.txt", "abc\rd\nabc\r\n");
    ASSERT_EQ(open_unit(13, "cr.txt", specs{}, &recl).code, 0);
    EXPECT_EQ(read_record(13).code, 104);
    EXPECT_EQ(hex(read_record(13).record), hex("\rd")) << "the carriage return and what followed it";
    EXPECT_EQ(read_record(13).record, "abc") << "a full record ended by CR LF fits";
    EXPECT_EQ(read_record(13).code, -1);
}

// ---- Byte-order marks ---------------------------------------------------------------------

struct mark_case {
    const char *name;
    const char *encoding;  // null: no ENCODING=
    std::string contents;
    int32_t code;
    std::string first;        // the first record's bytes when the READ succeeds
    // Compared after refused READs too. A default file goes to 5, the same value as an ENCODING=
    // of UTF-8, once a UTF-8 mark is found; with other contents it stays 0.
    int32_t encoding_after;   // the unit's encoding afterwards
};

void PrintTo(const mark_case &c, std::ostream *os) { *os << c.name; }

// FF FE starts both the UTF-16 and the UTF-32 little-endian mark, so the two bytes after it
// decide: 00 00 makes it UTF-32 and fails on a UTF-16 unit, while "A\0" passes there. An accepted
// UTF-8 mark is removed, but the UTF-16 and UTF-32 marks stay in the record. Literals such as
// "\xFF\xFE" "A" are split because the A would otherwise be read as part of the hexadecimal
// escape.
const mark_case mark_cases[] = {
    {"utf8_mark_default", nullptr, "\xEF\xBB\xBFhi\n", 0, "hi", 5},
    {"utf8_mark_utf8", "UTF-8", "\xEF\xBB\xBFhi\n", 0, "hi", 5},
    {"utf8_mark_utf16", "UTF-16", "\xEF\xBB\xBFhi\n", 239, "", 7},
    {"utf8_mark_utf32", "UTF-32", "\xEF\xBB\xBFhi\n", 239, "", 9},
    {"ascii_files_are_not_checked", "ASCII", "\xEF\xBB\xBFhi\n", 0, "\xEF\xBB\xBFhi", 1},
    {"fe_ff_default", nullptr, "\xFE\xFFx\n", 0, "\xFE\xFFx", 0},
    {"fe_ff_utf8", "UTF-8", "\xFE\xFFx\n", 239, "", 5},
    {"fe_ff_utf16", "UTF-16", "\xFE\xFFx\n", 239, "", 7},
    {"ff_fe_0000_default", nullptr, std::string("\xFF\xFE\0\0z\n", 6), 0, std::string("\xFF\xFE\0\0z", 5), 0},
    {"ff_fe_0000_utf8", "UTF-8", std::string("\xFF\xFE\0\0z\n", 6), 239, "", 5},
    {"ff_fe_0000_utf16", "UTF-16", std::string("\xFF\xFE\0\0z\n", 6), 239, "", 7},
    {"ff_fe_0000_utf32", "UTF-32", std::string("\xFF\xFE\0\0", 4) + std::string("A\0\0\0", 4), 0,
     std::string("\xFF\xFE\0\0", 4) + std::string("A\0\0\0", 4), 9},
    {"ff_fe_text_utf16", "UTF-16", std::string("\xFF\xFE" "A\0", 4), 0, std::string("\xFF\xFE" "A\0", 4), 7},
    {"ff_fe_text_utf8", "UTF-8", "\xFF\xFE" "A\n", 239, "", 5},
    {"ff_fe_text_utf32", "UTF-32", "\xFF\xFE" "A\n", 239, "", 9},
    {"utf32_big_endian_mark_utf8", "UTF-8", std::string("\0\0\xFE\xFF", 4), 226, "", 5},
    {"utf32_big_endian_mark_default", nullptr, std::string("\0\0\xFE\xFFq", 5), 0, std::string("\0\0\xFE\xFFq", 5), 0},
    {"mark_cut_by_the_end_utf32", "UTF-32", "\xFF\xFE", 0, "", 9},
    {"plain_text", "UTF-8", "plain\n", 0, "plain", 5},
};

class ByteOrderMarks : public Read, public ::testing::WithParamInterface<mark_case> {};

TEST_P(ByteOrderMarks, AtTheFirstRead) {
    const mark_case &c = GetParam();
    write_file("m.txt", c.contents);
    specs s;
    // A null encoding leaves the list empty, so the file is opened without ENCODING= instead of
    // with an empty value.
    if (c.encoding != nullptr) s = specs{{OPEN_ENCODING, c.encoding}};
    ASSERT_EQ(open_unit(14, "m.txt", s).code, 0);
    const read_result r = read_record(14);
    EXPECT_EQ(r.code, c.code) << r.iomsg;
    if (c.code == 0) {
        EXPECT_EQ(hex(r.record), hex(c.first));
    }
    EXPECT_EQ(record_of(14)->encoding, c.encoding_after);
    // The bit must be clear after a refusal as well, not only after a mark was accepted.
    EXPECT_EQ(record_of(14)->flags2 & KORVO_UNIT2_BOM_CHECK, 0) << "checked once";
}

INSTANTIATE_TEST_SUITE_P(Read, ByteOrderMarks, ::testing::ValuesIn(mark_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Read, TheMarkCheckLooksAtTheStartOfAStreamOnly) {
    write_file("s.txt", "\xEF\xBB\xBF" "abc\n");
    ASSERT_EQ(open_unit(15, "s.txt", formatted_stream).code, 0);
    // POS= counts from 1, so 2 starts at the second byte of the mark. That READ must not use up
    // the check: the one at POS=1 still has to find the mark and remove it.
    const int64_t second = 2;
    EXPECT_EQ(hex(read_record(15, &second).record), hex("\xBB\xBF" "abc")) << "no check in the middle";
    const int64_t first = 1;
    EXPECT_EQ(read_record(15, &first).record, "abc") << "the check at offset 0";
    EXPECT_EQ(read_file("s.txt"), "\xEF\xBB\xBF" "abc\n");
}

// A UTF-16 unit counts the record in characters of two bytes: 5 / 2 = 2, with the last byte left
// over.
TEST_F(Read, TheUtf16WidthCountsWholeCharacters) {
    write_file("w.txt", std::string("A\0B\0C", 5));
    ASSERT_EQ(open_unit(16, "w.txt", specs{{OPEN_ENCODING, "UTF-16"}}).code, 0);
    io_context ctx{};
    ASSERT_EQ(__TAVf2003_read_seq4("t.f90", 5, &ctx, 16, nullptr, nullptr, 0, kHandleAll), 0);
    EXPECT_EQ(ctx.encoding, 7);
    EXPECT_EQ(ctx.record_end, 2) << "five bytes hold two characters; the cut one is not read";
    __TAVf2003_end_read_sequential(&ctx);
}

// ---- Nonadvancing input and SIZE= -------------------------------------------------------

class Nonadvancing : public Read {
  protected:
    // The base set-up has to run first, as it resets the state the calls below rely on. PAD="NO"
    // makes running out of characters visible, and the last line has no line feed on purpose.
    void SetUp() override {
        Read::SetUp();
        write_file("n.txt", "ABCDEF\nlast");
        ASSERT_EQ(open_unit(17, "n.txt", specs{{OPEN_PAD, "NO"}}).code, 0);
    }
    // One READ of n characters; the context's modes as establishment sets them.
    int32_t read_chars(int n, bool advancing, std::string &out, int64_t *size = nullptr, uint32_t flags = kHandleAll,
                       std::string *iomsg = nullptr) {
        io_context ctx{};
        char msg[100];
        if (int32_t rc = __TAVf2003_read_seq4("t.f90", 5, &ctx, 17, nullptr, msg, sizeof msg, flags)) return rc;
        // No format is established here, so the modes are written straight into the context, after
        // the set-up call and before the first character is taken.
        ctx.advance = advancing ? 1 : 0;
        ctx.pad = 0;
        if (size != nullptr) {
            ctx.size_var = size;
            // Starting at minus the current position makes the position plus this base the count
            // for this statement alone: one that starts at 5 and stops at 6 has read one
            // character.
            ctx.size_base = -ctx.pos;
        }
        // A failing take ends the statement, so no end call follows. The message is copied only
        // here; a failed set-up returns earlier and leaves iomsg untouched.
        if (int32_t rc = take(ctx, n, out)) {
            if (iomsg != nullptr) *iomsg = trimmed(msg, sizeof msg);
            return rc;
        }
        return __TAVf2003_end_read_sequential(&ctx);
    }
};

// The first two READs use up "ABCDEF" exactly, and neither reports anything. Only the third, which
// asks for a character that is not there, gets -2, and that moves the unit to "last".
TEST_F(Nonadvancing, TwoReadsShareARecord) {
    std::string a, b, c;
    ASSERT_EQ(read_chars(3, false, a), 0);
    ASSERT_EQ(read_chars(3, false, b), 0);
    EXPECT_EQ(a, "ABC");
    EXPECT_EQ(b, "DEF");
    EXPECT_EQ(read_chars(1, false, c), -2) << "the record is exhausted";
    std::string next;
    ASSERT_EQ(read_chars(4, true, next), 0);
    EXPECT_EQ(next, "last") << "end of record moved past the record";
}

// Seven characters are asked of a record of six. An advancing READ without padding gets the error
// 207 where a nonadvancing one gets the end-of-record condition -2.
TEST_F(Nonadvancing, AnAdvancingReadPastTheEndWithoutPadding) {
    std::string a, iomsg;
    const int32_t rc = read_chars(7, true, a, nullptr, kHandleAll, &iomsg);
    EXPECT_EQ(rc, 207);
    EXPECT_EQ(iomsg, "End of record on unit 17");
    EXPECT_EQ(record_of(17)->busy, 0);
}

TEST_F(Nonadvancing, SizeCountsTheCharactersOnce) {
    // No count can be -1, so a size that was not stored would show.
    int64_t size = -1;
    std::string a;
    ASSERT_EQ(read_chars(5, false, a, &size), 0);
    EXPECT_EQ(size, 5);
    // The rest of the record, then end of record: one character, counted once.
    size = -1;
    // Three characters are asked and one is left. read_chars returns without an end call here, so
    // the count must have been stored when end of record was raised.
    EXPECT_EQ(read_chars(3, false, a, &size), -2);
    EXPECT_EQ(size, 1);
}

TEST_F(Nonadvancing, ALastLineWithoutNewlineEndsInEndOfRecord) {
    std::string a;
    ASSERT_EQ(read_chars(6, true, a), 0);
    std::string last;
    EXPECT_EQ(read_chars(10, false, last), -2) << "the last line is a record like any other";
    // The four characters that exist are delivered although ten were asked for and the unit does
    // not pad.
    EXPECT_EQ(last, "last");
    EXPECT_NE(record_of(17)->flags & KORVO_UNIT_EOF_RECORD, 0) << "ended by the end of the file";
    std::string none;
    // The missing line feed gave end of record first; only a READ that finds no further record
    // meets the end of the file.
    EXPECT_EQ(read_chars(1, false, none), -1) << "end of file at the next record";
}

// The flag says that the last record was ended by the end of the file and not by a line feed.
// Connecting unit 18 to another file must clear it, or the new file would start with the old one's
// state. On unit 19 a line feed ends "b", so the flag stays clear although "c" has none.
TEST_F(Read, TheEndOfFileMarkIsClearedByALineFeedAndANewConnection) {
    write_file("e.txt", "a");
    ASSERT_EQ(open_unit(18, "e.txt").code, 0);
    ASSERT_EQ(read_record(18).code, 0);
    EXPECT_NE(record_of(18)->flags & KORVO_UNIT_EOF_RECORD, 0);
    ASSERT_EQ(open_unit(18, "g.txt").code, 0);
    EXPECT_EQ(record_of(18)->flags & KORVO_UNIT_EOF_RECORD, 0);
    write_file("h.txt", "b\nc");
    ASSERT_EQ(open_unit(19, "h.txt").code, 0);
    ASSERT_EQ(read_record(19).code, 0);
    EXPECT_EQ(record_of(19)->flags & KORVO_UNIT_EOF_RECORD, 0);
}

// ---- POS= and output before input -----------------------------------------------------------

TEST_F(Read, PosOnAStreamStartsAtTheByte) {
    write_file("p.txt", "0123456789\n");
    ASSERT_EQ(open_unit(20, "p.txt", formatted_stream).code, 0);
    const int64_t first = 1, fifth = 5, zero = 0;
    // Position 5 skips "0123". The next READ goes back to 1, so positions need not rise.
    EXPECT_EQ(read_record(20, &fifth).record, "456789");
    EXPECT_EQ(read_record(20, &first).record, "0123456789");
    const read_result bad = read_record(20, &zero);
    EXPECT_EQ(bad.code, 229);
    EXPECT_EQ(bad.iomsg, "Invalid value for POS= specifier");
    ASSERT_EQ(open_unit(21, "q.txt").code, 0);
    // The position 1 is valid in itself; the refusal comes from the unit, which is not a stream.
    const read_result sequential = read_record(21, &first);
    EXPECT_EQ(sequential.code, 228);
    EXPECT_EQ(sequential.iomsg, "POS= specifier but unit 21 is not open for STREAM i/o");
}

TEST_F(Read, AReadAfterAWriteWithPosReadsWhatWasWritten) {
    ASSERT_EQ(open_unit(22, "w.txt", formatted_stream).code, 0);
    unit_record *u = record_of(22);
    // The state after a nonadvancing WRITE is built by hand: eight bytes already given to the
    // stream, and four more in the buffer marked as a partial record.
    std::fputs("written\n", u->stream);
    std::memcpy(u->buffer, "tail", 4);  // a nonadvancing WRITE's record
    u->pending_len = 4;
    u->flags |= KORVO_UNIT_PARTIAL;
    u->position = 2;
    EXPECT_EQ(read_record(22).code, 146) << "READ after WRITE needs positioning";
    // Set again so that this READ starts from the same state, whatever the refused one left
    // behind. Naming a position is what allows a READ after a WRITE.
    u->position = 2;
    const int64_t first = 1;
    EXPECT_EQ(read_record(22, &first).record, "written");
    // Those four bytes had to reach the file before the position moved. Written later, they would
    // land elsewhere or be lost when the READ fills the buffer.
    EXPECT_EQ(read_record(22).record, "tail") << "the pending record went out first";
    EXPECT_EQ(read_file("w.txt"), "written\ntail");
}

// ---- The set-up's refusals -----------------------------------------------------------------------

TEST_F(Read, UnitsThatCannotBeRead) {
    // Direct access needs a record length; the other two units do without.
    const int64_t recl = 10;
    ASSERT_EQ(open_unit(23, "w.txt", specs{{OPEN_ACTION, "WRITE"}}).code, 0);
    ASSERT_EQ(open_unit(24, "u.bin", specs{{OPEN_FORM, "UNFORMATTED"}}).code, 0);
    ASSERT_EQ(open_unit(25, "d.bin", specs{{OPEN_ACCESS, "DIRECT"}, {OPEN_FORM, "FORMATTED"}}, &recl).code, 0);
    EXPECT_EQ(read_record(23).iomsg, "Unit 23 is not connected for READ action");
    EXPECT_EQ(read_record(24).iomsg, "Unit 24 is not connected for FORMATTED i/o");
    EXPECT_EQ(read_record(25).iomsg, "Unit 25 is not connected for SEQUENTIAL i/o");
    // The number is 2 to the power 33, too large for a 32-bit unit number.
    EXPECT_EQ(read_record(1LL << 33).iomsg, "Unit number 8589934592 out of range");
    // The set-up must not leave a unit it refused marked as in use, since no end call will release
    // it.
    for (int unit : {23, 24, 25}) EXPECT_EQ(record_of(unit)->busy, 0) << unit;
}

TEST_F(Read, AClosedUnitIsNotPreconnectedAgain) {
    write_file("c.txt", "x\n");
    ASSERT_EQ(open_unit(26, "c.txt").code, 0);
    ASSERT_EQ(close_unit(26).code, 0);
    const read_result r = read_record(26);
    EXPECT_EQ(r.code, 148);
    EXPECT_EQ(r.iomsg, "Unit 26 is not connected");
    // The READ must fail without creating a file under the unit's default name.
    EXPECT_FALSE(file_exists("fort.26"));
}

TEST_F(Read, ANewunitNumberWithoutAConnectionIsNotPreconnected) {
    const int32_t n = __TAVf2003_newunit(3);
    const read_result r = read_record(n);
    EXPECT_EQ(r.code, 148);
    EXPECT_EQ(r.iomsg, "Unit " + std::to_string(n) + " is not connected");
    // The directory stays empty, so the refused READ created nothing under any name.
    EXPECT_EQ(count_entries("."), 0);
}

// Removing a file takes away only its name; the open connection keeps the contents, so the second
// record and the end are still found. A READ that opened the file again by name would fail here.
TEST_F(Read, AFileRemovedBetweenTwoReadsIsStillReadToItsEnd) {
    write_file("r.txt", "one\ntwo\n");
    ASSERT_EQ(open_unit(27, "r.txt").code, 0);
    EXPECT_EQ(read_record(27).record, "one");
    ASSERT_EQ(unlink("r.txt"), 0);
    EXPECT_EQ(read_record(27).record, "two");
    EXPECT_EQ(read_record(27).code, -1);
}

TEST_F(Read, EndingAReadWhoseSetUpFailedDoesNothing) {
    io_context ctx{};
    ASSERT_EQ(__TAVf2003_read_seq4("t.f90", 5, &ctx, -9, nullptr, nullptr, 0, kHandleAll), 147);
    // The context is given a size variable and a position as if characters had been read. The end
    // call must ignore both, so 77 survives.
    int64_t size = 77;
    ctx.size_var = &size;
    ctx.pos = 3;
    EXPECT_EQ(__TAVf2003_end_read_sequential(&ctx), 0);
    EXPECT_EQ(size, 77);
}

// ---- Child statements ---------------------------------------------------------------------------

TEST_F(Read, AChildReadGoesOnInItsParentsRecordAndLeavesItBusy) {
    write_file("c.txt", "parent child rest\nnext\n");
    ASSERT_EQ(open_unit(28, "c.txt").code, 0);
    io_context parent{};
    ASSERT_EQ(__TAVf2003_read_seq4("t.f90", 5, &parent, 28, nullptr, nullptr, 0, kHandleAll), 0);
    parent.pos = 7;  // the parent read "parent "
    parent.value_separator = ',';
    unit_record *u = record_of(28);
    // This link makes the next READ on the unit a child of the statement in progress. It therefore
    // succeeds on a busy unit and takes over the parent's position and separator.
    u->parent_ctx = &parent;
    io_context child{};
    ASSERT_EQ(__TAVf2003_read_seq4("t.f90", 6, &child, 28, nullptr, nullptr, 0, kHandleAll), 0);
    EXPECT_EQ(child.pos, 7);
    EXPECT_EQ(child.value_separator, ',');
    std::string got;
    ASSERT_EQ(take(child, 5, got), 0);
    EXPECT_EQ(got, "child");
    ASSERT_EQ(__TAVf2003_end_read_sequential(&child), 0);
    // The child started at 7 and took five characters, so its end hands back 7 + 5 = 12.
    EXPECT_EQ(parent.pos, 12) << "the parent goes on after the child's characters";
    EXPECT_EQ(u->busy, 1) << "still the parent's";
    EXPECT_EQ(u->record_end, 17) << "the record is still held";
    // Cleared before the parent ends, so that the end call treats it as the outermost statement,
    // which releases the unit and moves on to "next".
    u->parent_ctx = nullptr;
    ASSERT_EQ(__TAVf2003_end_read_sequential(&parent), 0);
    EXPECT_EQ(u->busy, 0);
    EXPECT_EQ(read_record(28).record, "next");
}

TEST_F(Read, AChildReadOnAnInternalFileHandsItsPositionBack) {
    char text[] = "12345678";
    ifile_desc ifile{};
    __TAVf2003_scalar_ifilex(&ifile, text, 8, 10);
    io_context parent{};
    ASSERT_EQ(__TAVf2003_read_internal_file(&parent, &ifile, nullptr, 0, kHandleAll), 0);
    parent.pos = 2;
    ifile.parent_ctx = &parent;
    // The internal file gets a unit number for the child, so the child's READ uses the same entry
    // point as one on an external file.
    const int32_t unit = __TAVf2003_child_ifile(&ifile);
    io_context child{};
    const int64_t pos = 1;
    // POS= is refused with 257 for a child on an internal file. The same call without it then
    // succeeds at position 2, so the refusal did not disturb the parent.
    EXPECT_EQ(__TAVf2003_read_seq4("t.f90", 6, &child, unit, &pos, nullptr, 0, kHandleAll), 257);
    ASSERT_EQ(__TAVf2003_read_seq4("t.f90", 6, &child, unit, nullptr, nullptr, 0, kHandleAll), 0);
    EXPECT_EQ(child.pos, 2);
    // Stands for three characters read by the child; the end call has to carry this position to
    // the parent.
    child.pos = 5;
    ASSERT_EQ(__TAVf2003_end_read_sequential(&child), 0);
    EXPECT_EQ(parent.pos, 5);
    __TAVf2003_end_child_ifile(unit, &ifile);
}

}  // namespace

namespace {

using namespace korvo::test;

// The handler does nothing but has to exist: by default SIGALRM ends the process, and an ignored
// signal would not interrupt the wait.
void on_alarm(int) {}

// Opening a FIFO waits for the other side, so reader and writer meet at the open. The writer then
// sleeps 300 ms while the alarm comes after 50 ms, so the signal arrives while the READ is waiting
// for data. The READ must go on waiting and return "late", not an error.
TEST_F(Read, AReadInterruptedByASignalIsRetried) {
    ASSERT_EQ(mkfifo("slow", 0600), 0);
    std::fflush(nullptr);
    const pid_t writer = fork();
    if (writer == 0) {
        const int fd = open("slow", O_WRONLY);
        usleep(300000);  // long enough for the reader to wait and be interrupted
        const bool ok = fd >= 0 && write(fd, "late\n", 5) == 5;
        _exit(ok ? 0 : 1);
    }
    struct sigaction action {};
    action.sa_handler = on_alarm;  // no SA_RESTART: the wait ends with EINTR
    struct sigaction saved {};
    sigaction(SIGALRM, &action, &saved);
    ASSERT_EQ(open_unit(29, "slow", specs{{OPEN_ACTION, "READ"}}).code, 0);
    // The interval stays zero, so the alarm fires once.
    itimerval timer{};
    timer.it_value.tv_usec = 50000;
    setitimer(ITIMER_REAL, &timer, nullptr);
    EXPECT_EQ(read_record(29).record, "late");
    // The writer has exited and closed its end, which the reader sees as end of file.
    EXPECT_EQ(read_record(29).code, -1);
    sigaction(SIGALRM, &saved, nullptr);
    int status = 0;
    // Collects the child and its exit status, which is 0 only if all five bytes were written.
    waitpid(writer, &status, 0);
    EXPECT_EQ(status, 0);
}

}  // namespace

namespace {

using namespace korvo::test;

// Records split as the rules say: at a line feed, a carriage return just
// before it belonging to the end; the last line needs no line feed.
std::vector<std::string> reference_records(const std::string &bytes) {
    std::vector<std::string> records;
    size_t start = 0;
    // A line feed as the last byte ends its record and opens no new one: "x\n\n" gives "x" and "",
    // not a third record.
    while (start < bytes.size()) {
        size_t lf = bytes.find('\n', start);
        if (lf == std::string::npos) {
            records.push_back(bytes.substr(start));
            break;
        }
        // The test lf > start keeps the look back inside this record; for an empty line at the
        // very start, lf - 1 would wrap around. In "ab\r\n" lf is 3 and the byte before it is a
        // carriage return, so the record ends at 2.
        size_t end = lf > start && bytes[lf - 1] == '\r' ? lf - 1 : lf;
        records.push_back(bytes.substr(start, end - start));
        start = lf + 1;
    }
    return records;
}

TEST_F(Read, RecordsAcrossTheStreamsBufferBoundaries) {
    // Lines of 0 to 9000 bytes, with carriage returns inside and before line
    // feeds, and NULs, from a fixed-seed generator.
    std::string bytes;
    uint32_t seed = 12345;
    // Unsigned arithmetic wraps, so the sequence is the same on every platform. The shift drops
    // the low bits, which repeat after short periods in a generator of this kind.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (int line = 0; line < 400; ++line) {
        // Every seventh line may have up to 8999 bytes and the others up to 199, so line ends fall
        // at many different offsets in the stream's buffer.
        const uint32_t length = next() % (line % 7 == 0 ? 9000 : 200);
        for (uint32_t i = 0; i < length; ++i) {
            const uint32_t r = next() % 100;
            // Of 100 values one gives a carriage return and one a NUL. A carriage return drawn
            // last before a plain line feed becomes part of the line end, and reference_records
            // applies the same rule.
            bytes += r == 0 ? '\r' : r == 1 ? '\0' : static_cast<char>('a' + r % 26);
        }
        bytes += next() % 3 == 0 ? "\r\n" : "\n";
    }
    // No line feed follows, so the last record is "tail\r" with its carriage return kept.
    bytes += "tail\r";
    write_file("mixed.txt", bytes);
    const std::vector<std::string> expected = reference_records(bytes);
    for (const specs *s : {new specs, new specs(formatted_stream)}) {
        ASSERT_EQ(open_unit(30, "mixed.txt", *s).code, 0);
        for (size_t i = 0; i < expected.size(); ++i) {
            const read_result r = read_record(30);
            ASSERT_EQ(r.code, 0) << "record " << i;
            // Stops at the first difference, since one wrong split would shift the records after
            // it.
            ASSERT_EQ(r.record, expected[i]) << "record " << i;
        }
        EXPECT_EQ(read_record(30).code, -1);
        ASSERT_EQ(close_unit(30).code, 0);
        delete s;
    }
}

}  // namespace
