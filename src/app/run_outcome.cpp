/*
 * Turns the ledger the record loop leaves, plus the facts gathered at the end, into the run's
 * result: which records go to the reject file, the booking counts, the exit code and the closing
 * console lines. RecordsToReject runs first, then DecideRunEnd, then PrintRunEnd with that
 * outcome. Records in flight at a late stop are counted by one helper, so the printed counts and
 * the per-record lines agree.
 */
#include "app/run_outcome.h"

#include <algorithm>

#include "common/exit_codes.h"
#include "transfer/transfer_texts.h"

namespace zubk {

namespace {

// Counts not-imported entries of one fate by scanning the whole list on each call.
std::size_t CountFate(const TransferLedger& ledger, RecordFate fate) {
    return static_cast<std::size_t>(
        std::count_if(ledger.NotImported.begin(), ledger.NotImported.end(),
                      [fate](const NotImportedRecord& record) { return record.Fate == fate; }));
}

// Records whose statement never came back may be in the table, and are reported so, with
// SKIP_EXISTING too: there running the file again is safe, but "not attempted" would tell the
// operator something untrue about rows that are there.
std::size_t InFlightInDoubt(const RunEndFacts& facts) {
    // The min keeps the subtraction from wrapping when NextRecord exceeds Records. For example, 10
    // records, NextRecord 8 and 5 possibly in the table give 2 left and 2 in doubt.
    const std::size_t left = facts.Records - std::min(facts.Ledger.NextRecord, facts.Records);
    return std::min(facts.Ledger.InFlight.MayBeInTable(), left);
}

}  // namespace

// Collects the ledger's not-imported records in ledger order, then every record from NextRecord to
// the end. For example, 5 records, NextRecord 3 and NotImported {1} give {1, 3, 4}.
std::vector<std::size_t> RecordsToReject(const TransferLedger& ledger, std::size_t records) {
    std::vector<std::size_t> indices;
    indices.reserve(ledger.NotImported.size() + records - std::min(ledger.NextRecord, records));
    for (const NotImportedRecord& record : ledger.NotImported) {
        indices.push_back(record.Index);
    }
    for (std::size_t i = ledger.NextRecord; i < records; ++i) {
        indices.push_back(i);
    }
    return indices;
}

RunOutcome DecideRunEnd(const RunEndFacts& facts) {
    const TransferLedger& ledger = facts.Ledger;
    RunOutcome outcome;
    // A stop the record loop noted in the ledger wins over a late stop set after the loop.
    outcome.Stop = ledger.Stop != StopReason::None ? ledger.Stop : facts.LateStop;
    // Statements in flight when the run stopped without an answer were sent, and are counted as
    // one statement at a time would count them.
    outcome.StatementsSent = ledger.StatementsSent;
    // In-flight statements add to the count only on a late stop.
    if (facts.LateStop != StopReason::None) {
        outcome.StatementsSent += static_cast<std::int32_t>(ledger.InFlight.MayBeInTable());
    }

    BookingCounts& counts = outcome.Counts;
    counts.Records = facts.Records;
    // Imported records whose statement inserted nothing, or whose row count is unknown, are
    // counted apart from Inserted.
    counts.Inserted = ledger.Imported() - ledger.InsertedNothing - ledger.RowsUnknown;
    counts.RowsInserted = ledger.RowsInserted;
    counts.InsertedNothing = ledger.InsertedNothing;
    counts.Refused = CountFate(ledger, RecordFate::Refused);
    counts.Malformed = CountFate(ledger, RecordFate::Malformed);
    counts.GivenUp = CountFate(ledger, RecordFate::GivenUp);
    counts.RowsUnknown = ledger.RowsUnknown;
    const std::size_t inFlightInDoubt = InFlightInDoubt(facts);
    counts.InDoubt = CountFate(ledger, RecordFate::InDoubt) + inFlightInDoubt;
    // Records in doubt from the in-flight batch are taken out of the rest. For example, 10
    // records, NextRecord 8 and 2 in doubt leave 0 not attempted.
    counts.NotAttempted =
        facts.Records - std::min(ledger.NextRecord, facts.Records) - inFlightInDoubt;

    const bool anythingSent = outcome.StatementsSent > 0;
    // The checks run in order of precedence. An unexpected error with nothing sent fails the run.
    // Any stop ends it as stopped. Rejected records or a changed input come next, and success is
    // last.
    if (outcome.Stop == StopReason::UnexpectedError && !anythingSent) {
        outcome.ExitCode = kExitRunFailed;
    } else if (outcome.Stop != StopReason::None) {
        outcome.ExitCode = kExitRunStopped;
    } else if (!ledger.NotImported.empty() || facts.InputChanged) {
        outcome.ExitCode = kExitRecordsRejected;
    } else {
        outcome.ExitCode = kExitSuccess;
    }
    switch (facts.RejectFile) {
        // Not configured: there is no reject file that a job could take for this run's.
        case RejectFileResult::NotConfigured:
        case RejectFileResult::Written:
        case RejectFileResult::NothingToReject:
            outcome.RejectFileMatches = true;
            break;
        case RejectFileResult::Failed:
            outcome.RejectFileMatches = false;
            // max raises the code to at least kExitRecordsRejected but keeps a higher one already
            // chosen.
            outcome.ExitCode = std::max(outcome.ExitCode, kExitRecordsRejected);
            break;
    }
    return outcome;
}

void PrintRunEnd(Console& console, const RunEndFacts& facts, const RunOutcome& outcome,
                 const InputRecords& records, std::string_view inputFileName,
                 std::string_view rejectPath) {
    if (facts.LateStop != StopReason::None) {
        if (facts.LateStop == StopReason::NoAnswer && !facts.CallWithoutAnswer.empty()) {
            PrintNoAnswerTo(console, facts.CallWithoutAnswer, facts.LateStopFigure);
        }
        const std::size_t inDoubt = InFlightInDoubt(facts);
        for (std::size_t i = 0; i < inDoubt; ++i) {
            // The index stays in range because InFlightInDoubt caps the count at the records left
            // after NextRecord.
            const InputRecord record = records[facts.Ledger.NextRecord + i];
            console.Write(RecordWithoutAnswerLine(record.Number, record.Offset));
        }
        PrintRunStopped(console, facts.LateStop, facts.LateStopFigure, outcome.Counts.NotAttempted);
    }
    if (facts.InputChanged) {
        PrintInputChanged(console, inputFileName, facts.BytesRead);
    }
    if (facts.RejectFile == RejectFileResult::Failed) {
        PrintRejectFileError(console, rejectPath, facts.RejectFileError);
    }
    PrintSummary(console, outcome.StatementsSent, inputFileName);
    PrintBookingCounts(console, outcome.Counts, facts.Elapsed);
}

}  // namespace zubk
