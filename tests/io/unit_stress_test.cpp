// NEWUNIT numbers under stress: every kind until none is left, each number
// once, freed numbers reused lowest first, and nothing left in the tables
// once all are freed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "unit_support.h"

namespace {

using namespace korvo::io;

class NewunitStress : public ::testing::Test {
  protected:
    void SetUp() override { korvo::test::reset_unit_table(); }
    void TearDown() override { korvo::test::reset_unit_table(); }
};

struct kind_range {
    int32_t kind;
    int32_t first, last;  // the numbers of the kind's own range
    const char *name;
};

class NewunitExhaustion : public NewunitStress, public ::testing::WithParamInterface<kind_range> {};

// Every number of the range once, in rising order, then -1; freeing a
// handful in random order gives them back lowest first; freeing all leaves
// no record behind.
TEST_P(NewunitExhaustion, EveryNumberOnceThenNoneThenReuse) {
    const kind_range k = GetParam();
    std::vector<int32_t> got;
    for (int64_t expected = k.first; expected <= k.last; ++expected) {
        const int32_t n = __TAVf2003_newunit(k.kind);
        ASSERT_EQ(n, expected);
        got.push_back(n);
    }
    EXPECT_EQ(__TAVf2003_newunit(k.kind), -1);
    EXPECT_EQ(__TAVf2003_newunit(k.kind), -1);

    std::mt19937 rng(static_cast<unsigned>(k.kind));
    std::vector<int32_t> freed;
    for (int i = 0; i < 20; ++i) freed.push_back(got[rng() % got.size()]);
    std::sort(freed.begin(), freed.end());
    freed.erase(std::unique(freed.begin(), freed.end()), freed.end());
    std::shuffle(freed.begin(), freed.end(), rng);
    for (int32_t n : freed) {
        __TAVf2003_delete_newunit(n);
        EXPECT_EQ(__TAVf2003_find_unit(n), nullptr);
    }
    std::sort(freed.begin(), freed.end());
    for (int32_t n : freed) EXPECT_EQ(__TAVf2003_newunit(k.kind), n);
    EXPECT_EQ(__TAVf2003_newunit(k.kind), -1);

    // Newest first, as a program closing its units in reverse order does.
    for (auto it = got.rbegin(); it != got.rend(); ++it)
        if (__TAVf2003_find_unit(*it) != nullptr) __TAVf2003_delete_newunit(*it);
    EXPECT_EQ(ext_newunit, nullptr);
    for (int32_t n : {k.first, k.last}) EXPECT_EQ(__TAVf2003_find_unit(n), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NewunitExhaustion,
                         ::testing::Values(kind_range{1, -128, -2, "OneByte"}, kind_range{2, -32768, -2, "TwoByte"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Four- and eight-byte variables take the 64 fixed slots first, then the
// extended range; thousands of numbers, freed and taken again in random
// order, never give one number twice.
TEST_F(NewunitStress, WideKindsThousandsOfCycles) {
    for (int32_t kind : {3, 14}) {
        SCOPED_TRACE(kind);
        std::mt19937 rng(static_cast<unsigned>(kind));
        std::set<int32_t> live;
        for (int i = 0; i < 4000; ++i) {
            if (!live.empty() && rng() % 3 == 0) {
                auto it = live.begin();
                std::advance(it, static_cast<long>(rng() % live.size()));
                __TAVf2003_delete_newunit(*it);
                live.erase(it);
            } else {
                // A fixed slot while one is free.
                const bool slot_free = fixed_unit_map != ~uint64_t{0};
                const int32_t n = __TAVf2003_newunit(kind);
                ASSERT_NE(n, -1);
                ASSERT_TRUE(live.insert(n).second) << n << " given twice";
                if (slot_free) {
                    ASSERT_GE(n, -2134114304);
                    ASSERT_LE(n, -2134114241);
                }
            }
        }
        for (int32_t n : live) __TAVf2003_delete_newunit(n);
        EXPECT_EQ(fixed_unit_map, 0u);
        EXPECT_EQ(ext_newunit, nullptr);
    }
}

}  // namespace
