#include "app/run_deadline.h"

#include <utility>

namespace zubk {

RunDeadline::RunDeadline(std::chrono::milliseconds limit, std::function<void()> reached)
    : m_onReached(std::move(reached)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    // Started last: the thread reads the members above.
    m_thread = std::thread([this, until] { Wait(until); });
}

RunDeadline::~RunDeadline() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void RunDeadline::Wait(std::chrono::steady_clock::time_point until) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // wait_until may return early; the predicate makes it wait again.
    if (m_changed.wait_until(lock, until, [this] { return m_quit; })) {
        return;
    }
    m_reached.store(true);
    lock.unlock();
    m_onReached();
}

}  // namespace zubk
