#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "db/watchdog_clock.h"

namespace zubk::testing {

// Time that moves only when the test moves it. The watchdog's thread waits on it as on a real
// clock: until it is notified, or until the time reaches what it waits for.
class ScriptedClock final : public WatchdogClock {
public:
    using TimePoint = WatchdogClock::TimePoint;

    TimePoint Now() override {
        HoldIfAsked();
        return Time();
    }

    void WaitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                   TimePoint until) override {
        if (m_watchdogMutex.load() == nullptr) {
            m_changed.store(&changed);
            m_watchdogMutex.store(lock.mutex());
            const std::lock_guard own(m_ownMutex);
            m_ownChanged.notify_all();
        }
        ++m_waits;
        m_waitingUntil = until;
        m_waited.notify_all();
        if (Time() < until) {
            m_waiting = true;
            changed.wait(lock);
            m_waiting = false;
        }
    }

    // Moves the time on, wakes the watchdog and returns once it has looked at the new time and
    // waits again.
    void Advance(std::chrono::nanoseconds step) { Move(step, true); }

    // Moves the time on as real time passes: wakes the watchdog only when its wait ends by
    // then (and returns once it waits again), else returns at once.
    void Pass(std::chrono::nanoseconds step) {
        std::unique_lock lock(*m_watchdogMutex.load());
        m_now += step.count();
        if (m_waiting && Time() < m_waitingUntil) {
            return;
        }
        const std::uint64_t seen = m_waits;
        m_changed.load()->notify_all();
        m_waited.wait(lock, [&] { return m_waits > seen; });
    }

    // Moves the time on and wakes the watchdog as Advance does, but does not wait for it.
    void AdvanceWithoutWaiting(std::chrono::nanoseconds step) { Move(step, false); }

    // Moves the time on without the watchdog noticing, as when its thread wakes late.
    void AdvanceUnnoticed(std::chrono::nanoseconds step) { m_now += step.count(); }

    // The watchdog's thread waits for the first time; the test may move the time from now on.
    void AwaitFirstWait() {
        std::unique_lock own(m_ownMutex);
        m_ownChanged.wait(own, [this] { return m_watchdogMutex.load() != nullptr; });
    }

    // How often the watchdog's thread has started to wait; and until when it waits now.
    std::uint64_t Waits() {
        const std::lock_guard lock(*m_watchdogMutex.load());
        return m_waits;
    }
    TimePoint WaitingUntil() {
        const std::lock_guard lock(*m_watchdogMutex.load());
        return m_waitingUntil;
    }

    // Returns once the watchdog's thread waits for the time of a call's next step (it has seen
    // the call, and no notification is on its way to it).
    void AwaitWaitForACall() {
        std::unique_lock lock(*m_watchdogMutex.load());
        m_waited.wait(lock, [this] { return m_waiting && m_waitingUntil != TimePoint::max(); });
    }

    // Whether the watchdog's thread comes to wait until no later than the time given; a thread
    // that is never woken for it does not, which shows after a real second.
    bool AwaitWaitNoLaterThan(TimePoint latest) {
        std::unique_lock lock(*m_watchdogMutex.load());
        return m_waited.wait_for(lock, std::chrono::seconds(1),
                                 [&] { return m_waiting && m_waitingUntil <= latest; });
    }

    // The next reading of the time blocks, with the watchdog's lock held, until Release.
    void HoldNextReading() {
        const std::lock_guard own(m_ownMutex);
        m_holdNext = true;
        m_held = false;
        m_released = false;
    }
    void AwaitHeld() {
        std::unique_lock own(m_ownMutex);
        m_ownChanged.wait(own, [this] { return m_held; });
    }
    void Release() {
        const std::lock_guard own(m_ownMutex);
        m_released = true;
        m_ownChanged.notify_all();
    }

    static TimePoint Start() { return TimePoint(std::chrono::hours(1)); }

private:
    TimePoint Time() const { return Start() + std::chrono::nanoseconds(m_now.load()); }

    // Always wakes the watchdog's thread: a notification from Watch may still be on its way to
    // it, and the test must know that it has looked once more. (That the thread wakes in time
    // by itself is shown by the time it waits until.)
    void Move(std::chrono::nanoseconds step, bool awaitLook) {
        std::unique_lock lock(*m_watchdogMutex.load());
        m_now += step.count();
        const std::uint64_t seen = m_waits;
        m_changed.load()->notify_all();
        if (awaitLook) {
            m_waited.wait(lock, [&] { return m_waits > seen; });
        }
    }

    void HoldIfAsked() {
        std::unique_lock own(m_ownMutex);
        if (!m_holdNext) {
            return;
        }
        m_holdNext = false;
        m_held = true;
        m_ownChanged.notify_all();
        m_ownChanged.wait(own, [this] { return m_released; });
    }

    std::atomic<std::int64_t> m_now{0};
    std::atomic<std::mutex*> m_watchdogMutex{nullptr};
    std::atomic<std::condition_variable*> m_changed{nullptr};
    // Under the watchdog's own lock:
    std::condition_variable m_waited;
    std::uint64_t m_waits = 0;
    bool m_waiting = false;
    TimePoint m_waitingUntil;
    // Under m_ownMutex:
    std::mutex m_ownMutex;
    std::condition_variable m_ownChanged;
    bool m_holdNext = false;
    bool m_held = false;
    bool m_released = false;
};

}  // namespace zubk::testing
