// The unit table: which record a unit number resolves to, NEWUNIT numbers,
// locking and recursive I/O, lookup by file name, child pseudo units and the
// one-time set-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../diag/report_support.h"
#include "diag/report.h"
#include "korvo/conditions.h"
#include "korvo/diag.h"
#include "unit_support.h"

namespace {

using korvo::test::exactly;
using namespace korvo::io;

// The unit tables are globals of the process, so each test resets them before and after. The
// context stands for the statement making the call: its file and line appear in the message of a
// recursive I/O error.
class UnitTable : public ::testing::Test {
  protected:
    void SetUp() override {
        korvo::test::reset_unit_table();
        korvo::diag::threadlock = 0;
        __TAVf2003_lineno = 0;
        ctx.source_file = "prog.f90";
        ctx.source_line = 7;
    }
    void TearDown() override { korvo::test::reset_unit_table(); }
    io_context ctx{};
};
using UnitTableDeathTest = UnitTable;

// A record counts as connected with a descriptor alone.
void pretend_connected(unit_record *u, char *name) {
    // No file is opened under 99. The record keeps the caller's array as its name, so the array
    // must live until disconnect.
    u->fd = 99;
    u->name = name;
}
// Called before a test ends, because the reset in TearDown shuts the units down first and must not
// find a made-up descriptor or a name that points into the test's finished stack frame.
void disconnect(unit_record *u) {
    u->fd = 0;
    u->name = nullptr;
}

// ---- Resolution --------------------------------------------------------------

TEST_F(UnitTable, FixedUnitsIndexTheExportedTable) {
    // 0 and 99 are the two ends of the range that indexes the table directly.
    EXPECT_EQ(__TAVf2003_aux_lock_unit(&ctx, 0), &__TAVf2003_file_info[0]);
    EXPECT_EQ(__TAVf2003_aux_lock_unit(&ctx, 99), &__TAVf2003_file_info[99]);
    EXPECT_EQ(ctx.unit, &__TAVf2003_file_info[99]);
    EXPECT_EQ(__TAVf2003_find_unit(99), nullptr) << "the fixed table is not a list";
}

TEST_F(UnitTable, Unit100GetsOneRecordAtItsFirstReference) {
    EXPECT_EQ(__TAVf2003_find_unit(100), nullptr);
    EXPECT_EQ(__TAVf2003_aux_maybe_lock_unit(&ctx, 100), nullptr) << "the maybe form creates nothing";
    unit_record *first = __TAVf2003_aux_lock_unit(&ctx, 100);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->unit, 100);
    EXPECT_FALSE(is_connected(first));
    EXPECT_EQ(first->flags & KORVO_UNIT_CONNECTED_ONCE, 0);
    EXPECT_EQ(__TAVf2003_find_unit(100), first);
    EXPECT_EQ(__TAVf2003_aux_maybe_lock_unit(&ctx, 100), first);
    // The data transfer lock comes last because it leaves the unit busy, and a further lock on a
    // busy unit ends the program.
    EXPECT_EQ(__TAVf2003_data_transfer_lock_unit(&ctx, 100), first);
    EXPECT_EQ(first->busy, 1);
}

TEST_F(UnitTable, NumbersOutsideThe32BitRangeNameNoUnit) {
    // The first two lie one step outside the range at either end. Cut to 32 bits, -2147483649
    // would become 2147483647 and INT64_MIN would become 0, both valid units, so the range has to
    // be tested on the full 64-bit number.
    const int64_t outside[] = {2147483648LL, -2147483649LL, INT64_MAX, INT64_MIN};
    for (int64_t n : outside) {
        // Points at a real record first, so that the null found afterwards must come from the
        // call.
        ctx.unit = &__TAVf2003_file_info[3];
        EXPECT_EQ(__TAVf2003_aux_lock_unit(&ctx, n), nullptr) << n;
        EXPECT_EQ(ctx.unit, nullptr) << "the context learns there is no unit";
        EXPECT_EQ(__TAVf2003_find_unit(n), nullptr) << n;
    }
    EXPECT_NE(__TAVf2003_aux_lock_unit(&ctx, 2147483647LL), nullptr);
}

TEST_F(UnitTable, UnknownNegativeNumbersNameNoUnit) {
    // Unlike unit 100, a negative number gets no record by being referenced; it has to come from
    // newunit first.
    EXPECT_EQ(__TAVf2003_aux_lock_unit(&ctx, -5), nullptr);
    EXPECT_EQ(__TAVf2003_data_transfer_lock_unit(&ctx, kFixedNewunitFirst), nullptr) << "slot not allocated";
}

// ---- NEWUNIT ---------------------------------------------------------------------

TEST_F(UnitTable, FourByteNewunitsTakeTheFixedSlotsFirst) {
    std::vector<int32_t> got;
    // One more than the 64 fixed slots: indexes 0 to 63 fill them, from -2134114304 up to
    // -2134114241, and index 64 is the first number of the extended range, which find_unit can
    // look up.
    for (int i = 0; i < 65; ++i) got.push_back(__TAVf2003_newunit(3));
    EXPECT_EQ(got[0], -2134114304);
    EXPECT_EQ(got[63], -2134114241);
    EXPECT_EQ(got[64], -2134114240);
    EXPECT_EQ(__TAVf2003_aux_lock_unit(&ctx, got[5]), &fixed_newunit[5]);
    EXPECT_EQ(__TAVf2003_find_unit(got[64]), __TAVf2003_aux_lock_unit(&ctx, got[64]));
    EXPECT_EQ(__TAVf2003_newunit(14), -2134114239) << "8-byte variables share the ranges";
    // Slot 10 is now the only free one, so the next call must return to it although the extended
    // range has already been started.
    __TAVf2003_delete_newunit(got[10]);
    EXPECT_EQ(__TAVf2003_aux_lock_unit(&ctx, got[10]), nullptr) << "a freed slot resolves to nothing";
    EXPECT_EQ(__TAVf2003_newunit(3), got[10]) << "the lowest free slot again";
}

TEST_F(UnitTable, OneByteNewunitsRunFromMinus128ToMinus2) {
    // These are 127 numbers; -1 is left out of the range because it is the answer when no number
    // is left.
    for (int32_t expected = -128; expected <= -2; ++expected) ASSERT_EQ(__TAVf2003_newunit(1), expected);
    EXPECT_EQ(__TAVf2003_newunit(1), -1) << "no number left";
    __TAVf2003_delete_newunit(-60);
    EXPECT_EQ(__TAVf2003_newunit(1), -60);
}

TEST_F(UnitTable, RangeStartsByKind) {
    EXPECT_EQ(__TAVf2003_newunit(2), -32768);
    EXPECT_EQ(__TAVf2003_newunit(2), -32767);
    EXPECT_EQ(__TAVf2003_newunit(4), -2134114240) << "another kind skips the fixed slots";
    // The map has one bit for each fixed slot, so zero shows that neither kind 2 nor kind 4 took
    // one.
    EXPECT_EQ(fixed_unit_map, 0u);
}

TEST_F(UnitTable, AFreedExtendedNumberIsReusedBeforeHigherOnes) {
    std::vector<int32_t> got;
    // The first 64 numbers end at -2134114177, so the 65th, -2134114176, opens the next group of
    // 64.
    for (int i = 0; i < 65; ++i) got.push_back(__TAVf2003_newunit(0));
    EXPECT_EQ(got.front(), -2134114240);
    EXPECT_EQ(got.back(), -2134114176) << "the second window";
    __TAVf2003_delete_newunit(-2134114240);
    EXPECT_EQ(__TAVf2003_find_unit(-2134114240), nullptr);
    // The hole in the first group is filled before the second group grows; with the first full
    // again, the next call goes on at -2134114175.
    EXPECT_EQ(__TAVf2003_newunit(0), -2134114240);
    EXPECT_EQ(__TAVf2003_newunit(0), -2134114175);
}

TEST_F(UnitTableDeathTest, FreeingAnUnknownNewunitIsAnInternalError) {
    // The statement of a death test runs in a child process, so this process keeps its tables. A
    // number inside the fixed slots is checked against the slots in use, while -77 is looked for
    // among the extended records, hence the two messages.
    EXPECT_DEATH(__TAVf2003_delete_newunit(kFixedNewunitFirst + 3),
                 exactly("Runtime Error: newunit not in use?\nProgram terminated by fatal error\n"));
    EXPECT_DEATH(__TAVf2003_delete_newunit(-77),
                 exactly("Runtime Error: newunit not found?\nProgram terminated by fatal error\n"));
}

// ---- Locking ----------------------------------------------------------------------

TEST_F(UnitTable, DataTransferLockMarksBusyAndClearsIostat) {
    // 42 plays the status left by an earlier statement; a lock that finds its record must clear
    // it.
    __TAVf2003_iostat = 42;
    unit_record *u = __TAVf2003_data_transfer_lock_unit(&ctx, 10);
    EXPECT_EQ(u->busy, 1);
    EXPECT_EQ(__TAVf2003_iostat, 0);
    // Released by hand, since the aux lock below would otherwise stop the program with a recursive
    // I/O error.
    u->busy = 0;
    __TAVf2003_iostat = 42;
    __TAVf2003_aux_lock_unit(&ctx, 10);
    EXPECT_EQ(u->busy, 0) << "the aux lock does not claim the unit";
    EXPECT_EQ(__TAVf2003_iostat, 0);
    __TAVf2003_iostat = 42;
    __TAVf2003_aux_lock_unit(&ctx, 1LL << 40);
    EXPECT_EQ(__TAVf2003_iostat, 42) << "no record, no change";
}

TEST_F(UnitTableDeathTest, RecursiveIoOnABusyUnitIsFatal) {
    // Taken in this process and still held in both child processes below, so each of them meets a
    // busy unit.
    __TAVf2003_data_transfer_lock_unit(&ctx, 10);
    EXPECT_DEATH(__TAVf2003_data_transfer_lock_unit(&ctx, 10),
                 exactly("Runtime Error: prog.f90, line 7: Recursive I/O on unit 10\n"
                         "Program terminated by fatal error\n"));
    EXPECT_DEATH(__TAVf2003_aux_lock_unit(&ctx, 10), "Recursive I/O on unit 10");
}

TEST_F(UnitTable, AChildTransferMayUseItsParentsBusyUnit) {
    io_context parent{};
    unit_record *u = __TAVf2003_data_transfer_lock_unit(&ctx, 10);
    // A parent context on the record is what lets the second lock through while busy is still set.
    u->parent_ctx = &parent;
    EXPECT_EQ(__TAVf2003_data_transfer_lock_unit(&ctx, 10), u);
    u->parent_ctx = nullptr;
}

// ---- Lookup by name ------------------------------------------------------------------

TEST_F(UnitTable, FindByNameIgnoresTrailingBlanksButNotCase) {
    char data[] = "data.txt";
    char other[] = "Data.txt";
    // The name that differs only in case sits at the lower unit number, where a search in unit
    // order that ignored case would stop too early.
    pretend_connected(&__TAVf2003_file_info[12], other);
    pretend_connected(&__TAVf2003_file_info[40], data);
    // The length of 11 counts the three trailing blanks after the eight letters of the name.
    EXPECT_EQ(__TAVf2003_find_unit_by_name(&ctx, "data.txt   ", 11), &__TAVf2003_file_info[40]);
    EXPECT_EQ(ctx.unit, &__TAVf2003_file_info[40]);
    ctx.unit = nullptr;
    EXPECT_EQ(__TAVf2003_find_unit_by_name(&ctx, "DATA.TXT", 8), nullptr);
    EXPECT_EQ(ctx.unit, nullptr) << "no match leaves the context alone";
    EXPECT_EQ(__TAVf2003_find_unit_by_name(&ctx, "data.tx", 7), nullptr) << "no prefix match";
    disconnect(&__TAVf2003_file_info[12]);
    disconnect(&__TAVf2003_file_info[40]);
}

TEST_F(UnitTable, FindByNameSearchesEveryTableAndSkipsUnconnectedRecords) {
    char a[] = "a", b[] = "b", c[] = "c", empty[] = "";
    __TAVf2003_file_info[3].name = a;  // a name left behind, not connected
    // The tables are fresh, so this takes slot 0, which is why the test sets the name in
    // fixed_newunit[0].
    const int32_t fixed = __TAVf2003_newunit(3);
    fixed_newunit[0].name = b;  // allocated but not connected
    const int32_t extended = __TAVf2003_newunit(0);
    pretend_connected(__TAVf2003_find_unit(extended), a);
    pretend_connected(__TAVf2003_aux_lock_unit(&ctx, 500), c);
    pretend_connected(&__TAVf2003_file_info[7], empty);
    // Unit 3 carries the same name but is not connected, so the search has to pass over it and
    // reach the extended record.
    EXPECT_EQ(__TAVf2003_find_unit_by_name(&ctx, "a", 1)->unit, extended);
    EXPECT_EQ(__TAVf2003_find_unit_by_name(&ctx, "b", 1), nullptr);
    EXPECT_EQ(__TAVf2003_find_unit_by_name(&ctx, "c ", 2)->unit, 500);
    EXPECT_EQ(__TAVf2003_find_unit_by_name(&ctx, "   ", 3)->unit, 7) << "blank matches the empty name";
    // The same slot and name as before; being connected is all that changes the answer from null
    // to the record.
    pretend_connected(&fixed_newunit[0], b);
    EXPECT_EQ(__TAVf2003_find_unit_by_name(&ctx, "b", 1)->unit, fixed);
    for (unit_record *u : {&__TAVf2003_file_info[3], &fixed_newunit[0], __TAVf2003_find_unit(extended),
                           __TAVf2003_find_unit(500), &__TAVf2003_file_info[7]})
        disconnect(u);
}

// ---- Child pseudo units ----------------------------------------------------------------

TEST_F(UnitTable, ChildPseudoUnitsTakeTheFirstFreeSlot) {
    ifile_desc one{}, two{};
    EXPECT_EQ(__TAVf2003_child_ifile(&one), -2134900736);
    EXPECT_EQ(__TAVf2003_child_ifile(&two), -2134900735);
    EXPECT_EQ(__TAVf2003_get_ifile(-2134900736), &one);
    EXPECT_EQ(__TAVf2003_get_ifile(-2134900734), nullptr) << "free slot";
    EXPECT_EQ(__TAVf2003_get_ifile(-2134900737), nullptr) << "outside the range";
    EXPECT_EQ(__TAVf2003_get_ifile(5), nullptr);
    // The descriptor is passed along with the number and has to be the one stored in the slot.
    __TAVf2003_end_child_ifile(-2134900736, &one);
    EXPECT_EQ(__TAVf2003_get_ifile(-2134900736), nullptr);
    EXPECT_EQ(__TAVf2003_child_ifile(&two), -2134900736) << "the slot is reusable";
}

TEST_F(UnitTableDeathTest, ChildPseudoUnitFaultsAreInternalErrors) {
    ifile_desc one{}, two{};
    // There are 256 slots, so this is the first number past the last one.
    EXPECT_DEATH(__TAVf2003_end_child_ifile(-2134900736 + 256, &one),
                 exactly("Runtime Error: Impossible child ifile unit\nProgram terminated by fatal error\n"));
    const int32_t unit = __TAVf2003_child_ifile(&one);
    EXPECT_DEATH(__TAVf2003_end_child_ifile(unit, &two),
                 exactly("Runtime Error: Child ifile unit table corrupted\nProgram terminated by fatal error\n"));
    // One slot is already held from above, so 255 calls succeed and the 256th finds none left.
    EXPECT_DEATH(
        {
            for (int i = 0; i < 256; ++i) __TAVf2003_child_ifile(&two);
        },
        exactly("Runtime Error: Too many internal file child data transfer statements\n"
                "Program terminated by fatal error\n"));
}

// ---- One-time set-up ------------------------------------------------------------------

TEST_F(UnitTable, TheContextHoldsEveryTransferKindsState) {
    EXPECT_TRUE(io_context_fits(864, 568, 272, 320));
    // Each of these two calls changes one argument of the fitting call, a larger second or a
    // smaller first, and that alone must make the answer false.
    EXPECT_FALSE(io_context_fits(864, 577, 272, 320));
    EXPECT_FALSE(io_context_fits(856, 568, 272, 320));
}

TEST_F(UnitTable, InitialisationMakesStandardErrorTheReportStream) {
    FILE *saved = __TAVf2003_runtime_error_file;
    // Clearing both the stream and the flag makes the next lock run the set-up again. The old
    // stream is kept and put back at the end because it is global and outlives this test.
    __TAVf2003_runtime_error_file = nullptr;
    io_initialised = 0;
    __TAVf2003_aux_lock_unit(&ctx, 1);
    EXPECT_EQ(__TAVf2003_runtime_error_file, stderr);
    EXPECT_EQ(io_initialised, 1);
    __TAVf2003_runtime_error_file = saved;
}

}  // namespace
