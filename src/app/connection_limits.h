#pragma once

#include <chrono>
#include <string_view>

namespace zubk {

// What every connection of the tool gets, a run's and a set-up check's alike.

// Opening a connection ends within this time, whatever the driver makes of its login timeout.
inline constexpr std::chrono::seconds kOpenLimit{30};
inline constexpr std::chrono::seconds kDriverLoginTimeout{20};
// How long a cancelled statement may take to come back before the tool gives up on it.
inline constexpr std::chrono::milliseconds kCancelGrace{5000};
// The driver's cancel arrives in time to stop most statements; the watchdog's own limit
// comes a little later, so that a driver that keeps its time limit reports it itself.
inline constexpr std::chrono::seconds kStatementWatchdogMargin{2};

// The statements write a backslash as itself, as the other dialects do; MySQL and MariaDB
// would take it for an escape unless told otherwise.
inline constexpr std::string_view kMySqlSessionSetup =
    "SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_BACKSLASH_ESCAPES')";

}  // namespace zubk
