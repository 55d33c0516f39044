#include "db/odbc_connection.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/text_encoding.h"
#include "db/database_error.h"
#include "db/failure_class.h"
#include "db/odbc_call.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace zubk {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager must use UTF-16");

namespace {

bool Succeeded(SQLRETURN result) {
    return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO || result == SQL_NO_DATA;
}

std::vector<SQLWCHAR> WideText(std::string_view utf8) {
    const std::u16string utf16 = Utf8ToUtf16(utf8);
    std::vector<SQLWCHAR> wide(utf16.begin(), utf16.end());
    wide.push_back(0);
    return wide;
}

std::string Utf8Text(const SQLWCHAR* wide, std::size_t length) {
    return Utf16ToUtf8(std::u16string(wide, wide + length));
}

// Reads every diagnostic record of the last call on the handle, not only the first: the
// useful one is often the second.
std::vector<DiagnosticRecord> ReadDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::vector<DiagnosticRecord> records;
    if (handle == SQL_NULL_HANDLE) {
        return records;
    }
    for (SQLSMALLINT number = 1;; ++number) {
        SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> text(512);
        SQLSMALLINT textLength = 0;
        SQLRETURN result = SQLGetDiagRecW(handleType, handle, number, state, &native, text.data(),
                                          static_cast<SQLSMALLINT>(text.size()), &textLength);
        if (result == SQL_SUCCESS_WITH_INFO &&
            textLength >= static_cast<SQLSMALLINT>(text.size())) {
            // The message was cut: ask again with room for all of it.
            text.resize(static_cast<std::size_t>(textLength) + 1);
            result = SQLGetDiagRecW(handleType, handle, number, state, &native, text.data(),
                                    static_cast<SQLSMALLINT>(text.size()), &textLength);
        }
        if (result != SQL_SUCCESS && result != SQL_SUCCESS_WITH_INFO) {
            break;
        }
        const auto length = std::min(static_cast<std::size_t>(std::max<SQLSMALLINT>(textLength, 0)),
                                     text.size() - 1);
        records.push_back(DiagnosticRecord{Utf8Text(state, SQL_SQLSTATE_SIZE),
                                           static_cast<std::int32_t>(native),
                                           Utf8Text(text.data(), length)});
    }
    return records;
}

[[noreturn]] void ThrowFailure(FailedStep step, std::string context, SQLRETURN result,
                               std::vector<DiagnosticRecord> records) {
    if (records.empty()) {
        // Without a diagnostic record the return code is all there is to tell.
        if (!context.empty()) {
            context += ' ';
        }
        context += "(ODBC-Rueckgabewert " + std::to_string(result) + ")";
    }
    const FailureKind kind = ClassifyFailure(step, records);
    throw EDatabaseError(kind, std::move(context), std::move(records));
}

void Check(SQLRETURN result, SQLSMALLINT handleType, SQLHANDLE handle, const char* context) {
    if (!Succeeded(result)) {
        ThrowFailure(FailedStep::Connecting, context, result, ReadDiagnostics(handleType, handle));
    }
}

OdbcHandle Allocate(SQLSMALLINT handleType, SQLHANDLE parent, SQLSMALLINT parentType,
                    const char* context) {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    const SQLRETURN result = SQLAllocHandle(handleType, parent, &handle);
    if (!Succeeded(result)) {
        ThrowFailure(FailedStep::Connecting, context, result, ReadDiagnostics(parentType, parent));
    }
    return OdbcHandle(handleType, handle);
}

SQLPOINTER IntegerAttribute(SQLULEN value) {
    return reinterpret_cast<SQLPOINTER>(value);
}

SQLULEN Seconds(std::chrono::seconds seconds) {
    return static_cast<SQLULEN>(std::max<std::chrono::seconds::rep>(seconds.count(), 0));
}

// The longest data source name, user name or password, in characters with the closing NUL.
constexpr auto kLongestLoginText =
    static_cast<std::size_t>(std::numeric_limits<SQLSMALLINT>::max());

// Both connect the same way: an empty user name or password goes as no text at all, so that
// the data source's own setting applies; the data source's name always goes as text.
SQLRETURN ConnectWide(SQLHDBC connection, const OdbcLogin& login) {
    std::vector<SQLWCHAR> dataSource = WideText(login.DataSource);
    std::vector<SQLWCHAR> userName = WideText(login.UserName);
    std::vector<SQLWCHAR> password = WideText(login.Password);
    if (dataSource.size() > kLongestLoginText || userName.size() > kLongestLoginText ||
        password.size() > kLongestLoginText) {
        throw EDatabaseError(FailureKind::Rejected, "Verbindungsdaten sind zu lang", {});
    }
    const auto text = [](std::vector<SQLWCHAR>& wide) {
        return wide.size() > 1 ? wide.data() : nullptr;
    };
    const auto length = [](const std::vector<SQLWCHAR>& wide) {
        return static_cast<SQLSMALLINT>(wide.size() - 1);
    };
    const SQLRETURN result =
        SQLConnectW(connection, dataSource.data(), length(dataSource), text(userName),
                    length(userName), text(password), length(password));
    // The password is not kept a moment longer than needed.
    std::fill(password.begin(), password.end(), SQLWCHAR{0});
    return result;
}

SQLRETURN ConnectNarrow(SQLHDBC connection, const OdbcLogin& login) {
    if (login.DataSource.size() >= kLongestLoginText ||
        login.UserName.size() >= kLongestLoginText || login.Password.size() >= kLongestLoginText) {
        throw EDatabaseError(FailureKind::Rejected, "Verbindungsdaten sind zu lang", {});
    }
    // The driver manager and the driver only read the texts.
    const auto asText = [](const char* narrow) {
        return reinterpret_cast<SQLCHAR*>(const_cast<char*>(narrow));
    };
    const auto text = [&](std::string_view narrow) {
        return narrow.empty() ? nullptr : asText(narrow.data());
    };
    const auto length = [](std::string_view narrow) {
        return static_cast<SQLSMALLINT>(narrow.size());
    };
    SQLCHAR* const dataSource = asText(login.DataSource.empty() ? "" : login.DataSource.data());
    return SQLConnect(connection, dataSource, length(login.DataSource), text(login.UserName),
                      length(login.UserName), text(login.Password), length(login.Password));
}

// The server's product name as the driver reports it; empty when it does not.
std::string ProductName(SQLHDBC connection) {
    SQLWCHAR name[128] = {};
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetInfoW(connection, SQL_DBMS_NAME, name, sizeof(name), &length))) {
        return {};
    }
    const auto units = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)) / sizeof(SQLWCHAR),
        std::size(name) - 1);
    return Utf8Text(name, units);
}

}  // namespace

ServerConnector& OdbcConnector() {
    class Connector final : public ServerConnector {
    public:
        std::unique_ptr<ServerConnection> Connect(const OdbcLogin& login,
                                                  const OdbcTimeouts& timeouts) override {
            return std::make_unique<OdbcConnection>(login, timeouts);
        }
    };
    static Connector connector;
    return connector;
}

void OdbcHandle::Reset() noexcept {
    if (m_handle != nullptr) {
        SQLFreeHandle(m_handleType, m_handle);
        m_handle = nullptr;
    }
}

OdbcConnection::OdbcConnection(const OdbcLogin& login, const OdbcTimeouts& timeouts) {
    m_environment = Allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE, SQL_HANDLE_ENV,
                             "ODBC-Umgebung konnte nicht angelegt werden");
    Check(SQLSetEnvAttr(m_environment.Get(), SQL_ATTR_ODBC_VERSION, IntegerAttribute(SQL_OV_ODBC3),
                        0),
          SQL_HANDLE_ENV, m_environment.Get(), "ODBC-Version konnte nicht gesetzt werden");
    m_connection = Allocate(SQL_HANDLE_DBC, m_environment.Get(), SQL_HANDLE_ENV,
                            "ODBC-Verbindung konnte nicht angelegt werden");
    const SQLHDBC connection = m_connection.Get();
    // Drivers that do not know an attribute say so; the watchdog covers them.
    SQLSetConnectAttrW(connection, SQL_ATTR_LOGIN_TIMEOUT,
                       IntegerAttribute(Seconds(timeouts.Login)), 0);
    SQLSetConnectAttrW(connection, SQL_ATTR_CONNECTION_TIMEOUT,
                       IntegerAttribute(Seconds(timeouts.Statement)), 0);

    // A login of ASCII text connects through the narrow function, so that the driver manager
    // passes narrow statements to the driver as they are (see SendStatement); after a wide
    // connect, unixODBC converts every narrow call to UTF-16 itself.
    m_narrowCalls = IsAscii(login.DataSource) && IsAscii(login.UserName) && IsAscii(login.Password);
    const SQLRETURN result =
        m_narrowCalls ? ConnectNarrow(connection, login) : ConnectWide(connection, login);
    if (!Succeeded(result)) {
        ThrowFailure(FailedStep::Connecting, "", result,
                     ReadDiagnostics(SQL_HANDLE_DBC, connection));
    }
    try {
        Check(SQLSetConnectAttrW(connection, SQL_ATTR_AUTOCOMMIT,
                                 IntegerAttribute(SQL_AUTOCOMMIT_ON), 0),
              SQL_HANDLE_DBC, connection, "Automatisches Commit konnte nicht gesetzt werden");
        m_statement = Allocate(SQL_HANDLE_STMT, connection, SQL_HANDLE_DBC,
                               "ODBC-Anweisung konnte nicht angelegt werden");
        SQLSetStmtAttrW(m_statement.Get(), SQL_ATTR_QUERY_TIMEOUT,
                        IntegerAttribute(Seconds(timeouts.Statement)), 0);
        m_engine = EngineFromProductName(ProductName(connection));
    } catch (...) {
        SQLDisconnect(connection);
        throw;
    }
}

OdbcConnection::~OdbcConnection() {
    m_statement.Reset();
    SQLDisconnect(m_connection.Get());
}

short OdbcConnection::SendStatement(std::string_view sql) {
    if (sql.size() >= static_cast<std::size_t>(std::numeric_limits<SQLINTEGER>::max())) {
        throw EDatabaseError(FailureKind::Rejected, "Anweisung ist zu lang", {});
    }
    const SQLHSTMT statement = m_statement.Get();
    if (m_narrowCalls && IsAscii(sql)) {
        // Nearly every statement is ASCII, which is the same bytes in every character set a
        // driver may assume for narrow text: it goes as it is, with no conversion on our side
        // or the driver's. The driver only reads the text.
        return SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.data())),
                             static_cast<SQLINTEGER>(sql.size()));
    }
    // Text with other characters goes as UTF-16, so that neither the machine's locale nor its
    // ANSI code page decides what reaches the server. The last statement's buffer is reused,
    // not allocated anew.
    Utf8ToUtf16(sql, m_utf16);
    // SQLWCHAR is a 16-bit type of its own on every platform (see the static_assert); the
    // driver only reads the units.
    return SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(m_utf16.data()),
                          static_cast<SQLINTEGER>(m_utf16.size()));
}

std::optional<std::int64_t> OdbcConnection::Execute(std::string_view sql) {
    const SQLHSTMT statement = m_statement.Get();
    const SQLRETURN result = SendStatement(sql);
    if (!Succeeded(result)) {
        std::vector<DiagnosticRecord> records = ReadDiagnostics(SQL_HANDLE_STMT, statement);
        SQLFreeStmt(statement, SQL_CLOSE);
        ThrowFailure(FailedStep::Executing, "", result, std::move(records));
    }
    // SQL_NO_DATA: the statement affected no row, and there is no count to ask for. A driver
    // that does not know the count says -1, which is not 0.
    SQLLEN rows = 0;
    if (result != SQL_NO_DATA && !Succeeded(SQLRowCount(statement, &rows))) {
        rows = -1;
    }
    // Nothing stays open on the handle between executions.
    SQLFreeStmt(statement, SQL_CLOSE);
    if (rows < 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(rows);
}

namespace {

// Called from the watchdog's canceller thread while the statement runs on the run's thread. A
// function of its own, so that OdbcConnection::Cancel stands by name in a ThreadSanitizer
// report of what the driver does in SQLCancel (the driver has no symbols; see tsan.supp): the
// sanitizer names a frame by the function that made the call, and the driver's own frame is
// not named at all.
void CancelStatementInFlight(SQLHSTMT statement) noexcept {
    SQLCancel(statement);
}

}  // namespace

void OdbcConnection::Cancel() noexcept {
    if (m_statement.Get() != nullptr) {
        CancelStatementInFlight(m_statement.Get());
    }
}

// For the calls that live in files of their own (odbc_query.cpp).
void CheckOdbcCall(short result, FailedStep step, short handleType, void* handle,
                   const char* context) {
    if (!Succeeded(result)) {
        ThrowFailure(step, context, result, ReadDiagnostics(handleType, handle));
    }
}

}  // namespace zubk
