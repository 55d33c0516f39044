#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure_kind.h"

namespace zubk {

struct StatementFailure {
    FailureKind Kind = FailureKind::Rejected;
    // The statement with its line end, as the statement list shows it; a block's as it was sent.
    std::string StatementText;
    std::string Message;  // what the driver and the server said
};

// What became of one statement.
struct ExecutionResult {
    // Whether the statement left for the server. It did not when the connection that it
    // needed could not be opened.
    bool Sent = false;
    // The rows it inserted; nothing when the driver did not tell.
    std::optional<std::int64_t> RowsInserted;
    std::optional<StatementFailure> Failure;
};

// How far the statements of the records in flight have gone, as the executor knows it at every
// call it makes to the server: what becomes of those records when the run ends there.
enum class InFlightState {
    NotSent,       // nothing has left yet (the connection is being opened)
    Uncommitted,   // sent inside a transaction that was not committed: when the run ends now,
                   // the server rolls them back
    MayBeInTable,  // sent in automatic commit, or their COMMIT was sent: they may be in the table
};

// What became of a block of statements, run in one transaction.
enum class BlockOutcome {
    Committed,         // every statement succeeded and the COMMIT went through
    NotConnected,      // not sent: the connection could not be opened (Failure says why)
    StatementFailed,   // at least one statement failed; all of them were rolled back
    Conflict,          // the server chose the block as the victim of a deadlock, or could not
                       // serialise it: rolled back, worth sending again as it is
    Refused,           // the server refused the block as a whole, or its answer made no sense;
                       // rolled back
    LostBeforeCommit,  // the connection broke before the COMMIT: the server rolled back
    TimedOut,          // cancelled past its time limit before the COMMIT; rolled back or the
                       // session dropped
    LostDuringCommit,  // the answer was lost once the COMMIT may have run: the block may be in
                       // the table
};

struct BlockResult {
    BlockOutcome Outcome = BlockOutcome::NotConnected;
    std::vector<std::int64_t> RowsInserted;   // one per statement, when Committed
    std::optional<StatementFailure> Failure;  // what the driver said, when it said anything
};

// Executes the statements of the record loop on a connection that it opens when a statement
// needs it. Before each call to the server it sets inFlight to how far the statements have
// gone; the caller owns inFlight and keeps it until it has noted what became of the records.
class StatementExecutor {
public:
    // Opens the connection unless it is open, then executes one statement that returns no rows,
    // in automatic commit.
    virtual ExecutionResult Execute(std::string_view statement, InFlightState& inFlight) = 0;

    // Opens the connection unless it is open, then executes the statements in one transaction,
    // as one block (see statement_block.h). Whatever fails before the COMMIT is rolled back, or
    // the connection is dropped, so that nothing of the block stays and the next statement finds
    // the connection usable or closed.
    virtual BlockResult ExecuteBlock(std::span<const std::string> statements,
                                     InFlightState& inFlight) = 0;

    // Drops the connection, if any, and opens a new one.
    virtual std::optional<StatementFailure> Reconnect() = 0;

protected:
    ~StatementExecutor() = default;
};

}  // namespace zubk
