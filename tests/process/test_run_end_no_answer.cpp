// The watchdog's last resort, on a server of its own: a statement waits at a locked table when
// the server stops answering, so that neither the statement's time limit nor the driver's
// cancel brings an answer. The run ends all the same, with exit code 4 and a complete report
// that counts the statement in flight as perhaps imported.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/accounting.h"
#include "support/fixtures.h"
#include "support/import_test.h"
#include "support/server_control.h"
#include "support/table_hold.h"

namespace zubk {
namespace {

using testing::ImportTest;
using testing::OptionalSetting;
using testing::ServerControl;
using testing::TableHold;

class RunEndNoAnswer : public ImportTest {
protected:
    void TearDown() override {
        if (m_frozen) {
            m_server.Thaw();
        }
    }

    ServerControl m_server{m_db};
    bool m_frozen = false;
};

TEST_F(RunEndNoAnswer, AStatementThatNeverComesBackEndsTheRunWithACompleteReport) {
    // The statement's own limit is long enough that the server is frozen before it could end
    // the statement itself.
    WriteSettings(kRejectFile, OptionalSetting(6, "STATEMENT_TIMEOUT", "4") +
                                   OptionalSetting(7, "RECONNECT_TIME", "60"));
    TableHold hold(m_db, m_dir.Path() / "hold");
    const auto run = StartImport(testing::NumberedBookings(30));
    ASSERT_TRUE(testing::WaitWhileRunning(*run, [&hold] { return hold.ToolWaits(); }));
    m_server.Freeze();
    m_frozen = true;
    const testing::ProcessResult* result = run->WaitFor(testing::kHangLimit);
    m_server.Thaw();
    m_frozen = false;
    ASSERT_NE(result, nullptr) << "the run hangs";
    hold.Release();
    // The statement in flight may still go in now that the table is free; wait till the tool's
    // session is gone, so that the rows counted are the last.
    for (int i = 0; i < 500 && m_db.Query("SELECT COUNT(*) FROM information_schema.processlist "
                                          "WHERE user = '" +
                                          m_db.User() + "'")
                                       .at(0) != "0";
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    EXPECT_EQ(result->exitCode, 4) << result->output;
    EXPECT_NE(result->output.find("Satz 1 (Byte 0) vielleicht doch uebernommen: die Datenbank "
                                  "antwortete nicht mehr\nLauf abgebrochen: Datenbank antwortet "
                                  "nicht innerhalb von 11 s; 29 Saetze nicht versucht\n"),
              std::string::npos)
        << result->output;
    EXPECT_EQ(result->output.substr(result->output.size() - Summary(1).size()), Summary(1));
    const testing::CountsLine counts = testing::ParseCountsLine(result->counts);
    EXPECT_EQ(counts.inDoubt, 1);
    EXPECT_EQ(counts.notAttempted, 29);
    const auto report = Report();
    EXPECT_EQ(report.at("exit_code"), "4");
    EXPECT_EQ(report.at("stop_reason"), "no_answer");
    EXPECT_EQ(report.at("records"), "30");
    EXPECT_EQ(report.at("statements"), "1");
    EXPECT_EQ(report.at("in_doubt"), "1");
    EXPECT_EQ(report.at("not_attempted"), "29");
    EXPECT_EQ(report.at("reject_records"), "30");
    EXPECT_EQ(report.at("reject_file_ok"), "yes");
    EXPECT_EQ(Rejected().size(), 30U);
    ExpectEveryRecordAccountedFor(30, 1);
}

}  // namespace
}  // namespace zubk
