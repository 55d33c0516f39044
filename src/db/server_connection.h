#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/server_engine.h"

namespace zubk {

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

// The time limits that ODBC offers; drivers differ in which they honour, so every call is
// watched by a watchdog of our own as well.
struct OdbcTimeouts {
    std::chrono::seconds Login{30};
    std::chrono::seconds Statement{60};
};

// One open connection to a server: the few calls a session makes. Every call but Cancel throws
// EDatabaseError when it fails; destroying the object disconnects, which can take as long as
// any other call. Used from one thread, but for Cancel.
//
// This is the seam under TDatabase: the real one is an ODBC connection (odbc_connection.h);
// tests script one, so that the watched calls run on scripted time with no driver.
class ServerConnection {
public:
    virtual ~ServerConnection() = default;

    // Executes one statement that returns no rows; the rows it inserted, updated or deleted, or
    // nothing when the driver does not know. A statement that affects no row is a success.
    virtual std::optional<std::int64_t> Execute(std::string_view sql) = 0;
    // The first column of the first row that a query (or a block of statements) returns, as
    // text; nothing for no row or NULL.
    virtual std::optional<std::string> QueryText(std::string_view sql) = 0;
    // Automatic commit on or off for the statements that follow; while it is off, they stay in
    // one transaction until Commit or Rollback.
    virtual void SetAutoCommit(bool on) = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Asks the driver, from another thread, to stop the call that is running.
    virtual void Cancel() noexcept = 0;
    // The server the connection reaches.
    virtual ServerEngine Engine() const = 0;
};

// Opens connections: ODBC in the program, a script in tests.
class ServerConnector {
public:
    // Connects in automatic-commit mode; throws EDatabaseError when the driver manager, the
    // driver or the server refuses.
    virtual std::unique_ptr<ServerConnection> Connect(const OdbcLogin& login,
                                                      const OdbcTimeouts& timeouts) = 0;

protected:
    ~ServerConnector() = default;
};

// The connector that reaches servers through the ODBC driver manager.
ServerConnector& OdbcConnector();

}  // namespace zubk
