#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/failure_kind.h"
#include "db/server_connection.h"

namespace zubk::testing {

// The calls a session makes to its server.
enum class ServerCall { Connect, Execute, Query, AutoCommit, Commit, Rollback, Disconnect };

// A server for the connection component, scripted by the test: every call answers at once,
// unless the script makes one fail or never answer. Queries answer as a block of statements
// answers ("1," per INSERT in it) or, for anything else, "1" (a granted lock). Safe to drive
// from a test's thread while a run uses it on another.
class ScriptedServer final : public ServerConnector {
public:
    // The n-th call (counting from 1) of that kind fails with kind.
    void FailAt(ServerCall call, int occurrence, FailureKind kind);
    // The n-th call of that kind does not answer, cancel or not, until Release; then it fails
    // as a lost connection (a disconnect just returns).
    void HangAt(ServerCall call, int occurrence);
    // Waits until a call hangs (true), or the run that uses the server has ended (false).
    bool AwaitHang();
    void NoteTheEnd();
    void Release();

    // Every call so far, in order, by name ("execute", "commit", ...).
    std::vector<std::string> Log() const;
    int Cancels() const;

    std::unique_ptr<ServerConnection> Connect(const OdbcLogin& login,
                                              const OdbcTimeouts& timeouts) override;

    // For the connections it makes: counts the call and answers as scripted (throws, or waits).
    void Enter(ServerCall call);
    void Cancel();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<ServerCall, int> m_calls;
    std::map<std::pair<ServerCall, int>, FailureKind> m_failures;
    std::optional<std::pair<ServerCall, int>> m_hang;
    bool m_hanging = false;
    bool m_ended = false;
    bool m_released = false;
    int m_cancels = 0;
    std::vector<std::string> m_log;
};

}  // namespace zubk::testing
