#include "app/run_deadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace zubk {
namespace {

using namespace std::chrono_literals;

TEST(RunDeadline, AtItsLimitItCallsOnce) {
    std::atomic<int> calls{0};
    {
        RunDeadline deadline(10ms, [&calls] { ++calls; });
        // Bounded: the thread is late at most by the machine's load.
        for (int i = 0; i < 2000 && !deadline.Reached(); ++i) {
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_TRUE(deadline.Reached());
    }
    EXPECT_EQ(calls.load(), 1);
}

TEST(RunDeadline, ARunThatEndsFirstIsNeverStopped) {
    std::atomic<int> calls{0};
    for (int i = 0; i < 50; ++i) {
        RunDeadline deadline(std::chrono::hours(1), [&calls] { ++calls; });
        EXPECT_FALSE(deadline.Reached());
    }
    EXPECT_EQ(calls.load(), 0);
}

// Ends and limits that meet: whatever wins, the call comes at most once and the thread is
// joined (ThreadSanitizer watches the members both threads touch).
TEST(RunDeadline, AnEndAtTheLimitCallsAtMostOnce) {
    for (int i = 0; i < 200; ++i) {
        std::atomic<int> calls{0};
        {
            RunDeadline deadline(std::chrono::milliseconds(i % 3), [&calls] { ++calls; });
        }
        EXPECT_LE(calls.load(), 1);
    }
}

}  // namespace
}  // namespace zubk
