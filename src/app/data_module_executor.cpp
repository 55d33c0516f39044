#include "app/data_module_executor.h"

#include "db/database_error.h"

namespace zubk {

namespace {

StatementFailure FailureOf(const EDatabaseError& error, std::string statementText) {
    return StatementFailure{error.Kind(), std::move(statementText), error.what()};
}

}  // namespace

std::optional<StatementFailure> DataModuleExecutor::Ready(bool autoCommit,
                                                          std::string_view statementText) {
    TDatabase& database = m_dm1.KESTRAVON;
    try {
        database.Open();
        if (database.AutoCommit() != autoCommit) {
            database.SetAutoCommit(autoCommit);
        }
        return std::nullopt;
    } catch (const EDatabaseError& error) {
        database.Close();
        // The statement as the statement list shows it, with its line end.
        StatementFailure failure = FailureOf(error, std::string(statementText) + "\n");
        if (failure.Kind == FailureKind::ConnectionLost || failure.Kind == FailureKind::TimedOut) {
            // Nothing of the statement has left: a connection that broke while it was being made
            // ready is one that could not be opened.
            failure.Kind = FailureKind::Unreachable;
        }
        return failure;
    }
}

ExecutionResult DataModuleExecutor::Execute(std::string_view statement, InFlightState& inFlight) {
    TQuery& query = m_dm1.Qry1;
    query.SQL.Assign(statement);
    ExecutionResult result;
    inFlight = InFlightState::NotSent;
    // Nearly always the connection is open in automatic commit: nothing to make ready.
    const TDatabase& database = m_dm1.KESTRAVON;
    if ((!database.Connected() || !database.AutoCommit()) &&
        (result.Failure = Ready(true, statement))) {
        return result;
    }
    result.Sent = true;
    inFlight = InFlightState::MayBeInTable;
    try {
        query.ExecSQL();
        result.RowsInserted = query.RowsAffected;
    } catch (const EDatabaseError& error) {
        result.Failure = FailureOf(error, query.SQL.Text());
    }
    return result;
}

BlockResult DataModuleExecutor::ExecuteBlock(std::span<const std::string> statements,
                                             InFlightState& inFlight) {
    TDatabase& database = m_dm1.KESTRAVON;
    inFlight = InFlightState::NotSent;
    const bool commitsItself = m_skipExisting;
    if (auto failure = Ready(commitsItself, statements.empty() ? "" : statements.front())) {
        return BlockResult{BlockOutcome::NotConnected, {}, std::move(failure)};
    }
    const BlockForm form{database.Engine(), m_dialect, commitsItself};
    BuildStatementBlock(statements, form, m_block);
    const auto failed = [&](BlockOutcome outcome, const EDatabaseError& error) {
        return BlockResult{outcome, {}, FailureOf(error, m_block)};
    };

    // A block that commits itself may be in the table as soon as it has left; any other only
    // once its COMMIT has.
    inFlight = commitsItself ? InFlightState::MayBeInTable : InFlightState::Uncommitted;
    std::optional<std::string> answer;
    try {
        answer = database.QueryText(m_block, WatchedCall::Block);
    } catch (const EDatabaseError& error) {
        const FailureKind kind = error.Kind();
        const bool connectionGone =
            kind == FailureKind::ConnectionLost || kind == FailureKind::Unreachable;
        if (connectionGone) {
            database.Close();
        } else {
            AbandonBlock(form);
        }
        switch (kind) {
            case FailureKind::RecordRefused:
                // A record's own values: its statement fails again, alone, with its message.
                return failed(BlockOutcome::StatementFailed, error);
            case FailureKind::Conflict:
                return failed(BlockOutcome::Conflict, error);
            case FailureKind::ConnectionLost:
            case FailureKind::Unreachable:
                // A block that commits itself may have done so before the answer was lost.
                return failed(
                    commitsItself ? BlockOutcome::LostDuringCommit : BlockOutcome::LostBeforeCommit,
                    error);
            case FailureKind::TimedOut:
                // So may a block that was cancelled: its COMMIT may have run before the cancel.
                return failed(
                    commitsItself ? BlockOutcome::LostDuringCommit : BlockOutcome::TimedOut, error);
            default:
                return failed(BlockOutcome::Refused, error);
        }
    }
    auto rows = ReadBlockAnswer(answer.value_or(""), statements.size());
    if (!rows) {
        AbandonBlock(form);
        // An answer that makes no sense from a block that committed itself leaves its records
        // in doubt; the others are rolled back.
        return BlockResult{
            commitsItself ? BlockOutcome::LostDuringCommit : BlockOutcome::Refused,
            {},
            StatementFailure{FailureKind::Rejected, m_block,
                             "unerwartete Antwort des Blocks: '" + answer.value_or("NULL") + "'"}};
    }
    if (!commitsItself) {
        inFlight = InFlightState::MayBeInTable;
        try {
            database.Commit();
        } catch (const EDatabaseError& error) {
            // Whether the server committed is unknown; the connection is not trusted any more.
            database.Close();
            return failed(BlockOutcome::LostDuringCommit, error);
        }
    }
    return BlockResult{BlockOutcome::Committed, std::move(*rows), std::nullopt};
}

void DataModuleExecutor::AbandonBlock(const BlockForm& form) {
    TDatabase& database = m_dm1.KESTRAVON;
    try {
        if (!database.AutoCommit()) {
            database.Rollback();
        } else if (const std::string_view rollback = RollbackAfterFailedBlock(form);
                   !rollback.empty()) {
            database.Execute(rollback);
        }
    } catch (const EDatabaseError&) {
        // A connection that cannot roll back is dropped; the server rolls back what it held.
        database.Close();
    }
}

std::optional<StatementFailure> DataModuleExecutor::Reconnect() {
    m_dm1.KESTRAVON.Close();
    return Ready(true, m_dm1.Qry1.SQL.Count() > 0 ? m_dm1.Qry1.SQL[0] : std::string_view());
}

}  // namespace zubk
