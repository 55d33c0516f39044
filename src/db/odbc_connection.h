#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/odbc_handle.h"

namespace zubk {

// The time limits that ODBC offers; drivers differ in which they honour, so the run keeps a
// watchdog of its own as well.
struct OdbcTimeouts {
    std::chrono::seconds Login{30};
    std::chrono::seconds Statement{60};
};

// One open ODBC connection with its environment and one statement handle that every execution
// reuses. Text with characters beyond ASCII reaches the driver as UTF-16 through the wide ODBC
// functions, converted from UTF-8 by our own code, so that the machine's locale and ANSI code
// page play no part; ASCII statements, which need no conversion, go through the narrow ones.
// What a connection is opened with: the data source, whose entry (odbc.ini, or the ODBC Data
// Source Administrator on Windows) gives the driver everything else, and the login. The login
// reaches the driver manager as arguments of their own, never inside a connection string: an
// ODBC trace writes connection strings to its file and hides a password there only up to its
// first ";", but always hides the password argument whole.
struct OdbcLogin {
    std::string_view DataSource;
    std::string_view UserName;  // empty: the data source's own setting applies
    std::string_view Password;  // empty: the data source's own setting applies
};

class OdbcConnection {
public:
    // Connects in automatic-commit mode; throws EDatabaseError when the driver manager, the
    // driver or the server refuses.
    OdbcConnection(const OdbcLogin& login, const OdbcTimeouts& timeouts);
    ~OdbcConnection();
    OdbcConnection(OdbcConnection&&) noexcept = default;
    // Handles must go in order (statement, disconnect, connection, environment), which a
    // member-wise assignment would not keep.
    OdbcConnection& operator=(OdbcConnection&&) = delete;

    // Executes one statement that returns no rows and answers how many rows it inserted,
    // updated or deleted; throws EDatabaseError when it fails. A statement that affects no row
    // is a success.
    std::int64_t ExecuteDirect(std::string_view sql);

    // Asks the driver to stop the statement that ExecuteDirect is running on another thread.
    void Cancel() noexcept;

    // The first column of the first row that a query returns, as text; nothing when it returns
    // no row or NULL. Throws EDatabaseError when it fails. (odbc_query.cpp)
    std::optional<std::string> QueryText(std::string_view sql);
    // Turns automatic commit off or on again; while it is off, statements stay in one
    // transaction until Rollback. (odbc_query.cpp)
    void SetAutoCommit(bool on);
    void Rollback();
    void Commit();
    // The driver's time limit for the statements that follow. (odbc_query.cpp)
    void SetQueryTimeout(std::chrono::seconds limit);

private:
    // Executes the text on the statement handle, through the narrow or the wide call (see
    // m_narrowCalls); answers the call's return code.
    short SendStatement(std::string_view sql);

    OdbcHandle m_environment;
    OdbcHandle m_connection;
    OdbcHandle m_statement;
    // Connected through the narrow function: ASCII statements may go narrow as well.
    bool m_narrowCalls = false;
    // The last wide statement's text as UTF-16, kept so that its capacity serves the next one.
    std::u16string m_utf16;
};

}  // namespace zubk
