#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "db/watchdog_clock.h"

namespace zubk {

// The server calls that the watchdog tells apart when one never comes back: the last resort
// names the call it gave up on.
enum class WatchedCall {
    Opening,     // connecting (the new session's own statements are Statement calls)
    Statement,   // a statement or a query on its way
    Block,       // a block of statements on its way
    Commit,      // a COMMIT on its way
    Rollback,    // a ROLLBACK on its way
    AutoCommit,  // switching automatic commit on or off
    Closing,     // closing the connection
};

// Bounds every database call, whatever the driver does with the time limits it was given.
// Past a call's limit the watchdog asks the driver to cancel it; when even that brings no
// answer within the grace time, it calls the run's last resort, which ends the process. A call
// that cannot be cancelled (no cancel given) reaches the last resort at its limit.
//
// A request to stop (the count of stop signals so far, which a signal handler raises) shortens
// the wait: the call in flight is cancelled kCancelAfterStop after the first request, at once
// after the second. A call that cannot be cancelled (a COMMIT, a close) is given up when its
// cancel would have come plus the grace, or at its limit if that is sooner: after a request
// to stop, no call holds the run longer than kCancelAfterStop plus the grace. The handler
// touches no lock; the watchdog looks at the count at least every kStopCheckInterval while a
// request could still change what it does.
//
// What holds, by construction:
// - No cancel starts after its call's guard has ended: the end of a guard and the decision to
//   cancel are taken under one lock, and a cancel that has started is joined before the guard's
//   destructor returns. So a cancel never reaches the next statement, nor a handle that the
//   caller frees after the call.
// - Every canceller thread is joined by its owner: the guard of its call, or the destructor.
// - The last resort is called with the watchdog's lock held: a call that comes back meanwhile
//   waits in its guard's end, so the run's state stays as the last resort reads it.
class Watchdog {
public:
    // What the run does when a call never comes back, with how long the call waited before it
    // was given up (whole seconds, rounded): its limit, and the grace after its cancel when it
    // had one, or less when a request to stop cut the wait short.
    using NoAnswer = std::function<void(std::chrono::seconds waited, WatchedCall call)>;

    // A statement in flight when the run is asked to stop may finish within this time.
    static constexpr std::chrono::seconds kCancelAfterStop{3};
    // How late the watchdog may notice a request to stop while it watches a cancellable call.
    static constexpr std::chrono::milliseconds kStopCheckInterval{200};

    Watchdog(WatchdogClock& clock, const std::atomic<unsigned>& stopRequests,
             std::chrono::milliseconds grace, NoAnswer noAnswer);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Watches one call while it lives. One guard at a time, from one thread.
    class Guard {
    public:
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        friend class Watchdog;
        explicit Guard(Watchdog& watchdog) : m_watchdog(watchdog) {}
        Watchdog& m_watchdog;
    };

    // cancel may be empty when the call cannot be cancelled (opening or closing a connection).
    [[nodiscard]] Guard Watch(std::chrono::seconds limit, std::function<void()> cancel,
                              WatchedCall call);

private:
    using TimePoint = WatchdogClock::TimePoint;

    void Loop();
    void EndWatch();
    // Notes requests to stop that came since the last look.
    void SeeStopRequests(TimePoint now);
    bool CancelPending() const { return m_cancel && !m_cancelStarted; }
    // When the call being watched is to be cancelled, requests to stop taken into account.
    TimePoint CancelAt() const;
    // When it is given up; for a call without cancel, requests to stop taken into account.
    TimePoint GiveUpAt() const;
    // The time of the next step for the call being watched: its cancel, or giving up.
    TimePoint NextStep() const;
    // When the thread must look at the call next: its next step, or the stop count.
    TimePoint NextLook(TimePoint now) const;
    void StartCancel(TimePoint now);

    WatchdogClock& m_clock;
    const std::atomic<unsigned>& m_stopRequests;
    std::chrono::milliseconds m_grace;
    NoAnswer m_noAnswer;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_quit = false;
    bool m_watching = false;
    bool m_gaveUp = false;
    // When the watchdog thread wakes next by itself; max while it waits for a call to watch.
    TimePoint m_wakeAt = TimePoint::max();
    // Whether it found no call to watch when it last looked.
    bool m_idle = false;
    TimePoint m_calledAt;
    TimePoint m_cancelAt;
    TimePoint m_giveUpAt;
    bool m_cancellable = false;
    WatchedCall m_call = WatchedCall::Statement;
    // The call's cancel; emptied when its guard ends, so that it cannot start after that.
    std::function<void()> m_cancel;
    bool m_cancelStarted = false;
    // When the watchdog first saw a request to stop, and when it saw a second one.
    std::optional<TimePoint> m_stopSeenAt;
    std::optional<TimePoint> m_secondStopSeenAt;
    bool m_stopAtOnce = false;
    // The cancel runs on a thread of its own, since it can hang like the call it cancels.
    std::thread m_canceller;
    std::thread m_thread;
};

}  // namespace zubk
