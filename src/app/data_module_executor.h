#pragma once

#include <chrono>
#include <cstddef>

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

    ExecutionResult Execute(std::string_view statement) override;
    BlockResult ExecuteBlock(std::string_view block, std::size_t statementCount) override;
    std::optional<StatementFailure> Reconnect() override;

    // Closes the connection, if open, under the watchdog; the end of a run calls it while the
    // watchdog still lives.
    void Close();

    // The records whose statements have left for the server and whose answer has not been
    // read: one for a statement, all of a block's while its COMMIT is on its way (before that,
    // the server rolls the block back when the run ends). When the run ends then, they may be in
    // the table.
    std::size_t RecordsOnTheirWay() const { return m_recordsOnTheirWay; }

private:
    std::optional<StatementFailure> Open(WatchedCall call);
    void CloseWatched(WatchedCall call);
    // Rolls a block back and returns to automatic commit; drops the connection when that fails.
    void AbandonBlock();

    Tdm1& m_dm1;
    Watchdog& m_watchdog;
    std::chrono::seconds m_openLimit;
    std::size_t m_recordsOnTheirWay = 0;
};

}  // namespace zubk
