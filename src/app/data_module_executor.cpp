#include "app/data_module_executor.h"

#include "app/connection_limits.h"
#include "db/database_error.h"

namespace zubk {

std::optional<StatementFailure> DataModuleExecutor::Open(WatchedCall call) {
    if (m_dm1.KESTRAVON.Connected()) {
        return std::nullopt;
    }
    try {
        const Watchdog::Guard guard = m_watchdog.Watch(m_openLimit, nullptr, call);
        m_dm1.KESTRAVON.Open();
        return std::nullopt;
    } catch (const EDatabaseError& error) {
        return StatementFailure{error.Kind(), m_dm1.Qry1.SQL.Text(), error.what()};
    }
}

ExecutionResult DataModuleExecutor::Execute(std::string statement) {
    TQuery& query = m_dm1.Qry1;
    query.SQL.Clear();
    query.SQL.Add(std::move(statement));
    ExecutionResult result;
    if ((result.Failure = Open(WatchedCall::OpeningForStatement))) {
        return result;
    }
    result.Sent = true;
    m_statementOnItsWay = true;
    try {
        TDatabase& database = m_dm1.KESTRAVON;
        const Watchdog::Guard guard = m_watchdog.Watch(
            database.Timeouts.Statement + kStatementWatchdogMargin,
            [&database] { database.Cancel(); }, WatchedCall::Statement);
        query.ExecSQL();
        result.RowsInserted = query.RowsAffected;
    } catch (const EDatabaseError& error) {
        result.Failure = StatementFailure{error.Kind(), query.SQL.Text(), error.what()};
    }
    m_statementOnItsWay = false;
    return result;
}

// Closing says goodbye to the server, which may not listen either. Its guard has no cancel:
// the statement guard before it has ended, and with it any cancel it started (the watchdog
// joins it), so SQLCancel never runs on a handle that the close frees.
void DataModuleExecutor::CloseWatched(WatchedCall call) {
    const Watchdog::Guard guard = m_watchdog.Watch(m_openLimit, nullptr, call);
    m_dm1.KESTRAVON.Close();
}

std::optional<StatementFailure> DataModuleExecutor::Reconnect() {
    CloseWatched(WatchedCall::Reconnecting);
    return Open(WatchedCall::Reconnecting);
}

void DataModuleExecutor::Close() {
    if (m_dm1.KESTRAVON.Connected()) {
        CloseWatched(WatchedCall::Closing);
    }
}

}  // namespace zubk
