// Runs for one terminal that carry the same bookings at the same time, with SKIP_EXISTING YES:
// every booking once, no record refused, every run ends with exit code 0, under REPEATABLE READ
// (MariaDB's default) and READ COMMITTED (the default of Oracle and SQL Server, where a check
// and an insert of two sessions could pass each other without the terminal's lock).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "support/accounting.h"
#include "support/fixtures.h"
#include "support/import_test.h"
#include "support/process.h"

namespace zubk {
namespace {

using testing::BackgroundProcess;
using testing::NumberedBookings;
using testing::OptionalSetting;
using testing::ProcessResult;

struct Form {
    const char* dataSource;
    const char* dbSystem;
};

class ConcurrentRuns : public testing::ImportTest,
                       public ::testing::WithParamInterface<std::tuple<Form, int, const char*>> {
protected:
    static constexpr int kRecords = 2000;
    static constexpr int kRuns = 3;

    void SetUp() override {
        ImportTest::SetUp();
        m_db.Execute(std::string("SET GLOBAL TRANSACTION ISOLATION LEVEL ") +
                     std::get<2>(GetParam()));
    }
    void TearDown() override {
        m_db.Execute("SET GLOBAL TRANSACTION ISOLATION LEVEL REPEATABLE READ");
    }

    // Identities held by more than one row, byte for byte.
    long long Doubled() const {
        return std::stoll(m_db.Query(
            "SELECT COUNT(*) FROM (SELECT 1 FROM qxs402zpk GROUP BY ZpkTrm, ZpkLes, ZpkDtm, "
            "ZpkUhr, BINARY ZpkAsw, BINARY ZpkLfd HAVING COUNT(*) > 1) AS doubled")[0]);
    }
};

INSTANTIATE_TEST_SUITE_P(Forms, ConcurrentRuns,
                         ::testing::Combine(::testing::Values(Form{"zubk_oracle", "ORACLE"},
                                                              Form{"zubk_mysql", "MySQL"}),
                                            ::testing::Values(1, 50),
                                            ::testing::Values("REPEATABLE READ", "READ COMMITTED")),
                         [](const auto& param) {
                             std::string isolation = std::get<2>(param.param);
                             isolation.replace(isolation.find(' '), 1, "");
                             return std::string(std::get<0>(param.param).dbSystem) + "_Batch" +
                                    std::to_string(std::get<1>(param.param)) + "_" + isolation;
                         });

TEST_P(ConcurrentRuns, ThreeRunsWithTheSameBookingsAtOnceInsertEachOnce) {
    const auto& [form, batchSize, isolation] = GetParam();
    m_dataSource = form.dataSource;
    m_dbSystem = form.dbSystem;
    WriteSettings("", OptionalSetting(8, "BATCH_SIZE", std::to_string(batchSize)) +
                          OptionalSetting(9, "SKIP_EXISTING", "YES"));
    const std::string bookings = NumberedBookings(kRecords);
    std::vector<std::unique_ptr<BackgroundProcess>> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(
            StartImport(bookings, "copy" + std::to_string(i) + ".txt", "run" + std::to_string(i)));
    }
    for (auto& run : runs) {
        const ProcessResult* result = run->WaitFor(std::chrono::minutes(2));
        ASSERT_NE(result, nullptr) << "a run did not end";
        EXPECT_EQ(result->exitCode, 0) << result->output;
        // Exit code 0: every record imported, none refused, given up or in doubt.
        EXPECT_EQ(result->output.find("nicht uebernommen"), std::string::npos) << result->output;
        EXPECT_EQ(result->output.find("aufgegeben"), std::string::npos) << result->output;
    }
    EXPECT_EQ(RowCount(), std::size_t{kRecords});
    EXPECT_EQ(Doubled(), 0);
}

}  // namespace
}  // namespace zubk
