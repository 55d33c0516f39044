#pragma once

#include <string_view>

namespace zubk {

// The server products the tool knows apart, from the name the driver reports. Statements are
// written in the dialect that DB_SYSTEM names; what wraps them (blocks of statements, the
// terminal's lock) depends on the server that actually runs them, which is not always the one
// the dialect is named after: the tests run the ORACLE form on MariaDB in its Oracle mode.
enum class ServerEngine { MariaDb, MySql, Oracle, SqlServer, Other };

// From the product name that ODBC reports (SQL_DBMS_NAME), e.g. "MariaDB", "Oracle",
// "Microsoft SQL Server"; Other for any other.
ServerEngine EngineFromProductName(std::string_view dbmsName);

}  // namespace zubk
