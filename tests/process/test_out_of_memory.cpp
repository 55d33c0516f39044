// A run that runs out of memory after statements went in: it stops like any stopped run, with
// the rest in the reject file and a report, never as one that imported nothing. The program is
// made to fail one allocation in the middle of its records (tests/support/failing_new.cpp).
#include <gtest/gtest.h>

#include <string>

#include "support/accounting.h"
#include "support/import_test.h"

namespace zubk {
namespace {

using testing::ImportTest;
using testing::NumberedBookings;
using testing::ProcessResult;

class OutOfMemory : public ImportTest {};

TEST_F(OutOfMemory, AfterCommitsTheRunStopsAndKeepsTheRestInTheRejectFile) {
    constexpr int kRecords = 1000;
    WriteSettings();
    m_dir.Write("in/bookings.txt", NumberedBookings(kRecords));
    // The program allocates about once per record, and a few dozen times before the first.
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
