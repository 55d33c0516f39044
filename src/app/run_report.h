#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_texts.h"
#include "common/stop_reason.h"
#include "platform/file_permissions.h"
#include "platform/file_stamp.h"
#include "platform/local_time.h"

namespace zubk {

// Why a run ended before its records were read, for the report.
enum class EarlyEnd {
    None,
    Arguments,        // not exactly three arguments
    Settings,         // the parameter file is missing, incomplete or not usable
    InputUnreadable,  // the bookings file cannot be read, is damaged or in use
    JobRefused,       // the scheduled job could not mark the run, so nothing was sent
};

// A record of the bookings file, by its number (from 1) and the offset of its first byte.
struct RecordPlace {
    std::size_t Number = 0;
    std::uint64_t Offset = 0;
    bool InDoubt = false;  // its statement's answer was lost: it may be in the table

    friend bool operator==(const RecordPlace&, const RecordPlace&) = default;
};

// What a scheduled job needs to know of a run, written as "key=value" lines to the file that
// --report names: the job acts on it instead of guessing from the exit code.
struct RunReport {
    int ExitCode = 0;
    std::string InputFile;
    std::int32_t StatementsSent = 0;
    BookingCounts Counts;
    bool SkipExisting = false;
    std::string RejectFile;  // its full path; empty without REJECT_FILE
    std::size_t RejectRecords = 0;
    bool RejectFileMatches = false;
    bool InputChanged = false;
    StopReason Stop = StopReason::None;
    EarlyEnd Early = EarlyEnd::None;
    // The run looked for the bookings file and there was none: it imported nothing and ended
    // with 0, which a job must tell from an import of an empty file.
    bool InputMissing = false;

    // BATCH_SIZE in force, and what became of blocks: "unused" (BATCH_SIZE 1, or no block was
    // tried), "on", or "off" when the server refused them (BlocksOffReason: what it said).
    std::uint32_t BatchSize = 1;
    std::string_view Batching = "unused";
    std::string BlocksOffReason;
    std::size_t ConflictRetries = 0;  // statements and blocks sent again after a conflict

    std::string Started;                   // when the run started, as FormatLocalTime writes it
    std::chrono::milliseconds Elapsed{0};  // from then to the report
    // The bookings file: the file read, or the name given when none was; written with its
    // full path, beside input_file, which stays as the command line gave it.
    std::string InputPath;

    // What the job acts on besides the keys above; not written to the file.
    std::string InputRead;                          // the file read: InputFile or its case twin
    std::optional<platform::FileStamp> InputStamp;  // the file as it was read
    std::uint64_t BytesRead = 0;
    bool InputInUse = false;  // another run held the bookings file
    // The records not imported, as the reject file holds them: those refused, malformed or in
    // doubt, in file order, then every record from FirstNotAttempted to the end of the file.
    std::vector<RecordPlace> NotImported;
    std::optional<RecordPlace> FirstNotAttempted;
};

// The report's stop_reason value: why the run ended early, or "none".
std::string_view StopReasonName(StopReason stop, EarlyEnd early);

// The report's text: the keys in a fixed order, the version of the program that wrote it
// among them.
std::string FormatRunReport(const RunReport& report);

// A moment in ISO 8601 with its offset from UTC, "2026-12-13T05:12:33+01:00".
std::string FormatLocalTime(const platform::LocalTime& time);

// Writes the report under a name of its own beside path and renames it into place, so that a
// job never reads half of it; it is no more readable than the bookings file (its permission
// bits: inputPermissions, where known). The reason when it fails.
std::optional<std::string> WriteRunReport(const std::string& path, const RunReport& report,
                                          std::optional<platform::PermissionBits> inputPermissions);

}  // namespace zubk
