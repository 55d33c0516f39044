// A run that runs out of memory after statements went in: it stops like any stopped run, with
// the rest in the reject file and a report, never as one that imported nothing. The program is
// made to fail one allocation in the middle of its records (tests/support/failing_new.cpp).
#include <gtest/gtest.h>

#include <string>

#include "support/accounting.h"
#include "support/fixtures.h"
#include "support/import_test.h"

namespace zubk {
namespace {

using testing::BookingRecordText;
using testing::ImportTest;
using testing::ProcessResult;

class OutOfMemory : public ImportTest {};

TEST_F(OutOfMemory, AfterCommitsTheRunStopsAndKeepsTheRestInTheRejectFile) {
    constexpr int kRecords = 1000;
    WriteSettings();
    // Badges that end in umlauts ("id17\xE4\xE4..."): each record's badge in UTF-8 is longer
    // than a string holds without an allocation, so the program allocates about once per
    // record, and a few dozen times before the first. (Records of ASCII cost none.) The
    // accounting reads the number after "id" and stops at the first umlaut.
    std::string bookings;
    for (int i = 0; i < kRecords; ++i) {
        std::string badge = "id" + std::to_string(i);
        badge.resize(13, '\xE4');
        bookings += BookingRecordText("311205", "235959", "001", "01", "121", badge);
    }
    m_dir.Write("in/bookings.txt", bookings);
    const ProcessResult result = RunOn(
        InputPath(), {"/usr/bin/env", "LD_PRELOAD=" ZUBK_FAILING_NEW, "ZUBK_FAIL_NEW_AT=500"});
    EXPECT_EQ(result.exitCode, 4) << result.output;
    EXPECT_NE(result.output.find("Unerwarteter Fehler: std::bad_alloc\n"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Lauf abgebrochen: unerwarteter Fehler; "), std::string::npos)
        << result.output;
    const auto report = Report();
    EXPECT_EQ(report.at("exit_code"), "4");
    EXPECT_EQ(report.at("stop_reason"), "unexpected_error");
    const int statements = std::stoi(report.at("statements"));
    EXPECT_GT(statements, 0);
    EXPECT_LT(statements, kRecords);
    EXPECT_EQ(RowCount(), static_cast<std::size_t>(statements));
    testing::ParseCountsLine(result.counts);
    ExpectEveryRecordAccountedFor(kRecords);
}

}  // namespace
}  // namespace zubk
