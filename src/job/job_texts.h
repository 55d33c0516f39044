#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "app/run_report.h"
#include "job/job_decision.h"

namespace zubk::job {

// What the job's sentences name.
struct TextContext {
    std::string Input;                  // the bookings file the run read (or would have read)
    std::string HeldFile;               // FILE.held
    std::string ArchiveDir;             // where imported files go
    const RunReport* Report = nullptr;  // the run's outcome; null when no run told it
    bool ChangedAfterRun = false;
    NightCounts Nights;               // as they are after this night
    std::string RejectFile;           // CutOff: the reject file the cut-off run would have written
    std::uint64_t BytesImported = 0;  // CutOffAfterImport: the bytes that run had imported
};

// "exit code 4, stop reason server_unreachable, 1200 of 2000 records sent, 0 refused, ...".
std::string RunSummary(const RunReport& report);

// The concerns as one text, the sentences joined by "; ", for an alert or a warning.
std::string ConcernsText(const std::vector<Judgement>& concerns, const TextContext& context);

// What FILE.held tells a person, after a line "DATE TIME: REASON". Every kind names the steps
// that are right for what happened, and a reject file only when this run wrote it.
enum class HoldKind {
    NotAllImported,     // the run sent statements and did not import everything
    ArchiveFailed,      // every record was imported; the archive move failed
    CutOff,             // the run was cut off: what reached the table is unknown
    CutOffAfterImport,  // cut off while archiving a file it had imported, which then changed
};
std::string HoldText(HoldKind kind, const TextContext& context, std::time_t now);

// "2026-12-13 02:30:15", local time.
std::string LocalTimeText(std::time_t when);
// "20261213-023015", for archived names.
std::string ArchiveStamp(std::time_t when);

}  // namespace zubk::job
