#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zubk {

// Time as the watchdog sees it: its thread reads the time and waits for a time or a change,
// so that tests can script the time and step the watchdog through it without sleeping.
class WatchdogClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual TimePoint Now() = 0;
    // Waits on changed, with lock held on entry and on return, until it is notified or the time
    // has come (TimePoint::max(): only until notified). May return early, as any wait may.
    virtual void WaitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                           TimePoint until) = 0;

protected:
    ~WatchdogClock() = default;
};

// The steady clock of the machine.
class SteadyWatchdogClock final : public WatchdogClock {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }

    void WaitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                   TimePoint until) override {
        if (until == TimePoint::max()) {
            changed.wait(lock);
        } else {
            changed.wait_until(lock, until);
        }
    }
};

}  // namespace zubk
