#include "db/failure_class.h"

#include <array>
#include <optional>
#include <string_view>

namespace zubk {

namespace {

// Native codes of the drivers we are used with, where their SQLSTATE does not tell or is not
// to be relied on.
struct NativeCode {
    std::int32_t Code;
    FailureKind Kind;
};

constexpr std::array kNativeCodes = {
    // MariaDB and MySQL: access denied for the user, to the database; account locked; password
    // expired (refused at the login, or at every statement until it is changed)
    NativeCode{1044, FailureKind::LoginRefused},
    NativeCode{1045, FailureKind::LoginRefused},
    NativeCode{4150, FailureKind::LoginRefused},
    NativeCode{4151, FailureKind::LoginRefused},
    NativeCode{1820, FailureKind::LoginRefused},
    NativeCode{1862, FailureKind::LoginRefused},
    // MariaDB and MySQL: the connection
    NativeCode{2002, FailureKind::Unreachable},     // cannot connect through the socket
    NativeCode{2003, FailureKind::Unreachable},     // cannot connect to the host
    NativeCode{2005, FailureKind::Unreachable},     // unknown host
    NativeCode{2006, FailureKind::ConnectionLost},  // server has gone away
    NativeCode{2013, FailureKind::ConnectionLost},  // connection lost during the query
    NativeCode{4031, FailureKind::ConnectionLost},  // disconnected for inactivity
    NativeCode{1927, FailureKind::ConnectionLost},  // the connection was killed
    NativeCode{1317, FailureKind::TimedOut},        // query interrupted (cancelled)
    NativeCode{1969, FailureKind::TimedOut},        // max_statement_time exceeded
    NativeCode{1213, FailureKind::Conflict},        // deadlock found, the transaction rolled back
    NativeCode{1205, FailureKind::Conflict},        // lock wait timeout; on SQL Server, 1205 is
                                                    // the deadlock victim: a conflict as well
    // MariaDB and MySQL: the record's values (wrong or truncated value, a value out of range, a
    // NULL where none may be, a duplicate key), where the driver says HY000
    NativeCode{1048, FailureKind::RecordRefused},
    NativeCode{1062, FailureKind::RecordRefused},
    NativeCode{1264, FailureKind::RecordRefused},
    NativeCode{1292, FailureKind::RecordRefused},
    NativeCode{1366, FailureKind::RecordRefused},
    NativeCode{1406, FailureKind::RecordRefused},
    NativeCode{1411, FailureKind::RecordRefused},
    // Oracle: invalid login, no CREATE SESSION, account locked, password expired
    NativeCode{1017, FailureKind::LoginRefused},
    NativeCode{1045, FailureKind::LoginRefused},
    NativeCode{28000, FailureKind::LoginRefused},
    NativeCode{28001, FailureKind::LoginRefused},
    // Oracle: deadlock detected while waiting for a resource (the statement rolled back)
    NativeCode{60, FailureKind::Conflict},
    // Oracle: end of file on the communication channel, not connected, TNS no listener
    NativeCode{3113, FailureKind::ConnectionLost},
    NativeCode{3114, FailureKind::ConnectionLost},
    NativeCode{12541, FailureKind::Unreachable},
    // Oracle: the record's values (NULL, invalid number, dates and times that do not
    // fit their picture, a value too large for its column)
    NativeCode{1400, FailureKind::RecordRefused},
    NativeCode{1722, FailureKind::RecordRefused},
    NativeCode{1839, FailureKind::RecordRefused},
    NativeCode{1840, FailureKind::RecordRefused},
    NativeCode{1841, FailureKind::RecordRefused},
    NativeCode{1843, FailureKind::RecordRefused},
    NativeCode{1847, FailureKind::RecordRefused},
    NativeCode{1850, FailureKind::RecordRefused},
    NativeCode{1851, FailureKind::RecordRefused},
    NativeCode{1852, FailureKind::RecordRefused},
    NativeCode{1858, FailureKind::RecordRefused},
    NativeCode{1861, FailureKind::RecordRefused},
    NativeCode{12899, FailureKind::RecordRefused},
    // SQL Server: login failed, account locked, password expired, password must be changed
    NativeCode{18456, FailureKind::LoginRefused},
    NativeCode{18486, FailureKind::LoginRefused},
    NativeCode{18487, FailureKind::LoginRefused},
    NativeCode{18488, FailureKind::LoginRefused},
    // SQL Server: the record's values (conversions of dates, times and numbers, truncation, NULL,
    // duplicate keys)
    NativeCode{241, FailureKind::RecordRefused},
    NativeCode{242, FailureKind::RecordRefused},
    NativeCode{245, FailureKind::RecordRefused},
    NativeCode{515, FailureKind::RecordRefused},
    NativeCode{2601, FailureKind::RecordRefused},
    NativeCode{2627, FailureKind::RecordRefused},
    NativeCode{8152, FailureKind::RecordRefused},
};

bool InClass(std::string_view state, std::string_view sqlClass) {
    return state.substr(0, 2) == sqlClass;
}

// The kind a SQLSTATE names on its own, or nothing.
std::optional<FailureKind> BySqlState(std::string_view state, FailedStep step) {
    const bool connecting = step == FailedStep::Connecting;
    if (InClass(state, "28")) {
        return FailureKind::LoginRefused;
    }
    // Class 08 (connection exception) and a rollback whose outcome is unknown (40003), and a
    // connection-level timeout (HYT01): while connecting, the statement was never sent.
    if (InClass(state, "08") || state == "40003" || state == "HYT01") {
        return connecting ? FailureKind::Unreachable : FailureKind::ConnectionLost;
    }
    // Class IM comes from the driver manager: the data source or its driver is not set up.
    if (InClass(state, "IM") && connecting) {
        return FailureKind::NotSetUp;
    }
    // Serialization failure: a deadlock victim, or a transaction that could not be serialised;
    // the server rolled it back (SQL Server 1205, MariaDB and MySQL 1213).
    if (state == "40001" && !connecting) {
        return FailureKind::Conflict;
    }
    if (state == "HYT00") {
        return connecting ? FailureKind::Unreachable : FailureKind::TimedOut;
    }
    // Data exceptions and integrity constraint violations concern the values of one record.
    if ((InClass(state, "22") || InClass(state, "23")) && !connecting) {
        return FailureKind::RecordRefused;
    }
    return std::nullopt;
}

std::optional<FailureKind> ByNativeCode(std::int32_t code, FailedStep step) {
    for (const NativeCode& native : kNativeCodes) {
        if (native.Code != code) {
            continue;
        }
        if (step == FailedStep::Connecting) {
            if (native.Kind == FailureKind::ConnectionLost) {
                return FailureKind::Unreachable;  // nothing was sent yet
            }
            if (native.Kind == FailureKind::RecordRefused) {
                return std::nullopt;  // no record is involved in a login
            }
        }
        return native.Kind;
    }
    return std::nullopt;
}

std::optional<FailureKind> KindOf(const DiagnosticRecord& record, FailedStep step) {
    if (auto kind = BySqlState(record.SqlState, step)) {
        return kind;
    }
    return ByNativeCode(record.NativeError, step);
}

}  // namespace

FailureKind ClassifyFailure(FailedStep step, const std::vector<DiagnosticRecord>& records) {
    // A refused login wins over everything else the driver says about it.
    for (const DiagnosticRecord& record : records) {
        if (BySqlState(record.SqlState, step) == FailureKind::LoginRefused ||
            ByNativeCode(record.NativeError, step) == FailureKind::LoginRefused) {
            return FailureKind::LoginRefused;
        }
    }
    for (const DiagnosticRecord& record : records) {
        if (const auto kind = KindOf(record, step)) {
            return *kind;
        }
    }
    // Anything else is taken as a refusal of the statement that may hit the next one too: each
    // record reports it, and the run stops after the failures in a row that the run allows.
    return FailureKind::Rejected;
}

}  // namespace zubk
