#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zubk {

// The run's own time limit (--time-limit). A thread of its own waits until the limit and then
// calls reached once, which asks the run to stop as a SIGTERM would; when the run ends first,
// the owner's destructor wakes the thread and joins it, and reached is never called. A limit
// that the tool keeps itself comes before any scheduler's hard stop (systemd's SIGKILL after
// TimeoutStopSec=, the Task Scheduler's TerminateProcess), which would leave no report and no
// reject file behind.
class RunDeadline {
public:
    RunDeadline(std::chrono::milliseconds limit, std::function<void()> reached);
    ~RunDeadline();
    RunDeadline(const RunDeadline&) = delete;
    RunDeadline& operator=(const RunDeadline&) = delete;

    // Whether the limit came before the owner ended the wait.
    bool Reached() const { return m_reached.load(); }

private:
    void Wait(std::chrono::steady_clock::time_point until);

    std::function<void()> m_onReached;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_quit = false;
    std::atomic<bool> m_reached{false};
    std::thread m_thread;
};

}  // namespace zubk
