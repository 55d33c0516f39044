/*
 * Wires a session's watchdog and database watch together, and holds the path that ends the process
 * when a watched call never returns. It also names the watched calls in German for that path's
 * message. The watchdog is given the steady clock and the stop-signal requests. Its callback runs
 * EndWithoutAnswer, which never returns.
 */
#include "app/server_session.h"

#include <cstdio>
#include <cstdlib>

#include "app/connection_limits.h"
#include "common/exit_codes.h"
#include "platform/stop_signals.h"

namespace zubk {

// m_watchdog uses m_clock, and m_watch uses m_watchdog. Both rely on the header declaring the
// members in that order, because members are constructed in declaration order, not in the order of
// this list.
ServerSession::ServerSession(TDatabase& database, LastResort lastResort)
    : m_lastResort(std::move(lastResort)),
      m_watchdog(m_clock, platform::StopSignals::Requests(), kCancelGrace,
                 [this](std::chrono::seconds waited, WatchedCall call) {
                     EndWithoutAnswer(waited, call);
                 }),
      m_watch(database, m_watchdog) {}

void ServerSession::EndWithoutAnswer(std::chrono::seconds waited, WatchedCall call) {
    // A stopped run's code is the fallback in case the last resort throws.
    int exitCode = kExitRunStopped;
    try {
        exitCode = m_lastResort(waited, call);
    } catch (...) {
        // Such as running out of memory while writing the reject file: the process ends all
        // the same, with the code of a stopped run.
    }
    // std::_Exit skips destructors and atexit handlers, which leaves the hung driver call alone.
    // It also skips stdio flushing, so stdout is flushed by hand first.
    std::fflush(stdout);
    std::_Exit(exitCode);
}

std::string_view WatchedCallName(WatchedCall call) {
    switch (call) {
        case WatchedCall::Opening:
            return "den Verbindungsaufbau";
        case WatchedCall::Statement:
            return "eine Anweisung";
        case WatchedCall::Block:
            return "einen Block von Anweisungen";
        case WatchedCall::Commit:
            return "das COMMIT";
        case WatchedCall::Rollback:
            return "das ROLLBACK";
        case WatchedCall::AutoCommit:
            return "das Umschalten des automatischen Commits";
        // Closing falls through to the return after the switch, which also covers any value
        // outside the enum.
        case WatchedCall::Closing:
            break;
    }
    return "das Schliessen der Verbindung";
}

}  // namespace zubk
