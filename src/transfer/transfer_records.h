#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/sql_dialect.h"
#include "common/stop_reason.h"
#include "transfer/booking_record.h"
#include "transfer/run_clock.h"
#include "transfer/statement_executor.h"
#include "transfer/transfer_progress.h"

namespace zubk {

// How the record loop deals with the database.
struct TransferPolicy {
    // How long to keep trying to connect again after the server went away; 0: not at all.
    std::chrono::seconds ReconnectTime{60};
    // After this many records in a row failed for reasons that are not their own, the run
    // stops; 0: never.
    std::uint32_t MaxFailures = 20;
    // Statements insert a booking only when it is not in the table yet, so a statement whose
    // answer was lost is simply sent again.
    bool SkipExisting = false;
    // Up to this many well-formed records in a row go to the server as one block in one
    // transaction; 1: one statement at a time. A block that does not go through whole is
    // rolled back and its records are sent again one at a time, so the run's outcome is the
    // same as with 1.
    std::uint32_t BatchSize = 1;
};

// Why a record was not imported.
enum class RecordFate {
    Refused,    // the database refused it
    Malformed,  // not a record of 33 bytes; never sent
    InDoubt,    // its statement was on its way when the answer was lost: it may be in the table
    GivenUp,    // given up for this run for reasons that are not its own (answers lost again
                // and again with SKIP_EXISTING, conflicts with other sessions that did not end);
                // not in the table, or skipped when sent again: a later run may send it
};

struct NotImportedRecord {
    std::size_t Index = 0;  // into the records
    RecordFate Fate = RecordFate::Refused;

    friend bool operator==(const NotImportedRecord&, const NotImportedRecord&) = default;
};

// The records whose statements are being sent and whose fate the ledger does not hold yet:
// set before every call that sends them, and cleared only once their fate is noted. What the
// run's last resort makes of them when a call never comes back depends on State.
struct RecordsInFlight {
    std::size_t First = 0;  // index of the first
    std::size_t Count = 0;  // 0: none
    InFlightState State = InFlightState::NotSent;

    // The records that may be in the table if the run ended now.
    std::size_t MayBeInTable() const { return State == InFlightState::MayBeInTable ? Count : 0; }
};

// What the run has done with the records so far. Every record before NextRecord was imported
// or is listed in NotImported; the records from NextRecord on were not attempted, but for those
// in flight. The run's last resort reads this and nothing else.
struct TransferLedger {
    std::int32_t StatementsSent = 0;  // the summary's count: statements that left for the server
    std::int64_t RowsInserted = 0;
    std::size_t InsertedNothing = 0;  // imported records whose statement inserted no row
    std::size_t RowsUnknown = 0;      // imported records whose row count the driver did not tell
    std::vector<NotImportedRecord> NotImported;  // in input order
    std::size_t NextRecord = 0;
    RecordsInFlight InFlight;
    std::size_t ConflictRetries = 0;  // statements and blocks sent again after a conflict
    // Blocks of statements were given up for the rest of the run: what the server said.
    std::optional<std::string> BlocksOff;
    StopReason Stop = StopReason::None;

    // Records whose statement went through, with or without a new row.
    std::size_t Imported() const { return NextRecord - NotImported.size(); }
};

// What the record loop works with besides the records.
struct TransferServices {
    StatementExecutor& Executor;
    Console& Output;
    RunClock& Clock;
    const std::atomic<bool>& StopRequested;
    TransferProgress* Progress = nullptr;
    // Set when the stop was requested because the run's own time limit was reached (whose
    // seconds are TimeLimitSeconds): the run then stops for that reason, not as interrupted.
    const std::atomic<bool>* TimeLimitReached = nullptr;
    std::int64_t TimeLimitSeconds = 0;
};

// The record loop. Builds the statement of every well-formed record and executes it. A record
// that fails is reported with its number and offset and listed as not imported, and the loop
// goes on, except where the policy says to stop: a refused login (never tried again), a server
// that stays away past the reconnect time, too many failures in a row that are not the records'
// own, or a request to stop, each after the record in progress.
void TransferRecords(const InputRecords& records, std::string_view terminalName, SqlDialect dialect,
                     const TransferPolicy& policy, TransferServices services,
                     TransferLedger& ledger);

}  // namespace zubk
