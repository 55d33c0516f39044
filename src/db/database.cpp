#include "db/database.h"

#include <functional>
#include <stdexcept>

#include "db/database_error.h"

namespace zubk {

TDatabase::~TDatabase() {
    // A Watch closes the connection before it ends; this only frees what a Watch left, which
    // nothing does.
    m_connection.reset();
}

TDatabase::Watch::Watch(TDatabase& database, Watchdog& watchdog) : m_database(database) {
    if (m_database.m_watchdog != nullptr) {
        throw std::logic_error("TDatabase: a second Watch");
    }
    m_database.m_watchdog = &watchdog;
}

// NOLINTNEXTLINE(bugprone-exception-escape): a close that cannot be watched ends the program
TDatabase::Watch::~Watch() {
    m_database.Close();
    m_database.m_watchdog = nullptr;
}

template <typename Call>
auto TDatabase::Watched(WatchedCall kind, std::chrono::seconds limit, bool cancellable, Call call) {
    if (m_watchdog == nullptr) {
        // A programming error: every call to the server is watched.
        throw std::logic_error("TDatabase: a server call without a watchdog");
    }
    std::function<void()> cancel;
    if (cancellable) {
        // The connection stays while the call runs, and the guard's end waits for a cancel
        // that has started: the cancel never reaches a connection that is gone.
        cancel = [connection = m_connection.get()] { connection->Cancel(); };
    }
    const Watchdog::Guard guard = m_watchdog->Watch(limit, std::move(cancel), kind);
    return call();
}

ServerConnection& TDatabase::Connection() {
    if (!m_connection) {
        throw std::logic_error("TDatabase: a call on a closed connection");
    }
    return *m_connection;
}

ServerEngine TDatabase::Engine() const {
    return m_connection ? m_connection->Engine() : ServerEngine::Other;
}

void TDatabase::Open() {
    if (Connected()) {
        return;
    }
    const std::string_view userName = Params.Value("USER NAME");
    try {
        m_connection = Watched(WatchedCall::Opening, Limits.Open, false, [&] {
            return m_connector->Connect(OdbcLogin{AliasName, userName, Params.Value("PASSWORD")},
                                        Timeouts);
        });
    } catch (const EDatabaseError& error) {
        // Say which data source and login failed; the password stays out of the message.
        std::string context = "Verbindung zur Datenquelle '" + AliasName + "' als Benutzer '" +
                              std::string(userName) + "' fehlgeschlagen";
        if (!error.Context().empty()) {
            context += ": " + error.Context();
        }
        throw EDatabaseError(error.Kind(), std::move(context), error.Records());
    }
    m_autoCommit = true;
    if (SessionSetup) {
        try {
            SessionSetup(*this);
        } catch (...) {
            // A session that is not set up is not used: the next opening starts afresh.
            Close();
            throw;
        }
    }
}

std::optional<std::int64_t> TDatabase::Execute(std::string_view sql) {
    ServerConnection& connection = Connection();
    return Watched(WatchedCall::Statement, StatementLimit(), true,
                   [&] { return connection.Execute(sql); });
}

std::optional<std::string> TDatabase::QueryText(std::string_view sql, WatchedCall call) {
    ServerConnection& connection = Connection();
    return Watched(call, StatementLimit(), true, [&] { return connection.QueryText(sql); });
}

void TDatabase::SetAutoCommit(bool on) {
    ServerConnection& connection = Connection();
    Watched(WatchedCall::AutoCommit, StatementLimit(), false,
            [&] { connection.SetAutoCommit(on); });
    m_autoCommit = on;
}

void TDatabase::Commit() {
    ServerConnection& connection = Connection();
    Watched(WatchedCall::Commit, StatementLimit(), false, [&] { connection.Commit(); });
}

void TDatabase::Rollback() {
    ServerConnection& connection = Connection();
    Watched(WatchedCall::Rollback, StatementLimit(), false, [&] { connection.Rollback(); });
}

// Closing says goodbye to the server, which may not listen either. Its guard has no cancel: a
// statement's guard before it has ended, and with it any cancel it started, so the cancel never
// runs on a handle that the close frees.
void TDatabase::Close() {
    if (!m_connection) {
        return;
    }
    Watched(WatchedCall::Closing, StatementLimit(), false, [&] { m_connection.reset(); });
}

}  // namespace zubk
