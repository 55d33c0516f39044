#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/odbc_handle.h"
#include "db/server_connection.h"

namespace zubk {

// One open ODBC connection with its environment and one statement handle that every execution
// reuses. Text with characters beyond ASCII reaches the driver as UTF-16 through the wide ODBC
// functions, converted from UTF-8 by our own code, so that the machine's locale and ANSI code
// page play no part; ASCII statements, which need no conversion, go through the narrow ones.
class OdbcConnection final : public ServerConnection {
public:
    // Connects in automatic-commit mode; throws EDatabaseError when the driver manager, the
    // driver or the server refuses.
    OdbcConnection(const OdbcLogin& login, const OdbcTimeouts& timeouts);
    ~OdbcConnection() override;
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    std::optional<std::int64_t> Execute(std::string_view sql) override;
    void Cancel() noexcept override;
    ServerEngine Engine() const override { return m_engine; }

    // (odbc_query.cpp)
    std::optional<std::string> QueryText(std::string_view sql) override;
    void SetAutoCommit(bool on) override;
    void Rollback() override;
    void Commit() override;

private:
    // Executes the text on the statement handle, through the narrow or the wide call (see
    // m_narrowCalls); answers the call's return code.
    short SendStatement(std::string_view sql);

    // Handles go in order: statement, disconnect, connection, environment.
    OdbcHandle m_environment;
    OdbcHandle m_connection;
    OdbcHandle m_statement;
    // Connected through the narrow function: ASCII statements may go narrow as well.
    bool m_narrowCalls = false;
    ServerEngine m_engine = ServerEngine::Other;
    // The last wide statement's text as UTF-16, kept so that its capacity serves the next one.
    std::u16string m_utf16;
};

}  // namespace zubk
