// The record loop, the executor and the connection component under a watchdog on scripted time,
// with a scripted server whose chosen call never answers: every such call ends within its bound,
// and the run's last resort finds every record accounted for, as the ledger holds it at that
// call. The real program's last resort ends the process there; this one notes what it found and
// lets the hanging call fail, so that the run thread can end.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/data_module_executor.h"
#include "app/run_outcome.h"
#include "db/data_module.h"
#include "db/watchdog.h"
#include "support/record_list.h"
#include "support/scripted_clock.h"
#include "support/scripted_server.h"
#include "support/string_console.h"
#include "transfer/transfer_records.h"

namespace zubk {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedClock;
using testing::ScriptedServer;
using testing::ServerCall;
using testing::StringConsole;

constexpr std::chrono::seconds kStatementTimeout{5};
constexpr std::chrono::seconds kMargin{2};
constexpr std::chrono::milliseconds kGrace{5000};

// Pauses of the record loop take no time.
class InstantClock final : public RunClock {
public:
    TimePoint Now() override { return m_now; }
    void Pause(std::chrono::milliseconds duration) override { m_now += duration; }

private:
    TimePoint m_now{};
};

struct HangCase {
    const char* what;
    std::uint32_t batchSize;
    bool skipExisting;
    // The calls that fail first, and the one that never answers.
    std::vector<std::pair<ServerCall, FailureKind>> failures;
    ServerCall hangAt;
    int occurrence;
    // What the last resort must find.
    WatchedCall call;
    std::size_t imported;
    std::size_t inDoubt;
    std::size_t notAttempted;
    // From the moment the call hangs until the last resort: the call's limit, and, when it can
    // be cancelled, the grace after the cancel.
    std::chrono::seconds bound;
};

class WatchedRun : public ::testing::TestWithParam<HangCase> {
protected:
    static constexpr std::size_t kRecords = 5;

    WatchedRun() : m_dm1(m_server) {
        m_dm1.KESTRAVON.Timeouts.Statement = kStatementTimeout;
        m_dm1.KESTRAVON.Limits = WatchLimits{30s, kMargin};
        for (std::size_t i = 0; i < kRecords; ++i) {
            m_texts.push_back("31120523595900701121000000471" + std::to_string(i) + "  1");
        }
        for (std::size_t i = 0; i < kRecords; ++i) {
            m_records.push_back(InputRecord{m_texts[i], i + 1, i * 33});
        }
    }

    // What the last resort found.
    struct Seen {
        WatchedCall call = WatchedCall::Opening;
        std::chrono::nanoseconds after{0};
        RunOutcome outcome;
    };

    // Runs the records on a thread of their own until the scripted call hangs, then moves the
    // time on a second at a time until the last resort has been called (or long past the
    // bound); returns what it found.
    std::optional<Seen> RunUntilTheLastResort(const HangCase& one) {
        std::optional<Seen> seen;
        std::atomic<bool> called{false};
        ScriptedClock::TimePoint hangStarted{};
        Watchdog watchdog(m_clock, m_stopRequests, kGrace,
                          [&](std::chrono::seconds, WatchedCall call) {
                              // With the run thread waiting in the call that hangs: the ledger
                              // is as the loop left it for that call.
                              RunEndFacts facts;
                              facts.Records = m_records.size();
                              facts.Ledger = m_ledger;
                              facts.LateStop = StopReason::NoAnswer;
                              seen = Seen{call, m_clock.Now() - hangStarted, DecideRunEnd(facts)};
                              called = true;
                              m_stop = true;
                              m_server.Release();
                          });
        m_clock.AwaitFirstWait();
        std::thread run([&] {
            TransferPolicy policy;
            policy.BatchSize = one.batchSize;
            policy.SkipExisting = one.skipExisting;
            DataModuleExecutor executor(m_dm1, SqlDialect::Oracle, one.skipExisting);
            {
                // Its end closes the connection, as the end of a run does.
                const TDatabase::Watch watch(m_dm1.KESTRAVON, watchdog);
                TransferRecords(m_records, "ZutCtrl", SqlDialect::Oracle, policy,
                                TransferServices{executor, m_console, m_runClock, m_stop, nullptr},
                                m_ledger);
            }
            m_server.NoteTheEnd();
        });
        if (!m_server.AwaitHang()) {
            run.join();
            return std::nullopt;
        }
        hangStarted = m_clock.Now();
        for (int second = 0; second < 120 && !called; ++second) {
            m_clock.Advance(1s);
        }
        if (!called) {
            m_server.Release();
        }
        run.join();
        return seen;
    }

    ScriptedClock m_clock;
    std::atomic<unsigned> m_stopRequests{0};
    ScriptedServer m_server;
    Tdm1 m_dm1;
    std::vector<std::string> m_texts;
    testing::RecordList m_records;
    TransferLedger m_ledger;
    StringConsole m_console;
    InstantClock m_runClock;
    std::atomic<bool> m_stop{false};
};

TEST_P(WatchedRun, ACallWithoutAnswerEndsWithinItsBoundWithEveryBookingAccountedFor) {
    const HangCase& one = GetParam();
    std::map<ServerCall, int> seenCalls;
    for (const auto& [call, kind] : one.failures) {
        m_server.FailAt(call, ++seenCalls[call], kind);
    }
    m_server.HangAt(one.hangAt, one.occurrence);
    const std::optional<Seen> seen = RunUntilTheLastResort(one);
    ASSERT_TRUE(seen) << "the watchdog never gave up; calls: "
                      << ::testing::PrintToString(m_server.Log());
    EXPECT_EQ(seen->call, one.call);
    EXPECT_LE(seen->after, one.bound);
    EXPECT_GE(seen->after, kStatementTimeout);
    const BookingCounts& counts = seen->outcome.Counts;
    EXPECT_EQ(counts.Inserted, one.imported);
    EXPECT_EQ(counts.InDoubt, one.inDoubt);
    EXPECT_EQ(counts.NotAttempted, one.notAttempted);
    EXPECT_EQ(counts.Inserted + counts.InDoubt + counts.NotAttempted, kRecords);
    EXPECT_EQ(seen->outcome.ExitCode, 4);
}

const std::chrono::seconds kCancellable = kStatementTimeout + kMargin + 5s;
const std::chrono::seconds kNoCancel = kStatementTimeout + kMargin;

INSTANTIATE_TEST_SUITE_P(
    Hangs, WatchedRun,
    ::testing::Values(
        HangCase{"a statement: it may be in the table",
                 1,
                 false,
                 {},
                 ServerCall::Execute,
                 3,
                 WatchedCall::Statement,
                 2,
                 1,
                 2,
                 kCancellable},
        HangCase{"a statement with SKIP_EXISTING: it may be in the table all the same",
                 1,
                 true,
                 {},
                 ServerCall::Execute,
                 3,
                 WatchedCall::Statement,
                 2,
                 1,
                 2,
                 kCancellable},
        HangCase{"a block before its COMMIT: the server rolls it back",
                 5,
                 false,
                 {},
                 ServerCall::Query,
                 1,
                 WatchedCall::Block,
                 0,
                 0,
                 5,
                 kCancellable},
        HangCase{"a block's COMMIT: each of its records may be in the table",
                 5,
                 false,
                 {},
                 ServerCall::Commit,
                 1,
                 WatchedCall::Commit,
                 0,
                 5,
                 0,
                 kNoCancel},
        HangCase{"the call after a COMMIT that went through: that block is imported",
                 3,
                 false,
                 {},
                 ServerCall::Query,
                 2,
                 WatchedCall::Block,
                 3,
                 0,
                 2,
                 kCancellable},
        HangCase{"closing after a COMMIT whose answer was lost: the block stays in doubt",
                 3,
                 false,
                 {{ServerCall::Commit, FailureKind::ConnectionLost}},
                 ServerCall::Disconnect,
                 1,
                 WatchedCall::Closing,
                 0,
                 3,
                 2,
                 kNoCancel},
        HangCase{"the ROLLBACK of a failed block: nothing of it is in the table",
                 5,
                 false,
                 {{ServerCall::Query, FailureKind::RecordRefused}},
                 ServerCall::Rollback,
                 1,
                 WatchedCall::Rollback,
                 0,
                 0,
                 5,
                 kNoCancel},
        HangCase{"a block that commits itself (SKIP_EXISTING): each record may be in the table",
                 5,
                 true,
                 {},
                 ServerCall::Query,
                 1,
                 WatchedCall::Block,
                 0,
                 5,
                 0,
                 kCancellable},
        HangCase{"the final close: every record is imported",
                 1,
                 false,
                 {},
                 ServerCall::Disconnect,
                 1,
                 WatchedCall::Closing,
                 5,
                 0,
                 0,
                 kNoCancel},
        HangCase{"switching automatic commit back for a single record after a block",
                 4,
                 false,
                 {},
                 ServerCall::AutoCommit,
                 2,
                 WatchedCall::AutoCommit,
                 4,
                 0,
                 1,
                 kNoCancel}),
    [](const ::testing::TestParamInfo<HangCase>& param) {
        std::string name;
        for (const char* c = param.param.what; *c != '\0' && *c != ':'; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c)) != 0) {
                name += *c;
            }
        }
        return name;
    });

}  // namespace
}  // namespace zubk
