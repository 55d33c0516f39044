// The built program with SKIP_EXISTING YES against the private MariaDB server: importing the
// same bookings file again, in the Oracle and the MySQL form, leaves every booking in the table
// once. Needs the record loop to pass the setting to the statement builder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "support/fixtures.h"
#include "support/import_test.h"
#include "support/process.h"

namespace zubk {
namespace {

using testing::BookingRecordText;
using testing::OptionalSetting;
using testing::ProcessResult;

class SkipExistingRun : public testing::ImportTest,
                        public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        std::tie(m_dataSource, m_dbSystem) = GetParam();
        WriteSettings("", OptionalSetting(9, "SKIP_EXISTING", "YES"));
    }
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

// The same booking is what the table stores, whatever the server made of the record's text and
// whatever the collation: readers that the server converts ("+1" is stored as 1) are found
// again; badges and running numbers that differ only in letter case or accent are bookings of
// their own (the test server's tables are utf8mb4_general_ci, which takes them for the same);
// a blank date or time, stored as NULL, is found again. Each file is imported three times with
// SKIP_EXISTING: the first run leaves, once each, the distinct rows that the same file gives
// without it on an empty table; the others add none. At BATCH_SIZE 1 and 3.
class AwkwardValues
    : public testing::ImportTest,
      public ::testing::WithParamInterface<std::tuple<std::pair<const char*, const char*>, int>> {
protected:
    ProcessResult Import(const std::string& bookings, bool skipExisting) {
        const auto& [form, batchSize] = GetParam();
        std::tie(m_dataSource, m_dbSystem) = form;
        WriteSettings("", OptionalSetting(8, "BATCH_SIZE", std::to_string(batchSize)) +
                              OptionalSetting(9, "SKIP_EXISTING", skipExisting ? "YES" : "NO"));
        return ImportTest::Import(bookings);
    }

    std::vector<std::string> SortedRows() const {
        std::vector<std::string> rows = m_db.ImportedRows();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

INSTANTIATE_TEST_SUITE_P(Forms, AwkwardValues,
                         ::testing::Combine(::testing::Values(std::pair{"zubk_oracle", "ORACLE"},
                                                              std::pair{"zubk_mysql", "MySQL"}),
                                            ::testing::Values(1, 3)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).second) + "_Batch" +
                                    std::to_string(std::get<1>(param.param));
                         });

TEST_P(AwkwardValues, AreFoundAgainAsTheTableStoresThem) {
    std::string bookings;
    int number = 100;
    const auto add = [&](std::string_view date, std::string_view time, std::string_view les,
                         std::string_view badge, std::string_view lfd = {}) {
        // A running number of its own for each record, unless the case gives one.
        const std::string ownLfd = lfd.empty() ? std::to_string(number++) : std::string(lfd);
        bookings += BookingRecordText(date, time, ownLfd, les, "121", badge);
    };
    for (const char* reader : {"+1", "-0", "1.", ".5", " 1", "01", "  "}) {
        add("311205", "235959", reader, "reader");
    }
    add("311205", "235959", "02", "abc");
    add("311205", "235959", "02", "ABC");
    add("311205", "235959", "02", "x-e");
    add("311205", "235959", "02", "x-\xE9");  // e with an acute accent, code page 1252
    add("311205", "235959", "02", "lfd", "abc");
    add("311205", "235959", "02", "lfd", "ABC");
    add("      ", "235959", "02", "blank date");
    add("311205", "      ", "02", "blank time");
    // The same booking twice in the file: once in the table.
    add("010106", "000000", "03", "twice", "777");
    add("010106", "000000", "03", "twice", "777");

    const ProcessResult plain = Import(bookings, false);
    std::vector<std::string> distinct = SortedRows();
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    ASSERT_GT(distinct.size(), 10U) << plain.output;
    m_db.ResetTables();

    const ProcessResult first = Import(bookings, true);
    EXPECT_EQ(first.exitCode, plain.exitCode) << first.output;
    EXPECT_EQ(SortedRows(), distinct) << first.output;
    for (int run = 2; run <= 3; ++run) {
        const ProcessResult again = Import(bookings, true);
        EXPECT_EQ(SortedRows(), distinct) << "run " << run << "\n" << again.output;
    }
}

}  // namespace
}  // namespace zubk
