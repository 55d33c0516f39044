#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/sql_dialect.h"
#include "db/data_module.h"
#include "transfer/statement_block.h"
#include "transfer/statement_executor.h"

namespace zubk {

// Executes the record loop's statements through the data module: single statements through
// Qry1, blocks through the connection component, every call under the watchdog that watches
// the connection component (see TDatabase::Watch). Tells the loop what a failure means and how
// far the statements had gone at every call.
//
// Blocks: with skipExisting, a block commits itself in the one round trip that sends it, since
// a block whose answer is lost is simply sent again one statement at a time. Without it, the
// connection's automatic commit is off while blocks run and each block's COMMIT is a call of
// its own, so that a block whose answer is lost before its COMMIT is known to be rolled back.
class DataModuleExecutor final : public StatementExecutor {
public:
    DataModuleExecutor(Tdm1& dm1, SqlDialect dialect, bool skipExisting)
        : m_dm1(dm1), m_dialect(dialect), m_skipExisting(skipExisting) {}

    ExecutionResult Execute(std::string_view statement, InFlightState& inFlight) override;
    BlockResult ExecuteBlock(std::span<const std::string> statements,
                             InFlightState& inFlight) override;
    std::optional<StatementFailure> Reconnect() override;

private:
    // Opens the connection unless it is open, with automatic commit as asked; nothing has been
    // sent when this fails. statementText: the statement that waits for it, for the message.
    std::optional<StatementFailure> Ready(bool autoCommit, std::string_view statementText);
    // Leaves nothing of a failed block: rolls it back, or drops the connection.
    void AbandonBlock(const BlockForm& form);

    Tdm1& m_dm1;
    SqlDialect m_dialect;
    bool m_skipExisting;
    std::string m_block;  // the current block's text; capacity reused
};

}  // namespace zubk
