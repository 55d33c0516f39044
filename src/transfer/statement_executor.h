#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure_kind.h"

namespace zubk {

struct StatementFailure {
    FailureKind Kind = FailureKind::Rejected;
    std::string StatementText;  // the statement as it was executed, with its line end
    std::string Message;        // what the driver and the server said
};

// What became of one statement.
struct ExecutionResult {
    // Whether the statement left for the server. It did not when the connection that it
    // needed could not be opened.
    bool Sent = false;
    std::int64_t RowsInserted = 0;
    std::optional<StatementFailure> Failure;
};

// What became of a block of statements (see BuildStatementBlock), run in one transaction.
enum class BlockOutcome {
    Committed,         // every statement succeeded and the COMMIT went through
    NotConnected,      // not sent: the connection could not be opened (Failure says why)
    StatementFailed,   // at least one statement failed; all of them were rolled back
    Refused,           // the server refused the block as a whole, or its answer made no sense;
                       // rolled back. Blocks are not worth trying again in this run.
    LostBeforeCommit,  // the connection broke before the COMMIT: the server rolled back
    TimedOut,          // cancelled past its time limit; rolled back or the session dropped
    LostDuringCommit,  // the COMMIT left and its answer was lost: the block may be in the table
};

struct BlockResult {
    BlockOutcome Outcome = BlockOutcome::NotConnected;
    std::vector<std::int64_t> RowsInserted;   // one per statement, when Committed
    std::optional<StatementFailure> Failure;  // what the driver said, when it said anything
};

// Executes the statements of the record loop, one at a time, on a connection that it opens
// when a statement needs it.
class StatementExecutor {
public:
    // Opens the connection unless it is open, then executes one statement that returns no rows.
    virtual ExecutionResult Execute(std::string_view statement) = 0;

    // Opens the connection unless it is open, then executes a block of statementCount
    // statements (see BuildStatementBlock) in one transaction: automatic commit off, COMMIT
    // after the block when it went through, automatic commit on again; with the time limit of
    // statementCount statements. Whatever fails before the COMMIT is rolled back, or the
    // connection is dropped, so that nothing of the block stays and the next statement finds
    // the connection in automatic commit or closed.
    virtual BlockResult ExecuteBlock(std::string_view block, std::size_t statementCount) = 0;

    // Drops the connection, if any, and opens a new one; nothing when it is open.
    virtual std::optional<StatementFailure> Reconnect() = 0;

protected:
    ~StatementExecutor() = default;
};

}  // namespace zubk
