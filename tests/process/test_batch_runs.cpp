// The built program with BATCH_SIZE against the private MariaDB server, in the Oracle and the
// MySQL form: runs of records go as one block in one transaction, and a block that does not go
// through whole is rolled back and replayed one record at a time. So a run with blocks prints,
// counts, imports, rejects and reports exactly what the same run one record at a time does.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/accounting.h"
#include "support/expected_texts.h"
#include "support/fixtures.h"
#include "support/import_test.h"
#include "support/table_hold.h"

namespace zubk {
namespace {

using testing::BookingRecordText;
using testing::CountOccurrences;
using testing::NumberedRecord;
using testing::OptionalSetting;
using testing::ProcessResult;
using testing::ReadWhole;

struct Form {
    const char* DataSource;
    const char* DbSystem;
};

// What a run leaves behind.
struct RunTrace {
    ProcessResult Result;
    std::vector<std::string> Rows;
    std::string RejectFile;  // "(none)" when there is none
    std::map<std::string, std::string> Report;
};

class BatchRun : public testing::ImportTest, public ::testing::WithParamInterface<Form> {
protected:
    void WriteBatchSettings(int batchSize, std::string_view extra = {}) {
        m_dataSource = GetParam().DataSource;
        m_dbSystem = GetParam().DbSystem;
        WriteSettings(kRejectFile, OptionalSetting(6, "BATCH_SIZE", std::to_string(batchSize)) +
                                       std::string(extra));
    }

    // From the same table state each time.
    RunTrace ImportFresh(const std::string& bookings, int batchSize) {
        m_db.ResetTables();
        std::filesystem::remove(RejectPath());
        std::filesystem::remove(ReportPath());
        WriteBatchSettings(batchSize);
        RunTrace trace;
        trace.Result = Import(bookings);
        trace.Rows = m_db.ImportedRows();
        trace.RejectFile =
            std::filesystem::exists(RejectPath()) ? ReadWhole(RejectPath()) : "(none)";
        trace.Report = Report();
        // The settings in force differ from run to run by design; everything else must not.
        trace.Report.erase("batch_size");
        trace.Report.erase("batching");
        return trace;
    }

    // COMMITs the server has run: only blocks commit; single statements run in automatic
    // commit.
    long long Commits() const {
        const std::string row = m_db.Query("SHOW GLOBAL STATUS LIKE 'Com_commit'").at(0);
        return std::stoll(row.substr(row.find('\t') + 1));
    }
};

INSTANTIATE_TEST_SUITE_P(Forms, BatchRun,
                         ::testing::Values(Form{"zubk_oracle", "ORACLE"},
                                           Form{"zubk_mysql", "MySQL"}),
                         [](const auto& form) { return std::string(form.param.DbSystem); });

std::string Joined(const std::vector<std::string>& records) {
    std::string bytes;
    for (const std::string& record : records) {
        bytes += record + "\r\n";
    }
    return bytes;
}

// Good records, records the server refuses for their values, a code without a row, and
// malformed records, then a long clean stretch that goes in whole blocks.
std::string MixedBookings() {
    std::vector<std::string> records;
    for (int i = 0; i < 150; ++i) {
        records.push_back(NumberedRecord(i));
    }
    records[3].replace(15, 2, "XY");     // reader number: 1366
    records[8].replace(0, 6, "321305");  // no such date
    records[12] = BookingRecordText("311205", "235959", "012", "01", "999", "id12");  // no row
    records[20] = records[20].substr(0, 20);                                          // malformed
    records[21] = records[21].substr(0, 5);                                           // malformed
    records[27].replace(15, 2, "XY");
    records[28].replace(15, 2, "XY");
    return Joined(records);
}

TEST_P(BatchRun, ABatchedRunEndsExactlyAsOneRecordAtATime) {
    const std::string bookings = MixedBookings();
    const RunTrace one = ImportFresh(bookings, 1);
    EXPECT_EQ(one.Result.exitCode, 2) << one.Result.output;
    EXPECT_EQ(one.Result.counts, testing::ExpectedCountsLine({.Records = 150,
                                                              .Inserted = 143,
                                                              .Rows = 143,
                                                              .InsertedNothing = 1,
                                                              .Refused = 4,
                                                              .Malformed = 2}));
    EXPECT_EQ(one.Rows.size(), 143U);
    for (const int batchSize : {2, 7, 100}) {
        SCOPED_TRACE("BATCH_SIZE " + std::to_string(batchSize));
        const long long commitsBefore = Commits();
        const RunTrace batched = ImportFresh(bookings, batchSize);
        // The blocks went to the server, and were committed.
        EXPECT_GT(Commits(), commitsBefore);
        EXPECT_EQ(batched.Result.exitCode, one.Result.exitCode);
        EXPECT_EQ(batched.Result.output, one.Result.output);
        EXPECT_EQ(batched.Result.counts, one.Result.counts);
        EXPECT_EQ(batched.Rows, one.Rows);
        EXPECT_EQ(batched.RejectFile, one.RejectFile);
        EXPECT_EQ(batched.Report, one.Report);
    }
}

TEST_P(BatchRun, ACleanFileGoesInBlocksAndCountsAsOneAtATime) {
    std::vector<std::string> records;
    for (int i = 0; i < 250; ++i) {
        records.push_back(NumberedRecord(i));
    }
    const std::string bookings = Joined(records);
    const RunTrace one = ImportFresh(bookings, 1);
    const long long commitsBefore = Commits();
    const RunTrace batched = ImportFresh(bookings, 100);
    // The first record opens the connection alone; 249 records make three blocks.
    EXPECT_GE(Commits() - commitsBefore, 3);
    EXPECT_EQ(batched.Result.exitCode, 0) << batched.Result.output;
    EXPECT_EQ(batched.Result.output, Summary(250));
    EXPECT_EQ(batched.Result.output, one.Result.output);
    EXPECT_EQ(batched.Result.counts, one.Result.counts);
    EXPECT_EQ(batched.Rows, one.Rows);
    EXPECT_EQ(batched.Report, one.Report);
}

// The connection is killed while a block waits for the table: the server rolls the block back,
// and its records are imported one at a time on a new connection. None is in doubt: the
// COMMIT was never sent.
TEST_P(BatchRun, AConnectionKilledInsideABlockLosesNoBookingAndLeavesNoneInDoubt) {
    std::vector<std::string> records;
    for (int i = 0; i < 50; ++i) {
        records.push_back(NumberedRecord(i));
    }
    WriteBatchSettings(100);
    testing::TableHold hold(m_db, m_dir.Path() / "hold");
    const auto run = StartImport(Joined(records));
    ASSERT_TRUE(testing::WaitWhileRunning(*run, [&] { return hold.ToolWaits(); }));
    // With 50 records and BATCH_SIZE 100 the whole file is one block, which opened the
    // connection: what waits is the block's first statement. Had it been a statement of its
    // own, the kill would leave its record in doubt.
    const std::vector<std::string> waiting =
        m_db.Query("SELECT id FROM information_schema.processlist WHERE user = '" + m_db.User() +
                   "' AND state LIKE 'Waiting for table%'");
    ASSERT_EQ(waiting.size(), 1U);
    const std::string& id = waiting[0];
    m_db.Execute("KILL " + id);
    hold.Release();
    const ProcessResult* result = run->WaitFor(testing::kHangLimit);
    ASSERT_NE(result, nullptr) << "the run did not end";
    EXPECT_EQ(result->exitCode, 0) << result->output;
    EXPECT_EQ(result->counts,
              testing::ExpectedCountsLine({.Records = 50, .Inserted = 50, .Rows = 50}));
    EXPECT_EQ(Report().at("in_doubt"), "0");
    ExpectEveryRecordAccountedFor(50, 0);
    EXPECT_EQ(RowCount(), 50U);
}

// A block gets the time of all its statements; past it, it is rolled back and its records go one
// at a time, each with its own time limit and its own message: the output is that of one at a
// time.
TEST_P(BatchRun, ABlockPastItsTimeLimitIsReplayedOneAtATime) {
    std::vector<std::string> records;
    for (int i = 0; i < 3; ++i) {
        records.push_back(NumberedRecord(i));
    }
    const std::string extra =
        OptionalSetting(7, "STATEMENT_TIMEOUT", "1") + OptionalSetting(8, "MAX_FAILURES", "0");
    testing::TableHold hold(m_db, m_dir.Path() / "hold");
    std::vector<RunTrace> traces;
    for (const int batchSize : {1, 3}) {
        std::filesystem::remove(RejectPath());
        WriteBatchSettings(batchSize, extra);
        RunTrace trace;
        trace.Result = Import(Joined(records));
        trace.RejectFile = ReadWhole(RejectPath());
        trace.Report = Report();
        // The settings in force differ from run to run by design; everything else must not.
        trace.Report.erase("batch_size");
        trace.Report.erase("batching");
        traces.push_back(std::move(trace));
    }
    hold.Release();
    EXPECT_EQ(traces[0].Result.exitCode, 2) << traces[0].Result.output;
    EXPECT_EQ(CountOccurrences(traces[0].Result.output, "nach ihrem Zeitlimit abgebrochen\n"), 3U)
        << traces[0].Result.output;
    EXPECT_EQ(traces[1].Result.exitCode, traces[0].Result.exitCode);
    EXPECT_EQ(traces[1].Result.output, traces[0].Result.output);
    EXPECT_EQ(traces[1].Result.counts, traces[0].Result.counts);
    EXPECT_EQ(traces[1].RejectFile, traces[0].RejectFile);
    EXPECT_EQ(traces[1].Report, traces[0].Report);
    EXPECT_EQ(RowCount(), 0U);
}

}  // namespace
}  // namespace zubk
