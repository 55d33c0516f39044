#pragma once

#include <chrono>
#include <functional>

#include "db/database.h"
#include "db/watchdog.h"
#include "db/watchdog_clock.h"

namespace zubk {

// The one way a run and a set-up check reach the server: while it lives, every call of the
// connection component goes through a watchdog on the machine's steady clock, which the stop
// signals hurry; its end closes the connection, still watched, and only then ends the
// watchdog (members end in reverse order).
//
// When a call does not come back even after its cancel, the watchdog calls the last resort on
// its own thread, with the main thread still waiting in that call: lastResort says what became
// of the run and returns the exit code, and the session ends the process with it, leaving the
// driver where it hangs. lastResort must not call the server.
class ServerSession {
public:
    using LastResort = std::function<int(std::chrono::seconds waited, WatchedCall call)>;

    ServerSession(TDatabase& database, LastResort lastResort);
    ServerSession(const ServerSession&) = delete;
    ServerSession& operator=(const ServerSession&) = delete;

private:
    [[noreturn]] void EndWithoutAnswer(std::chrono::seconds waited, WatchedCall call);

    LastResort m_lastResort;
    SteadyWatchdogClock m_clock;
    Watchdog m_watchdog;
    TDatabase::Watch m_watch;
};

// What a call that never came back was doing, for the last resort's message.
std::string_view WatchedCallName(WatchedCall call);

}  // namespace zubk
