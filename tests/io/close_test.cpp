// CLOSE, ENDFILE and the I/O shutdown: what is kept, deleted and cut, the
// standard streams that are never closed, failures that must not be lost,
// and NEWUNIT records that outlive their conditions.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "../diag/report_support.h"
#include "diag/report.h"
#include "io/open.h"
#include "korvo/conditions.h"
#include "korvo/diag.h"
#include "unit_support.h"

namespace {

using namespace korvo::io;
using namespace korvo::test;

// Each test gets its own temp_dir, which is built before SetUp runs and destroyed after the test
// body. The death tests use the same fixture under an alias.
class Close : public ::testing::Test {
  protected:
    // Both globals live as long as the process, so whatever an earlier test left in them is
    // cleared before the next one starts.
    void SetUp() override {
        korvo::diag::threadlock = 0;
        __TAVf2003_lineno = 0;
    }
    temp_dir dir;
};
using CloseDeathTest = Close;

// Built from strerror so that the expected text follows the C library. With glibc, ENOSPC gives ":
// No space left on device".
std::string system_text(int err) { return std::string(": ") + std::strerror(err); }

// What a formatted WRITE leaves behind: the characters in the stream, the
// unit writing.
void write_through(unit_record *u, const std::string &text) {
    // The characters normally stay in the stdio buffer here, so a device that refuses them, such
    // as /dev/full, reports nothing until the stream is flushed.
    std::fputs(text.c_str(), u->stream);
    // fputs bypasses the runtime, so the state is set by hand. The CLOSE tests that expect a cut
    // rely on it; NothingIsCutWithoutWriting leaves it alone and keeps the whole file.
    u->position = 2;
}

// A nonadvancing WRITE's record waiting in the buffer.
void leave_pending(unit_record *u, const std::string &text) {
    // The text must fit in the unit's buffer, as no length is checked here. The longest one used
    // below is the 4 bytes of "half".
    std::memcpy(u->buffer, text.data(), text.size());
    // Counts bytes without a terminator: "half" sets 4, and a newline found in the file afterwards
    // was added by CLOSE or ENDFILE.
    u->pending_len = static_cast<int64_t>(text.size());
    u->flags |= KORVO_UNIT_PARTIAL;
    u->position = 2;
}

// ---- CLOSE ----------------------------------------------------------------------

TEST_F(Close, UnitsThatWereNeverOpened) {
    EXPECT_EQ(close_unit(50).code, 0);
    EXPECT_EQ(close_unit(5000).code, 0) << "no record is made for it";
    EXPECT_EQ(__TAVf2003_find_unit(5000), nullptr);
    // Unit 5000 is merely unconnected, which is no error, but -5 is not a valid number at all and
    // gets a code and a message.
    const open_result r = close_unit(-5);
    EXPECT_EQ(r.code, 147);
    EXPECT_EQ(r.iomsg, "Unit number -5 out of range");
}

TEST_F(Close, StatusDecidesWhetherTheFileStays) {
    ASSERT_EQ(open_unit(10, "keep.txt").code, 0);
    EXPECT_EQ(close_unit(10, "KEEP").code, 0);
    EXPECT_TRUE(file_exists("keep.txt"));
    ASSERT_EQ(open_unit(10, "gone.txt").code, 0);
    // STATUS= is matched without regard to case or trailing blanks, so "delete  " works like
    // "DELETE".
    EXPECT_EQ(close_unit(10, "delete  ").code, 0);
    EXPECT_FALSE(file_exists("gone.txt"));
    ASSERT_EQ(open_unit(10, "purge.txt").code, 0);
    // The refused CLOSE has to leave the connection usable, so that the plain CLOSE below can
    // still end it and keep the file.
    const open_result r = close_unit(10, "PURGE");
    EXPECT_EQ(r.code, 163);
    EXPECT_TRUE(is_connected(record_of(10))) << "an invalid STATUS= closes nothing";
    EXPECT_EQ(close_unit(10).code, 0);
    EXPECT_TRUE(file_exists("purge.txt"));
    EXPECT_FALSE(is_connected(record_of(10)));
    EXPECT_NE(record_of(10)->flags & KORVO_UNIT_CONNECTED_ONCE, 0) << "remembered for the next READ";
}

// The open file now has another name, and its old name belongs to a different file. Removing by
// name alone would delete the stranger's file, so neither of the two is removed.
TEST_F(Close, DeleteRemovesOnlyTheFileThatWasOpen) {
    ASSERT_EQ(open_unit(11, "f.txt").code, 0);
    ASSERT_EQ(rename("f.txt", "moved.txt"), 0);
    write_file("f.txt", "someone else's\n");
    EXPECT_EQ(close_unit(11, "DELETE").code, 0);
    EXPECT_EQ(read_file("f.txt"), "someone else's\n");
    EXPECT_TRUE(file_exists("moved.txt"));
}

TEST_F(Close, APendingRecordIsWrittenOutWithItsNewline) {
    ASSERT_EQ(open_unit(12, "p.txt").code, 0);
    leave_pending(record_of(12), "half");
    EXPECT_EQ(close_unit(12).code, 0);
    EXPECT_EQ(read_file("p.txt"), "half\n");
}

// The file starts with 21 bytes and 4 are written over its beginning, so CLOSE cuts it at offset
// 4. Without the cut, " 1" and the two lines after it would remain behind the new record.
TEST_F(Close, ASequentialFileEndsAfterWhatWasWritten) {
    write_file("s.txt", "line 1\nline 2\nline 3\n");
    ASSERT_EQ(open_unit(13, "s.txt").code, 0);
    write_through(record_of(13), "new\n");
    EXPECT_EQ(close_unit(13).code, 0);
    EXPECT_EQ(read_file("s.txt"), "new\n");
}

// The connection still stands at the start of the file. A cut made without looking at whether
// anything was written would leave it empty.
TEST_F(Close, NothingIsCutWithoutWriting) {
    write_file("r.txt", "line 1\nline 2\n");
    ASSERT_EQ(open_unit(14, "r.txt").code, 0);
    EXPECT_EQ(close_unit(14).code, 0);
    EXPECT_EQ(read_file("r.txt"), "line 1\nline 2\n");
}

TEST_F(Close, AnAppendingConnectionNeverCutsAnotherWritersLines) {
    write_file("log.txt", "a\n");
    ASSERT_EQ(open_unit(15, "log.txt", specs{{OPEN_POSITION, "APPEND"}}).code, 0);
    unit_record *u = record_of(15);
    write_through(u, "ours\n");
    // Flushing now puts "ours" into the file ahead of the other writer's line, and leaves nothing
    // for CLOSE to append after it.
    std::fflush(u->stream);
    const int other = open("log.txt", O_WRONLY | O_APPEND);
    ASSERT_EQ(write(other, "theirs\n", 7), 7);
    close(other);
    // This connection's own output ended at offset 7 (2 bytes of "a" and 5 of "ours"), while the
    // file has 14 bytes. A cut at 7 would lose the 7 bytes of "theirs".
    EXPECT_EQ(close_unit(15).code, 0);
    EXPECT_EQ(read_file("log.txt"), "a\nours\ntheirs\n");
}

TEST_F(Close, AFailedFlushIsTheResultAndNoCutFollowsIt) {
    // Writes to /dev/full fail with ENOSPC. The buffered text reaches the device only when CLOSE
    // flushes it, so CLOSE is the statement that has to report the loss.
    ASSERT_EQ(open_unit(16, "/dev/full").code, 0);
    write_through(record_of(16), "lost\n");
    const open_result r = close_unit(16);
    EXPECT_EQ(r.code, ENOSPC);
    EXPECT_EQ(r.iomsg, "I/O error on unit 16" + system_text(ENOSPC));
    EXPECT_FALSE(is_connected(record_of(16))) << "the connection ends all the same";
}

TEST_F(Close, TheStandardStreamsAreNeverClosedDeletedOrCut) {
    // The unit's record will carry this name, so a DELETE that went by the name alone would remove
    // the file.
    write_file("victim", "still here\n");
    unit_record *u = &__TAVf2003_file_info[6];
    // CLOSE disconnects the record and clears its name, so each round has to build the whole
    // connection again.
    for (const char *status : {"KEEP", "DELETE"}) {
        u->stream = stdout;
        u->access = 1;
        u->position = 2;
        // Together with the write position set above, this flag asks for a cut, which must not be
        // carried out on a standard stream.
        u->flags = KORVO_UNIT_TRUNCATE;
        u->pending_len = -1;
        store_file_name(u, "victim", 6);  // owned by the record, as a connection's name is
        EXPECT_EQ(close_unit(6, status).code, 0) << status;
        EXPECT_EQ(u->name, nullptr);
        // F_GETFD fails with -1 on a closed descriptor, so this looks at the descriptor itself,
        // and the next check at the stdio stream on top of it.
        EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1) << status;
        EXPECT_GE(std::fputs("", stdout), 0) << "standard output still open";
        EXPECT_FALSE(is_connected(u));
    }
    EXPECT_EQ(read_file("victim"), "still here\n");
}

TEST_F(Close, AFailedCloseOfANewunitNamesItsUnitThenFreesIt) {
    int32_t unused = 0;
    specs s;
    // A variable of another kind: an extended NEWUNIT record.
    ASSERT_EQ(__TAVf2003_openf4("t.f90", 3, 0, &unused, 4, "/dev/full", 9, s.get(), nullptr, nullptr, 0, kHandleAll),
              0);
    // The number is not read back from the variable. It is the first of the extended range, which
    // holds only while no other extended unit is in use.
    const int32_t n = kExtNewunitFirst;
    ASSERT_NE(__TAVf2003_find_unit(n), nullptr);
    write_through(__TAVf2003_find_unit(n), "lost\n");
    const open_result r = close_unit(n);
    EXPECT_EQ(r.code, ENOSPC);
    // The message needs the unit number, so the record may be freed only after the condition has
    // been raised.
    EXPECT_EQ(r.iomsg, "I/O error on unit -2134114240" + system_text(ENOSPC));
    EXPECT_EQ(__TAVf2003_find_unit(n), nullptr) << "freed after the condition";
}

// The statement block runs in a child process. Opening a directory fails there with EISDIR, and
// the final 0 in place of kHandleAll leaves the error unhandled. "saved" is still in the stdio
// buffer at that moment, so it reaches the file only if the shutdown closes unit 0.
TEST_F(CloseDeathTest, AnUnhandledNewunitFailureStillSavesUnitZero) {
    mkdir("sub", 0755);
    EXPECT_DEATH(
        {
            open_unit(0, "zero.txt");
            write_through(record_of(0), "saved\n");
            int32_t n = 0;
            specs s;
            __TAVf2003_openf4("t.f90", 3, 0, &n, 4, "sub", 3, s.get(), nullptr, nullptr, 0, 0);
        },
        exactly("Runtime Error: t.f90, line 3: I/O error on unit -2134114240" + system_text(EISDIR) +
                "\nProgram terminated by fatal I/O error\n"));
    EXPECT_EQ(read_file("zero.txt"), "saved\n") << "the shutdown closed unit 0 after all";
}

// ---- ENDFILE --------------------------------------------------------------------------

struct endfile_refusal {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores
    // and must be unique in the table.
    const char *name;
    // Wider than 32 bits so that a case can pass a number no default integer could hold.
    int64_t unit;
    int32_t code;
    const char *iomsg;
};

// GoogleTest finds this overload by argument type. Without it, a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const endfile_refusal &c, std::ostream *os) { *os << c.name; }

class EndfileRefusals : public Close, public ::testing::WithParamInterface<endfile_refusal> {};

// Every case sets up all three units and then uses the one it names. The first ENDFILE on unit 22
// must succeed, as only the second is refused.
TEST_P(EndfileRefusals, RaiseTheirCode) {
    write_file("e.txt", "abc\n");
    const int64_t recl = 4;
    ASSERT_EQ(open_unit(20, "e.txt", specs{{OPEN_ACTION, "READ"}}).code, 0);
    ASSERT_EQ(open_unit(21, "d.bin", specs{{OPEN_ACCESS, "DIRECT"}}, &recl).code, 0);
    ASSERT_EQ(open_unit(22, "twice.txt").code, 0);
    ASSERT_EQ(endfile_unit(22).code, 0);
    const endfile_refusal &c = GetParam();
    const open_result r = endfile_unit(c.unit);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.iomsg, c.iomsg);
    // A refused ENDFILE must not have cut the file on its way to the error.
    EXPECT_EQ(read_file("e.txt"), "abc\n");
}

// Unit 23 is never opened. The number 1LL << 40 has 32 zero bits at its low end, so a version that
// narrowed it to 32 bits would take it for unit 0 instead of rejecting it.
const endfile_refusal endfile_refusals[] = {
    {"read_only", 20, 153, "Unit 20 is not connected for WRITE action"},
    {"direct", 21, 150, "Unit 21 is not connected for SEQUENTIAL i/o"},
    {"twice", 22, 173, "ENDFILE applied twice to unit 22 with no intervening file positioning"},
    {"not_connected", 23, 148, "Unit 23 is not connected"},
    {"no_unit", 1LL << 40, 147, "Unit number 1099511627776 out of range"},
};

INSTANTIATE_TEST_SUITE_P(Close, EndfileRefusals, ::testing::ValuesIn(endfile_refusals),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Close, EndfileCutsAtThePositionAndWritesAPendingRecordOut) {
    write_file("w.txt", "one\ntwo\nthree\n");
    ASSERT_EQ(open_unit(24, "w.txt").code, 0);
    // Three characters are pending at the start of a 14-byte file. ENDFILE completes them to "new"
    // with a newline and cuts at offset 4, so the old lines go.
    leave_pending(record_of(24), "new");
    EXPECT_EQ(endfile_unit(24).code, 0);
    EXPECT_EQ(read_file("w.txt"), "new\n");
    // A successful ENDFILE leaves its own position value, different from the 2 that a WRITE
    // leaves.
    EXPECT_EQ(record_of(24)->position, 4);
    write_file("st.txt", "one\ntwo\n");
    ASSERT_EQ(open_unit(25, "st.txt", specs{{OPEN_ACCESS, "STREAM"}, {OPEN_FORM, "FORMATTED"}}).code, 0);
    leave_pending(record_of(25), "ab");
    EXPECT_EQ(endfile_unit(25).code, 0);
    EXPECT_EQ(read_file("st.txt"), "ab") << "no newline on a stream";
}

TEST_F(Close, EndfileOnAFifoAndOnDevNull) {
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    // No other process opens the FIFO, so the OPEN must not wait for a partner at the other end.
    ASSERT_EQ(open_unit(26, "fifo").code, 0);
    EXPECT_EQ(endfile_unit(26).code, 0) << "nothing to cut in a FIFO";
    ASSERT_EQ(open_unit(27, "/dev/null").code, 0);
    EXPECT_EQ(endfile_unit(27).code, 0) << "the device refuses the cut, which is no error";
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    // The path must still be the character device after the ENDFILE, not a regular file put in its
    // place.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// ENDFILE on a formatted stream that holds a partly read record cuts at the
// logical position: the unread rest and the terminator that was consumed.
struct held_record_case {
    const char *name;
    std::string contents;
    int64_t read;  // characters read nonadvancing from the first record
    std::string after;
};

void PrintTo(const held_record_case &c, std::ostream *os) { *os << c.name; }

class EndfileAfterRead : public Close, public ::testing::WithParamInterface<held_record_case> {};

TEST_P(EndfileAfterRead, CutsAtTheLogicalPosition) {
    const held_record_case &c = GetParam();
    write_file("h.txt", c.contents);
    ASSERT_EQ(open_unit(28, "h.txt", specs{{OPEN_ACCESS, "STREAM"}, {OPEN_FORM, "FORMATTED"}}).code, 0);
    io_context ctx{};
    ASSERT_EQ(__TAVf2003_read_seq4("t.f90", 5, &ctx, 28, nullptr, nullptr, 0, kHandleAll), 0);
    ctx.advance = 0;
    // Stands in for the input items: moving the position says that this many characters of the
    // record were consumed. With ADVANCE= off, ending the READ keeps the rest for the next
    // statement.
    ctx.pos = c.read;
    ASSERT_EQ(__TAVf2003_end_read_sequential(&ctx), 0);
    EXPECT_EQ(endfile_unit(28).code, 0);
    EXPECT_EQ(read_file("h.txt"), c.after);
}

// The cut is the offset after the consumed line, less its terminator and the unread rest. "ABCDEF"
// with a line feed and 3 characters read gives 7 - 1 - 3 = 3; with carriage return and line feed,
// 8 - 2 - 3 = 3; with no newline, 6 - 0 - 3 = 3. When all 6 are read, 7 - 1 - 0 = 6 drops the
// terminator as well.
const held_record_case held_record_cases[] = {
    {"line_feed", "ABCDEF\nGHI\n", 3, "ABC"},
    {"carriage_return_line_feed", "ABCDEF\r\nGHI\r\n", 3, "ABC"},
    {"last_line_without_newline", "ABCDEF", 3, "ABC"},
    {"whole_last_line_read", "ABCDEF", 6, "ABCDEF"},
    {"whole_line_read", "ABCDEF\nG\n", 6, "ABCDEF"},
};

INSTANTIATE_TEST_SUITE_P(Close, EndfileAfterRead, ::testing::ValuesIn(held_record_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Shutdown ------------------------------------------------------------------------------

int exit_procedure_calls = 0;
// The runtime takes a plain function without arguments, so the count has to be kept in a global,
// which the test resets before use.
void count_exit_procedure() { ++exit_procedure_calls; }

TEST_F(Close, TheShutdownRunsExitProceduresAndClosesEveryUnit) {
    ASSERT_EQ(open_unit(30, nullptr, specs{{OPEN_STATUS, "SCRATCH"}}).code, 0);
    // Copied now, because the name belongs to the record and is gone once the unit is closed.
    const std::string scratch = record_of(30)->name;
    ASSERT_EQ(open_unit(0, "zero.txt").code, 0);
    write_through(record_of(0), "unit 0\n");
    ASSERT_EQ(open_unit(300, "big.txt").code, 0);
    write_through(record_of(300), "unit 300\n");
    int32_t unused = 0;
    specs s;
    ASSERT_EQ(__TAVf2003_openf4("t.f90", 3, 0, &unused, 0, "nu.txt", 6, s.get(), nullptr, nullptr, 0, kHandleAll), 0);
    const int32_t n = kExtNewunitFirst;
    // Getting n + 1 also shows that the OPEN above took n. The shutdown has to cope with a number
    // that was handed out but never connected.
    ASSERT_EQ(__TAVf2003_newunit(0), n + 1) << "a NEWUNIT number without a connection";
    exit_procedure_calls = 0;
    ASSERT_EQ(__TAVf2003_atexit(count_exit_procedure), 1);
    // Called directly, without ending the process, so that the files and the unit records can be
    // examined afterwards.
    f90_io_finish();
    EXPECT_EQ(exit_procedure_calls, 1);
    EXPECT_FALSE(file_exists(scratch));
    EXPECT_EQ(read_file("zero.txt"), "unit 0\n");
    EXPECT_EQ(read_file("big.txt"), "unit 300\n");
    EXPECT_FALSE(is_connected(&__TAVf2003_file_info[0]));
    EXPECT_EQ(__TAVf2003_find_unit(300), nullptr) << "the lists are empty again";
    EXPECT_EQ(__TAVf2003_find_unit(n), nullptr);
    EXPECT_EQ(io_initialised, 0);
}

}  // namespace

namespace {

using namespace korvo::test;
using korvo::test::exactly;

// This test has no fixture, so it clears the globals and makes its directory itself.
TEST(CloseReportsDeathTest, AnUnhandledErrorOnAScratchUnitDescribesIt) {
    korvo::diag::threadlock = 0;
    __TAVf2003_lineno = 0;
    temp_dir dir;
    ASSERT_EQ(open_unit(10, nullptr, specs{{OPEN_STATUS, "SCRATCH"}}).code, 0);
    // Succeeds in the parent, so the ENDFILE inside the death test is the second in a row and the
    // one that fails.
    ASSERT_EQ(endfile_unit(10).code, 0);
    const std::string scratch = record_of(10)->name;
    EXPECT_DEATH(__TAVf2003_endfile4("p.f90", 12, 10, nullptr, 0, 0),
                 exactly("Runtime Error: p.f90, line 12: ENDFILE applied twice to unit 10 with no intervening file "
                         "positioning\nProgram terminated by I/O error on unit 10 (Scratch file,Formatted,"
                         "Sequential)\n"));
    EXPECT_FALSE(file_exists(scratch)) << "the termination's shutdown removed it";
}

}  // namespace
