#include "db/watchdog.h"

#include <algorithm>
#include <system_error>

namespace zubk {

Watchdog::Watchdog(WatchdogClock& clock, const std::atomic<unsigned>& stopRequests,
                   std::chrono::milliseconds grace, NoAnswer noAnswer)
    : m_clock(clock),
      m_stopRequests(stopRequests),
      m_grace(grace),
      m_noAnswer(std::move(noAnswer)),
      m_thread([this] { Loop(); }) {}

Watchdog::~Watchdog() {
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
    // Only a guard that outlived its last resort (which ends the process) leaves one here.
    if (m_canceller.joinable()) {
        m_canceller.join();
    }
}

Watchdog::Guard Watchdog::Watch(std::chrono::seconds limit, std::function<void()> cancel,
                                WatchedCall call) {
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        const TimePoint now = m_clock.Now();
        m_watching = true;
        m_gaveUp = false;
        m_call = call;
        m_cancel = std::move(cancel);
        m_cancellable = static_cast<bool>(m_cancel);
        m_cancelStarted = false;
        m_calledAt = now;
        m_cancelAt = now + limit;
        m_giveUpAt = m_cancel ? m_cancelAt + m_grace : m_cancelAt;
        // Calls follow each other by the thousand: the thread is woken only when it has to look
        // at this call before the time it wakes at anyway, not for every statement.
        wake = NextLook(now) < m_wakeAt;
    }
    if (wake) {
        m_changed.notify_all();
    }
    return Guard(*this);
}

Watchdog::Guard::~Guard() {
    m_watchdog.EndWatch();
}

void Watchdog::EndWatch() {
    std::unique_lock lock(m_mutex);
    // The call is back. Under the lock under which the watchdog decides to cancel: either the
    // cancel has started already, or it never will.
    m_cancel = nullptr;
    if (m_canceller.joinable()) {
        // A cancel that has started works on the call's statement handle, which the caller may
        // reuse or free next: it must be done first. The watchdog goes on watching meanwhile
        // (the give-up time stands), so a cancel that hangs reaches the last resort.
        std::thread canceller = std::move(m_canceller);
        lock.unlock();
        canceller.join();
        lock.lock();
    }
    m_watching = false;
}

void Watchdog::SeeStopRequests(TimePoint now) {
    const unsigned requests = m_stopRequests.load();
    if (requests >= 1 && !m_stopSeenAt) {
        m_stopSeenAt = now;
    }
    if (requests >= 2 && !m_stopAtOnce) {
        m_stopAtOnce = true;
        m_secondStopSeenAt = now;
    }
}

Watchdog::TimePoint Watchdog::CancelAt() const {
    if (m_stopAtOnce) {
        return TimePoint::min();
    }
    if (m_stopSeenAt) {
        return std::min(m_cancelAt, *m_stopSeenAt + kCancelAfterStop);
    }
    return m_cancelAt;
}

Watchdog::TimePoint Watchdog::GiveUpAt() const {
    if (m_cancellable) {
        return m_giveUpAt;  // brought forward by the cancel, when a stop brought that forward
    }
    // A call that began after the request still gets the time a cancelled one would: a
    // COMMIT whose answer comes within it leaves a known outcome.
    if (m_stopAtOnce) {
        return std::min(m_giveUpAt, std::max(*m_secondStopSeenAt, m_calledAt) + m_grace);
    }
    if (m_stopSeenAt) {
        return std::min(m_giveUpAt,
                        std::max(*m_stopSeenAt, m_calledAt) + kCancelAfterStop + m_grace);
    }
    return m_giveUpAt;
}

Watchdog::TimePoint Watchdog::NextStep() const {
    return CancelPending() ? CancelAt() : GiveUpAt();
}

Watchdog::TimePoint Watchdog::NextLook(TimePoint now) const {
    // The signal handler only counts: while a request could still bring the next step
    // forward, the thread looks at the count now and then. That costs the calls nothing; they
    // wake the thread no more often.
    if (!m_stopAtOnce && (CancelPending() || !m_cancellable)) {
        return std::min(NextStep(), now + kStopCheckInterval);
    }
    return NextStep();
}

void Watchdog::StartCancel(TimePoint now) {
    m_cancelStarted = true;
    // The grace counts from the cancel, which a request to stop may have brought forward.
    m_giveUpAt = std::min(m_giveUpAt, now + m_grace);
    try {
        m_canceller = std::thread(m_cancel);
    } catch (const std::system_error&) {
        // No thread to cancel on: the call is given up after the grace time as if the cancel
        // had not helped.
    }
}

void Watchdog::Loop() {
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        const TimePoint now = m_clock.Now();
        if (!m_watching || m_gaveUp) {
            // Found between two calls: look once more a slice later before waiting without end,
            // so that the next call need not wake the thread (else the two could take turns,
            // a wake per statement).
            m_wakeAt = m_idle ? TimePoint::max() : now + kStopCheckInterval;
            m_idle = true;
            m_clock.WaitUntil(m_changed, lock, m_wakeAt);
            continue;
        }
        m_idle = false;
        SeeStopRequests(now);
        if (CancelPending() && now >= CancelAt()) {
            StartCancel(now);
            continue;
        }
        if (now >= GiveUpAt()) {
            m_gaveUp = true;
            // Called with the lock held: a call that comes back now waits in EndWatch, so the
            // run's state stays as the last resort reads it.
            m_noAnswer(std::chrono::round<std::chrono::seconds>(now - m_calledAt), m_call);
            continue;
        }
        m_wakeAt = NextLook(now);
        m_clock.WaitUntil(m_changed, lock, m_wakeAt);
    }
}

}  // namespace zubk
