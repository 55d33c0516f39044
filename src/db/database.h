#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "db/odbc_connection.h"
#include "db/string_list.h"

namespace zubk {

// The connection component: which data source to reach, with which parameters, and the
// connection itself once it is open.
class TDatabase {
public:
    // The ODBC data source to connect to.
    std::string AliasName;
    // "NAME=value" lines: "USER NAME=" and "PASSWORD=" give the login; the other lines are
    // settings of the old engine that have no ODBC counterpart and are kept as they are.
    TStringList Params;
    OdbcTimeouts Timeouts;
    // Run on every new connection before the first statement, when not empty: settings of our
    // own session that the statements rely on.
    std::string SessionSetup;

    bool Connected() const { return m_connection.has_value(); }

    // Connects in automatic-commit mode unless connected already; throws EDatabaseError and
    // stays closed on failure.
    void Open();

    // Drops the connection, for a new one after it broke; the connection closes by itself when
    // the component goes away.
    void Close() noexcept { m_connection.reset(); }

    // Executes one statement that returns no rows on the open connection; the rows it affected.
    std::int64_t Execute(std::string_view sql) { return m_connection->ExecuteDirect(sql); }

    // Asks the driver, from another thread, to stop the statement that Execute is running.
    void Cancel() noexcept;

    // The first column of the first row of a query on the open connection, as text; nothing
    // for no row or NULL.
    std::optional<std::string> QueryText(std::string_view sql) {
        return m_connection->QueryText(sql);
    }
    // On the open connection: statements from BeginTransaction to Rollback are never
    // committed; Rollback returns to automatic commit. See RolledBackTransaction.
    void BeginTransaction() { m_connection->SetAutoCommit(false); }
    void Rollback() {
        m_connection->Rollback();
        m_connection->SetAutoCommit(true);
    }

    // A block of statements in one transaction: BeginBlock turns automatic commit off and gives
    // the statements that follow the time limit; CommitBlock commits, RollbackBlock rolls back;
    // EndBlock returns to automatic commit and the run's own time limit.
    void BeginBlock(std::chrono::seconds limit) {
        m_connection->SetAutoCommit(false);
        m_connection->SetQueryTimeout(limit);
    }
    void CommitBlock() { m_connection->Commit(); }
    void RollbackBlock() { m_connection->Rollback(); }
    void EndBlock() {
        m_connection->SetQueryTimeout(Timeouts.Statement);
        m_connection->SetAutoCommit(true);
    }

private:
    std::optional<OdbcConnection> m_connection;
};

}  // namespace zubk
