/*
 * Tests the end of a run. DecideRunEnd turns a RunEndFacts into exit code, stop reason, statement
 * count and booking counts. The file also tests RecordsToReject, the closing text of PrintRunEnd,
 * the key=value report of FormatRunReport, and FormatLocalTime. Ledger builds a consistent
 * TransferLedger for ten records. Facts wraps it with a reject file marked as written and lets a
 * lambda change any field, so each case states only what differs. Every DecideRunEnd case also
 * checks that its counts add up to the records.
 */
#include "app/run_outcome.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/run_report.h"
#include "common/exit_codes.h"
#include "support/expected_texts.h"
#include "support/record_list.h"
#include "support/string_console.h"

namespace zubk {
namespace {

using testing::StringConsole;

// A ledger of ten records: records 0-4 went through (one of them inserted nothing), then the
// fates given, then those from next on were not attempted.
TransferLedger Ledger(std::vector<NotImportedRecord> notImported, std::size_t next,
                      StopReason stop = StopReason::None) {
    TransferLedger ledger;
    ledger.NotImported = std::move(notImported);
    ledger.NextRecord = next;
    ledger.Stop = stop;
    // The records before next that are not listed went through. For example, next 10 with three
    // listed gives 7.
    const std::size_t sentOk = next - ledger.NotImported.size();
    // One of the records that went through counts as inserting nothing and the rest as one row
    // each, so 7 gives 6 rows.
    ledger.InsertedNothing = sentOk > 0 ? 1 : 0;
    ledger.RowsInserted = static_cast<std::int64_t>(sentOk - ledger.InsertedNothing);
    std::size_t malformed = 0;
    for (const NotImportedRecord& record : ledger.NotImported) {
        malformed += record.Fate == RecordFate::Malformed ? 1 : 0;
    }
    // Malformed records are never sent, so the statement count is next minus the malformed
    // records. Next 10 with one malformed gives 9.
    ledger.StatementsSent = static_cast<std::int32_t>(next - malformed);
    return ledger;
}

// rejectFileMatches is false when the reject write failed. It stays true when no reject file is
// configured.
struct OutcomeCase {
    const char* what;
    RunEndFacts facts;
    int exitCode;
    StopReason stop;
    std::int32_t statements;
    BookingCounts counts;
    bool rejectFileMatches;
};

// Ten records, so every next passed to Ledger must be at most 10.
RunEndFacts Facts(TransferLedger ledger) {
    RunEndFacts facts;
    facts.Records = 10;
    facts.Ledger = std::move(ledger);
    facts.RejectFile = RejectFileResult::Written;
    return facts;
}

// change runs after the defaults are set and gets the facts by reference, so it can override any
// of them.
template <typename Change>
RunEndFacts Facts(TransferLedger ledger, Change change) {
    RunEndFacts facts = Facts(std::move(ledger));
    change(facts);
    return facts;
}

TEST(DecideRunEnd, DecidesTheExitCodeTheCountsAndTheStopInOnePlace) {
    using enum RecordFate;
    const NotImportedRecord refused{5, Refused};
    const NotImportedRecord malformed{6, Malformed};
    const NotImportedRecord inDoubt{7, InDoubt};
    // Take the second case: 7 records went through and one inserted nothing, giving 6 inserted.
    // There are 9 statements because the malformed record is never sent.
    const OutcomeCase cases[] = {
        {"every record imported",
         Facts(Ledger({}, 10),
               [](RunEndFacts& f) { f.RejectFile = RejectFileResult::NothingToReject; }),
         kExitSuccess,
         StopReason::None,
         10,
         {.Records = 10, .Inserted = 9, .RowsInserted = 9, .InsertedNothing = 1},
         true},
        {"refused, malformed and in doubt",
         Facts(Ledger({refused, malformed, inDoubt}, 10)),
         kExitRecordsRejected,
         StopReason::None,
         9,
         {.Records = 10,
          .Inserted = 6,
          .RowsInserted = 6,
          .InsertedNothing = 1,
          .Refused = 1,
          .Malformed = 1,
          .InDoubt = 1},
         true},
        {"stopped: the rest not attempted",
         Facts(Ledger({refused}, 6, StopReason::TooManyFailures)),
         kExitRunStopped,
         StopReason::TooManyFailures,
         6,
         {.Records = 10,
          .Inserted = 4,
          .RowsInserted = 4,
          .InsertedNothing = 1,
          .Refused = 1,
          .NotAttempted = 4},
         true},
        {"stopped and changed: the stop shows, and so does the change",
         Facts(Ledger({}, 5, StopReason::Interrupted),
               [](RunEndFacts& f) { f.InputChanged = true; }),
         kExitRunStopped,
         StopReason::Interrupted,
         5,
         {.Records = 10, .Inserted = 4, .RowsInserted = 4, .InsertedNothing = 1, .NotAttempted = 5},
         true},
        {"changed, every record read imported",
         Facts(Ledger({}, 10), [](RunEndFacts& f) { f.InputChanged = true; }),
         kExitRecordsRejected,
         StopReason::None,
         10,
         {.Records = 10, .Inserted = 9, .RowsInserted = 9, .InsertedNothing = 1},
         true},
        {"reject write failed with every record imported (a read-only folder)",
         Facts(Ledger({}, 10), [](RunEndFacts& f) { f.RejectFile = RejectFileResult::Failed; }),
         kExitRecordsRejected,
         StopReason::None,
         10,
         {.Records = 10, .Inserted = 9, .RowsInserted = 9, .InsertedNothing = 1},
         false},
        {"reject write failed with records to reject",
         Facts(Ledger({refused}, 10),
               [](RunEndFacts& f) { f.RejectFile = RejectFileResult::Failed; }),
         kExitRecordsRejected,
         StopReason::None,
         10,
         {.Records = 10, .Inserted = 8, .RowsInserted = 8, .InsertedNothing = 1, .Refused = 1},
         false},
        {"no reject file configured: none to be taken for this run's",
         Facts(Ledger({refused}, 10),
               [](RunEndFacts& f) { f.RejectFile = RejectFileResult::NotConfigured; }),
         kExitRecordsRejected,
         StopReason::None,
         10,
         {.Records = 10, .Inserted = 8, .RowsInserted = 8, .InsertedNothing = 1, .Refused = 1},
         true},
        {"an unexpected error after commits is a stopped run, not one that imported nothing",
         Facts(Ledger({}, 5), [](RunEndFacts& f) { f.LateStop = StopReason::UnexpectedError; }),
         kExitRunStopped,
         StopReason::UnexpectedError,
         5,
         {.Records = 10, .Inserted = 4, .RowsInserted = 4, .InsertedNothing = 1, .NotAttempted = 5},
         true},
        {"an unexpected error before any statement",
         Facts(Ledger({}, 0), [](RunEndFacts& f) { f.LateStop = StopReason::UnexpectedError; }),
         kExitRunFailed,
         StopReason::UnexpectedError,
         0,
         {.Records = 10, .NotAttempted = 10},
         true},
        {"no answer: the statement in flight is counted and in doubt (with SKIP_EXISTING too)",
         Facts(Ledger({}, 5),
               [](RunEndFacts& f) {
                   f.LateStop = StopReason::NoAnswer;
                   // The record at NextRecord was sent without an answer. It counts as a statement
                   // and as in doubt, not as not attempted: 5 + 1 gives 6 statements, and 10 - 5 -
                   // 1 gives 4 not attempted.
                   f.Ledger.InFlight = {f.Ledger.NextRecord, 1, InFlightState::MayBeInTable};
               }),
         kExitRunStopped,
         StopReason::NoAnswer,
         6,
         {.Records = 10,
          .Inserted = 4,
          .RowsInserted = 4,
          .InsertedNothing = 1,
          .NotAttempted = 4,
          .InDoubt = 1},
         true},
        {"no answer while connecting: nothing in flight",
         Facts(Ledger({}, 5), [](RunEndFacts& f) { f.LateStop = StopReason::NoAnswer; }),
         kExitRunStopped,
         StopReason::NoAnswer,
         5,
         {.Records = 10, .Inserted = 4, .RowsInserted = 4, .InsertedNothing = 1, .NotAttempted = 5},
         true},
        {"no answer to a block's COMMIT: each of its records may be in the table",
         Facts(Ledger({}, 5),
               [](RunEndFacts& f) {
                   f.LateStop = StopReason::NoAnswer;
                   // Three records wait on one COMMIT. That gives 5 + 3 = 8 statements, 3 in
                   // doubt, and only 2 not attempted.
                   f.Ledger.InFlight = {f.Ledger.NextRecord, 3, InFlightState::MayBeInTable};
               }),
         kExitRunStopped,
         StopReason::NoAnswer,
         8,
         {.Records = 10,
          .Inserted = 4,
          .RowsInserted = 4,
          .InsertedNothing = 1,
          .NotAttempted = 2,
          .InDoubt = 3},
         true},
    };
    for (const OutcomeCase& one : cases) {
        const RunOutcome outcome = DecideRunEnd(one.facts);
        EXPECT_EQ(outcome.ExitCode, one.exitCode) << one.what;
        EXPECT_EQ(outcome.Stop, one.stop) << one.what;
        EXPECT_EQ(outcome.StatementsSent, one.statements) << one.what;
        EXPECT_EQ(outcome.Counts, one.counts) << one.what;
        const BookingCounts& c = outcome.Counts;
        // The six counts must cover every record exactly once. GivenUp is not part of this sum.
        EXPECT_EQ(
            c.Inserted + c.InsertedNothing + c.Refused + c.Malformed + c.NotAttempted + c.InDoubt,
            c.Records)
            << one.what;
        EXPECT_EQ(outcome.RejectFileMatches, one.rejectFileMatches) << one.what;
    }
}

TEST(RecordsToReject, AreThoseNotImportedThenThoseNotAttemptedInInputOrder) {
    // Records 1 and 3 were not imported, and 5 and 6 of 7 were not attempted. The not-imported
    // indices come first in input order, then every index from NextRecord to the end.
    const TransferLedger ledger =
        Ledger({{1, RecordFate::Refused}, {3, RecordFate::Malformed}}, 5, StopReason::Interrupted);
    EXPECT_EQ(RecordsToReject(ledger, 7), (std::vector<std::size_t>{1, 3, 5, 6}));
    EXPECT_TRUE(RecordsToReject(Ledger({}, 7), 7).empty());
}

TEST(PrintRunEnd, EndsWithTheSummaryAndTheCountsAfterWhatWentWrong) {
    // Ten copies of one 33-character record, numbered from 1 at offsets of 33 bytes. Record 6
    // therefore sits at byte 5 * 33 = 165.
    const std::string record = "311205235959007011200000047110001";
    testing::RecordList records;
    for (std::size_t i = 0; i < 10; ++i) {
        records.push_back(InputRecord{record, i + 1, i * 33});
    }
    // One run that stops without an answer, has its input changed, and fails to write the reject
    // file. This shows the order in which PrintRunEnd reports each of them.
    RunEndFacts facts = Facts(Ledger({}, 5), [](RunEndFacts& f) {
        f.LateStop = StopReason::NoAnswer;
        f.LateStopFigure = 62;
        f.CallWithoutAnswer = "das COMMIT";
        f.Ledger.InFlight = {f.Ledger.NextRecord, 1, InFlightState::MayBeInTable};
        f.InputChanged = true;
        f.BytesRead = 330;
        f.RejectFile = RejectFileResult::Failed;
        f.RejectFileError = "Datentraeger voll";
        f.Elapsed = std::chrono::milliseconds(2345);
    });
    StringConsole console;
    PrintRunEnd(console, facts, DecideRunEnd(facts), records, "in.txt", "in.txt.rej");
    // First comes what went wrong (the lost answer, the record in doubt, the stop), then the
    // changed input and the reject failure, with the summary and counts last. The 2345 ms elapsed
    // show as 2,3 s.
    EXPECT_EQ(console.Text(),
              "Keine Antwort der Datenbank auf das COMMIT innerhalb von 62 s\n"
              "Satz 6 (Byte 165) vielleicht doch uebernommen: die Datenbank antwortete nicht "
              "mehr\n"
              "Lauf abgebrochen: Datenbank antwortet nicht innerhalb von 62 s; 4 Saetze nicht "
              "versucht\n"
              "Die Datei in.txt wurde waehrend des Laufs geaendert; was nach ihren ersten 330 "
              "Bytes hinzukam, ist nicht uebernommen\n"
              "Fehler beim Schreiben der Rueckweisungsdatei in.txt.rej: Datentraeger voll\n"
              "6 Saetze kopiert aus Datei in.txt \n"
              "10 Buchungen in der Datei: 4 eingefuegt (4 Zeilen), 1 ohne neue Zeile, 0 "
              "abgewiesen, 0 fehlerhaft, 4 nicht versucht, 1 vielleicht uebernommen; Dauer 2,3 s, "
              "2 Saetze/s\n");
}

// The version as --version shows it, without the program's name.
std::string ShownVersion() {
    const std::string shown = testing::kExpectedVersion;
    // Drops everything up to the first space and the last character of kExpectedVersion.
    return shown.substr(shown.find(' ') + 1, shown.size() - shown.find(' ') - 2);
}

TEST(FormatRunReport, HasOneKeyALineInAFixedOrder) {
    RunReport report;
    report.ExitCode = 4;
    report.InputFile = "in/a.txt";
    report.StatementsSent = 6;
    report.Counts = BookingCounts{.Records = 10,
                                  .Inserted = 4,
                                  .RowsInserted = 5,
                                  .InsertedNothing = 1,
                                  .NotAttempted = 4,
                                  .InDoubt = 1};
    report.SkipExisting = true;
    report.RejectFile = "in/a.txt.rej";
    report.RejectRecords = 5;
    report.RejectFileMatches = true;
    report.InputChanged = true;
    report.Stop = StopReason::NoAnswer;
    report.Counts.GivenUp = 2;
    report.ConflictRetries = 3;
    report.BatchSize = 100;
    report.Batching = "off";
    report.BlocksOffReason = "Fehler 1064\nnah";  // a message of two lines stays on one
    report.Started = "2026-12-13T02:30:00+01:00";
    report.Elapsed = std::chrono::milliseconds(75213);
    report.InputPath = "in/a.txt";
    std::string formatted = FormatRunReport(report);
    // The reject file is named with its full path, as this platform writes it.
    const std::size_t from = formatted.find("reject_file=") + std::string("reject_file=").size();
    const std::size_t to = formatted.find('\n', from);
    const std::string rejectFile = formatted.substr(from, to - from);
    EXPECT_TRUE(std::filesystem::path(rejectFile).is_absolute()) << rejectFile;
    EXPECT_EQ(rejectFile.substr(rejectFile.size() - std::string("a.txt.rej").size()), "a.txt.rej");
    formatted.replace(from, to - from, "FULL");
    // The bookings file too, beside the name as given.
    const std::size_t pathFrom = formatted.find("input_path=") + std::string("input_path=").size();
    const std::size_t pathTo = formatted.find('\n', pathFrom);
    const std::string inputPath = formatted.substr(pathFrom, pathTo - pathFrom);
    EXPECT_TRUE(std::filesystem::path(inputPath).is_absolute()) << inputPath;
    EXPECT_EQ(inputPath.substr(inputPath.size() - std::string("a.txt").size()), "a.txt");
    formatted.replace(pathFrom, pathTo - pathFrom, "FULL");
    // Keys come in this exact order, one per line. A newline in batching_off_reason becomes " | ".
    EXPECT_EQ(formatted,
              "exit_code=4\ninput_file=in/a.txt\nrecords=10\nstatements=6\nrows_inserted=5\n"
              "inserted=4\ninserted_nothing=1\nrefused=0\nmalformed=0\nnot_attempted=4\n"
              "in_doubt=1\nskip_existing=yes\nreject_file=FULL\n"
              "reject_records=5\nreject_file_ok=yes\ninput_changed=yes\nstop_reason=no_answer\n"
              "input_missing=no\n"
              "given_up=2\nrows_unknown=0\nconflict_retries=3\nbatch_size=100\nbatching=off\n"
              "batching_off_reason=Fehler 1064 | nah\n"
              "started=2026-12-13T02:30:00+01:00\nelapsed_s=75.213\nversion=" +
                  ShownVersion() + "\ninput_path=FULL\n");
    // An early end by the settings shows as stop_reason=settings, even though Stop is still
    // NoAnswer.
    report.Early = EarlyEnd::Settings;
    report.RejectFile.clear();
    // A newline in input_file becomes "?", unlike the " | " used for batching_off_reason.
    report.InputFile = "a\nb";
    const std::string text = FormatRunReport(report);
    EXPECT_NE(text.find("\nstop_reason=settings\n"), std::string::npos);
    EXPECT_NE(text.find("\nreject_file=\n"), std::string::npos);
    EXPECT_NE(text.find("\ninput_file=a?b\n"), std::string::npos) << "a value on one line";
}

// ISO 8601 with the offset from UTC, as a job's log and a person read it alike.
TEST(FormatLocalTime, WritesTheMomentWithItsOffset) {
    struct Case {
        platform::LocalTime time;
        const char* text;
    };
    // The offset is given in seconds east of UTC, so -5 * 3600 - 1800 gives -05:30 and 5 * 3600 +
    // 2700 gives +05:45.
    const Case cases[] = {
        {{2026, 12, 13, 2, 30, 0, 3600}, "2026-12-13T02:30:00+01:00"},
        {{2026, 6, 1, 23, 59, 59, 7200}, "2026-06-01T23:59:59+02:00"},
        {{2027, 1, 5, 7, 4, 3, 0}, "2027-01-05T07:04:03+00:00"},
        {{2026, 3, 9, 12, 0, 0, -5 * 3600 - 1800}, "2026-03-09T12:00:00-05:30"},
        {{2026, 3, 9, 12, 0, 0, 5 * 3600 + 2700}, "2026-03-09T12:00:00+05:45"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatLocalTime(c.time), c.text);
    }
}

}  // namespace
}  // namespace zubk
