// The calls that read a value and that hold statements in a transaction, beside the ones that
// connect and execute in odbc_connection.cpp.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "common/text_encoding.h"
#include "db/database_error.h"
#include "db/odbc_call.h"
#include "db/odbc_connection.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace zubk {

namespace {

// Closes the statement's cursor however the query ends, so that the handle is ready for the
// next execution.
class OpenCursor {
public:
    explicit OpenCursor(SQLHSTMT statement) : m_statement(statement) {}
    ~OpenCursor() { SQLFreeStmt(m_statement, SQL_CLOSE); }
    OpenCursor(const OpenCursor&) = delete;
    OpenCursor& operator=(const OpenCursor&) = delete;

private:
    SQLHSTMT m_statement;
};

SQLPOINTER IntegerAttribute(SQLULEN value) {
    return reinterpret_cast<SQLPOINTER>(value);
}

}  // namespace

std::optional<std::string> OdbcConnection::QueryText(std::string_view sql) {
    const SQLHSTMT statement = m_statement.Get();
    const OpenCursor cursor(statement);
    CheckOdbcCall(SendStatement(sql), FailedStep::Executing, SQL_HANDLE_STMT, statement, "");
    const SQLRETURN fetched = SQLFetch(statement);
    if (fetched == SQL_NO_DATA) {
        return std::nullopt;
    }
    CheckOdbcCall(fetched, FailedStep::Executing, SQL_HANDLE_STMT, statement, "");

    // A long value comes in pieces; each piece but the last fills the buffer but for its NUL.
    std::u16string value;
    for (;;) {
        SQLWCHAR buffer[256];
        SQLLEN indicator = 0;
        const SQLRETURN result =
            SQLGetData(statement, 1, SQL_C_WCHAR, buffer, sizeof(buffer), &indicator);
        if (result == SQL_NO_DATA) {
            break;
        }
        CheckOdbcCall(result, FailedStep::Executing, SQL_HANDLE_STMT, statement, "");
        if (indicator == SQL_NULL_DATA) {
            return std::nullopt;
        }
        constexpr std::size_t kRoom = std::size(buffer) - 1;
        const std::size_t length =
            indicator == SQL_NO_TOTAL ||
                    static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR) > kRoom
                ? kRoom
                : static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
        value.append(buffer, buffer + length);
        if (result == SQL_SUCCESS) {
            break;
        }
    }
    return Utf16ToUtf8(value);
}

void OdbcConnection::SetAutoCommit(bool on) {
    const SQLHDBC connection = m_connection.Get();
    CheckOdbcCall(
        SQLSetConnectAttrW(connection, SQL_ATTR_AUTOCOMMIT,
                           IntegerAttribute(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0),
        FailedStep::Executing, SQL_HANDLE_DBC, connection,
        "Automatisches Commit konnte nicht umgestellt werden");
}

void OdbcConnection::Rollback() {
    const SQLHDBC connection = m_connection.Get();
    CheckOdbcCall(SQLEndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK), FailedStep::Executing,
                  SQL_HANDLE_DBC, connection, "Rollback fehlgeschlagen");
}

void OdbcConnection::Commit() {
    const SQLHDBC connection = m_connection.Get();
    CheckOdbcCall(SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT), FailedStep::Executing,
                  SQL_HANDLE_DBC, connection, "Commit fehlgeschlagen");
}

}  // namespace zubk
