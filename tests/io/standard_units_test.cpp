// Units 0, 5 and 6 on the standard streams, each case in a child process
// whose standard input, output and error are pipes: records and the
// program's own C output in order, a READ loop that ends at the end of the
// piped input, a closed pipe as an error of the statement, and the
// variables that name files instead.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "write_support.h"

namespace {

using namespace korvo::test;

struct child_result {
    bool exited;  // false: ended by a signal
    int status;   // exit status, or the signal
    std::string out;
    std::string err;
};

std::string drain(int fd) {
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
    return text;
}

// A child process on pipes: its id and the parent's ends of its standard
// input, output and error.
struct child_pipes {
    pid_t pid;
    int in, out, err;
};

// Starts `body` in a child whose standard streams are pipes; with
// `wait_for_go` the child first waits for one byte on its input.
child_pipes start_child(const std::function<int()> &body, bool wait_for_go) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {-1, -1, -1, -1};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        if (wait_for_go) {
            char go;
            if (read(0, &go, 1) != 1) _exit(90);
        }
        _exit(body());
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    return {pid, in[1], out[0], err[0]};
}

// Reads what the child still writes (on the ends not yet closed), waits for
// it and records how it ended.
void finish_child(const child_pipes &c, child_result &r) {
    if (c.out >= 0) r.out += drain(c.out);
    r.err += drain(c.err);
    if (c.out >= 0) close(c.out);
    close(c.err);
    int status = 0;
    waitpid(c.pid, &status, 0);
    r.exited = WIFEXITED(status);
    r.status = r.exited ? WEXITSTATUS(status) : WTERMSIG(status);
}

// Runs `body` in a child whose standard input holds `input`; with
// `close_output` the reading end of its standard output is closed before
// the child starts writing.
child_result run_child(const std::function<int()> &body, const std::string &input = "",
                       bool close_output = false) {
    child_pipes c = start_child(body, close_output);
    if (c.pid < 0) return {false, -1, "", ""};
    if (close_output) {
        close(c.out);
        c.out = -1;
        if (write(c.in, "g", 1) != 1) ADD_FAILURE() << "no start signal";
    } else if (!input.empty() &&
               write(c.in, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        ADD_FAILURE() << "input not written";
    }
    close(c.in);
    child_result r{};
    finish_child(c, r);
    return r;
}

// One turn of a conversation with a child: what its standard output and
// standard error must show before it is given the next line of input.
struct turn {
    std::string out;  // all of standard output so far
    std::string err;  // all of standard error so far
    std::string input;
};

// Runs `body` in a child and answers its prompts: each turn's input is sent
// only once the child has shown what the turn expects, as a person at a
// terminal would.  A prompt that never appears fails the test (the child
// would wait for input forever; the wait gives up after ten seconds).
child_result converse(const std::function<int()> &body, const std::vector<turn> &turns) {
    const child_pipes c = start_child(body, false);
    if (c.pid < 0) return {false, -1, "", ""};
    child_result r{};
    bool talking = true;
    for (const turn &t : turns) {
        while (talking && (r.out != t.out || r.err != t.err)) {
            pollfd fds[2] = {{c.out, POLLIN, 0}, {c.err, POLLIN, 0}};
            talking = poll(fds, 2, 10000) > 0;
            char chunk[256];
            for (int k = 0; k < 2 && talking; ++k) {
                if ((fds[k].revents & (POLLIN | POLLHUP)) == 0) continue;
                const ssize_t n = read(fds[k].fd, chunk, sizeof chunk);
                if (n > 0) (k == 0 ? r.out : r.err).append(chunk, static_cast<size_t>(n));
                talking = n > 0;  // the child has ended
            }
        }
        if (!talking) {
            ADD_FAILURE() << "no prompt: out \"" << r.out << "\", err \"" << r.err << "\"";
            kill(c.pid, SIGKILL);
            break;
        }
        if (write(c.in, t.input.data(), t.input.size()) != static_cast<ssize_t>(t.input.size()))
            ADD_FAILURE() << "input not written";
    }
    close(c.in);
    finish_child(c, r);
    return r;
}

class StandardUnits : public ::testing::Test {
  protected:
    temp_dir dir;
};

TEST_F(StandardUnits, RecordsAndCOutputKeepTheirOrder) {
    const child_result r = run_child([] {
        korvo_connect_standard_units();
        std::printf("c1\n");
        if (write_statement(6, "(A)", {A("f1")}).code != 0) return 1;
        std::printf("c2 ");
        if (write_statement(6, "(I3,A)", {I(42), A(" f2")}).code != 0) return 2;
        std::fputs("c3\n", stdout);
        if (write_statement(0, "(A)", {A("to unit 0")}).code != 0) return 3;
        f90_io_finish();
        return 0;
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "c1\nf1\nc2  42 f2\nc3\n");
    EXPECT_EQ(r.err, "to unit 0\n");
}

TEST_F(StandardUnits, AReadLoopEndsAtTheEndOfPipedInput) {
    const child_result r = run_child(
        [] {
            korvo_connect_standard_units();
            int64_t sum = 0, count = 0;
            for (;;) {
                std::vector<item> got;
                const statement_result rc = read_statement(5, "(I4)", {I(0)}, got);
                if (rc.code == -1) break;
                if (rc.code != 0) return 10;
                sum += got[0].i;
                ++count;
            }
            if (write_statement(6, "(I6,I3)", {I(sum), I(count)}).code != 0) return 11;
            f90_io_finish();
            return 0;
        },
        "10\n20\n  30\n");
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "    60  3\n");
}

TEST_F(StandardUnits, APromptAppearsBeforeTheReadWaitsAndItsLineGoesOn) {
    const child_result r = converse(
        [] {
            korvo_connect_standard_units();
            if (write_statement(6, "(A)", {A("Name? ")}, "NO").code != 0) return 1;
            if (write_statement(0, "(A)", {A("(on error) ")}, "NO").code != 0) return 2;
            std::vector<item> name, age;
            if (read_statement(5, "(A3)", {A("...")}, name).code != 0) return 3;
            // The next WRITE goes on in the prompt's line.
            if (write_statement(6, "(A,A)", {A("hello "), A(name[0].s)}).code != 0) return 4;
            if (write_statement(6, "(A)", {A("Age? ")}, "NO").code != 0) return 5;
            if (read_statement(5, "(I3)", {I(0)}, age).code != 0) return 6;
            if (write_statement(6, "(I4)", {I(age[0].i + 1)}).code != 0) return 7;
            f90_io_finish();
            return 0;
        },
        {{"Name? ", "(on error) ", "bob\n"}, {"Name? hello bob\nAge? ", "(on error) ", "41\n"}});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Name? hello bob\nAge?   42\n");
    EXPECT_EQ(r.err, "(on error) ");
}

TEST_F(StandardUnits, EachUnitKeepsItsDirection) {
    const child_result r = run_child([] {
        korvo_connect_standard_units();
        const statement_result to_input = write_statement(5, "(A)", {A("x")});
        std::vector<item> got;
        const statement_result from_output = read_statement(6, "(A1)", {A(".")}, got);
        std::printf("%d %s|%d %s\n", to_input.code, to_input.iomsg.c_str(), from_output.code,
                    from_output.iomsg.c_str());
        // CLOSE flushes standard output and leaves it open.
        if (write_statement(6, "(A)", {A("before close")}).code != 0) return 1;
        if (close_unit(6).code != 0) return 2;
        std::printf("after close\n");
        std::fflush(stdout);
        return 0;
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "153 Unit 5 is not connected for WRITE action|151 Unit 6 is not connected for READ action\n"
              "before close\nafter close\n");
}

TEST_F(StandardUnits, AClosedPipeIsAnErrorOfTheStatement) {
    const child_result r = run_child(
        [] {
            korvo_connect_standard_units();
            const std::string line(100, 'p');
            for (int k = 0; k < 100000; ++k) {
                const statement_result rc = write_statement(6, "(A)", {A(line)});
                if (rc.code == 0) continue;
                std::fprintf(stderr, "%d %s\n", rc.code, rc.iomsg.c_str());
                return rc.code == EPIPE ? 0 : 1;
            }
            return 2;
        },
        "", true);
    ASSERT_TRUE(r.exited) << "ended by signal " << r.status;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, std::to_string(EPIPE) + " I/O error on unit 6: " + std::strerror(EPIPE) + "\n");
}

TEST_F(StandardUnits, AProgramsOwnSigpipeHandlingStays) {
    const child_result r = run_child(
        [] {
            std::signal(SIGPIPE, SIG_DFL);
            struct sigaction mine {};
            mine.sa_handler = [](int) { _exit(77); };
            sigaction(SIGPIPE, &mine, nullptr);
            korvo_connect_standard_units();
            const std::string line(100, 'p');
            for (int k = 0; k < 100000; ++k) write_statement(6, "(A)", {A(line)});
            return 3;
        },
        "", true);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 77);
}

TEST_F(StandardUnits, AVariableThatNamesAFileKeepsTheDefaultConnection) {
    const child_result r = run_child([] {
        setenv("FORT06", "named.txt", 1);
        setenv("FORT05", "", 1);  // an empty value names nothing
        korvo_connect_standard_units();
        if (__TAVf2003_file_info[6].stream != nullptr) return 1;
        if (__TAVf2003_file_info[5].stream != stdin) return 2;
        if (write_statement(6, "(A)", {A("into the file")}).code != 0) return 3;
        f90_io_finish();
        return 0;
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file("named.txt"), "into the file\n");
}

TEST_F(StandardUnits, AnUnhandledErrorNamesTheOutputUnit) {
    const child_result r = run_child([] {
        korvo_connect_standard_units();
        io_context ctx{};
        if (korvo_write_seq("w.f90", 31, &ctx, 6, nullptr, nullptr, 0, 0) != 0) return 1;
        const char fmt[] = "(I3)";
        __TAVf2003_establish_format(&ctx, fmt, 4, 2);
        __TAVf2003_fmt_write_d(&ctx, 1.5);  // a real under I: not handled, the program stops
        return 2;
    });
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.status, SIGABRT);
    EXPECT_NE(r.err.find("Program terminated by I/O error on unit 6 (Output_Unit,"), std::string::npos) << r.err;
}

}  // namespace
