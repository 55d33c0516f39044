#include "app/data_module_executor.h"

#include "app/connection_limits.h"
#include "db/database_error.h"
#include "transfer/statement_block.h"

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

ExecutionResult DataModuleExecutor::Execute(std::string_view statement) {
    TQuery& query = m_dm1.Qry1;
    query.SQL.Assign(statement);
    ExecutionResult result;
    if ((result.Failure = Open(WatchedCall::OpeningForStatement))) {
        return result;
    }
    result.Sent = true;
    m_recordsOnTheirWay = 1;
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
    m_recordsOnTheirWay = 0;
    return result;
}

namespace {

BlockResult BlockFailure(BlockOutcome outcome, const EDatabaseError& error,
                         std::string_view block) {
    return BlockResult{
        outcome, {}, StatementFailure{error.Kind(), std::string(block), error.what()}};
}

}  // namespace

BlockResult DataModuleExecutor::ExecuteBlock(std::string_view block, std::size_t statementCount) {
    TDatabase& database = m_dm1.KESTRAVON;
    if (auto failure = Open(WatchedCall::OpeningForStatement)) {
        return BlockResult{BlockOutcome::NotConnected, {}, std::move(failure)};
    }
    // The block may take as long as its statements one at a time would.
    const std::chrono::seconds limit =
        database.Timeouts.Statement * static_cast<std::int64_t>(statementCount);
    std::optional<std::string> answer;
    try {
        const Watchdog::Guard guard = m_watchdog.Watch(
            limit + kStatementWatchdogMargin, [&database] { database.Cancel(); },
            WatchedCall::UncommittedBlock);
        database.BeginBlock(limit);
        answer = database.QueryText(block);
    } catch (const EDatabaseError& error) {
        AbandonBlock();
        switch (error.Kind()) {
            case FailureKind::ConnectionLost:
            case FailureKind::Unreachable:
                return BlockFailure(BlockOutcome::LostBeforeCommit, error, block);
            case FailureKind::TimedOut:
                return BlockFailure(BlockOutcome::TimedOut, error, block);
            case FailureKind::RecordRefused:
                // A record's own values: its statement fails again, alone, with its message.
                return BlockFailure(BlockOutcome::StatementFailed, error, block);
            default:
                return BlockFailure(BlockOutcome::Refused, error, block);
        }
    }
    const auto rows = ReadBlockAnswer(answer.value_or(""), statementCount);
    if (!rows) {
        AbandonBlock();
        return BlockResult{BlockOutcome::Refused, {}, std::nullopt};
    }
    BlockResult result{BlockOutcome::Committed, std::move(*rows), std::nullopt};
    m_recordsOnTheirWay = statementCount;
    try {
        {
            const Watchdog::Guard guard =
                m_watchdog.Watch(database.Timeouts.Statement + kStatementWatchdogMargin, nullptr,
                                 WatchedCall::Statement);
            database.CommitBlock();
        }
        // Only after the guard's end: until then the watchdog's last resort may be reading it.
        m_recordsOnTheirWay = 0;
    } catch (const EDatabaseError& error) {
        m_recordsOnTheirWay = 0;
        // Whether the server committed is unknown; the connection is not trusted any more.
        CloseWatched(WatchedCall::Reconnecting);
        return BlockFailure(BlockOutcome::LostDuringCommit, error, block);
    }
    try {
        database.EndBlock();
    } catch (const EDatabaseError&) {
        // The block is committed; the next statement opens a connection in automatic commit.
        CloseWatched(WatchedCall::Reconnecting);
    }
    return result;
}

void DataModuleExecutor::AbandonBlock() {
    try {
        const Watchdog::Guard guard = m_watchdog.Watch(m_openLimit, nullptr, WatchedCall::Closing);
        m_dm1.KESTRAVON.RollbackBlock();
        m_dm1.KESTRAVON.EndBlock();
    } catch (const EDatabaseError&) {
        // A connection that cannot roll back is dropped; the server rolls back what it held.
        CloseWatched(WatchedCall::Reconnecting);
    }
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
