// Files under stress and files that fail underneath a statement: thousands
// of OPEN/READ/CLOSE cycles on scratch and named files leave nothing behind;
// a file removed or truncated between READs, a directory or FIFO named as a
// file, refused permission and a full device each give their condition and
// never a success for data that was not written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../diag/report_support.h"
#include "diag/report.h"
#include "io/open.h"
#include "korvo/conditions.h"
#include "korvo/diag.h"
#include "read_support.h"
#include "unit_support.h"

namespace {

using namespace korvo::test;

class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        korvo::diag::threadlock = 0;
        __TAVf2003_lineno = 0;
        korvo::io::reset_scratch_prefix();
    }
    void TearDown() override { korvo::io::reset_scratch_prefix(); }
    temp_dir dir;
    // Scratch files go to the test's own directory.
    scoped_env tmpdir{"TMPDIR", std::string(dir.path()).append("/").c_str()};
};

// A NEWUNIT OPEN: the unit number, or the condition code as a negative
// result of its own.
struct newunit_result {
    int32_t code;
    int32_t unit;
};

newunit_result open_newunit(const char *file, const specs &s) {
    char iomsg[200];
    int32_t unit = 0;
    const int32_t rc = __TAVf2003_openf4("t.f90", 3, 0, &unit, 3, file,
                                         file != nullptr ? static_cast<int64_t>(std::strlen(file)) : 0, s.get(),
                                         nullptr, iomsg, sizeof iomsg, kHandleAll);
    return {rc, unit};
}

TEST_F(Files, ThousandsOfScratchCyclesLeaveNothingBehind) {
    for (int i = 0; i < 3000; ++i) {
        const newunit_result r = open_newunit(nullptr, specs{{OPEN_STATUS, "SCRATCH"}});
        ASSERT_EQ(r.code, 0) << i;
        const read_result first = read_record(r.unit);
        ASSERT_EQ(first.code, -1) << "a new scratch file is empty";
        ASSERT_EQ(close_unit(r.unit).code, 0) << i;
        if (i % 500 == 0) {
            EXPECT_EQ(count_entries(dir.path()), 0) << i;
        }
    }
    EXPECT_EQ(count_entries(dir.path()), 0);
    EXPECT_EQ(korvo::io::ext_newunit, nullptr) << "every NEWUNIT number went back";
}

TEST_F(Files, ThousandsOfNamedCyclesReadEveryRecord) {
    write_file("data.txt", "first\nsecond\nthird\n");
    for (int i = 0; i < 3000; ++i) {
        const int64_t unit = 10 + i % 50;
        ASSERT_EQ(open_unit(unit, "data.txt", specs{{OPEN_STATUS, "OLD"}, {OPEN_ACTION, "READ"}}).code, 0) << i;
        ASSERT_EQ(read_record(unit).record, "first");
        if (i % 2 == 0) {
            ASSERT_EQ(read_record(unit).record, "second");
        }
        ASSERT_EQ(close_unit(unit).code, 0) << i;
    }
    EXPECT_EQ(count_entries(dir.path()), 1);
    EXPECT_EQ(read_file("data.txt"), "first\nsecond\nthird\n");
}

TEST_F(Files, OpenUnitsOfEveryKindAtOnceThenCloseThemAll) {
    std::vector<int32_t> units;
    for (int i = 0; i < 200; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%d", i);
        const newunit_result r = open_newunit(name, specs{{OPEN_STATUS, "NEW"}});
        ASSERT_EQ(r.code, 0) << i;
        units.push_back(r.unit);
    }
    for (int i = 0; i < 200; ++i) ASSERT_EQ(close_unit(units[i], "DELETE").code, 0);
    EXPECT_EQ(count_entries(dir.path()), 0);
}

// ---- Files that fail underneath a statement ----------------------------------

TEST_F(Files, AFileTruncatedBetweenReadsEndsThere) {
    write_file("t.txt", "one\ntwo\nthree\n");
    ASSERT_EQ(open_unit(30, "t.txt").code, 0);
    EXPECT_EQ(read_record(30).record, "one");
    ASSERT_EQ(truncate("t.txt", 0), 0);
    // What the stream had buffered may still come; then the end of file,
    // never a record that was not in the file.
    read_result r = read_record(30);
    while (r.code == 0) {
        EXPECT_TRUE(r.record == "two" || r.record == "three") << r.record;
        r = read_record(30);
    }
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(close_unit(30).code, 0);
}

TEST_F(Files, AFileRemovedBetweenReadsIsReadToItsEndAndClosedCleanly) {
    write_file("r.txt", "one\ntwo\n");
    ASSERT_EQ(open_unit(31, "r.txt").code, 0);
    EXPECT_EQ(read_record(31).record, "one");
    ASSERT_EQ(unlink("r.txt"), 0);
    EXPECT_EQ(read_record(31).record, "two");
    EXPECT_EQ(read_record(31).code, -1);
    EXPECT_EQ(close_unit(31, "DELETE").code, 0) << "deleting a file already gone is no error";
    EXPECT_EQ(count_entries(dir.path()), 0);
}

struct refused_case {
    const char *name;
    const char *file;
    const char *status;
    const char *action;
    int32_t code;
    std::string iomsg;
};

std::string system_error(int err) { return std::string("I/O error on unit 40: ") + std::strerror(err); }

// Each refusal is a condition with its code and message, the unit stays
// unconnected, and a READ on it is refused in turn.  Run without root's
// privilege, so that permissions apply.
int refused(const refused_case &c) {
    specs s{{OPEN_STATUS, c.status}};
    if (c.action != nullptr) s = specs{{OPEN_STATUS, c.status}, {OPEN_ACTION, c.action}};
    const open_result r = open_unit(40, c.file, s);
    if (r.code != c.code) return 1;
    if (r.iomsg != c.iomsg) return 2;
    if (read_record(40).code == 0) return 3;
    if (file_exists("fort.40")) return 4;
    return 0;
}

void PrintTo(const refused_case &c, std::ostream *os) { *os << c.name; }

class RefusedFiles : public Files, public ::testing::WithParamInterface<refused_case> {};

TEST_P(RefusedFiles, GiveTheirConditionAndLeaveTheUnitUnconnected) {
    mkdir("a_directory", 0700);
    write_file("locked.txt", "secret\n");
    chmod("locked.txt", 0);
    mkdir("closed_dir", 0500);
    const refused_case c = GetParam();
    EXPECT_EQ(in_unprivileged_child(dir.path(), [&] { return refused(c); }), 0);
    chmod("locked.txt", 0600);
    chmod("closed_dir", 0700);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFiles,
    ::testing::Values(
        refused_case{"DirectoryAsOldFile", "a_directory", "OLD", nullptr, EISDIR, system_error(EISDIR)},
        refused_case{"DirectoryForWriting", "a_directory", "UNKNOWN", "WRITE", EISDIR, system_error(EISDIR)},
        refused_case{"MissingOldFile", "absent.txt", "OLD", nullptr, 175, "Cannot find OLD file"},
        refused_case{"NewFileThatExists", "locked.txt", "NEW", nullptr, 176, "NEW file already exists"},
        refused_case{"ReadPermissionRefused", "locked.txt", "OLD", "READ", EACCES, system_error(EACCES)},
        refused_case{"WritePermissionRefused", "locked.txt", "OLD", "WRITE", EACCES, system_error(EACCES)},
        refused_case{"NewFileInADirectoryWithoutWrite", "closed_dir/new.txt", "NEW", nullptr, EACCES,
                     system_error(EACCES)},
        refused_case{"FileInsideAFile", "locked.txt/x", "UNKNOWN", nullptr, ENOTDIR, system_error(ENOTDIR)}),
    [](const auto &info) { return std::string(info.param.name); });

// A FIFO named as a file: reading one whose writer has gone gives the end
// of file after the data, never a hang or a success for nothing.
TEST_F(Files, AFifoNamedAsAFileIsReadToItsEnd) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        FILE *f = std::fopen("pipe", "w");
        std::fputs("through the pipe\n", f);
        std::fclose(f);
        _exit(0);
    }
    ASSERT_EQ(open_unit(41, "pipe", specs{{OPEN_ACTION, "READ"}}).code, 0);
    EXPECT_EQ(read_record(41).record, "through the pipe");
    EXPECT_EQ(read_record(41).code, -1);
    EXPECT_EQ(close_unit(41).code, 0);
    int status = 0;
    waitpid(writer, &status, 0);
}

// A pending partial record that CLOSE cannot write to a full device: the
// code of the failure, not success.
TEST_F(Files, APendingRecordOnAFullDeviceIsAFailedClose) {
    ASSERT_EQ(open_unit(42, "/dev/full", specs{{OPEN_ACTION, "WRITE"}}).code, 0);
    unit_record *u = record_of(42);
    const std::string text = "half a record";
    std::memcpy(u->buffer, text.data(), text.size());
    u->pending_len = static_cast<int64_t>(text.size());
    u->flags |= KORVO_UNIT_PARTIAL;
    u->position = 2;
    const open_result r = close_unit(42);
    EXPECT_EQ(r.code, ENOSPC);
    EXPECT_NE(r.iomsg.find(std::strerror(ENOSPC)), std::string::npos) << r.iomsg;
}

}  // namespace
