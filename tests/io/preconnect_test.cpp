// Preconnection: the default file of a unit read before any OPEN, the
// variables that name it, the settings and the trace lines.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "../diag/report_support.h"
#include "diag/report.h"
#include "korvo/diag.h"
#include "read_support.h"

namespace {

using namespace korvo::io;
using namespace korvo::test;

// The settings as the library starts with them, put back after each test.
class Preconnect : public ::testing::Test {
  protected:
    void SetUp() override {
        korvo::diag::threadlock = 0;
        __TAVf2003_lineno = 0;
        std::strcpy(__TAVf2003_pcio_prefix, "FORT");
        std::strcpy(__TAVf2003_pcio_position, "REWIND");
        std::strcpy(__TAVf2003_pcio_blank, "NULL");
        __TAVf2003_pcio_verbose = 0;
    }
    void TearDown() override { SetUp(); }
    temp_dir dir;
};

// What a call writes to standard error.
template <typename F>
std::string standard_error_of(F fn) {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int capture = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(capture, STDERR_FILENO);
    close(capture);
    fn();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text = read_file("stderr.txt");
    unlink("stderr.txt");
    return text;
}

TEST_F(Preconnect, AnUnopenedUnitReadsFortN) {
    scoped_env env("FORT07", nullptr);
    const read_result r = read_record(7);
    EXPECT_EQ(r.code, -1) << "fort.7 is created empty";
    EXPECT_TRUE(file_exists("fort.7"));
    const unit_record *u = record_of(7);
    EXPECT_STREQ(u->name, "fort.7");
    EXPECT_EQ(u->status, 0);
    EXPECT_EQ(u->action, 3);
    EXPECT_NE(u->flags & KORVO_UNIT_CONNECTED_ONCE, 0);
}

TEST_F(Preconnect, TheVariableNamesTheFile) {
    write_file("data.txt", "from data\n");
    write_file("fort.7", "from fort.7\n");
    {
        scoped_env env("FORT07", "data.txt");
        EXPECT_EQ(read_record(7).record, "from data");
    }
    korvo::test::reset_unit_table();
    scoped_env empty("FORT07", "");
    EXPECT_EQ(read_record(7).record, "from fort.7") << "an empty value names nothing";
}

TEST_F(Preconnect, UnitsOfThreeDigits) {
    write_file("big.txt", "123\n");
    scoped_env env("FORT123", "big.txt");
    EXPECT_EQ(read_record(123).record, "123");
    korvo::test::reset_unit_table();
    scoped_env gone("FORT123", nullptr);
    EXPECT_EQ(read_record(123).code, -1);
    EXPECT_TRUE(file_exists("fort.123"));
}

TEST_F(Preconnect, AnOpenWithoutFileUsesTheDefaultName) {
    write_file("eight.txt", "8\n");
    {
        scoped_env env("FORT08", "eight.txt");
        ASSERT_EQ(open_unit(8, nullptr).code, 0);
        EXPECT_STREQ(record_of(8)->name, "eight.txt");
        EXPECT_EQ(record_of(8)->position, 3) << "an OPEN's own position, not the preconnection's";
    }
    ASSERT_EQ(close_unit(8).code, 0);
    scoped_env gone("FORT08", nullptr);
    ASSERT_EQ(open_unit(8, nullptr).code, 0);
    EXPECT_STREQ(record_of(8)->name, "fort.8");
}

TEST_F(Preconnect, AnOverlongValueIsRefusedLikeAnOverlongFileName) {
    const std::string value(2000, 'v');
    scoped_env env("FORT09", value.c_str());
    std::string messages = standard_error_of([] {
        const read_result r = read_record(9);
        EXPECT_EQ(r.code, 174);
        EXPECT_EQ(r.iomsg, "File name too long");
    });
    EXPECT_EQ(messages, "");
    EXPECT_EQ(count_entries("."), 0) << "no file of the first 1023 characters";
    EXPECT_FALSE(is_connected(record_of(9)));
}

TEST_F(Preconnect, VerboseTraceLines) {
    __TAVf2003_pcio_verbose = 1;
    scoped_env env("FORT07", nullptr);
    const std::string opened = standard_error_of([] { EXPECT_EQ(read_record(7).code, -1); });
    EXPECT_EQ(opened,
              "preconn_io: No initialisation found for FORT07\n"
              "preconn_io: Logical unit 7 opened to fort.7\n");
    const std::string closed = standard_error_of([] { EXPECT_EQ(close_unit(7).code, 0); });
    EXPECT_EQ(closed, "preconn_io: Logical unit 7 closed (file fort.7)\n");
}

TEST_F(Preconnect, AnEmptyPrefixConsultsNoVariable) {
    std::strcpy(__TAVf2003_pcio_prefix, "");
    __TAVf2003_pcio_verbose = 1;
    write_file("other.txt", "x\n");
    scoped_env env("07", "other.txt");
    const std::string trace = standard_error_of([] { EXPECT_EQ(read_record(7).code, -1); });
    EXPECT_EQ(trace, "preconn_io: Logical unit 7 opened to fort.7\n");
}

TEST_F(Preconnect, TheSettingsAreSpecifierValues) {
    write_file("fort.11", "1 2\n");
    std::strcpy(__TAVf2003_pcio_blank, "zero");
    ASSERT_EQ(read_record(11).code, 0);
    EXPECT_EQ(record_of(11)->blank, 1) << "blanks read as zeros";
    EXPECT_EQ(record_of(11)->position, 1);
    std::strcpy(__TAVf2003_pcio_position, "ASIDE");
    const read_result bad = read_record(12);
    EXPECT_EQ(bad.code, 167);
    EXPECT_EQ(bad.iomsg, "Invalid value for POSITION= specifier");
    EXPECT_FALSE(is_connected(record_of(12)));
    EXPECT_EQ(record_of(12)->busy, 0);
}

TEST_F(Preconnect, APipeIsReadToItsEnd) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    scoped_env env("FORT13", "pipe");
    std::fflush(nullptr);
    const pid_t writer = fork();
    if (writer == 0) {
        const int fd = open("pipe", O_WRONLY);
        const bool ok = fd >= 0 && write(fd, "42\n", 3) == 3;
        _exit(ok ? 0 : 1);
    }
    alarm(20);  // a READ that waits for its own write end would never return
    EXPECT_EQ(read_record(13).record, "42");
    EXPECT_EQ(read_record(13).code, -1) << "the end of the piped input";
    alarm(0);
    EXPECT_EQ(record_of(13)->action, 1) << "connected for reading only";
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_EQ(status, 0);
}

}  // namespace
