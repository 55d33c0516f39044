#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "job/job_decision.h"
#include "platform/file_stamp.h"

namespace zubk::job {

// The job's files beside the bookings file FILE, named after FILE as the scheduler names it,
// so that the next night's job finds them whatever the letter case of the file it imports.
struct JobPaths {
    std::string Input;       // as given
    std::string Held;        // FILE.held: a person must act before the next run
    std::string Mark;        // FILE.importing: a run is under way, or was cut off
    std::string Nights;      // FILE.nights: the counts of nights in a row
    std::string ArchiveDir;  // -a, or "archive" beside FILE
};
JobPaths PathsFor(const std::string& input, const std::string& archiveDir);

// What a mark says: which run, how far it got, and what the next job needs when it finds the
// mark of a run that is gone.
struct Mark {
    MarkPhase Phase = MarkPhase::Starting;
    long long Pid = 0;
    std::string Started;                       // local time
    std::string Input;                         // the file read, with its full path; empty before
    bool SkipExisting = false;                 // from Sending on
    std::string RejectFile;                    // the reject file the run writes at its end
    std::optional<platform::FileStamp> Stamp;  // of the file as the run read it
    std::string ArchiveTarget;                 // Archiving: where the file goes

    friend bool operator==(const Mark&, const Mark&) = default;
};

// The mark's text: two comment lines for a person who finds it, then key=value lines; a value
// with a line end, a carriage return or "%" in it (a file name may have them) is written with
// %0A, %0D and %25.
std::string FormatMark(const Mark& mark);
// Nothing when the text is no mark of this job's (then the run's outcome counts as unknown).
std::optional<Mark> ParseMark(std::string_view text);

// "stopped=2\nrefused=1\nlast_refused=3\nmissing=0\n"; a text that is not that gives zeros.
std::string FormatNights(const NightCounts& nights);
NightCounts ParseNights(std::string_view text);

}  // namespace zubk::job
