// A server that stops answering in the middle of a session. The tool reaches the private server
// through a proxy of the tests' own (a loopback port in front of the server's socket) that
// stops forwarding at a chosen request, in both directions and for every connection, as a hung
// server or a broken network path would: a COMMIT that got its answer and the next call that
// gets none, a statement that the server carried out but whose answer never came, the probe of
// the set-up check, the goodbye at the end.
//
// Every run ends within its bound (the statement's limit, the watchdog's margin and the
// cancel's grace, or the few seconds a stop request leaves), exits 4, prints its summary and
// writes its report, and every booking is in the table or in the reject file, reported as
// what the run knows of it: imported, perhaps imported (its answer was lost), not attempted.
// With SKIP_EXISTING YES a second run of the same file, once the server answers again, leaves
// each booking in the table exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/accounting.h"
#include "support/fixtures.h"
#include "support/import_test.h"
#include "support/process.h"
#include "support/stopping_proxy.h"
#include "support/table_hold.h"

namespace zubk {
namespace {

using testing::BackgroundProcess;
using testing::FreezeRule;
using testing::NumberedBookings;
using testing::NumbersInRecords;
using testing::NumbersInTable;
using testing::OptionalSetting;
using testing::ProcessResult;
using testing::ProxiedRequest;
using testing::StoppingProxy;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kStatementTimeout = 5;
// A call without answer is cancelled 2 s past the statement's limit and given up 5 s after its
// cancel (a COMMIT or a close, which have no cancel, at the limit plus 2 s).
constexpr auto kNoAnswerBound = std::chrono::seconds(kStatementTimeout + 2 + 5);
// After a stop request the call in flight is cancelled within 3 s and given up 5 s later.
constexpr auto kStopBound = 3s + 5s;
// What a loaded machine adds: starting the tool, writing its files, a sanitizer's slowness.
constexpr auto kSlack = 6s;

bool IsBookingStatement(const ProxiedRequest& request) {
    // A single INSERT, a block of them, or the set-up check's probe; never a query of it.
    return request.Executes() && request.text.find("Qxs402Zpk(") != std::string::npos;
}

// The server stops answering once the nth booking statement (or block) has been carried out:
// its answer never comes back.
FreezeRule TheAnswerToBookingStatementLost(int n) {
    return {[n, seen = 0](const ProxiedRequest& request) mutable {
                return IsBookingStatement(request) && ++seen == n;
            },
            true};
}

// The first COMMIT (on its own, or at the end of a block that commits itself) reaches the
// server, which carries it out; its answer never comes back.
FreezeRule TheAnswerToTheFirstCommitLost() {
    return {[](const ProxiedRequest& request) {
                return request.Executes() && request.text.find("COMMIT") != std::string::npos;
            },
            true};
}

// The first COMMIT gets its answer; the server stops answering before whatever comes next.
FreezeRule FrozenAfterTheFirstCommit() {
    return {[commitDone = false](const ProxiedRequest& request) mutable {
                if (commitDone) {
                    return true;
                }
                commitDone = request.Executes() && request.text.find("COMMIT") != std::string::npos;
                return false;
            },
            false};
}

// Everything is done; the server stops answering as the tool says goodbye.
FreezeRule FrozenAtTheGoodbye() {
    return {[](const ProxiedRequest& request) { return request.command == ProxiedRequest::kQuit; },
            false};
}

std::vector<int> Range(int from, int to) {
    std::vector<int> numbers(static_cast<std::size_t>(std::max(0, to - from)));
    std::iota(numbers.begin(), numbers.end(), from);
    return numbers;
}

std::vector<int> Sorted(std::vector<int> numbers) {
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

class FrozenServer : public testing::ImportTest {
protected:
    // The parameter file: the proxy's data source, and the settings of the case.
    void WriteSettings(int statementTimeout, int batchSize, bool skipExisting) {
        m_rejectFile = kRejectFile;
        m_dir.Write("in/VEXLO00P.TXT",
                    m_db.ParameterFileFor("zubk_proxy", "ORACLE") +
                        OptionalSetting(5, "REJECT_FILE", kRejectFile) +
                        OptionalSetting(6, "STATEMENT_TIMEOUT", std::to_string(statementTimeout)) +
                        OptionalSetting(7, "BATCH_SIZE", std::to_string(batchSize)) +
                        OptionalSetting(8, "SKIP_EXISTING", skipExisting ? "YES" : "NO"));
    }

    // A new proxy in front of the server, and the data source zubk_proxy leading to it.
    std::unique_ptr<StoppingProxy> StartProxy(FreezeRule rule) {
        auto proxy =
            std::make_unique<StoppingProxy>(m_db.StateValue("ZUBK_TESTDB_SOCKET"), std::move(rule));
        m_dir.Write("odbc.ini", testing::ProxiedDataSource(m_db.StateValue("ODBCINI"), "zubk_proxy",
                                                           proxy->Port(), true));
        return proxy;
    }

    std::map<std::string, std::string> Environment() const {
        auto environment = m_db.ToolEnvironment();
        environment["ODBCINI"] = (m_dir.Path() / "odbc.ini").string();
        return environment;
    }

    std::unique_ptr<BackgroundProcess> Start(const std::vector<std::string>& arguments,
                                             std::string_view outputName = "run") const {
        const auto outputFolder = m_dir.Path() / std::string(outputName);
        std::filesystem::create_directories(outputFolder);
        return std::make_unique<BackgroundProcess>(ZUBK_BINARY, arguments, m_dir.Path().string(),
                                                   Environment(), outputFolder);
    }

    // A second run of the same file through a proxy that never stops forwarding.
    ProcessResult RunAgain() {
        const auto proxy = StartProxy({});
        const auto run = Start(Arguments(InputPath()), "again");
        const ProcessResult* result = run->WaitFor(testing::kHangLimit);
        return result != nullptr ? *result : ProcessResult{};
    }

    static void ExpectNoSanitizerFinding(const ProcessResult& result) {
        for (const int code : {86, 87, 88}) {
            EXPECT_NE(result.exitCode, code) << result.errorOutput;
        }
        EXPECT_EQ(result.errorOutput.find("Sanitizer"), std::string::npos) << result.errorOutput;
    }
};

struct FreezeCase {
    const char* name;
    int batchSize;
    bool skipExisting;
    int records;
    std::function<FreezeRule()> rule;
    bool sigterm;      // sent once the server stopped answering, with a statement limit of 60 s
    const char* call;  // the call given up, as the run names it
    // What the run can know at its end: the rows in the table, those perhaps imported (in
    // the table and in the reject file) and those not attempted.
    std::vector<int> imported;
    int inDoubt;
    int notAttempted;
};

constexpr const char* kStatement = "eine Anweisung";
constexpr const char* kBlock = "einen Block von Anweisungen";
constexpr const char* kCommit = "das COMMIT";

void PrintTo(const FreezeCase& freezeCase, std::ostream* out) {
    *out << freezeCase.name;
}

class ServerStopsAnswering : public FrozenServer,
                             public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(ServerStopsAnswering, TheRunEndsInItsBoundWithEveryBookingAccountedFor) {
    const FreezeCase& c = GetParam();
    WriteSettings(c.sigterm ? 60 : kStatementTimeout, c.batchSize, c.skipExisting);
    m_dir.Write("in/" + std::string(kInput), NumberedBookings(c.records));
    auto proxy = StartProxy(c.rule());
    const auto run = Start(Arguments(InputPath()));
    ASSERT_TRUE(proxy->WaitUntilFrozen(testing::kHangLimit)) << proxy->Transcript();
    const auto frozen = Clock::now();
    if (c.sigterm) {
        run->Signal(SIGTERM);
    }
    const ProcessResult* result = run->WaitFor(testing::kHangLimit);
    const auto took = Clock::now() - frozen;
    ASSERT_NE(result, nullptr) << "the run hangs\n" << proxy->Transcript();
    const std::string transcript = proxy->Transcript();
    proxy.reset();  // the server ends the proxy's sessions and rolls back what they left open
    SCOPED_TRACE(result->output + "\nrequests:\n" + transcript);
    std::printf("%s: exit %d %.1f s after the server stopped answering\n", c.name, result->exitCode,
                Seconds(took));

    ExpectNoSanitizerFinding(*result);
    EXPECT_LT(took, (c.sigterm ? kStopBound : kNoAnswerBound) + kSlack);
    EXPECT_EQ(result->exitCode, 4);
    const auto report = Report();
    EXPECT_EQ(report.at("exit_code"), "4");
    // Asked to stop or not, the run ended because a call never came back.
    EXPECT_EQ(report.at("stop_reason"), "no_answer");
    EXPECT_NE(result->output.find(std::string("Keine Antwort der Datenbank auf ") + c.call +
                                  " innerhalb von "),
              std::string::npos);
    EXPECT_EQ(report.at("records"), std::to_string(c.records));
    EXPECT_EQ(report.at("in_doubt"), std::to_string(c.inDoubt));
    EXPECT_EQ(report.at("not_attempted"), std::to_string(c.notAttempted));
    EXPECT_EQ(report.at("reject_file_ok"), "yes");
    EXPECT_EQ(result->output.substr(result->output.size() -
                                    std::min(result->output.size(),
                                             Summary(std::stoul(report.at("statements"))).size())),
              Summary(std::stoul(report.at("statements"))));
    const testing::CountsLine counts = testing::ParseCountsLine(result->counts);
    EXPECT_EQ(counts.inDoubt, c.inDoubt);
    EXPECT_EQ(counts.notAttempted, c.notAttempted);

    EXPECT_EQ(Sorted(NumbersInTable(m_db)), c.imported);
    ExpectEveryRecordAccountedFor(static_cast<std::size_t>(c.records), c.inDoubt);
    EXPECT_EQ(Rejected().size(), static_cast<std::size_t>(c.inDoubt + c.notAttempted));

    if (c.skipExisting) {
        const ProcessResult again = RunAgain();
        EXPECT_EQ(again.exitCode, 0) << again.output;
        EXPECT_EQ(Sorted(NumbersInTable(m_db)), Range(0, c.records))
            << "a booking is missing or there twice after the second run";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Proxy, ServerStopsAnswering,
    ::testing::Values(
        // A batched run: the first block committed, then no answer. Without SKIP_EXISTING the
        // next block was never committed; a block that commits itself may have been.
        FreezeCase{"AfterTheFirstCommit", 10, false, 25, FrozenAfterTheFirstCommit, false, kBlock,
                   Range(0, 10), 0, 15},
        FreezeCase{"AfterTheFirstCommitSkipExisting", 10, true, 25, FrozenAfterTheFirstCommit,
                   false, kBlock, Range(0, 10), 10, 5},
        FreezeCase{"TheFirstCommitsAnswerLost", 10, false, 25, TheAnswerToTheFirstCommitLost, false,
                   kCommit, Range(0, 10), 10, 15},
        FreezeCase{"TheFirstCommitsAnswerLostSkipExisting", 10, true, 25,
                   TheAnswerToTheFirstCommitLost, false, kBlock, Range(0, 10), 10, 15},
        // One statement at a time: the 50th carried out, its answer lost.
        FreezeCase{"TheFiftiethAnswerLost", 1, false, 80,
                   [] { return TheAnswerToBookingStatementLost(50); }, false, kStatement,
                   Range(0, 50), 1, 30},
        FreezeCase{"TheFiftiethAnswerLostSkipExisting", 1, true, 80,
                   [] { return TheAnswerToBookingStatementLost(50); }, false, kStatement,
                   Range(0, 50), 1, 30},
        // A block of 100: bounded as one statement, not as 100.
        FreezeCase{"ABlockOfAHundredAnswerLost", 100, true, 150,
                   [] { return TheAnswerToBookingStatementLost(1); }, false, kBlock, Range(0, 100),
                   100, 50},
        // A stop request while the server does not answer: a statement (which the watchdog
        // cancels) and a COMMIT (which it cannot cancel).
        FreezeCase{"TheFiftiethAnswerLostThenSigterm", 1, true, 80,
                   [] { return TheAnswerToBookingStatementLost(50); }, true, kStatement,
                   Range(0, 50), 1, 30},
        FreezeCase{"TheFirstCommitsAnswerLostThenSigterm", 10, false, 25,
                   TheAnswerToTheFirstCommitLost, true, kCommit, Range(0, 10), 10, 15}),
    [](const ::testing::TestParamInfo<FreezeCase>& freezeCase) { return freezeCase.param.name; });

// Everything committed, the server stops answering as the tool says goodbye. The MariaDB
// driver does not wait for an answer there; a driver that did would be given up at the close's
// limit (exit 4), with every booking still reported as imported.
TEST_F(FrozenServer, AServerFrozenAtTheGoodbyeChangesNoBookingsFate) {
    for (const int batchSize : {1, 10}) {
        SCOPED_TRACE("BATCH_SIZE " + std::to_string(batchSize));
        m_db.ResetTables();
        WriteSettings(kStatementTimeout, batchSize, false);
        m_dir.Write("in/" + std::string(kInput), NumberedBookings(25));
        auto proxy = StartProxy(FrozenAtTheGoodbye());
        const auto run = Start(Arguments(InputPath()));
        const ProcessResult* result = run->WaitFor(testing::kHangLimit);
        ASSERT_NE(result, nullptr) << "the run hangs\n" << proxy->Transcript();
        EXPECT_TRUE(proxy->WaitUntilFrozen(0ms)) << proxy->Transcript();
        proxy.reset();

        ExpectNoSanitizerFinding(*result);
        EXPECT_TRUE(result->exitCode == 0 || result->exitCode == 4) << result->output;
        const auto report = Report();
        EXPECT_EQ(report.at("inserted"), "25");
        EXPECT_EQ(report.at("in_doubt"), "0");
        EXPECT_EQ(report.at("not_attempted"), "0");
        EXPECT_EQ(Sorted(NumbersInTable(m_db)), Range(0, 25));
        EXPECT_TRUE(Rejected().empty());
    }
}

// --check: its INSERT probe (inside a transaction it rolls back) reaches the server, the answer
// never comes back. The check ends in its bound with a failure, and nothing stays in the table.
TEST_F(FrozenServer, TheCheckEndsInItsBoundWhenItsProbeGetsNoAnswer) {
    WriteSettings(kStatementTimeout, 1, true);
    m_dir.Write("in/" + std::string(kInput), NumberedBookings(3));
    auto proxy = StartProxy(TheAnswerToBookingStatementLost(1));
    const auto run = Start({"--check", "VEXLO62P", "ZutCtrl", InputPath()});
    ASSERT_TRUE(proxy->WaitUntilFrozen(testing::kHangLimit)) << proxy->Transcript();
    const auto frozen = Clock::now();
    const ProcessResult* result = run->WaitFor(testing::kHangLimit);
    const auto took = Clock::now() - frozen;
    ASSERT_NE(result, nullptr) << "the check hangs\n" << proxy->Transcript();
    proxy.reset();
    std::printf("check: exit %d %.1f s after the server stopped answering\n", result->exitCode,
                Seconds(took));

    ExpectNoSanitizerFinding(*result);
    EXPECT_LT(took, kNoAnswerBound + kSlack);
    EXPECT_EQ(result->exitCode, 4) << result->output;
    EXPECT_NE(result->output.find("INSERT auf QXSYSTEM.Qxs402Zpk: Datenbank antwortet nicht "
                                  "innerhalb von "),
              std::string::npos)
        << result->output;
    EXPECT_EQ(RowCount(), 0U);
}

// A stop request while a statement waits at a locked table (SKIP_EXISTING YES): nothing is sent
// after it, and the record in flight counts the same at BATCH_SIZE 1 and 100.
TEST_F(FrozenServer, AStopAtALockSendsNothingMoreAndCountsAlikeAtEveryBatchSize) {
    constexpr int kRecords = 50;
    std::map<int, std::map<std::string, std::string>> reports;
    for (const int batchSize : {1, 100}) {
        SCOPED_TRACE("BATCH_SIZE " + std::to_string(batchSize));
        m_db.ResetTables();
        WriteSettings(60, batchSize, true);
        m_dir.Write("in/" + std::string(kInput), NumberedBookings(kRecords));
        const auto proxy = StartProxy({});
        testing::TableHold hold(m_db, m_dir.Path() / ("hold" + std::to_string(batchSize)));
        const auto run = Start(Arguments(InputPath()), "run" + std::to_string(batchSize));
        ASSERT_TRUE(testing::WaitWhileRunning(*run, [&hold] { return hold.ToolWaits(); }));
        const auto signalled = Clock::now();
        run->Signal(SIGTERM);
        const ProcessResult* result = run->WaitFor(testing::kHangLimit);
        ASSERT_NE(result, nullptr) << "the run hangs";
        const auto took = Clock::now() - signalled;
        hold.Release();
        SCOPED_TRACE(result->output + "\nrequests:\n" + proxy->Transcript());

        ExpectNoSanitizerFinding(*result);
        EXPECT_LT(took, kStopBound + kSlack);
        EXPECT_EQ(result->exitCode, 4);
        for (const ProxiedRequest& request : proxy->Requests()) {
            EXPECT_FALSE(IsBookingStatement(request) && request.at > signalled)
                << "sent after the stop: " << request.text.substr(0, 200);
        }
        EXPECT_TRUE(NumbersInTable(m_db).empty());
        ExpectEveryRecordAccountedFor(kRecords);
        auto report = Report();
        EXPECT_EQ(report.at("stop_reason"), "interrupted");
        EXPECT_EQ(report.at("not_attempted"), std::to_string(kRecords));
        // A block sends its statements together: 50 went, where one at a time sent one.
        for (const char* key : {"statements", "batch_size", "batching", "batching_off_reason"}) {
            report.erase(key);
        }
        reports[batchSize] = report;
    }
    for (const auto& [key, value] : reports[1]) {
        EXPECT_EQ(reports[100][key], value) << key;
    }
}

}  // namespace
}  // namespace zubk
