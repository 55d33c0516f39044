#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

// Executes the statements of the record loop, one at a time, on a connection that it opens
// when a statement needs it.
class StatementExecutor {
public:
    // Opens the connection unless it is open, then executes one statement that returns no rows.
    virtual ExecutionResult Execute(std::string statement) = 0;

    // Drops the connection, if any, and opens a new one; nothing when it is open.
    virtual std::optional<StatementFailure> Reconnect() = 0;

protected:
    ~StatementExecutor() = default;
};

}  // namespace zubk
