#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "common/server_engine.h"
#include "db/database.h"
#include "db/database_error.h"

namespace zubk {

// With SKIP_EXISTING, a booking is inserted only when no row holds it yet. Two sessions that
// check and insert the same booking at the same time could both find it missing: under READ
// COMMITTED (the default of Oracle and SQL Server) neither sees the other's uncommitted row,
// and Oracle has no lock that a missing row could take. So every session of a run with
// SKIP_EXISTING first takes a lock of its own for the terminal, held until the session ends:
// two runs for one terminal never send statements at the same time, whatever the isolation
// level, and runs for other terminals (whose bookings differ in ZpkTrm) are not held up. A
// session that ends for any reason gives the lock up, after its last statement.
//
// The lock's name is "zubkimport " and the terminal name, as far as the server allows.

// The statement that takes the terminal's lock on engine, waiting at most wait for another
// session to give it up, and the answer that says it was granted (empty: the statement fails
// when the lock is not granted).
struct TerminalLockStatement {
    std::string Sql;
    std::string_view Granted;  // the answers that mean granted, separated by "|"
};
TerminalLockStatement TerminalLockFor(ServerEngine engine, std::string_view terminalName,
                                      std::chrono::seconds wait);

// A failure to take the terminal's lock: FailureKind::Busy when another session holds it, else
// what the server said (such as a missing privilege).
class TerminalLockError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Takes the terminal's lock on the open connection; throws TerminalLockError, with
// FailureKind::Busy when another session holds it for longer than wait.
void TakeTerminalLock(TDatabase& database, std::string_view terminalName,
                      std::chrono::seconds wait);

}  // namespace zubk
