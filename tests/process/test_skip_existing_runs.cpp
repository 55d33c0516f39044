// The built program with SKIP_EXISTING YES against the private MariaDB server: importing the
// same bookings file again, in the Oracle and the MySQL form, leaves every booking in the table
// once. Needs the record loop to pass the setting to the statement builder.
#include <gtest/gtest.h>

#include <string>

#include "support/fixtures.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

namespace zubk {
namespace {

using testing::BookingRecordText;
using testing::ProcessResult;
using testing::RunProcess;
using testing::TempDir;
using testing::TestDatabase;

class SkipExistingRun : public ::testing::TestWithParam<std::pair<const char*, const char*>> {
protected:
    void SetUp() override { m_db.ResetTables(); }

    ProcessResult Import(std::string_view bookings) {
        const auto [dataSource, dbSystem] = GetParam();
        m_dir.Write("in/VEXLO00P.TXT", m_db.ParameterFileFor(dataSource, dbSystem) +
                                           "9;MAIN;\r\n9;SKIP_EXISTING;YES\r\n");
        const std::string input = m_dir.Write("in/bookings.txt", bookings);
        return RunProcess(ZUBK_BINARY, {"VEXLO62P", "ZutCtrl", input}, m_dir.Path().string(),
                          m_db.ToolEnvironment());
    }

    TestDatabase m_db;
    TempDir m_dir;
};

INSTANTIATE_TEST_SUITE_P(Forms, SkipExistingRun,
                         ::testing::Values(std::pair{"zubk_oracle", "ORACLE"},
                                           std::pair{"zubk_mysql", "MySQL"}));

TEST_P(SkipExistingRun, ImportingAFileAgainInsertsNoBookingTwice) {
    const std::string bookings =
        std::string("31120523595900701120000004711   1") +
        BookingRecordText("010106", "000000", "002", "02", "771", "ABC") +
        BookingRecordText("150607", "120102", "0'3", "03", "121", "") +
        BookingRecordText("150607", "120102", "004", "03", "999", "nobody");
    const ProcessResult first = Import(bookings);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::vector<std::string> rows = m_db.ImportedRows();
    ASSERT_EQ(rows.size(), 3U);
    for (int run = 2; run <= 3; ++run) {
        const ProcessResult again = Import(bookings);
        EXPECT_EQ(again.exitCode, 0) << again.output;
        EXPECT_EQ(m_db.ImportedRows(), rows) << "run " << run;
    }
}

}  // namespace
}  // namespace zubk
