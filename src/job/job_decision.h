#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/run_report.h"

namespace zubk::job {

// What the job does with the bookings file after a run.
enum class FileAction {
    Nothing,  // there is no bookings file, or another run has it
    Archive,  // every record imported, the file unchanged: into the archive folder
    Leave,    // stays for the next run, which imports it again as a whole
    Hold,     // FILE.held stops later runs until a person has dealt with it
};

// Why a person must look, or should know: each becomes a sentence of the alert or warning.
enum class Concern {
    LoginRefused,     // the database refused the login
    NotSetUp,         // the data source or its driver is not set up
    TooManyFailures,  // MAX_FAILURES records in a row failed
    Stopped,          // the run stopped early (any stop)
    ExitCode,         // an exit code other than 0, 2 and 4
    InputChanged,     // the file changed during or after the run
    RejectFileWrong,  // the reject file does not hold this run's records
    Malformed,        // records that are never imported as they are
    Refused,          // records refused by the database
    NotAllImported,   // a run that sent statements did not import everything
    Held,             // the file is held
    LeftForNextRun,   // the file stays for the next run (SKIP_EXISTING YES)
    InputMissing,     // there was no bookings file
    InputInUse,       // another run imports it now
    CutOff,           // the last run on the file was cut off (killed, power lost)
};

// How many nights in a row something happened, kept beside the bookings file.
struct NightCounts {
    int Stopped = 0;              // runs that stopped early, a killed one included
    int Refused = 0;              // runs with records refused by the database
    std::size_t LastRefused = 0;  // how many the last of them refused
    int Missing = 0;              // nights without a bookings file

    friend bool operator==(const NightCounts&, const NightCounts&) = default;
};

// What the job knows after a run.
struct JobFacts {
    const RunReport* Report = nullptr;
    // The bookings file differs from what the run read (appended to after the run).
    bool ChangedAfterRun = false;
    NightCounts Before;
};

struct Judgement {
    Concern What;
    bool Alert = false;  // a person must act; otherwise a warning only

    friend bool operator==(const Judgement&, const Judgement&) = default;
};

struct JobDecision {
    FileAction Action = FileAction::Nothing;
    std::vector<Judgement> Concerns;  // in the order they are told
    NightCounts After;

    bool Alerts() const;
};

// The one place that decides what a run's outcome means for the bookings file, the person on
// call and the counts of nights. Pure: the same facts give the same decision.
//
// - Every record imported and the file unchanged: archive.
// - Otherwise with SKIP_EXISTING YES: leave, since running the file again is safe.
// - Otherwise, when a statement may have inserted a row: hold, since running it again would
//   insert those rows twice. When nothing was sent, leave: nothing of the file is in the table.
// - A stop alerts from the second night in a row (a refused login, a missing data source and
//   too many failures at once: they need a person); records refused alert from the second
//   night in a row; a missing bookings file warns, and alerts from the second night in a row.
JobDecision DecideAfterRun(const JobFacts& facts);

// What an earlier job left in its mark, when no job holds it any more.
enum class MarkPhase {
    Starting,   // the job had not sent anything
    Sending,    // statements may have been sent
    Archiving,  // every record was imported; the file was being archived
};

// What to do about the mark of a run that is gone before tonight's run.
enum class CutOffAction {
    Clear,       // nothing was sent, or the file was archived: just go on
    RunAgain,    // SKIP_EXISTING YES: the run imports the file again, safely
    ArchiveNow,  // it was all imported and is unchanged: archive it, nothing to run
    Hold,        // what is in the table is unknown: hold, for a person
};

struct CutOffFacts {
    MarkPhase Phase = MarkPhase::Starting;
    bool SkipExisting = false;
    bool ArchivedCopyThere = false;  // Archiving: the file is in the archive already
    bool InputAsImported = false;    // Archiving: the bookings file is as the run read it
    NightCounts Before;
};

struct CutOffDecision {
    CutOffAction Action = CutOffAction::Clear;
    std::vector<Judgement> Concerns;
    NightCounts After;
};

CutOffDecision DecideAfterCutOff(const CutOffFacts& facts);

}  // namespace zubk::job
