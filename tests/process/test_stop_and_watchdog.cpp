// Stop signals and the watchdog against the private MariaDB server: a run asked to stop while a
// statement waits on a locked table ends within seconds, not after the statement's time limit;
// a second request cancels at once; and the end of a run (the final close) finishes with a
// server that no longer answers. Every booking stays accounted for.
//
// These tests freeze the shared server (SIGSTOP) for a moment; the ctest resource lock on it
// keeps every other test of this build away meanwhile, and TearDown thaws it whatever happened.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/accounting.h"
#include "support/fixtures.h"
#include "support/import_test.h"
#include "support/process.h"
#include "support/server_control.h"

namespace zubk {
namespace {

using testing::BackgroundProcess;
using testing::NumberedBookings;
using testing::NumbersInTable;
using testing::OptionalSetting;
using testing::ProcessResult;
using testing::ServerControl;
using Clock = std::chrono::steady_clock;

// A run still going after this long hangs.
constexpr auto kHangLimit = std::chrono::seconds(120);
// A stopped run ends well within this after the request, far below the statement's time limit
// of 60 s: a bound on a hang, not a speed goal.
constexpr double kStopBoundSeconds = 30.0;
// The watchdog cancels the statement in flight this long after the first request to stop; a
// second request cancels at once, so a run asked twice ends before this.
constexpr double kCancelAfterStopSeconds = 3.0;

double SecondsSince(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

class StopAndWatchdog : public testing::ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        WriteSettings("*.rej", OptionalSetting(6, "STATEMENT_TIMEOUT", "60"));
        std::filesystem::create_directories(m_dir.Path() / "run");
        std::filesystem::create_directories(m_dir.Path() / "hold");
    }

    void TearDown() override {
        if (m_frozen) {
            m_server.Thaw();
        }
        ReleaseTable();
    }

    std::unique_ptr<BackgroundProcess> StartRun(int records) {
        return StartImport(NumberedBookings(records));
    }

    // Locks the target table from a session of its own, so that the run's next statement
    // waits until ReleaseTable: the test then knows where the run is.
    void HoldTable() {
        m_holder.emplace(
            "/usr/bin/mariadb",
            std::vector<std::string>{"--no-defaults", "-S", m_db.StateValue("ZUBK_TESTDB_SOCKET"),
                                     "-u", "root", "qxsystem", "-e",
                                     "LOCK TABLES qxs402zpk WRITE; DO SLEEP(600)"},
            m_dir.Path().string(), std::map<std::string, std::string>{}, m_dir.Path() / "hold");
        ASSERT_TRUE(WaitFor([this] { return !HoldingSessions().empty(); }))
            << "the table was not locked";
    }

    void ReleaseTable() {
        if (m_holder) {
            for (const std::string& id : HoldingSessions()) {
                m_db.Execute("KILL " + id);
            }
            m_holder.reset();
        }
    }

    // How many of the tool's sessions are in the state given (a LIKE pattern on STATE), or
    // running a statement at all (empty pattern).
    int ToolSessions(const std::string& statePattern) const {
        std::string sql = "SELECT COUNT(*) FROM information_schema.processlist WHERE user = '" +
                          m_db.User() + "' AND command = 'Query'";
        if (!statePattern.empty()) {
            sql += " AND state LIKE '" + statePattern + "'";
        }
        return std::stoi(m_db.Query(sql).at(0));
    }

    bool ToolWaitsForTheTable() const { return ToolSessions("Waiting for table%") > 0; }

    std::vector<std::string> HoldingSessions() const {
        return m_db.Query(
            "SELECT id FROM information_schema.processlist WHERE info LIKE 'DO SLEEP(600)%'");
    }

    static bool WaitFor(const std::function<bool()>& condition) {
        const auto deadline = Clock::now() + kHangLimit;
        while (Clock::now() < deadline) {
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    static void ExpectNoSanitizerFinding(const ProcessResult& result) {
        for (const int code : {86, 87, 88}) {
            EXPECT_NE(result.exitCode, code) << result.errorOutput;
        }
        EXPECT_EQ(result.errorOutput.find("Sanitizer"), std::string::npos) << result.errorOutput;
    }

    // Stops the tool while it waits for the locked table, lets the table go, and waits until
    // the server has answered the statement: the answer waits in the tool's socket.
    void LetTheLastStatementFinishWhileTheToolIsStopped(BackgroundProcess& run) {
        ASSERT_TRUE(WaitFor([&] { return ToolWaitsForTheTable() || !run.Running(); }));
        ASSERT_TRUE(run.Running());
        run.Signal(SIGSTOP);
        ReleaseTable();
        ASSERT_TRUE(WaitFor([this] { return ToolSessions("") == 0; }))
            << "the statement does not finish";
    }

    ServerControl m_server{m_db};
    std::optional<BackgroundProcess> m_holder;
    bool m_frozen = false;
};

// (The first statement waits for the table; the request to stop comes meanwhile.)
struct StopCase {
    const char* name;
    int signals;
    double boundSeconds;
};

void PrintTo(const StopCase& stopCase, std::ostream* out) {
    *out << stopCase.name;
}

class StopSignals : public StopAndWatchdog, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopSignals, EndTheRunWithoutWaitingForTheStatementsTimeLimit) {
    constexpr int kRecords = 50;
    HoldTable();
    const auto run = StartRun(kRecords);
    ASSERT_TRUE(WaitFor([&] { return ToolWaitsForTheTable() || !run->Running(); }));
    ASSERT_TRUE(run->Running()) << "the run ended before its statement waited";
    const auto signalled = Clock::now();
    for (int i = 0; i < GetParam().signals; ++i) {
        // Each its own request: one sent while the last still waits would be merged with it.
        ASSERT_TRUE(WaitFor([&] { return !run->SignalPending(SIGTERM); }));
        run->Signal(SIGTERM);
    }
    const ProcessResult* result = run->WaitFor(kHangLimit);
    ASSERT_NE(result, nullptr) << "the run hangs";
    const double seconds = SecondsSince(signalled);
    ReleaseTable();

    EXPECT_EQ(result->exitCode, 4) << result->output;
    EXPECT_EQ(result->errorOutput, "");
    EXPECT_LT(seconds, GetParam().boundSeconds) << result->output;
    // The statement cancelled is reported and rejected, as one past its time limit.
    EXPECT_TRUE(NumbersInTable(m_db).empty());
    EXPECT_EQ(Rejected().size(), static_cast<std::size_t>(kRecords));
    ExpectEveryRecordAccountedFor(kRecords, 0);
    std::printf("%s: exit %d %.1f s after the signal\n", GetParam().name, result->exitCode,
                seconds);
}

INSTANTIATE_TEST_SUITE_P(Sigterm, StopSignals,
                         ::testing::Values(StopCase{"OneSigterm", 1, kStopBoundSeconds},
                                           StopCase{"TwoSigterms", 2, kCancelAfterStopSeconds}),
                         [](const ::testing::TestParamInfo<StopCase>& stopCase) {
                             return stopCase.param.name;
                         });

// --time-limit: the tool keeps a limit of its own, below any scheduler's hard stop. At the
// limit the run ends exactly as on SIGTERM: the statement in flight finishes (or is cancelled
// 3 s later), the rest is in the reject file, the report says why, exit code 4.
TEST_F(StopAndWatchdog, ARunPastItsOwnTimeLimitStopsAsOnSigterm) {
    for (const bool tableHeld : {false, true}) {
        SCOPED_TRACE(tableHeld ? "a statement waits at the limit" : "between statements");
        m_db.Execute("DELETE FROM qxs402zpk");
        std::filesystem::remove(RejectPath());
        // Many records, so that the limit strikes in the middle; a held table stops the
        // first statement.
        const int records = tableHeld ? 50 : 60000;
        const std::string input = m_dir.Write("in/bookings.txt", NumberedBookings(records));
        if (tableHeld) {
            HoldTable();
        }
        std::vector<std::string> arguments = {"--time-limit", "1"};
        for (const std::string& argument : Arguments(input)) {
            arguments.push_back(argument);
        }
        BackgroundProcess run(ZUBK_BINARY, arguments, m_dir.Path().string(), m_db.ToolEnvironment(),
                              m_dir.Path() / "run");
        const ProcessResult* result = run.WaitFor(kHangLimit);
        ASSERT_NE(result, nullptr) << "the run hangs";
        ReleaseTable();

        ExpectNoSanitizerFinding(*result);
        EXPECT_EQ(result->exitCode, 4) << result->output;
        EXPECT_NE(result->output.find("Lauf abgebrochen: Zeitlimit von 1 s erreicht; "),
                  std::string::npos)
            << result->output;
        const auto values = Report();
        EXPECT_EQ(values.at("stop_reason"), "time_limit");
        EXPECT_EQ(values.at("exit_code"), "4");
        EXPECT_NE(values.at("not_attempted"), "0");
        ExpectEveryRecordAccountedFor(static_cast<std::size_t>(records), tableHeld ? 1 : 0);
    }
}

// The last statement has its answer; then the server stops answering, before the connection is
// closed. The close is watched as any call: the run ends in bounded time, its records counted.
// A stop request that comes at the very end (with the server frozen) changes nothing of that
// and finds nothing freed under it.
struct FrozenEndCase {
    const char* name;
    bool sigterm;
};

void PrintTo(const FrozenEndCase& endCase, std::ostream* out) {
    *out << endCase.name;
}

class FrozenAtTheEnd : public StopAndWatchdog,
                       public ::testing::WithParamInterface<FrozenEndCase> {};

TEST_P(FrozenAtTheEnd, TheFinalCloseCannotHoldTheRun) {
    HoldTable();
    const auto run = StartRun(1);
    LetTheLastStatementFinishWhileTheToolIsStopped(*run);
    m_frozen = true;
    m_server.Freeze();
    if (GetParam().sigterm) {
        run->Signal(SIGTERM);  // delivered as the tool goes on, at the end of its run
    }
    const auto resumed = Clock::now();
    run->Signal(SIGCONT);
    const ProcessResult* result = run->WaitFor(kHangLimit);
    const double seconds = SecondsSince(resumed);
    m_server.Thaw();
    m_frozen = false;
    ASSERT_NE(result, nullptr) << "the run hangs in its final close";

    ExpectNoSanitizerFinding(*result);
    // All records were done: a close that hangs is given up by the last resort (exit 4); a
    // driver that does not wait for the server at the close ends the run normally.
    EXPECT_TRUE(result->exitCode == 0 || result->exitCode == 4) << result->exitCode << "\n"
                                                                << result->output;
    ExpectEveryRecordAccountedFor(1, 0);
    EXPECT_EQ(NumbersInTable(m_db), std::vector<int>{0});
    std::printf("%s: exit %d %.1f s after the tool went on\n", GetParam().name, result->exitCode,
                seconds);
}

INSTANTIATE_TEST_SUITE_P(Server, FrozenAtTheEnd,
                         ::testing::Values(FrozenEndCase{"Frozen", false},
                                           FrozenEndCase{"FrozenAndSigterm", true}),
                         [](const ::testing::TestParamInfo<FrozenEndCase>& endCase) {
                             return endCase.param.name;
                         });

}  // namespace
}  // namespace zubk
