// Program-unit tracking, the traceback written when the program ends on an
// error, and exit procedures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "diag/gline.h"
#include "diag/message.h"
#include "diag/report.h"
#include "io/shutdown.h"
#include "korvo/alloc.h"
#include "korvo/conditions.h"
#include "korvo/diag.h"
#include "report_support.h"

namespace {

using korvo::diag::gline_state;
using korvo::test::captured_reports;
using korvo::test::exactly;

const std::string closing_line = "Program terminated by fatal error\n";
// The position in this text is the one passed to the report call. It happens to equal the tracked
// position of T, but clearing the tracked line does not change it.
const std::string report_49 = "Runtime Error: t.f90, line 30: Attempt to DEALLOCATE an undefined pointer\n";

// The stack, the position, the exit procedures and the language are all process-wide, so each test
// has to hand them back empty for the next one.
class Tracking : public ::testing::Test {
  protected:
    void SetUp() override { korvo::diag::threadlock = 0; }
    // Units are left one by one because leaving also resets the name of the running unit, which
    // deleting the stack does not do.
    void TearDown() override {
        while (gline_state().newest != nullptr) __TAVf2003_exit_pu();
        // Leaving the last unit can keep an emptied block as a spare. Deleting the stack releases
        // it, so that the next test starts with neither a block in use nor a spare.
        __TAVf2003_delete_gline_stack();
        __TAVf2003_filename = nullptr;
        __TAVf2003_lineno = 0;
        __TAVf2003_clear_atexit_procs();
        __TAVf2003_rt_set_language(0);
    }
};

// The main program calls S from line 5 of main.f90, S calls T from line 12
// of s.f90, and T is at line 30 of t.f90.
void enter_main_s_t() {
    __TAVf2003_enter_pu("MAIN");
    __TAVf2003_filename = "main.f90";
    __TAVf2003_lineno = 5;
    __TAVf2003_enter_pu("S");
    __TAVf2003_filename = "s.f90";
    __TAVf2003_lineno = 12;
    __TAVf2003_enter_pu("T");
    __TAVf2003_filename = "t.f90";
    __TAVf2003_lineno = 30;
}

const std::string main_s_t_traceback =
    "t.f90, line 30: Error occurred in T\n"
    "s.f90, line 12: Called by S\n"
    "main.f90, line 5: Called by MAIN\n";

TEST_F(Tracking, LeavingEveryUnitRestoresThePositionBeforeTheFirst) {
    enter_main_s_t();
    EXPECT_STREQ(gline_state().routine, "T");
    // Leaving T brings back both the name S and the position from which S made the call.
    __TAVf2003_exit_pu();
    EXPECT_STREQ(gline_state().routine, "S");
    EXPECT_STREQ(__TAVf2003_filename, "s.f90");
    EXPECT_EQ(__TAVf2003_lineno, 12);
    __TAVf2003_exit_pu();
    __TAVf2003_exit_pu();
    EXPECT_EQ(gline_state().routine, nullptr);
    EXPECT_EQ(__TAVf2003_filename, nullptr);
    EXPECT_EQ(__TAVf2003_lineno, 0);
    EXPECT_EQ(gline_state().newest, nullptr);
    __TAVf2003_exit_pu();  // on an empty stack: nothing happens
    EXPECT_EQ(gline_state().newest, nullptr);
    EXPECT_EQ(__TAVf2003_lineno, 0);
}

// The position is cleared so that an error early in S is not reported at the line of its caller.
// The caller's position is kept in the frame, and the exit brings it back.
TEST_F(Tracking, EntryClearsThePosition) {
    __TAVf2003_filename = "main.f90";
    __TAVf2003_lineno = 5;
    __TAVf2003_enter_pu("S");
    EXPECT_STREQ(gline_state().routine, "S");
    EXPECT_EQ(__TAVf2003_filename, nullptr);
    EXPECT_EQ(__TAVf2003_lineno, 0);
    __TAVf2003_exit_pu();
    EXPECT_STREQ(__TAVf2003_filename, "main.f90");
    EXPECT_EQ(__TAVf2003_lineno, 5);
}

TEST_F(Tracking, BlocksOf128FramesWithOneSpareKept) {
    // Fills the first block exactly, so the next entry has to start another one. The block
    // addresses are kept only to tell the blocks apart.
    for (int i = 0; i < 128; ++i) __TAVf2003_enter_pu("U");
    const void *first = gline_state().newest;
    EXPECT_EQ(gline_state().used, 128);

    // Gives the frame that opens the second block a recognisable position. Reading 129 back after
    // the exit shows that the frame was taken from the right block.
    __TAVf2003_lineno = 129;
    __TAVf2003_enter_pu("U129");
    const void *second = gline_state().newest;
    EXPECT_NE(second, first);
    EXPECT_EQ(gline_state().used, 1);

    // This empties the second block, which is set aside as the spare. The count must return to
    // 128, the fill of the older block, and not to 0.
    __TAVf2003_exit_pu();
    EXPECT_EQ(__TAVf2003_lineno, 129);
    EXPECT_EQ(gline_state().newest, first);
    EXPECT_EQ(gline_state().used, 128);
    EXPECT_EQ(gline_state().spare, second);

    __TAVf2003_enter_pu("U129");
    EXPECT_EQ(gline_state().newest, second) << "the spare block is reused";
    EXPECT_EQ(gline_state().spare, nullptr);

    // Leaving everything keeps one spare only: the emptied first block.
    for (int i = 0; i < 129; ++i) __TAVf2003_exit_pu();
    EXPECT_EQ(gline_state().newest, nullptr);
    EXPECT_EQ(gline_state().spare, first);
    // The next entry takes the spare, so a program that moves back and forth across a block
    // boundary does not allocate each time.
    __TAVf2003_enter_pu("again");
    EXPECT_EQ(gline_state().newest, first);
}

// A traceback consumes the stack, as the program is ending, and deleting
// the stack leaves the running unit named: such tests run in a child
// process and show their result on standard error.
#define EXPECT_WRITTEN(statement, text) \
    EXPECT_EXIT(                        \
        {                               \
            statement;                  \
            _exit(0);                   \
        },                              \
        ::testing::ExitedWithCode(0), exactly(text))

// 300 units need three blocks, filled with 128, 128 and 44 frames. The one exit leaves 43 in the
// newest, so deletion starts from a partly filled block. The child ends through _exit, which
// flushes no streams, so the result is written to standard error, which is unbuffered.
TEST_F(Tracking, DeletingTheStackReleasesEveryBlock) {
    EXPECT_WRITTEN(
        {
            for (int i = 0; i < 300; ++i) __TAVf2003_enter_pu("U");
            __TAVf2003_exit_pu();
            __TAVf2003_delete_gline_stack();
            const auto state = gline_state();
            const bool empty = state.newest == nullptr && state.spare == nullptr && state.used == 0;
            std::fputs(empty ? "empty\n" : "not empty\n", stderr);
        },
        "empty\n");
}

TEST_F(Tracking, TracebackNewestUnitFirst) {
    EXPECT_WRITTEN(
        {
            enter_main_s_t();
            __TAVf2003_dump_gline_stack(stderr);
        },
        main_s_t_traceback);
}

// The capture makes its own stream the error file. The traceback must go to the stream passed in,
// leave nothing in the capture, and then put the earlier pointer back.
TEST_F(Tracking, TracebackSwitchesTheErrorFileForItsDuration) {
    EXPECT_WRITTEN(
        {
            enter_main_s_t();
            captured_reports reports;
            __TAVf2003_dump_gline_stack(stderr);
            const bool restored = __TAVf2003_runtime_error_file == reports.stream() && reports.text().empty();
            std::fputs(restored ? "restored\n" : "not restored\n", stderr);
        },
        main_s_t_traceback + "restored\n");
}

TEST_F(Tracking, TracebackAcrossBlocks) {
    // 130 nested units: frames in two blocks, all written once, newest first.
    std::vector<std::string> names;
    // The entries below receive pointers into these strings, so the vector is complete before the
    // first one is taken and outlives their use.
    for (int i = 0; i < 130; ++i) names.push_back(std::string("U").append(std::to_string(i)));
    std::string expected = "f.f90, line 130: Error occurred in U129\n";
    for (int i = 128; i >= 0; --i)
        expected.append("f.f90, line ")
            .append(std::to_string(i + 1))
            .append(": Called by ")
            .append(names[i])
            .append("\n");
    // The second traceback shows that the first one used up the frames: just the line of the
    // running unit is left. Its name and position stay as they were, so that line is the same both
    // times.
    EXPECT_WRITTEN(
        {
            for (int i = 0; i < 130; ++i) {
                __TAVf2003_enter_pu(names[i].c_str());
                __TAVf2003_filename = "f.f90";
                __TAVf2003_lineno = i + 1;
            }
            __TAVf2003_dump_gline_stack(stderr);
            __TAVf2003_dump_gline_stack(stderr);
        },
        expected + "f.f90, line 130: Error occurred in U129\n");
}

// With no unit entered the name is written as empty, which leaves the blank before the newline.
// The word "end" proves that the call returns.
TEST_F(Tracking, TracebackWithNoUnitEnteredEndsInOrder) {
    EXPECT_WRITTEN(
        {
            __TAVf2003_filename = "main.f90";
            __TAVf2003_lineno = 7;
            __TAVf2003_dump_gline_stack(stderr);
            std::fputs("end\n", stderr);
        },
        "main.f90, line 7: Error occurred in \nend\n");
}

TEST_F(Tracking, TracebackInJapanese) {
    // The language is set before the expected text is built and before the child starts, so both
    // sides use the same translations. Message 349 is the line for the running unit and 350 the
    // one for a caller.
    __TAVf2003_rt_set_language(1);
    captured_reports expected;
    korvo::diag::rt_message(expected.stream(), nullptr, 349, "t.f90", 30, "T");
    korvo::diag::rt_message(expected.stream(), nullptr, 350, "s.f90", 12, "S");
    korvo::diag::rt_message(expected.stream(), nullptr, 350, "main.f90", 5, "MAIN");
    EXPECT_WRITTEN(
        {
            enter_main_s_t();
            __TAVf2003_dump_gline_stack(stderr);
        },
        expected.text());
    __TAVf2003_rt_set_language(0);
    // Without this check the comparison above would also pass if both sides had come out in
    // English.
    EXPECT_NE(expected.text(), main_s_t_traceback) << "the Japanese texts differ";
}

// ---- Tracebacks of terminating reports -------------------------------------

using TrackingDeathTest = Tracking;

// Fixes the order of the three parts: the report, the closing line, then the traceback.
TEST_F(TrackingDeathTest, FatalReportEndsWithTheTraceback) {
    EXPECT_DEATH(
        {
            enter_main_s_t();
            __TAVf2003_rterr("t.f90", 30, 49);
        },
        exactly(report_49 + closing_line + main_s_t_traceback));
}

TEST_F(TrackingDeathTest, NoTracebackWithoutASourceLine) {
    EXPECT_DEATH(
        {
            enter_main_s_t();
            __TAVf2003_lineno = 0;
            __TAVf2003_rterr("t.f90", 30, 49);
        },
        exactly(report_49 + closing_line));
}

// The report carries no position, so the file and line in the traceback can only come from the
// tracked variables.
TEST_F(TrackingDeathTest, NoUnitEnteredTracebackEndsInOrder) {
    EXPECT_DEATH(
        {
            __TAVf2003_filename = "main.f90";
            __TAVf2003_lineno = 7;
            __TAVf2003_rtcrash(155);
        },
        exactly("Runtime Error: Out of memory\n" + closing_line + "main.f90, line 7: Error occurred in \n"));
}

TEST_F(TrackingDeathTest, AUnitCalledFromAnUnnamedFileStillEndsInOrder) {
    // A caller whose file name was never set writes an empty file name.
    EXPECT_DEATH(
        {
            __TAVf2003_enter_pu("MAIN");
            __TAVf2003_lineno = 5;
            __TAVf2003_enter_pu("S");
            __TAVf2003_filename = "s.f90";
            __TAVf2003_lineno = 9;
            __TAVf2003_rtcrash2(155);
        },
        exactly("Out of memory\n" + closing_line +
                "s.f90, line 9: Error occurred in S\n, line 5: Called by MAIN\n"));
}

// ---- Exit procedures ---------------------------------------------------------

std::vector<int> calls;
// Exit procedures take no arguments, so these three leave their mark in a shared vector, which
// shows both the order and the number of calls.
void p1() { calls.push_back(1); }
void p2() { calls.push_back(2); }
void p3() { calls.push_back(3); }
// Used in death tests, where the vector would change only in the child. Text on standard error is
// visible to the parent.
void announce() { std::fputs("exit procedure ran\n", stderr); }

TEST_F(Tracking, ExitProceduresRunNewestFirstAtShutdown) {
    // The vector outlives each test, so calls recorded by an earlier one have to be dropped first.
    calls.clear();
    EXPECT_EQ(__TAVf2003_atexit(p1), 1);
    EXPECT_EQ(__TAVf2003_atexit(p2), 1);
    EXPECT_EQ(__TAVf2003_atexit(p3), 1);
    korvo::io::finish_io();
    EXPECT_EQ(calls, (std::vector<int>{3, 2, 1}));
    // The first shutdown empties the list while running it, so the second finds nothing and the
    // count stays at 3.
    korvo::io::finish_io();
    EXPECT_EQ(calls.size(), 3u) << "each runs once";
}

TEST_F(Tracking, ExitProcedureListHandedOverNewestFirst) {
    __TAVf2003_atexit(p1);
    __TAVf2003_atexit(p2);
    // The list now belongs to the caller, which has to free each node. The second call returns
    // null because the first one detached everything.
    atexit_proc_node *head = __TAVf2003_get_and_clear_atexit_procs();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->proc, p2);
    ASSERT_NE(head->next, nullptr);
    EXPECT_EQ(head->next->proc, p1);
    EXPECT_EQ(head->next->next, nullptr);
    EXPECT_EQ(__TAVf2003_get_and_clear_atexit_procs(), nullptr);
    for (atexit_proc_node *node = head; node != nullptr;) {
        // The link is read before the node is freed, since it lies inside the memory being
        // released.
        atexit_proc_node *next = node->next;
        __TAVf2003_oDeAlloc(node, sizeof *node);
        node = next;
    }
}

TEST_F(Tracking, ClearedExitProceduresDoNotRun) {
    calls.clear();
    __TAVf2003_atexit(p1);
    __TAVf2003_clear_atexit_procs();
    korvo::io::finish_io();
    EXPECT_TRUE(calls.empty());
}

// The procedure would write a line of its own, so the exact text proves that it did not run. Both
// ways of ending on an error are covered, the run-time one and the I/O one.
TEST_F(TrackingDeathTest, ExitProceduresDoNotRunAfterAFatalError) {
    EXPECT_DEATH(
        {
            __TAVf2003_atexit(announce);
            __TAVf2003_rtcrash(155);
        },
        exactly("Runtime Error: Out of memory\n" + closing_line));
    EXPECT_DEATH(
        {
            __TAVf2003_atexit(announce);
            io_context ctx{};
            __TAVf2003_io_abort(&ctx);
        },
        exactly("Program terminated by fatal I/O error\n"));
}

}  // namespace
