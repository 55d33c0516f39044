#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/server_connection.h"
#include "db/string_list.h"
#include "db/watchdog.h"

namespace zubk {

// How long the calls that cannot be cancelled may take (opening and closing a connection), and
// how much later than the driver's own time limit the watchdog steps in on the others, so that
// a driver that keeps its limit reports it itself.
struct WatchLimits {
    std::chrono::seconds Open{30};
    std::chrono::seconds Margin{2};
};

// The connection component, and the one door to the server: which data source to reach, with
// which parameters, and the connection once it is open. Every call that reaches the server
// (connecting and the session's own statements, statements, queries, blocks, COMMIT, ROLLBACK,
// switching automatic commit, closing) goes through a watchdog while a Watch lives, each with
// its kind and its limit; without a Watch no call is made at all. The connection itself is
// not reachable from outside.
//
// Limits: opening Limits.Open (the driver's login time limit and a margin); every other call
// the statement time limit (Timeouts.Statement) plus Limits.Margin, after which it is cancelled
// (statements, queries and blocks) or given up (the others, which have no cancel); a cancelled
// call that does not come back either is given up after the watchdog's grace time.
class TDatabase {
public:
    explicit TDatabase(ServerConnector& connector = OdbcConnector()) : m_connector(&connector) {}
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;
    ~TDatabase();

    // The ODBC data source to connect to.
    std::string AliasName;
    // "NAME=value" lines: "USER NAME=" and "PASSWORD=" give the login; the other lines are
    // settings of the old engine that have no ODBC counterpart and are kept as they are.
    TStringList Params;
    OdbcTimeouts Timeouts;
    WatchLimits Limits;
    // Run on every new connection before anything else, as part of opening it: settings of
    // our own session that the statements rely on, and locks the session holds. Its calls go
    // through this component like any other; a failure fails the opening.
    std::function<void(TDatabase&)> SessionSetup;

    // While it lives, the server can be called, and every call is watched by watchdog. Its end
    // closes the connection, still watched: a Watch is made after its watchdog and ends before
    // it, so no server call ever outlives the watchdog. One Watch at a time.
    class Watch {
    public:
        Watch(TDatabase& database, Watchdog& watchdog);
        // NOLINTNEXTLINE(bugprone-exception-escape): see the definition
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        TDatabase& m_database;
    };

    bool Connected() const { return m_connection != nullptr; }
    // Whether the open connection commits every statement by itself (as every new one does).
    bool AutoCommit() const { return m_autoCommit; }
    // The server the open connection reaches; Other while closed.
    ServerEngine Engine() const;

    // Connects in automatic-commit mode unless connected already, and runs SessionSetup; throws
    // EDatabaseError and stays closed on failure.
    void Open();
    // On the open connection: one statement that returns no rows; the rows it affected, or
    // nothing when the driver does not know.
    std::optional<std::int64_t> Execute(std::string_view sql);
    // On the open connection: the first column of the first row of a query, or of a block of
    // statements (call: WatchedCall::Block), as text; nothing for no row or NULL.
    std::optional<std::string> QueryText(std::string_view sql,
                                         WatchedCall call = WatchedCall::Statement);
    // On the open connection: automatic commit off or on; COMMIT; ROLLBACK.
    void SetAutoCommit(bool on);
    void Commit();
    void Rollback();
    // Drops the connection, if open: after a failure, or at the end. The server rolls back
    // what the session left uncommitted.
    void Close();

private:
    // Runs call under the watchdog; cancellable calls get the connection's cancel.
    template <typename Call>
    auto Watched(WatchedCall kind, std::chrono::seconds limit, bool cancellable, Call call);
    std::chrono::seconds StatementLimit() const { return Timeouts.Statement + Limits.Margin; }
    ServerConnection& Connection();

    ServerConnector* m_connector;
    Watchdog* m_watchdog = nullptr;
    std::unique_ptr<ServerConnection> m_connection;
    bool m_autoCommit = true;
};

}  // namespace zubk
