#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/run_report.h"
#include "common/console.h"
#include "common/exit_codes.h"

namespace zubk {

// Reports "correct argument count" as 0, otherwise prints the banner, the error and the usage
// help and returns kExitArgumentCount.
int CheckArgumentCount(int argCount, Console& console);

// The longest time limit --time-limit takes: a week.
inline constexpr std::int64_t kLongestTimeLimit = std::int64_t{7} * 24 * 3600;

// The value of --time-limit: whole seconds from 1 to kLongestTimeLimit; nothing otherwise.
std::optional<std::chrono::seconds> ParseTimeLimit(std::string_view text);

// What a run is asked to do besides its three arguments.
struct RunOptions {
    std::string ReportPath;  // where the report goes; empty: none
    // At this limit the run stops as on SIGTERM (stop reason TimeLimit); none: no limit.
    std::optional<std::chrono::seconds> TimeLimit;
    // The scheduled job's part. Called once the settings are read and the bookings file is
    // held, before anything is sent (report: InputRead, InputStamp and SkipExisting are set);
    // false ends the run before any statement (EarlyEnd::JobRefused).
    std::function<bool(const RunReport&)> BeforeSending;
    // Called by the last resort, which ends the process while a database call hangs, after
    // the report is complete: the job acts on the outcome there. Returns the process's exit
    // code.
    std::function<int(const RunReport&)> AtLastResort;
};

// The import of "program SECTION TERMINAL FILE" (argv as platform::CommandLine gives it, the
// options taken out): settings, argument check, input file, record loop, summary. Returns the
// exit code; report holds what became of the run (and is written where ReportPath says).
// Call while a platform::StopSignals lives, so that a stop request ends the run as it should.
int RunImport(int argc, const char* const argv[], const RunOptions& options, Console& console,
              RunReport& report);

// The whole program for its command line: --version, --help, --check, or an import with
// optional "--report FILE" and "--time-limit SECONDS" before the three arguments. Returns the
// process exit code. Errors that no step handles are printed and end the run with
// kExitRunFailed rather than abnormally.
int Run(int argc, const char* const argv[], Console& console);

}  // namespace zubk
