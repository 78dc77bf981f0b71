// The helper that takes half of a block's work: both parts run, each call returns only when
// both are done, and what the helper's part wrote is there for the caller to read.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/HelperThread.h"

namespace varnok {
namespace {

// Sums of the two halves of a vector, one per thread, call after call: each result must be
// the straightforward sum of its half, with the values changed before every call.
TEST(HelperThread, EachCallRunsBothPartsToTheEnd) {
    HelperThread helper;
    std::vector<uint64_t> values(100'000);
    for (uint64_t round = 0; round < 200; ++round) {
        std::iota(values.begin(), values.end(), round);
        const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
        uint64_t own = 0;
        uint64_t other = 0;
        std::thread::id otherThread;
        helper.RunBoth([&] { own = std::accumulate(values.begin(), middle, uint64_t{0}); },
                       [&] {
                           other = std::accumulate(middle, values.end(), uint64_t{0});
                           otherThread = std::this_thread::get_id();
                       });
        ASSERT_EQ(own, std::accumulate(values.begin(), middle, uint64_t{0})) << round;
        ASSERT_EQ(other, std::accumulate(middle, values.end(), uint64_t{0})) << round;
        ASSERT_NE(otherThread, std::this_thread::get_id()) << round;
    }
}

// A failure in the helper's part alone reaches the caller, and the next call runs normally.
TEST(HelperThread, AFailureOfTheOtherPartIsSeenAndTheNextCallRuns) {
    HelperThread helper;
    bool ownOk = false;
    bool otherOk = true;
    helper.RunBoth([&] { ownOk = true; }, [&] { otherOk = false; });
    EXPECT_TRUE(ownOk);
    EXPECT_FALSE(otherOk);
    int calls = 0;
    helper.RunBoth([&] { ++calls; }, [&] { otherOk = true; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(otherOk);
}

// Destroyed with or without ever having run: the helper is joined and nothing hangs.
TEST(HelperThread, DestructionJoinsTheHelper) {
    { HelperThread unused; }
    int runs = 0;
    {
        HelperThread used;
        used.RunBoth([&] { ++runs; }, [] {});
    }
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace varnok
