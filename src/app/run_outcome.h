#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_texts.h"
#include "common/console.h"
#include "common/stop_reason.h"
#include "transfer/transfer_records.h"

namespace zubk {

// How writing the reject file went.
enum class RejectFileResult {
    NotConfigured,    // no REJECT_FILE: the records not imported are only reported
    Written,          // it holds the records not imported
    NothingToReject,  // every record was imported; an older reject file is gone
    Failed,           // it could not be written; an older one was removed where that was possible
};

// What happened in a run that read its records: everything the end of the run is decided from.
struct RunEndFacts {
    std::size_t Records = 0;  // in the bookings file
    TransferLedger Ledger;
    // A stop that the record loop did not report itself: a database call that never came back
    // (NoAnswer) or an error that no step handles (UnexpectedError).
    StopReason LateStop = StopReason::None;
    std::int64_t LateStopFigure = 0;     // the seconds the call waited, for NoAnswer
    std::string_view CallWithoutAnswer;  // what the call was doing, for NoAnswer
    bool InputChanged = false;
    std::uint64_t BytesRead = 0;  // of the bookings file, before it changed
    RejectFileResult RejectFile = RejectFileResult::NotConfigured;
    std::string RejectFileError;           // why it failed
    std::chrono::milliseconds Elapsed{0};  // since the run started, when it ends
};

// What the end of the run says and does.
struct RunOutcome {
    int ExitCode = 0;
    StopReason Stop = StopReason::None;
    std::int32_t StatementsSent = 0;
    BookingCounts Counts;
    // The reject file holds exactly this run's records not imported, or is gone when there are
    // none; without REJECT_FILE, there is none to be mistaken for this run's.
    bool RejectFileMatches = false;

    friend bool operator==(const RunOutcome&, const RunOutcome&) = default;
};

// The records that go into the reject file: those not imported and those not attempted (the
// one in flight among them), in input order.
std::vector<std::size_t> RecordsToReject(const TransferLedger& ledger, std::size_t records);

// The one place that decides how a run ends: its exit code, its counts and its stop reason.
// Exit code 3 only when nothing reached the server; a failed reject file makes it at least 2;
// a stop makes it 4.
RunOutcome DecideRunEnd(const RunEndFacts& facts);

// The lines that end a run, after those the record loop printed: the record in flight and the
// stop it ended with (for a late stop), a changed bookings file, a reject file that could not
// be written, the summary and the counts.
void PrintRunEnd(Console& console, const RunEndFacts& facts, const RunOutcome& outcome,
                 const InputRecords& records, std::string_view inputFileName,
                 std::string_view rejectPath);

}  // namespace zubk
