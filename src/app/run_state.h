#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "app/run.h"
#include "app/run_report.h"
#include "db/data_module.h"
#include "platform/file_permissions.h"
#include "settings/connection_settings.h"

namespace zubk {

// What one run knows, created by the run sequence and handed, piece by piece, to the steps
// that need it.
struct RunState {
    std::string SectionName;      // accepted and counted, not used otherwise
    std::string TerminalName;     // written into every statement
    std::string InputFileName;    // the bookings; its directory holds the parameter file
    RunSettings Settings;         // DB_SYSTEM and the optional keys
    std::int32_t ArgCount = 0;    // argument count including the program name
    std::int32_t ResultCode = 0;  // result of the last set-up step
    Tdm1 dm1;
    // When the run started, on the wall clock for the report and on the steady clock for how
    // long it took.
    std::chrono::system_clock::time_point StartedAt;
    std::chrono::steady_clock::time_point Started;
    std::string ReportPath;  // where the report goes; empty: none asked for
    RunReport Report;        // filled in as the run goes
    const RunOptions* Options = nullptr;
    // Set when the run's own time limit asked it to stop (and no signal had before).
    std::atomic<bool> TimeLimitStop{false};
    // The bookings file's permission bits, once it is read: the reject file and the report are
    // no more readable than it.
    std::optional<platform::PermissionBits> InputPermissions;
};

}  // namespace zubk
