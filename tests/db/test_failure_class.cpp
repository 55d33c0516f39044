/*
 * Runs one table of failures through ClassifyFailure; each row gives the failed step, the driver's
 * diagnostic records and the FailureKind the run should treat it as. The same record can mean
 * different things by step: HY000 with native code 2006 is Unreachable while connecting but
 * ConnectionLost while executing. HYT00 is likewise Unreachable at the login but TimedOut for a
 * statement. Where the state is general, as with HY000 or 70100, the native code decides: 70100
 * with 1927 is ConnectionLost, with 1969 TimedOut.
 */
#include "db/failure_class.h"

#include <gtest/gtest.h>

namespace zubk {
namespace {

// One row of the table: a label printed when the row fails, the step, the records in the order the
// driver gave them, and the kind expected.
struct ClassCase {
    const char* what;
    FailedStep step;
    std::vector<DiagnosticRecord> records;
    FailureKind expected;
};

TEST(ClassifyFailure, TellsWhatAFailureMeansForTheRun) {
    using enum FailureKind;
    // Short names keep each row on one line; the step is often all that tells two rows with the
    // same record apart.
    const auto con = FailedStep::Connecting;
    const auto exe = FailedStep::Executing;
    // The rows expect that records after the first are looked at, since a 01000 ahead of a 28000
    // still gives LoginRefused. The same native code can mean the same kind under different
    // states, as 1205 is Conflict under both HY000 and 40001. A data exception such as 22001
    // counts as RecordRefused only while executing; while connecting it is Rejected. IM002 and
    // IM003 at the login are NotSetUp, but IM001 in a statement is Rejected, and no records at all
    // also give Rejected.
    const ClassCase cases[] = {
        {"MariaDB: access denied", con, {{"28000", 1045, "Access denied"}}, LoginRefused},
        {"MariaDB: no access to the database", con, {{"42000", 1044, "denied"}}, LoginRefused},
        {"Oracle: invalid login", con, {{"HY000", 1017, "ORA-01017"}}, LoginRefused},
        {"SQL Server: login failed", con, {{"28000", 18456, "Login failed"}}, LoginRefused},
        {"a refusal behind a general record",
         con,
         {{"01000", 0, "info"}, {"28000", 1045, "denied"}},
         LoginRefused},
        {"no such data source", con, {{"IM002", 0, "Data source name not found"}}, NotSetUp},
        {"driver cannot be loaded", con, {{"IM003", 0, "cannot load"}}, NotSetUp},
        {"no socket", con, {{"HY000", 2002, "Can't connect"}}, Unreachable},
        {"no host", con, {{"HY000", 2003, "Can't connect"}}, Unreachable},
        {"class 08 while connecting", con, {{"08001", 0, "unable"}}, Unreachable},
        {"gone away while connecting", con, {{"HY000", 2006, "gone away"}}, Unreachable},
        {"login timeout", con, {{"HYT00", 0, "Timeout expired"}}, Unreachable},
        {"class 08 during a statement", exe, {{"08S01", 0, "link failure"}}, ConnectionLost},
        {"server has gone away", exe, {{"HY000", 2006, "gone away"}}, ConnectionLost},
        {"lost during the query", exe, {{"HY000", 2013, "Lost connection"}}, ConnectionLost},
        {"disconnected for inactivity", exe, {{"HY000", 4031, "inactivity"}}, ConnectionLost},
        {"connection killed", exe, {{"70100", 1927, "Connection was killed"}}, ConnectionLost},
        {"outcome of the transaction unknown", exe, {{"40003", 0, "unknown"}}, ConnectionLost},
        {"connection timeout", exe, {{"HYT01", 0, "Connection timeout"}}, ConnectionLost},
        {"query timeout", exe, {{"HYT00", 0, "Timeout expired"}}, TimedOut},
        {"cancelled", exe, {{"HY018", 1317, "interrupted"}}, TimedOut},
        {"max_statement_time", exe, {{"70100", 1969, "max_statement_time"}}, TimedOut},
        {"MariaDB: account locked", con, {{"HY000", 4151, "account is locked"}}, LoginRefused},
        {"MySQL: password expired at the login", con, {{"HY000", 1862, "expired"}}, LoginRefused},
        {"MySQL: password expired, every statement", exe, {{"HY000", 1820, "reset"}}, LoginRefused},
        {"Oracle: account locked", con, {{"HY000", 28000, "ORA-28000"}}, LoginRefused},
        {"Oracle: password expired", con, {{"HY000", 28001, "ORA-28001"}}, LoginRefused},
        {"Oracle: no CREATE SESSION", con, {{"HY000", 1045, "ORA-01045"}}, LoginRefused},
        {"SQL Server: account locked", con, {{"42000", 18486, "locked out"}}, LoginRefused},
        {"SQL Server: password expired", con, {{"42000", 18487, "expired"}}, LoginRefused},
        {"SQL Server: must change password", con, {{"42000", 18488, "must"}}, LoginRefused},
        {"bad integer", exe, {{"22007", 1366, "Incorrect integer value"}}, RecordRefused},
        {"text too long", exe, {{"22001", 1406, "Data too long"}}, RecordRefused},
        {"duplicate key", exe, {{"23000", 1062, "Duplicate entry"}}, RecordRefused},
        {"MariaDB: wrong date, said as HY000",
         exe,
         {{"HY000", 1411, "str_to_date"}},
         RecordRefused},
        {"Oracle: not a valid month", exe, {{"HY000", 1843, "ORA-01843"}}, RecordRefused},
        {"Oracle: hour out of range", exe, {{"HY000", 1850, "ORA-01850"}}, RecordRefused},
        {"SQL Server: date conversion", exe, {{"22007", 241, "Conversion failed"}}, RecordRefused},
        {"SQL Server: truncation", exe, {{"HY000", 8152, "truncated"}}, RecordRefused},
        {"a data exception while connecting is no record's", con, {{"22001", 0, "x"}}, Rejected},
        {"missing privilege", exe, {{"42000", 1142, "INSERT command denied"}}, Rejected},
        {"missing table", exe, {{"42S02", 1146, "doesn't exist"}}, Rejected},
        // A conflict with another session: rolled back by the server, worth sending again.
        {"MariaDB: lock wait timeout", exe, {{"HY000", 1205, "Lock wait timeout"}}, Conflict},
        {"MariaDB: deadlock", exe, {{"40001", 1213, "Deadlock found"}}, Conflict},
        {"SQL Server: deadlock victim", exe, {{"40001", 1205, "deadlocked"}}, Conflict},
        {"Oracle: deadlock detected", exe, {{"61000", 60, "ORA-00060"}}, Conflict},
        {"serialization failure by its state alone", exe, {{"40001", 0, "x"}}, Conflict},
        {"syntax", exe, {{"42000", 1064, "syntax"}}, Rejected},
        {"data source names in a statement are no setup fault", exe, {{"IM001", 0, "x"}}, Rejected},
        {"no diagnostics at all", exe, {}, Rejected},
    };
    // EXPECT lets every row run after a failing one, and the streamed label names each row that
    // fails.
    for (const ClassCase& one : cases) {
        EXPECT_EQ(ClassifyFailure(one.step, one.records), one.expected) << one.what;
    }
}

}  // namespace
}  // namespace zubk
