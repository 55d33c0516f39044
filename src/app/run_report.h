#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "common/console_texts.h"
#include "common/stop_reason.h"
#include "platform/file_permissions.h"
#include "platform/local_time.h"

namespace zubk {

// Why a run ended before its records were read, for the report.
enum class EarlyEnd {
    None,
    Arguments,        // not exactly three arguments
    Settings,         // the parameter file is missing, incomplete or not usable
    InputUnreadable,  // the bookings file cannot be read, is damaged or in use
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
    std::string Started;                   // when the run started, as FormatLocalTime writes it
    std::chrono::milliseconds Elapsed{0};  // from then to the report
    // The bookings file: the file read, or the name given when none was; written with its
    // full path, beside input_file, which stays as the command line gave it.
    std::string InputPath;
};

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
