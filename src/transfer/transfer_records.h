#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>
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
    Refused,    // the database refused it, or it could not be sent for good
    Malformed,  // not a record of 33 bytes; never sent
    InDoubt,    // its statement was on its way when the answer was lost: it may be in the table
};

struct NotImportedRecord {
    std::size_t Index = 0;  // into the records
    RecordFate Fate = RecordFate::Refused;

    friend bool operator==(const NotImportedRecord&, const NotImportedRecord&) = default;
};

// What the run has done with the records so far. Every record before NextRecord was imported
// or is listed in NotImported; the records from NextRecord on were not attempted.
struct TransferLedger {
    std::int32_t RecordCount = 0;  // statements sent
    std::int64_t RowsInserted = 0;
    std::size_t InsertedNothing = 0;             // imported records whose statement inserted no row
    std::vector<NotImportedRecord> NotImported;  // in input order
    std::size_t NextRecord = 0;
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
