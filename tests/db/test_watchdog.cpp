// The watchdog on scripted time: its thread sees only the time the test sets, so every case is
// stepped through deterministically; a wait that never ends would hang until ctest's limit
// rather than pass. The races between a guard's end and the decision to cancel are forced by
// holding the watchdog's thread at that decision, and shaken by many guards on real time.
#include "db/watchdog.h"

#include "support/scripted_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

namespace zubk {
namespace {

using namespace std::chrono_literals;
using TimePoint = WatchdogClock::TimePoint;
using testing::ScriptedClock;

// What the watchdog's last resort was called with, instead of ending the process.
struct NoAnswerSeen {
    std::atomic<int> calls{0};
    std::chrono::seconds limit{0};
    std::optional<WatchedCall> call;
};

// A cancel that counts its calls and, when asked, does not come back until released, as a
// driver's cancel that hangs.
// One thread tells another that something has happened. (Not std::latch: see Canceller.)
class Signal {
public:
    void Raise() {
        const std::lock_guard lock(m_mutex);
        m_raised = true;
        m_changed.notify_all();
    }
    void Await() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_raised; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_raised = false;
};

class Canceller {
public:
    explicit Canceller(bool hangs = false) : m_hangs(hangs) {}

    std::function<void()> Function() {
        return [this] {
            std::unique_lock lock(m_mutex);
            ++m_calls;
            m_changed.notify_all();
            if (m_hangs) {
                m_changed.wait(lock, [this] { return m_released; });
            }
        };
    }

    int Calls() const { return m_calls.load(); }
    void AwaitStart() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_calls.load() > 0; });
    }
    void Release() {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    // A mutex and a condition variable rather than std::latch: the latch's wait has been seen
    // to miss its count under wine, where the Windows build's tests run.
    bool m_hangs;
    std::atomic<int> m_calls{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};

// The time a cancelled call gets to come back, as the program's.
constexpr std::chrono::milliseconds kGrace{5000};

class WatchdogOnScriptedTime : public ::testing::Test {
protected:
    WatchdogOnScriptedTime() { m_clock.AwaitFirstWait(); }

    ScriptedClock m_clock;
    std::atomic<unsigned> m_stopRequests{0};
    NoAnswerSeen m_seen;
    Watchdog m_watchdog{m_clock, m_stopRequests, kGrace,
                        [this](std::chrono::seconds limit, WatchedCall call) {
                            m_seen.limit = limit;
                            m_seen.call = call;
                            ++m_seen.calls;
                        }};
};

TEST_F(WatchdogOnScriptedTime, ACallThatReturnsInTimeIsNeitherCancelledNorGivenUp) {
    Canceller canceller;
    {
        const Watchdog::Guard guard =
            m_watchdog.Watch(60s, canceller.Function(), WatchedCall::Statement);
        m_clock.Advance(59s);
    }
    m_clock.Advance(10min);
    EXPECT_EQ(canceller.Calls(), 0);
    EXPECT_EQ(m_seen.calls, 0);
}

TEST_F(WatchdogOnScriptedTime, ACallPastItsLimitIsCancelledThenAndMayStillReturn) {
    Canceller canceller;
    {
        const Watchdog::Guard guard =
            m_watchdog.Watch(60s, canceller.Function(), WatchedCall::Statement);
        m_clock.Advance(59900ms);
        EXPECT_EQ(canceller.Calls(), 0);
        m_clock.Advance(100ms);
        canceller.AwaitStart();  // the driver returns once it is cancelled
    }
    m_clock.Advance(10min);
    EXPECT_EQ(canceller.Calls(), 1);
    EXPECT_EQ(m_seen.calls, 0);
}

TEST_F(WatchdogOnScriptedTime, ACallThatCannotBeCancelledReachesTheLastResortAtItsLimit) {
    for (const WatchedCall call :
         {WatchedCall::Opening, WatchedCall::Rollback, WatchedCall::Closing}) {
        m_seen.calls = 0;
        {
            const Watchdog::Guard guard = m_watchdog.Watch(30s, nullptr, call);
            m_clock.Advance(29s);
            EXPECT_EQ(m_seen.calls, 0);
            m_clock.Advance(1s);
            EXPECT_EQ(m_seen.calls, 1);
        }
        EXPECT_EQ(m_seen.call, call);
        EXPECT_EQ(m_seen.limit, 30s);
        m_clock.Advance(10min);
        EXPECT_EQ(m_seen.calls, 1) << "the last resort comes once per call";
    }
}

TEST_F(WatchdogOnScriptedTime, ACancelThatDoesNotHelpLeadsToTheLastResortAfterTheGrace) {
    Canceller canceller(true);
    {
        const Watchdog::Guard guard =
            m_watchdog.Watch(60s, canceller.Function(), WatchedCall::Statement);
        m_clock.Advance(60s);
        canceller.AwaitStart();
        m_clock.Advance(kGrace - 1ms);
        EXPECT_EQ(m_seen.calls, 0);
        m_clock.Advance(1ms);
        EXPECT_EQ(m_seen.calls, 1);
        EXPECT_EQ(m_seen.call, WatchedCall::Statement);
        EXPECT_EQ(m_seen.limit, 65s) << "the limit and the grace after the cancel";
        canceller.Release();  // in the program, the last resort has ended the process
    }
    EXPECT_EQ(canceller.Calls(), 1);
}

// The end of a guard meets the watchdog at its decision: the watchdog's thread is held, with its
// lock, while it reads a time past the limit; the guard's end comes meanwhile. The cancel that
// the watchdog then starts must be over before the guard's end returns.
TEST_F(WatchdogOnScriptedTime, AGuardsEndThatMeetsTheDecisionToCancelWaitsForTheCancel) {
    for (int round = 0; round < 20; ++round) {
        Canceller canceller(true);
        std::atomic<bool> guardEnded{false};
        std::atomic<bool> endedWhileCancelRan{false};
        const std::function<void()> cancel = [&] {
            canceller.Function()();
            endedWhileCancelRan = guardEnded.load();
        };
        Signal watching;
        Signal endNow;
        std::thread call([&] {
            {
                const Watchdog::Guard guard = m_watchdog.Watch(60s, cancel, WatchedCall::Statement);
                watching.Raise();
                endNow.Await();
            }
            guardEnded = true;
        });
        watching.Await();
        m_clock.AwaitWaitForACall();
        m_clock.HoldNextReading();
        m_clock.AdvanceWithoutWaiting(61s);
        m_clock.AwaitHeld();
        endNow.Raise();
        m_clock.Release();
        canceller.AwaitStart();
        canceller.Release();
        call.join();
        EXPECT_EQ(canceller.Calls(), 1);
        EXPECT_FALSE(endedWhileCancelRan) << "the guard ended while its cancel ran";
        m_clock.Advance(10min);
        EXPECT_EQ(m_seen.calls, 0);
    }
}

// The other order: the guard ends while the watchdog's thread, late, has not yet looked at a
// time past the limit. Once the guard has ended, no cancel may start.
TEST_F(WatchdogOnScriptedTime, AGuardThatHasEndedIsNeverCancelledHoweverLateTheWatchdogLooks) {
    Canceller canceller;
    {
        const Watchdog::Guard guard =
            m_watchdog.Watch(60s, canceller.Function(), WatchedCall::Statement);
        m_clock.AwaitWaitForACall();
        m_clock.AdvanceUnnoticed(61s);
    }
    m_clock.Advance(10min);
    EXPECT_EQ(canceller.Calls(), 0);
    EXPECT_EQ(m_seen.calls, 0);
}

// A request to stop, as the signal handler makes it: the count goes up and nobody is notified.
struct StopCase {
    const char* name;
    unsigned requests;
    // How long after the request the statement is cancelled (the watchdog looks every
    // kStopCheckInterval, so it sees the request at the first look).
    std::chrono::milliseconds cancelAfter;
};

void PrintTo(const StopCase& stopCase, std::ostream* out) {
    *out << stopCase.name;
}

class StopRequests : public WatchdogOnScriptedTime,
                     public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopRequests, CancelTheStatementInFlightSoonerThanItsLimit) {
    const StopCase& c = GetParam();
    Canceller canceller(true);
    {
        const Watchdog::Guard guard =
            m_watchdog.Watch(60s, canceller.Function(), WatchedCall::Statement);
        m_clock.Advance(10s);
        ASSERT_LE(m_clock.WaitingUntil(),
                  ScriptedClock::Start() + 10s + Watchdog::kStopCheckInterval)
            << "the watchdog would not see a request to stop in time";
        m_stopRequests = c.requests;
        m_clock.Advance(Watchdog::kStopCheckInterval);
        if (c.cancelAfter > 0ms) {
            m_clock.Advance(c.cancelAfter - 1ms);
            EXPECT_EQ(canceller.Calls(), 0);
            m_clock.Advance(1ms);
        }
        canceller.AwaitStart();
        // A cancel that does not help is given up a grace after it, not after the limit.
        m_clock.Advance(kGrace - 1ms);
        EXPECT_EQ(m_seen.calls, 0);
        m_clock.Advance(1ms);
        EXPECT_EQ(m_seen.calls, 1);
        canceller.Release();
    }
    EXPECT_EQ(canceller.Calls(), 1);
}

INSTANTIATE_TEST_SUITE_P(Watchdog, StopRequests,
                         ::testing::Values(StopCase{"FirstRequest", 1, Watchdog::kCancelAfterStop},
                                           StopCase{"SecondRequest", 2, 0ms}),
                         [](const ::testing::TestParamInfo<StopCase>& stopCase) {
                             return stopCase.param.name;
                         });

TEST_F(WatchdogOnScriptedTime, AStopRequestedBeforeTheStatementCancelsItAfterTheDelay) {
    m_stopRequests = 1;
    Canceller canceller;
    {
        const Watchdog::Guard guard =
            m_watchdog.Watch(60s, canceller.Function(), WatchedCall::Statement);
        m_clock.Advance(Watchdog::kStopCheckInterval);
        m_clock.Advance(Watchdog::kCancelAfterStop);
        canceller.AwaitStart();
    }
    EXPECT_EQ(canceller.Calls(), 1);
}

// A statement after a call that could not be cancelled (the connect before it, which the
// watchdog's thread waits out): the thread must look at the stop count from the statement on.
TEST_F(WatchdogOnScriptedTime, AStopDuringTheStatementAfterAConnectIsSeenInTime) {
    {
        const Watchdog::Guard connecting = m_watchdog.Watch(30s, nullptr, WatchedCall::Opening);
        m_clock.AwaitWaitForACall();
    }
    Canceller canceller;
    {
        const Watchdog::Guard guard =
            m_watchdog.Watch(60s, canceller.Function(), WatchedCall::Statement);
        ASSERT_TRUE(
            m_clock.AwaitWaitNoLaterThan(ScriptedClock::Start() + Watchdog::kStopCheckInterval))
            << "the watchdog would not look at the stop count in time";
        m_stopRequests = 1;
        m_clock.Pass(Watchdog::kStopCheckInterval);
        m_clock.Pass(Watchdog::kCancelAfterStop);
    }
    EXPECT_EQ(canceller.Calls(), 1) << "the request to stop was not seen in time";
}

// A COMMIT or a close that gets no answer cannot be cancelled; after a request to stop it is
// given up when its cancel would have come plus the grace, so that a stop ends every wait
// within the same few seconds, or at its own limit when that comes first.
struct StopWithoutCancelCase {
    const char* name;
    unsigned requests;
    std::chrono::seconds limit;
    // From the moment the watchdog sees the request (10 s into the call).
    std::chrono::milliseconds givenUpAfter;
};

void PrintTo(const StopWithoutCancelCase& stopCase, std::ostream* out) {
    *out << stopCase.name;
}

class StopWithoutCancel : public WatchdogOnScriptedTime,
                          public ::testing::WithParamInterface<StopWithoutCancelCase> {};

TEST_P(StopWithoutCancel, GivesUpACallThatCannotBeCancelledSoonerThanItsLimit) {
    const StopWithoutCancelCase& c = GetParam();
    const Watchdog::Guard guard = m_watchdog.Watch(c.limit, nullptr, WatchedCall::Commit);
    m_clock.Advance(10s);
    ASSERT_LE(m_clock.WaitingUntil(), ScriptedClock::Start() + 10s + Watchdog::kStopCheckInterval)
        << "the watchdog would not see a request to stop in time";
    m_stopRequests = c.requests;
    m_clock.Advance(Watchdog::kStopCheckInterval);
    m_clock.Advance(c.givenUpAfter - 1ms);
    EXPECT_EQ(m_seen.calls, 0);
    m_clock.Advance(1ms);
    EXPECT_EQ(m_seen.calls, 1);
    EXPECT_EQ(m_seen.call, WatchedCall::Commit);
}

INSTANTIATE_TEST_SUITE_P(
    Watchdog, StopWithoutCancel,
    ::testing::Values(
        StopWithoutCancelCase{"FirstRequest", 1, 62s, Watchdog::kCancelAfterStop + kGrace},
        StopWithoutCancelCase{"SecondRequest", 2, 62s, kGrace},
        StopWithoutCancelCase{"LimitFirst", 1, 12s, 12s - 10s - Watchdog::kStopCheckInterval}),
    [](const ::testing::TestParamInfo<StopWithoutCancelCase>& stopCase) {
        return stopCase.param.name;
    });

// A close after the stop (the statement in flight has finished) still gets the time a cancelled
// call would, counted from its own start: the request's age does not cut it short.
TEST_F(WatchdogOnScriptedTime, ACallWithoutCancelAfterAStopGetsTheDelayAndGraceFromItsStart) {
    m_stopRequests = 1;
    {
        Canceller canceller;
        const Watchdog::Guard statement =
            m_watchdog.Watch(60s, canceller.Function(), WatchedCall::Statement);
        m_clock.Advance(Watchdog::kStopCheckInterval);  // the request is seen
        m_clock.Advance(20s);
        canceller.AwaitStart();
    }
    const Watchdog::Guard closing = m_watchdog.Watch(30s, nullptr, WatchedCall::Closing);
    m_clock.Advance(Watchdog::kCancelAfterStop + kGrace - 1ms);
    EXPECT_EQ(m_seen.calls, 0);
    m_clock.Advance(1ms);
    EXPECT_EQ(m_seen.calls, 1);
    EXPECT_EQ(m_seen.call, WatchedCall::Closing);
}

// Statements come by the thousand a second; waking the watchdog's thread for each would cost
// more than the statements. It is woken for the first, then not again.
TEST_F(WatchdogOnScriptedTime, ThousandsOfCallsWakeTheThreadOnce) {
    Canceller canceller;
    const std::uint64_t before = m_clock.Waits();
    for (int i = 0; i < 5000; ++i) {
        const Watchdog::Guard guard =
            m_watchdog.Watch(60s, canceller.Function(), WatchedCall::Statement);
    }
    m_clock.Advance(1ms);  // the watchdog has taken in whatever it was woken for
    EXPECT_LE(m_clock.Waits() - before, 3U);
    EXPECT_EQ(canceller.Calls(), 0);
}

// Real time and real threads: every guard's cancel is due at once, so the watchdog's decisions
// race the guards' ends. Each cancel checks that its own guard still lives. An overwritten
// canceller thread would end the test in std::terminate.
TEST(Watchdog, ManyGuardsWithCancelsRacingTheirEndsNeverCancelAnEndedCall) {
    SteadyWatchdogClock clock;
    const std::atomic<unsigned> noStop{0};
    std::atomic<int> giveUps{0};
    Watchdog watchdog(clock, noStop, std::chrono::milliseconds(60s),
                      [&giveUps](std::chrono::seconds, WatchedCall) { ++giveUps; });
    std::atomic<int> live{-1};
    std::atomic<int> cancels{0};
    std::atomic<int> strayCancels{0};
    constexpr int kGuards = 3000;
    for (int i = 0; i < kGuards; ++i) {
        live = i;
        {
            const Watchdog::Guard guard = watchdog.Watch(
                0s,
                [&, i] {
                    ++cancels;
                    if (live.load() != i) {
                        ++strayCancels;
                    }
                    std::this_thread::yield();
                    if (live.load() != i) {
                        ++strayCancels;
                    }
                },
                WatchedCall::Statement);
            if (i % 3 == 0) {
                std::this_thread::yield();
            }
        }
        live = -1;
    }
    EXPECT_EQ(strayCancels, 0);
    EXPECT_EQ(giveUps, 0);
    std::printf("%d of %d guards were cancelled before they ended\n", cancels.load(), kGuards);
}

}  // namespace
}  // namespace zubk
