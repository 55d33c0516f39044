#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/sql_dialect.h"

namespace zubk {

// zubkimport --check SECTION TERMINAL FILE: reads the settings as a run does, logs in once
// and checks everything a run needs, without inserting anything; one line per check, then a
// summary. Returns the exit code (see SetupCheckExitCode); a wrong argument count gives the
// usage help and kExitArgumentCount. argv[1] is "--check".
int RunSetupCheck(int argc, const char* const argv[], Console& console);

// What a failed check means, from the least to the most fundamental.
enum class CheckFault {
    RecordsMalformed,  // the bookings file has records a run would not import: 2
    InputUnusable,     // the bookings file is missing, unreadable or damaged: 3
    DatabaseRefused,   // login, privilege, table name or code table: 4
    Settings,          // the parameter file's values, the reject file's folder included: 5
};

// 0 when nothing failed; otherwise the exit code of the most fundamental fault, which is the
// one to mend first.
int SetupCheckExitCode(std::span<const CheckFault> faults);

// The table whose SELECT the server denied, where its message for the INSERT probe says so
// (the probe's statement reads the code table); nothing for any other refusal.
std::optional<std::string_view> SelectDeniedIn(std::string_view message);

// The query that asks the server which account it sees for this login.
std::string_view CurrentUserQuery(SqlDialect dialect);

// The statement that a run sends for a record, for a sample record, made to insert nothing:
// same tables, columns and functions, and "AND 1=0" at the end.
std::string ProbeInsertStatement(std::string_view terminalName, SqlDialect dialect);

}  // namespace zubk
