#include "app/connection_setup.h"

#include <algorithm>
#include <string>

#include "app/connection_limits.h"
#include "app/terminal_lock.h"
#include "common/sql_dialect.h"

namespace zubk {

void SetUpConnection(TDatabase& database, const RunSettings& settings,
                     std::string_view terminalName) {
    database.Timeouts.Login = kDriverLoginTimeout;
    database.Limits = WatchLimits{kOpenLimit, kStatementWatchdogMargin};
    const bool mySqlForm = DialectFor(settings.DbSystem) == SqlDialect::MySql;
    const bool skipExisting = settings.SkipExisting;
    // The lock is waited for a little less than a statement may take, so that the driver's own
    // time limit does not end the wait first.
    const std::chrono::seconds lockWait =
        std::max(settings.StatementTimeout - std::chrono::seconds(1), std::chrono::seconds(0));
    database.SessionSetup = [mySqlForm, skipExisting, lockWait,
                             terminal = std::string(terminalName)](TDatabase& session) {
        if (mySqlForm) {
            session.Execute(kMySqlSessionSetup);
        }
        if (skipExisting) {
            TakeTerminalLock(session, terminal, lockWait);
        }
    };
}

}  // namespace zubk
