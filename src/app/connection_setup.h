#pragma once

#include <string_view>

#include "db/database.h"
#include "settings/settings_reader.h"

namespace zubk {

// Sets the connection component up as every connection of the tool gets it, a run's and a
// set-up check's alike: the driver's login time limit, the watchdog's limits, and what every new
// session does first: with the MySQL form, take backslashes as themselves; with SKIP_EXISTING,
// take the terminal's lock (terminal_lock.h). The statement time limit comes from the settings
// (LoadConnectionSettings).
void SetUpConnection(TDatabase& database, const RunSettings& settings,
                     std::string_view terminalName);

}  // namespace zubk
