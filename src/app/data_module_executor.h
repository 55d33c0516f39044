#pragma once

#include <chrono>

#include "app/watchdog.h"
#include "db/data_module.h"
#include "transfer/statement_executor.h"

namespace zubk {

// Executes the record loop's statements through the data module's query Qry1, each database
// call under the watchdog, and tells the loop what a failure means.
class DataModuleExecutor final : public StatementExecutor {
public:
    DataModuleExecutor(Tdm1& dm1, Watchdog& watchdog, std::chrono::seconds openLimit)
        : m_dm1(dm1), m_watchdog(watchdog), m_openLimit(openLimit) {}

    ExecutionResult Execute(std::string statement) override;
    BlockResult ExecuteBlock(std::string_view block, std::size_t statementCount) override;
    std::optional<StatementFailure> Reconnect() override;

    // Closes the connection, if open, under the watchdog; the end of a run calls it while the
    // watchdog still lives.
    void Close();

    // Whether a statement has left for the server and its answer has not been read: when the
    // run ends unexpectedly then, its record may be in the table.
    bool StatementOnItsWay() const { return m_statementOnItsWay; }

private:
    std::optional<StatementFailure> Open(WatchedCall call);
    void CloseWatched(WatchedCall call);
    // Rolls a block back and returns to automatic commit; drops the connection when that fails.
    void AbandonBlock();

    Tdm1& m_dm1;
    Watchdog& m_watchdog;
    std::chrono::seconds m_openLimit;
    bool m_statementOnItsWay = false;
};

}  // namespace zubk
