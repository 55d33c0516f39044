#include "transfer/transfer_records.h"

#include <algorithm>
#include <optional>
#include <string>

#include "transfer/statement_builder.h"
#include "transfer/transfer_texts.h"

namespace zubk {

namespace {

// Pauses between attempts to connect again grow from 1 s to 8 s.
constexpr std::chrono::milliseconds kFirstReconnectPause{1000};
constexpr std::chrono::milliseconds kLongestReconnectPause{8000};
// With SkipExisting, how often one record is sent when its answer keeps getting lost; after
// that it is given up for this run, and a later run sends it again.
constexpr int kMostSendsOfOneRecord = 3;
// A statement or block that lost a conflict with another session (a deadlock, a failed
// serialisation) was rolled back by the server and is sent again, this many times at most,
// after pauses that grow from kFirstConflictPause: the other session is done by then.
constexpr int kMostConflictRetries = 5;
constexpr std::chrono::milliseconds kFirstConflictPause{50};

// Failures of a connection that no waiting mends.
std::optional<StopReason> StopsTheRun(FailureKind failure) {
    switch (failure) {
        case FailureKind::LoginRefused:
            return StopReason::LoginRefused;
        case FailureKind::NotSetUp:
            return StopReason::NotSetUp;
        default:
            return std::nullopt;
    }
}

std::chrono::milliseconds ConflictPause(int retry) {
    return kFirstConflictPause * (1 << std::min(retry, 4));
}

class RecordLoop {
public:
    RecordLoop(const InputRecords& records, std::string_view terminalName, SqlDialect dialect,
               const TransferPolicy& policy, TransferServices services, TransferLedger& ledger)
        : m_records(records),
          m_policy(policy),
          m_builder(terminalName, dialect, policy.SkipExisting),
          m_services(services),
          m_ledger(ledger) {}

    void Run() {
        while (m_ledger.NextRecord < m_records.size()) {
            if (StopRequested()) {
                StopOnRequest();
                break;
            }
            const bool goOn =
                BlockWorthTrying() ? HandleBlock() : HandleRecord(m_records[m_ledger.NextRecord]);
            if (!goOn) {
                break;
            }
            if (m_services.Progress != nullptr) {
                m_services.Progress->Advance(m_ledger.NextRecord, m_records.size());
            }
        }
        ClearProgress();
    }

private:
    bool StopRequested() const { return m_services.StopRequested.load(); }

    // Whether the records from NextRecord on may go as a block: batching is on and has not
    // been given up, and the records are not being sent again one at a time after a block.
    bool BlockWorthTrying() {
        if (m_ledger.NextRecord >= m_oneByOneUntil) {
            // The records of a refused block went one at a time and none of them went through:
            // the block was refused for what its statements do, not for being a block.
            m_blockRefused = false;
        }
        return m_policy.BatchSize > 1 && !m_ledger.BlocksOff &&
               m_ledger.NextRecord >= m_oneByOneUntil;
    }

    // Notes the records from first on as in flight, before anything of them is sent.
    void TakeOff(std::size_t first, std::size_t count) {
        m_ledger.InFlight = RecordsInFlight{first, count, InFlightState::NotSent};
    }
    // Their fate is in the ledger now (or they stay among those not attempted).
    void Landed() { m_ledger.InFlight = RecordsInFlight{}; }

    // Sends the next run of well-formed records, at most BatchSize, as one block. When the
    // block does not go through whole, nothing of it stays in the table (it was rolled back),
    // and its records are handled one at a time by HandleRecord, exactly as without blocks.
    // False when the run stops here.
    bool HandleBlock() {
        const std::size_t first = m_ledger.NextRecord;
        std::size_t end = first;
        while (end < m_records.size() && end - first < m_policy.BatchSize &&
               !WhyMalformed(m_records[end])) {
            ++end;
        }
        if (end - first < 2) {
            // A malformed record, or a single well-formed one before a malformed record or the
            // end: handled as always, in input order.
            return HandleRecord(m_records[first]);
        }
        m_statements.resize(end - first);
        for (std::size_t i = first; i < end; ++i) {
            m_builder.Build(m_records[i].Bytes, m_statements[i - first]);
        }
        for (int conflicts = 0;;) {
            TakeOff(first, end - first);
            const BlockResult result =
                m_services.Executor.ExecuteBlock(m_statements, m_ledger.InFlight.State);
            if (result.Outcome != BlockOutcome::NotConnected) {
                m_everConnected = true;
            }
            switch (result.Outcome) {
                case BlockOutcome::Committed:
                    // Committed is imported, never sent again: the executor answers it only
                    // with one count per statement, and a missing count is an unknown one
                    // rather than a reason to insert the booking a second time.
                    for (std::size_t i = 0; i < m_statements.size(); ++i) {
                        ++m_ledger.StatementsSent;
                        Imported(i < result.RowsInserted.size()
                                     ? std::optional<std::int64_t>(result.RowsInserted[i])
                                     : std::nullopt);
                    }
                    Landed();
                    return true;
                case BlockOutcome::Conflict:
                    // Rolled back by the server; the same block goes again after a pause.
                    Landed();
                    if (conflicts < kMostConflictRetries && !StopRequested()) {
                        ++m_ledger.ConflictRetries;
                        m_services.Clock.Pause(ConflictPause(conflicts++));
                        if (!StopRequested()) {
                            continue;
                        }
                    }
                    break;
                case BlockOutcome::Refused:
                    // Such as a MySQL server without anonymous blocks. Whether it refuses blocks
                    // as such shows when their records go through one at a time.
                    Landed();
                    m_blockRefused = true;
                    m_blockRefusal = result.Failure ? result.Failure->Message : std::string();
                    break;
                case BlockOutcome::NotConnected:
                    // The connection could not be opened: the first record goes on as one whose
                    // own statement found it so, with the same messages, waiting and stopping;
                    // blocks go on after it.
                    Landed();
                    m_oneByOneUntil = first + 1;
                    if (result.Failure) {
                        StatementFailure failure = *result.Failure;
                        failure.StatementText = m_statements.front() + "\n";
                        return HandleRecord(m_records[first], ExecutionResult{false, std::nullopt,
                                                                              std::move(failure)});
                    }
                    return true;
                case BlockOutcome::StatementFailed:
                case BlockOutcome::LostBeforeCommit:
                case BlockOutcome::TimedOut:
                    // Rolled back, or dropped with the connection: nothing of it is in the table.
                    Landed();
                    break;
                case BlockOutcome::LostDuringCommit:
                    if (!m_policy.SkipExisting) {
                        return BlockInDoubt(*result.Failure, first, end);
                    }
                    // Sent again one at a time, a statement inserts nothing that the COMMIT
                    // wrote. They were sent, and may have been executed: counted as with a
                    // statement whose answer was lost.
                    m_ledger.StatementsSent += static_cast<std::int32_t>(end - first);
                    Landed();
                    break;
            }
            break;
        }
        // The statements of a block that was rolled back are not counted: the summary counts
        // what one statement at a time sends, so that it is the same with and without blocks.
        m_oneByOneUntil = end;
        return true;
    }

    // The COMMIT of a block left and its answer was lost: each of the block's records may be
    // in the table. False when the run stops here.
    bool BlockInDoubt(const StatementFailure& failure, std::size_t first, std::size_t end) {
        for (std::size_t i = first; i < end; ++i) {
            const InputRecord& record = m_records[i];
            ++m_ledger.StatementsSent;
            ++m_failuresInARow;
            Report(StatementFailure{failure.Kind, m_statements[i - first] + "\n", failure.Message},
                   RecordCommitInDoubtLine(record.Number, record.Offset));
            NotImported(RecordFate::InDoubt);
        }
        Landed();
        return !TooManyFailures() && Recover(failure, nullptr);
    }

    // Handles one record and moves on to the next; false when the run stops here.
    // firstResult: what became of the record's first attempt when a block made it (its
    // connection could not be opened), instead of executing its statement.
    bool HandleRecord(const InputRecord& record,
                      std::optional<ExecutionResult> firstResult = std::nullopt) {
        if (const auto reason = WhyMalformed(record)) {
            ClearProgress();
            PrintMalformedRecord(m_services.Output, record.Number, record.Offset, *reason);
            NotImported(RecordFate::Malformed);
            return true;
        }
        TakeOff(m_ledger.NextRecord, 1);
        for (int sends = 0, conflicts = 0;;) {
            ExecutionResult result;
            if (firstResult) {
                result = std::move(*firstResult);
                firstResult.reset();
            } else {
                m_builder.Build(record.Bytes, m_statement);
                result = m_services.Executor.Execute(m_statement, m_ledger.InFlight.State);
            }
            if (result.Sent) {
                ++m_ledger.StatementsSent;
                ++sends;
                m_everConnected = true;
            }
            if (!result.Failure) {
                Imported(result.RowsInserted);
                Landed();
                return true;
            }
            const StatementFailure& failure = *result.Failure;
            switch (failure.Kind) {
                case FailureKind::RecordRefused:
                    // The record's own values: says nothing about the next record.
                    Report(failure, RecordNotImportedLine(record.Number, record.Offset));
                    NotImported(RecordFate::Refused);
                    Landed();
                    return true;
                case FailureKind::Rejected:
                    ++m_failuresInARow;
                    Report(failure, RecordNotImportedLine(record.Number, record.Offset));
                    NotImported(RecordFate::Refused);
                    Landed();
                    return !TooManyFailures();
                case FailureKind::Conflict:
                    // Rolled back by the server, and no fault of the record's: sent again
                    // after a pause, unless the run is to stop.
                    if (StopRequested()) {
                        return StopAfter(failure, record);
                    }
                    if (conflicts < kMostConflictRetries) {
                        ++m_ledger.ConflictRetries;
                        m_services.Clock.Pause(ConflictPause(conflicts++));
                        continue;
                    }
                    Report(failure, RecordGivenUpLine(record.Number, record.Offset,
                                                      GivenUpAfterConflicts(conflicts + 1)));
                    NotImported(RecordFate::GivenUp);
                    Landed();
                    return true;
                case FailureKind::LoginRefused:
                case FailureKind::NotSetUp:
                    // Neither a refused login nor a missing data source goes away by trying
                    // again; the record stays with those not attempted.
                    Report(failure, RecordNotAttemptedLine(record.Number, record.Offset));
                    Landed();
                    Stop(*StopsTheRun(failure.Kind), 0);
                    return false;
                case FailureKind::Unreachable:
                case FailureKind::Busy:
                    // The statement never left: the record is tried again once connected.
                    if (!WaitForServer(failure, &record)) {
                        return false;
                    }
                    continue;
                case FailureKind::ConnectionLost:
                case FailureKind::TimedOut:
                    ++m_failuresInARow;
                    if (!m_policy.SkipExisting) {
                        return InDoubt(failure, record);
                    }
                    if (StopRequested()) {
                        return StopAfter(failure, record);
                    }
                    if (sends >= kMostSendsOfOneRecord || TooManyFailuresAhead()) {
                        // Given up on for this run; a later run may send it again safely.
                        Report(failure, RecordGivenUpLine(record.Number, record.Offset,
                                                          GivenUpAfterLostAnswers(sends)));
                        NotImported(RecordFate::GivenUp);
                        Landed();
                        return !TooManyFailures() && Recover(failure, nullptr);
                    }
                    // If the server did execute it, the statement now inserts nothing.
                    Report(failure, RecordSentAgainLine(record.Number, record.Offset));
                    if (!Recover(failure, &record)) {
                        return false;
                    }
                    continue;
            }
        }
    }

    // A request to stop came while a failed record would have been sent again: nothing more is
    // sent. The record stays with those not attempted, which is safe: its statement was rolled
    // back, or the statements skip bookings that are there already.
    bool StopAfter(const StatementFailure& failure, const InputRecord& record) {
        Report(failure, RecordNotAttemptedLine(record.Number, record.Offset));
        Landed();
        StopOnRequest();
        return false;
    }

    // A statement whose answer was lost (the connection broke, or it was cancelled past its
    // time limit): the server may have executed it, and the operator must check this record
    // before importing it again. False when the run stops here.
    bool InDoubt(const StatementFailure& failure, const InputRecord& record) {
        Report(failure, failure.Kind == FailureKind::ConnectionLost
                            ? RecordInDoubtLine(record.Number, record.Offset)
                            : RecordTimedOutLine(record.Number, record.Offset));
        NotImported(RecordFate::InDoubt);
        Landed();
        return !TooManyFailures() && Recover(failure, nullptr);
    }

    // After a statement whose answer was lost, whose failure is reported: a broken connection
    // is waited for, a session that may be stuck in a cancelled statement is replaced. pending:
    // the record that waits for the connection, if any. False when the run stops.
    bool Recover(const StatementFailure& failure, const InputRecord* pending) {
        if (failure.Kind == FailureKind::ConnectionLost) {
            return WaitForServer(failure, pending, true);
        }
        return ReplaceSession(pending);
    }

    // Replaces a session that may be stuck in a cancelled statement with a new one; when that
    // fails, the server is treated as gone. pending: the record that waits for it, if any.
    bool ReplaceSession(const InputRecord* pending = nullptr) {
        if (StopRequested()) {
            StopOnRequest();
            return false;
        }
        std::optional<StatementFailure> failure = m_services.Executor.Reconnect();
        if (!failure) {
            return true;
        }
        if (const auto stop = StopsTheRun(failure->Kind)) {
            Report(*failure, PendingLine(pending));
            Stop(*stop, 0);
            return false;
        }
        return WaitForServer(*failure, pending, false);
    }

    // Opens a new connection, pausing longer after each failed attempt, for at most the
    // reconnect time. pending is the record that waits for the connection, reported as not
    // attempted when the run gives up. False when the run stops.
    bool WaitForServer(StatementFailure lastFailure, const InputRecord* pending,
                       bool lastFailureReported = false) {
        if (StopRequested()) {
            if (!lastFailureReported) {
                Report(lastFailure, PendingLine(pending));
            }
            Landed();
            StopOnRequest();
            return false;
        }
        if (m_policy.ReconnectTime.count() > 0) {
            ClearProgress();
            if (m_everConnected) {
                PrintConnectionRetry(m_services.Output, m_policy.ReconnectTime.count());
            } else {
                PrintConnectionNotOpenedRetry(m_services.Output, m_policy.ReconnectTime.count());
            }
            const RunClock::TimePoint deadline = m_services.Clock.Now() + m_policy.ReconnectTime;
            std::chrono::milliseconds pause = kFirstReconnectPause;
            for (;;) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - m_services.Clock.Now());
                if (left <= std::chrono::milliseconds::zero()) {
                    break;
                }
                m_services.Clock.Pause(std::min(pause, left));
                if (StopRequested()) {
                    Landed();
                    StopOnRequest();
                    return false;
                }
                pause = std::min(pause * 2, kLongestReconnectPause);
                std::optional<StatementFailure> failure = m_services.Executor.Reconnect();
                if (!failure) {
                    PrintConnectionBack(m_services.Output);
                    m_everConnected = true;
                    return true;
                }
                if (const auto stop = StopsTheRun(failure->Kind)) {
                    Report(*failure, PendingLine(pending));
                    Landed();
                    Stop(*stop, 0);
                    return false;
                }
                lastFailure = std::move(*failure);
                lastFailureReported = false;
            }
        }
        if (!lastFailureReported) {
            Report(lastFailure, PendingLine(pending));
        }
        Landed();
        if (lastFailure.Kind == FailureKind::Busy) {
            // The server is there; another run for the terminal kept its lock all that time.
            Stop(StopReason::TerminalBusy, m_policy.ReconnectTime.count());
        } else if (m_everConnected) {
            Stop(StopReason::ServerUnreachable, m_policy.ReconnectTime.count());
        } else {
            // Not a connection that broke: none was ever made, which points at the set-up.
            m_ledger.Stop = StopReason::ServerUnreachable;
            ClearProgress();
            PrintRunStoppedNeverConnected(m_services.Output, m_policy.ReconnectTime.count(),
                                          m_records.size() - m_ledger.NextRecord);
        }
        return false;
    }

    static std::string PendingLine(const InputRecord* pending) {
        return pending != nullptr ? RecordNotAttemptedLine(pending->Number, pending->Offset)
                                  : std::string();
    }

    void Report(const StatementFailure& failure, std::string_view recordLine) {
        ClearProgress();
        PrintDatabaseError(m_services.Output, failure.StatementText, failure.Message, recordLine);
    }

    void Imported(std::optional<std::int64_t> rowsInserted) {
        if (!rowsInserted) {
            ++m_ledger.RowsUnknown;
        } else {
            m_ledger.RowsInserted += *rowsInserted;
            if (*rowsInserted == 0) {
                ++m_ledger.InsertedNothing;
            }
        }
        if (m_blockRefused && m_ledger.NextRecord < m_oneByOneUntil) {
            // A record of a refused block went through on its own: the server refuses blocks.
            TurnBlocksOff();
        }
        ++m_ledger.NextRecord;
        m_failuresInARow = 0;
    }

    // Blocks are given up for the rest of the run, which says so once.
    void TurnBlocksOff() {
        m_blockRefused = false;
        m_ledger.BlocksOff = m_blockRefusal;
        ClearProgress();
        PrintBlocksOff(m_services.Output, m_policy.BatchSize, m_blockRefusal);
    }

    // Lists the current record as not imported and moves on.
    void NotImported(RecordFate fate) {
        m_ledger.NotImported.push_back(NotImportedRecord{m_ledger.NextRecord, fate});
        ++m_ledger.NextRecord;
    }

    bool TooManyFailuresAhead() const {
        return m_policy.MaxFailures != 0 && m_failuresInARow >= m_policy.MaxFailures;
    }

    bool TooManyFailures() {
        if (!TooManyFailuresAhead()) {
            return false;
        }
        Stop(StopReason::TooManyFailures, m_policy.MaxFailures);
        return true;
    }

    // A request to stop: a signal, or the run's own time limit.
    void StopOnRequest() {
        if (m_services.TimeLimitReached != nullptr && m_services.TimeLimitReached->load()) {
            Stop(StopReason::TimeLimit, m_services.TimeLimitSeconds);
        } else {
            Stop(StopReason::Interrupted, 0);
        }
    }

    void Stop(StopReason reason, std::int64_t figure) {
        m_ledger.Stop = reason;
        ClearProgress();
        PrintRunStopped(m_services.Output, reason, figure, m_records.size() - m_ledger.NextRecord);
    }

    void ClearProgress() {
        if (m_services.Progress != nullptr) {
            m_services.Progress->Clear();
        }
    }

    const InputRecords& m_records;
    const TransferPolicy& m_policy;
    InsertStatementBuilder m_builder;
    TransferServices m_services;
    TransferLedger& m_ledger;
    std::uint32_t m_failuresInARow = 0;
    // The records before this index that a block did not take go one at a time.
    std::size_t m_oneByOneUntil = 0;
    // The server refused the block whose records now go one at a time, saying m_blockRefusal.
    bool m_blockRefused = false;
    std::string m_blockRefusal;
    std::string m_statement;                // of the current record; capacity reused
    std::vector<std::string> m_statements;  // of the current block; capacity reused
    // Whether a connection was ever open in this run: a server that cannot be reached from the
    // start is told apart from one that went away.
    bool m_everConnected = false;
};

}  // namespace

void TransferRecords(const InputRecords& records, std::string_view terminalName, SqlDialect dialect,
                     const TransferPolicy& policy, TransferServices services,
                     TransferLedger& ledger) {
    RecordLoop(records, terminalName, dialect, policy, services, ledger).Run();
}

}  // namespace zubk
