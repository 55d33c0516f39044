/*
 * Drives TransferRecords, which sends the INSERT built for each input record, against a scripted
 * executor, a fake clock and a string console, then checks what reached the console and the
 * TransferLedger. ScriptedExecutor plays back queued failures, row counts and block outcomes and
 * logs every call in order, so a test can assert the exact sequence of execute, block and
 * reconnect calls. FakeClock moves time forward only by the pauses the loop asks for, which makes
 * back-off sequences exact. RecordLoopTest turns raw record texts into numbered input records that
 * carry their byte offsets, and it builds the expected statements and error blocks; BatchLoopTest
 * adds BATCH_SIZE policies. Each test scripts its answers, calls Run and then reads the ledger,
 * the console text and the call log.
 */
#include "transfer/transfer_records.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "support/record_list.h"
#include "support/statement_text.h"
#include "support/string_console.h"
#include "transfer/statement_block.h"
#include "transfer/statement_builder.h"

namespace zubk {
namespace {

using namespace std::chrono_literals;
using testing::StringConsole;

// Answers every call with the next scripted answer; success when the script has run out. A
// statement counts as sent unless its connection could not be opened; a success inserts the
// next scripted number of rows, or one.
class ScriptedExecutor final : public StatementExecutor {
public:
    // Pops one executeAnswers entry to decide the failure and, on success only, one rowAnswers
    // entry; a scripted failure therefore never shifts the row counts that later records receive.
    ExecutionResult Execute(std::string_view statement, InFlightState& inFlight) override {
        // Taken before anything else, so flights holds the ledger's in-flight range as the loop
        // left it when it made the call, not as this call changes it.
        NoteFlight();
        statements.emplace_back(statement);
        calls.push_back("execute");
        ExecutionResult result;
        // The statement text carries its own trailing line break: the expected console prints it
        // verbatim before the SQLSTATE line, while a reconnect failure, whose text is empty, adds
        // no blank line there (compare ErrorBlock with the stays-away test).
        result.Failure = Next(executeAnswers, std::string(statement) + "\n");
        // The count advances only while stopAtExecute is set; with stopAfterExecutes 2 the flag is
        // raised inside the second execute, after its answer is already chosen, so the loop sees
        // the stop only once that call returns.
        if (stopAtExecute != nullptr && ++m_executes == stopAfterExecutes) {
            *stopAtExecute = true;  // a stop signal that came while the statement was on its way
        }
        // Only these four kinds leave a statement unsent; every other failure, such as Rejected,
        // TimedOut or ConnectionLost, counts as sent, which is why a refused login keeps
        // StatementsSent at 0 while a rejected statement adds 1.
        result.Sent = !result.Failure || (result.Failure->Kind != FailureKind::Unreachable &&
                                          result.Failure->Kind != FailureKind::Busy &&
                                          result.Failure->Kind != FailureKind::LoginRefused &&
                                          result.Failure->Kind != FailureKind::NotSetUp);
        // Set through the out parameter only after NoteFlight ran, so the noted state still reads
        // NotSent.
        inFlight = result.Sent ? InFlightState::MayBeInTable : InFlightState::NotSent;
        if (!result.Failure) {
            // With rowAnswers {1, -1, 0} the three successes report 1, no count at all, and 0;
            // once the queue is empty every success reports one row.
            result.RowsInserted = rowAnswers.empty() ? 1 : rowAnswers.front();
            if (!rowAnswers.empty()) {
                if (rowAnswers.front() < 0) {
                    result.RowsInserted.reset();  // the driver did not tell
                }
                rowAnswers.pop_front();
            }
        }
        return result;
    }
    // Answers with the next scripted block outcome; Committed when the script has run out,
    // with the next scripted rows per statement.
    BlockResult ExecuteBlock(std::span<const std::string> block, InFlightState& inFlight) override {
        NoteFlight();
        blocks.emplace_back(block.begin(), block.end());
        calls.push_back("block " + std::to_string(block.size()));
        // Committed is the default, so a test that scripts no blockAnswers sees every block go
        // through.
        BlockResult result;
        result.Outcome = BlockOutcome::Committed;
        if (!blockAnswers.empty()) {
            result.Outcome = blockAnswers.front();
            blockAnswers.pop_front();
        }
        // Only NotConnected means the block never left; every other outcome, a refused block
        // included, may have reached the table, in line with Execute's rule for sessions that
        // could not be opened.
        inFlight = result.Outcome == BlockOutcome::NotConnected ? InFlightState::NotSent
                                                                : InFlightState::MayBeInTable;
        // A block failure names only the block's first statement; an empty block would name none.
        const std::string text = block.empty() ? "" : block.front();
        if (result.Outcome == BlockOutcome::Committed) {
            for (std::size_t i = 0; i < block.size(); ++i) {
                // One row answer per statement in block order: with rowAnswers {1, 0, 2, 1, 1} and
                // blocks of 3 and 2, the first block reports 1, 0, 2 and the second 1, 1.
                result.RowsInserted.push_back(rowAnswers.empty() ? 1 : rowAnswers.front());
                if (!rowAnswers.empty()) {
                    rowAnswers.pop_front();
                }
            }
        } else if (result.Outcome == BlockOutcome::NotConnected) {
            // blockOpenFailure lets a test make a block that found no connection fail as
            // Unreachable, LoginRefused or any other kind, so its handling can be compared with a
            // run that sends one statement at a time.
            result.Failure = StatementFailure{blockOpenFailure, text, "SQLSTATE XX000 (1): nein"};
        } else {
            // StatementFailed, LostBeforeCommit and LostDuringCommit all end up as ConnectionLost
            // here; the loop can only tell them apart by the block outcome, since the failure kind
            // is the same.
            FailureKind kind = FailureKind::ConnectionLost;
            if (result.Outcome == BlockOutcome::TimedOut) {
                kind = FailureKind::TimedOut;
            } else if (result.Outcome == BlockOutcome::Conflict) {
                kind = FailureKind::Conflict;
            } else if (result.Outcome == BlockOutcome::Refused) {
                kind = FailureKind::Rejected;
            }
            result.Failure = StatementFailure{kind, text, "SQLSTATE XX000 (1): nein"};
        }
        return result;
    }
    // A reconnect failure carries no statement text; once reconnectAnswers is empty every
    // reconnect succeeds.
    std::optional<StatementFailure> Reconnect() override {
        calls.push_back("reconnect");
        return Next(reconnectAnswers, "");
    }

    // The records in flight as the loop noted them when each call was made (ledger: the loop's).
    const TransferLedger* ledger = nullptr;
    // Sets *stopAtExecute during the execute of that number.
    std::atomic<bool>* stopAtExecute = nullptr;
    // One-based: the count is incremented before the comparison, so 0 never matches and 2 fires
    // during the second execute.
    int stopAfterExecutes = 0;
    // Filled only while ledger is set, one entry for each Execute or ExecuteBlock call; reconnects
    // add none.
    std::vector<RecordsInFlight> flights;

    // One entry per execute; std::nullopt scripts a success at that position, and an empty queue
    // means success from then on.
    std::deque<std::optional<FailureKind>> executeAnswers;
    // Consumed only by Reconnect, in the same way as executeAnswers.
    std::deque<std::optional<FailureKind>> reconnectAnswers;
    // Shared by Execute and ExecuteBlock and consumed only by successes; a negative entry stands
    // for a count the driver did not report.
    std::deque<std::int64_t> rowAnswers;
    // One outcome per block call; an empty queue means Committed.
    std::deque<BlockOutcome> blockAnswers;
    FailureKind blockOpenFailure = FailureKind::Unreachable;  // when NotConnected
    // Copies of each block's statements, for comparison with BlockOf.
    std::vector<std::vector<std::string>> blocks;
    // Only statements sent singly; a block's statements are kept in blocks instead.
    std::vector<std::string> statements;
    // Interleaved log of every call as "execute", "block N" or "reconnect"; tests compare it whole
    // to pin the order of calls.
    std::vector<std::string> calls;

private:
    // Counts executes only while stopAtExecute is set; block calls are not counted.
    int m_executes = 0;

    // Pushes a copy of the ledger's range, so later changes by the loop do not alter what was
    // noted.
    void NoteFlight() {
        if (ledger != nullptr) {
            flights.push_back(ledger->InFlight);
        }
    }

    // An empty queue and a nullopt entry both mean success, but only the entry uses up a slot,
    // which is how a script places a failure after some successes.
    static std::optional<StatementFailure> Next(std::deque<std::optional<FailureKind>>& answers,
                                                std::string statementText) {
        if (answers.empty()) {
            return std::nullopt;
        }
        const auto answer = answers.front();
        answers.pop_front();
        if (!answer) {
            return std::nullopt;
        }
        return StatementFailure{*answer, std::move(statementText), "SQLSTATE XX000 (1): nein"};
    }
};

// The records not imported, as indices, and with their fate.
std::vector<std::size_t> Indices(const TransferLedger& ledger) {
    // Keeps the order of ledger.NotImported and drops each record's fate, for tests that only care
    // which records were not imported.
    std::vector<std::size_t> indices;
    for (const NotImportedRecord& record : ledger.NotImported) {
        indices.push_back(record.Index);
    }
    return indices;
}

// Time passes only in pauses, which are recorded.
class FakeClock final : public RunClock {
public:
    // Starts at the default TimePoint and never moves on its own; the fixture keeps one clock per
    // test, so pauses from a run before StartOver stay in the list.
    TimePoint Now() override { return m_now; }
    void Pause(std::chrono::milliseconds duration) override {
        // Recorded before time moves, so tests can assert the exact back-off sequence, such as 1
        // s, 2 s, 4 s.
        pauses.push_back(duration);
        m_now += duration;
    }
    std::vector<std::chrono::milliseconds> pauses;

private:
    TimePoint m_now{};
};

// Owns one executor, console, clock, stop flag and ledger per test and passes them to
// TransferRecords as TransferServices; record texts stay in m_texts and each Run frames them anew.
class RecordLoopTest : public ::testing::Test {
protected:
    // Records whose code (columns 18-19 and 33) is the record's number, so that each statement
    // tells its record.
    void AddRecords(int count) {
        // For i = 5 the number is "105": bytes 18-19 get "10" and byte 33 gets "5", and 15 + 2 + 2
        // + 13 + 1 = 33 bytes give the length the loop accepts, as the "19 statt 33 Bytes"
        // messages show.
        for (int i = 0; i < count; ++i) {
            const std::string number = std::to_string(100 + i);
            AddRecord(
                "311205235959007"
                "01" +
                number.substr(0, 2) + "0000004711   " + number.substr(2));
        }
    }
    void AddRecord(std::string bytes) { m_texts.push_back(std::move(bytes)); }

    // For a second run of the same records.
    void StartOverKeepingRecords() {
        // Keeps records, clock and stop as they are, so a test can call TransferRecords directly
        // with records framed by an earlier Run.
        executor = ScriptedExecutor();
        console = StringConsole();
        ledger = TransferLedger();
    }

    // For a second run in the same test.
    void StartOver() {
        // clock and stop are not reset: pauses keep accumulating, and a test that raises stop must
        // clear it itself, as the stop-request test below does on every pass.
        executor = ScriptedExecutor();
        console = StringConsole();
        ledger = TransferLedger();
        m_texts.clear();
    }

    void Run(TransferPolicy policy = {}) {
        // Record numbers are one-based because size() is read before the push, and offsets sum the
        // earlier lengths: three 33-byte records get 1/0, 2/33 and 3/66, shown in messages as
        // "Satz 2 (Byte 33)".
        records.clear();
        std::uint64_t offset = 0;
        for (const std::string& text : m_texts) {
            records.push_back(InputRecord{text, records.size() + 1, offset});
            offset += text.size();
        }
        // Table name and Oracle dialect match StatementOf, so sent statements can be compared with
        // expected ones; no progress reporter is passed.
        TransferRecords(records, "ZutCtrl", SqlDialect::Oracle, policy,
                        TransferServices{executor, console, clock, stop, nullptr}, ledger);
    }

    std::string StatementOf(std::size_t index) {
        return BuildInsertStatement(m_texts.at(index), "ZutCtrl", "ORACLE");
    }

    std::string ErrorBlock(std::size_t index, const std::string& recordLine) {
        // Expected console text for one failed statement: header, statement, database message, the
        // record's line and a blank line; recordLine brings its own line break and the final "\n"
        // adds the blank line.
        return "Exception bei Datenbank Open\n" + StatementOf(index) +
               "\nSQLSTATE XX000 (1): nein\n" + recordLine + "\n";
    }

    ScriptedExecutor executor;
    StringConsole console;
    FakeClock clock;
    std::atomic<bool> stop{false};
    TransferLedger ledger;
    testing::RecordList records;

private:
    std::deque<std::string> m_texts;  // stable addresses for the views in records
};

TEST_F(RecordLoopTest, EveryRecordIsExecutedAndCountedSilently) {
    AddRecords(3);
    Run();
    ASSERT_EQ(executor.statements.size(), 3U);
    EXPECT_EQ(executor.statements[2], StatementOf(2));
    EXPECT_EQ(console.Text(), "");
    EXPECT_EQ(ledger.StatementsSent, 3);
    EXPECT_EQ(ledger.Imported(), 3U);
    EXPECT_TRUE(ledger.NotImported.empty());
    // NextRecord is the index of the next record to send, so after three records it is 3, one past
    // the last.
    EXPECT_EQ(ledger.NextRecord, 3U);
    EXPECT_EQ(ledger.Stop, StopReason::None);
}

TEST_F(RecordLoopTest, ARejectedStatementIsReportedWithItsRecordAndTheLoopGoesOn) {
    AddRecords(3);
    // The nullopt lets the first record succeed, so the rejection falls on index 1, reported as
    // "Satz 2 (Byte 33)"; the third succeeds because the script has run out.
    executor.executeAnswers = {std::nullopt, FailureKind::Rejected};
    Run();
    EXPECT_EQ(console.Text(), ErrorBlock(1, "Satz 2 (Byte 33) nicht uebernommen\n"));
    EXPECT_EQ(ledger.StatementsSent, 3);  // a failed statement counts: it was issued
    EXPECT_EQ(ledger.Imported(), 2U);
    EXPECT_EQ(Indices(ledger), std::vector<std::size_t>{1});
    EXPECT_EQ(ledger.Stop, StopReason::None);
}

TEST_F(RecordLoopTest, AMalformedRecordIsReportedAndNeverExecuted) {
    AddRecords(1);
    // 19 bytes instead of 33: reported with its number and byte offset and listed as not imported,
    // while no statement is sent for it, so StatementsSent is 2.
    AddRecord("3112052359590070112");
    AddRecords(1);
    Run();
    EXPECT_EQ(executor.statements.size(), 2U);
    EXPECT_EQ(console.Text(),
              "Fehlerhafter Satz 2 (Byte 33): 19 statt 33 Bytes; nicht uebernommen\n\n");
    EXPECT_EQ(ledger.StatementsSent, 2);
    EXPECT_EQ(Indices(ledger), std::vector<std::size_t>{1});
}

TEST_F(RecordLoopTest, ARefusedLoginStopsTheRunAndIsNeverTriedAgain) {
    AddRecords(1000);
    // The single execute fails with LoginRefused and nothing reconnects; all 1000 records, the
    // failed one included, count as not attempted, since that one was never sent.
    executor.executeAnswers = {FailureKind::LoginRefused};
    Run();
    EXPECT_EQ(executor.calls, std::vector<std::string>{"execute"});
    EXPECT_EQ(console.Text(), ErrorBlock(0, "Satz 1 (Byte 0) nicht versucht\n") +
                                  "Lauf abgebrochen: Anmeldung abgewiesen; 1000 Saetze nicht "
                                  "versucht\n");
    EXPECT_EQ(ledger.StatementsSent, 0);
    EXPECT_EQ(ledger.NextRecord, 0U);
    EXPECT_EQ(ledger.Stop, StopReason::LoginRefused);
}

TEST_F(RecordLoopTest, ADataSourceThatIsNotSetUpStopsTheRunAtOnce) {
    AddRecords(5);
    // NotSetUp is one of the kinds Execute marks as unsent, so, as with a refused login, the run
    // ends without any reconnect.
    executor.executeAnswers = {FailureKind::NotSetUp};
    Run();
    EXPECT_EQ(executor.calls, std::vector<std::string>{"execute"});
    EXPECT_EQ(console.Text(), ErrorBlock(0, "Satz 1 (Byte 0) nicht versucht\n") +
                                  "Lauf abgebrochen: Datenquelle oder ODBC-Treiber nicht "
                                  "eingerichtet; 5 Saetze nicht versucht\n");
    EXPECT_EQ(ledger.StatementsSent, 0);
    EXPECT_EQ(ledger.Stop, StopReason::NotSetUp);
}

TEST_F(RecordLoopTest, AnUnreachableServerIsTriedAgainWithGrowingPausesAndTheRecordGoesIn) {
    AddRecords(2);
    // The first execute fails, the next two reconnects fail and the third succeeds because the
    // script is empty; a pause comes before each reconnect and doubles each time, then the same
    // record is sent again.
    executor.executeAnswers = {FailureKind::Unreachable};
    executor.reconnectAnswers = {FailureKind::Unreachable, FailureKind::Unreachable};
    Run();
    EXPECT_EQ(clock.pauses, (std::vector<std::chrono::milliseconds>{1s, 2s, 4s}));
    EXPECT_EQ(executor.calls, (std::vector<std::string>{"execute", "reconnect", "reconnect",
                                                        "reconnect", "execute", "execute"}));
    // No connection was ever open: none broke.
    EXPECT_EQ(
        console.Text(),
        "Verbindung zur Datenbank konnte nicht geoeffnet werden; neue Versuche bis zu 60 s\n\n"
        "Verbindung zur Datenbank wiederhergestellt\n\n");
    EXPECT_EQ(ledger.StatementsSent, 2);
    EXPECT_EQ(ledger.Imported(), 2U);
    EXPECT_EQ(ledger.Stop, StopReason::None);
}

TEST_F(RecordLoopTest, AServerThatStaysAwayStopsTheRunAfterTheReconnectTime) {
    AddRecords(5);
    executor.executeAnswers = {std::nullopt, FailureKind::Unreachable};
    executor.reconnectAnswers.assign(100, FailureKind::Unreachable);
    // The first record goes in, so the second finds the server gone after a connection had been
    // open, hence "unterbrochen" rather than "konnte nicht geoeffnet werden"; the fifth pause is
    // cut to the 5 s left of 20 s.
    Run(TransferPolicy{20s, 20});
    // 1 + 2 + 4 + 8 + 5 = 20 seconds of pauses, an attempt after each.
    EXPECT_EQ(clock.pauses, (std::vector<std::chrono::milliseconds>{1s, 2s, 4s, 8s, 5s}));
    // Five reconnects, one after each pause, all failing; the rest of the 100 scripted answers are
    // never asked for.
    EXPECT_EQ(std::count(executor.calls.begin(), executor.calls.end(), "reconnect"), 5);
    // The record's line shows no statement because the reported failure came from a reconnect,
    // whose text is empty; the four not attempted are records 2 to 5.
    EXPECT_EQ(console.Text(),
              "Verbindung zur Datenbank unterbrochen; neue Versuche bis zu 20 s\n\n"
              "Exception bei Datenbank Open\nSQLSTATE XX000 (1): nein\n"
              "Satz 2 (Byte 33) nicht versucht\n\n"
              "Lauf abgebrochen: Datenbank 20 s lang nicht erreichbar; 4 Saetze nicht versucht\n");
    EXPECT_EQ(ledger.StatementsSent, 1);
    EXPECT_EQ(ledger.NextRecord, 1U);
    EXPECT_EQ(ledger.Stop, StopReason::ServerUnreachable);
}

TEST_F(RecordLoopTest, WithoutReconnectTimeALostServerStopsTheRunAtOnce) {
    AddRecords(3);
    executor.executeAnswers = {FailureKind::Unreachable};
    // A reconnect time of 0 means neither a pause nor a reconnect; the wording depends on whether
    // a connection had been open, as the second half shows.
    Run(TransferPolicy{0s, 20});
    EXPECT_TRUE(clock.pauses.empty());
    EXPECT_EQ(executor.calls, std::vector<std::string>{"execute"});
    EXPECT_EQ(console.Text(), ErrorBlock(0, "Satz 1 (Byte 0) nicht versucht\n") +
                                  "Lauf abgebrochen: Verbindung zur Datenbank konnte nicht "
                                  "geoeffnet werden, kein weiterer Versuch, da RECONNECT_TIME 0 "
                                  "ist; 3 Saetze nicht versucht\n");
    EXPECT_EQ(ledger.Stop, StopReason::ServerUnreachable);

    // Once a connection was open, the server went away.
    StartOver();
    AddRecords(3);
    // Here the first record went in, so the message says "nicht erreichbar" and two records
    // remain.
    executor.executeAnswers = {std::nullopt, FailureKind::Unreachable};
    Run(TransferPolicy{0s, 20});
    EXPECT_EQ(console.Text(), ErrorBlock(1, "Satz 2 (Byte 33) nicht versucht\n") +
                                  "Lauf abgebrochen: Datenbank nicht erreichbar, kein weiterer "
                                  "Versuch, da RECONNECT_TIME 0 ist; 2 Saetze nicht versucht\n");
    EXPECT_EQ(ledger.Stop, StopReason::ServerUnreachable);
}

TEST_F(RecordLoopTest, ARecordInFlightWhenTheConnectionBrokeIsReportedAsPossiblyImported) {
    AddRecords(3);
    // Without SKIP_EXISTING the record is not sent again: after one 1 s pause and a reconnect the
    // loop goes on with record 3, and record 2 stays listed as not imported.
    executor.executeAnswers = {std::nullopt, FailureKind::ConnectionLost};
    Run();
    EXPECT_EQ(executor.calls,
              (std::vector<std::string>{"execute", "execute", "reconnect", "execute"}));
    EXPECT_EQ(console.Text(),
              ErrorBlock(1,
                         "Satz 2 (Byte 33) vielleicht doch uebernommen: die Verbindung brach "
                         "waehrend der Anweisung ab\n") +
                  "Verbindung zur Datenbank unterbrochen; neue Versuche bis zu 60 s\n\n"
                  "Verbindung zur Datenbank wiederhergestellt\n\n");
    EXPECT_EQ(clock.pauses, std::vector<std::chrono::milliseconds>{1s});
    EXPECT_EQ(Indices(ledger), std::vector<std::size_t>{1});
    EXPECT_EQ(ledger.Imported(), 2U);
    EXPECT_EQ(ledger.Stop, StopReason::None);
}

TEST_F(RecordLoopTest, AStatementPastItsTimeLimitIsReportedAndItsSessionReplacedAtOnce) {
    AddRecords(3);
    // A timeout replaces the session with no pause; record 1 stays in doubt and the next execute
    // is already record 2's.
    executor.executeAnswers = {FailureKind::TimedOut};
    Run();
    EXPECT_EQ(executor.calls,
              (std::vector<std::string>{"execute", "reconnect", "execute", "execute"}));
    EXPECT_TRUE(clock.pauses.empty());
    EXPECT_EQ(console.Text(), ErrorBlock(0,
                                         "Satz 1 (Byte 0) vielleicht doch uebernommen: die "
                                         "Anweisung wurde nach ihrem Zeitlimit abgebrochen\n"));
    EXPECT_EQ(Indices(ledger), std::vector<std::size_t>{0});
    EXPECT_EQ(ledger.Imported(), 2U);
}

TEST_F(RecordLoopTest, WhenNoNewSessionOpensAfterATimeOutTheServerCountsAsGone) {
    AddRecords(3);
    executor.executeAnswers = {FailureKind::TimedOut};
    // The new session fails once as Unreachable, so the loop switches to outage handling: a 1 s
    // pause, then a reconnect that succeeds.
    executor.reconnectAnswers = {FailureKind::Unreachable, std::nullopt};
    Run();
    EXPECT_EQ(executor.calls, (std::vector<std::string>{"execute", "reconnect", "reconnect",
                                                        "execute", "execute"}));
    EXPECT_EQ(clock.pauses, std::vector<std::chrono::milliseconds>{1s});
    // The failed attempt itself is told only when the run gives up.
    EXPECT_EQ(console.Text(),
              ErrorBlock(0,
                         "Satz 1 (Byte 0) vielleicht doch uebernommen: die Anweisung wurde "
                         "nach ihrem Zeitlimit abgebrochen\n") +
                  "Verbindung zur Datenbank unterbrochen; neue Versuche bis zu 60 s\n\n"
                  "Verbindung zur Datenbank wiederhergestellt\n\n");
    EXPECT_EQ(ledger.Imported(), 2U);
}

TEST_F(RecordLoopTest, ALoginRefusedWhileReconnectingStopsTheRun) {
    AddRecords(4);
    executor.executeAnswers = {FailureKind::ConnectionLost};
    // Connection lost on record 1, one failed reconnect, then a refused login: record 1 stays in
    // doubt, NextRecord is 1 and the other three are not attempted.
    executor.reconnectAnswers = {FailureKind::Unreachable, FailureKind::LoginRefused};
    Run();
    EXPECT_EQ(std::count(executor.calls.begin(), executor.calls.end(), "reconnect"), 2);
    EXPECT_EQ(ledger.Stop, StopReason::LoginRefused);
    EXPECT_EQ(Indices(ledger), std::vector<std::size_t>{0});
    EXPECT_EQ(ledger.NextRecord, 1U);
    EXPECT_NE(console.Text().find("Lauf abgebrochen: Anmeldung abgewiesen; 3 Saetze nicht "
                                  "versucht\n"),
              std::string::npos);
}

TEST_F(RecordLoopTest, FailuresInARowStopTheRunScatteredOnesDoNot) {
    AddRecords(30);
    executor.executeAnswers.assign(30, FailureKind::Rejected);
    // Every fifth record goes in: never five failures in a row.
    for (std::size_t i = 4; i < 30; i += 5) {
        executor.executeAnswers[i] = std::nullopt;
    }
    Run(TransferPolicy{60s, 5});
    // Indices 4, 9, ..., 29 succeed: six successes and 24 failures, with no streak longer than
    // four.
    EXPECT_EQ(ledger.Stop, StopReason::None);
    EXPECT_EQ(ledger.NotImported.size(), 24U);

    StartOver();
    AddRecords(30);
    executor.executeAnswers.assign(30, FailureKind::Rejected);
    // Records 0 and 1 fail, 2 succeeds and resets the streak, 3 to 7 fail: the fifth failure in a
    // row, at index 7, stops the run with 8 sent and 22 left.
    executor.executeAnswers[2] = std::nullopt;
    Run(TransferPolicy{60s, 5});
    EXPECT_EQ(executor.statements.size(), 8U);  // 2 failures, a success, 5 failures
    EXPECT_EQ(ledger.Stop, StopReason::TooManyFailures);
    EXPECT_EQ(ledger.NextRecord, 8U);
    const std::string text = console.Text();
    EXPECT_EQ(text.substr(text.rfind("Lauf")),
              "Lauf abgebrochen: 5 Saetze in Folge fehlgeschlagen; 22 Saetze nicht versucht\n");
}

TEST_F(RecordLoopTest, WithoutMaxFailuresTheRunNeverStopsForFailures) {
    AddRecords(50);
    executor.executeAnswers.assign(50, FailureKind::Rejected);
    // MaxFailures 0 turns the limit off: all 50 fail and the run still ends without a stop.
    Run(TransferPolicy{60s, 0});
    EXPECT_EQ(ledger.Stop, StopReason::None);
    EXPECT_EQ(ledger.NotImported.size(), 50U);
}

TEST_F(RecordLoopTest, AStopRequestEndsTheRunBeforeTheNextRecord) {
    AddRecords(10);
    // Raised before the run, so the loop checks it before the first record and sends nothing.
    stop = true;
    Run();
    EXPECT_TRUE(executor.calls.empty());
    EXPECT_EQ(console.Text(), "Lauf abgebrochen: unterbrochen; 10 Saetze nicht versucht\n");
    EXPECT_EQ(ledger.Stop, StopReason::Interrupted);
    EXPECT_EQ(ledger.NextRecord, 0U);
}

// The run's own time limit asks to stop as a signal does; the run then says why.
TEST_F(RecordLoopTest, AStopAtTheRunsTimeLimitNamesTheLimit) {
    AddRecords(4);
    // Raised together with stop, so the loop can tell a time limit from any other stop request.
    std::atomic<bool> limitReached{false};
    // The limit comes after the second record, as the deadline's thread would raise it.
    class LimitAfterTwoRecords final : public TransferProgress {
    public:
        LimitAfterTwoRecords(std::atomic<bool>& stop, std::atomic<bool>& limit)
            : m_stop(stop), m_limit(limit) {}
        // The loop reports how many records are done; at 2 both flags go up, so the stop is seen
        // before the third record is sent.
        void Advance(std::size_t done, std::size_t) override {
            if (done == 2) {
                m_limit = true;
                m_stop = true;
            }
        }
        void Clear() override {}

    private:
        std::atomic<bool>& m_stop;
        std::atomic<bool>& m_limit;
    } limit(stop, limitReached);
    // This run, without a progress reporter, only fills records; the next line throws its results
    // away.
    Run();  // frames the records
    StartOverKeepingRecords();
    // The reporter, the time-limit flag and its seconds are passed so the stop message can name
    // the 1500 s limit.
    TransferServices services{executor, console, clock, stop, &limit};
    services.TimeLimitReached = &limitReached;
    services.TimeLimitSeconds = 1500;
    TransferRecords(records, "ZutCtrl", SqlDialect::Oracle, TransferPolicy{}, services, ledger);
    EXPECT_EQ(ledger.Stop, StopReason::TimeLimit);
    EXPECT_EQ(ledger.NextRecord, 2U);
    EXPECT_EQ(console.Text(),
              "Lauf abgebrochen: Zeitlimit von 1500 s erreicht; 2 Saetze nicht versucht\n");
}

TEST_F(RecordLoopTest, AStopRequestDuringAnOutageEndsTheWaiting) {
    AddRecords(3);
    executor.executeAnswers = {FailureKind::Unreachable};
    executor.reconnectAnswers.assign(10, FailureKind::Unreachable);
    stop = false;
    // The request comes while the loop pauses.
    class StoppingClock final : public RunClock {
    public:
        explicit StoppingClock(std::atomic<bool>& stop) : m_stop(stop) {}
        TimePoint Now() override { return {}; }
        // Every pause raises stop and Now never advances, so only the stop request can end the
        // waiting.
        void Pause(std::chrono::milliseconds) override { m_stop = true; }

    private:
        std::atomic<bool>& m_stop;
    } stoppingClock(stop);
    // The fixture's records are emptied and a local list of three identical 33-byte records at
    // offsets 0, 33 and 66 is used instead.
    records = {};
    testing::RecordList input;
    const std::string record = "311205235959007011200000047110001";
    for (std::size_t i = 0; i < 3; ++i) {
        input.push_back(InputRecord{record, i + 1, i * 33});
    }
    TransferRecords(input, "ZutCtrl", SqlDialect::Oracle, TransferPolicy{},
                    TransferServices{executor, console, stoppingClock, stop, nullptr}, ledger);
    EXPECT_EQ(ledger.Stop, StopReason::Interrupted);
    EXPECT_EQ(ledger.NextRecord, 0U);
    // One execute and no reconnect: stop is checked after the first pause and before reconnecting,
    // and the unsent record leaves NextRecord at 0.
    EXPECT_EQ(executor.calls, std::vector<std::string>{"execute"});
}

TEST_F(RecordLoopTest, StatementsThatInsertNoRowAreCountedAsSuch) {
    AddRecords(4);
    // 1 + 0 + 2 + 0 = 3 rows; the two zero counts are counted as inserting nothing, yet all four
    // records count as imported.
    executor.rowAnswers = {1, 0, 2, 0};
    Run();
    EXPECT_EQ(console.Text(), "");
    EXPECT_EQ(ledger.StatementsSent, 4);
    EXPECT_EQ(ledger.RowsInserted, 3);
    EXPECT_EQ(ledger.InsertedNothing, 2U);
    EXPECT_EQ(ledger.Imported(), 4U);
}

// A record refused for its own values says nothing about the server: a reject file that
// starts with more bad records than MAX_FAILURES is imported to its end.
TEST_F(RecordLoopTest, RecordsRefusedForTheirOwnValuesNeverStopTheRun) {
    AddRecords(30);
    executor.executeAnswers.assign(25, FailureKind::RecordRefused);
    // 25 RecordRefused with MAX_FAILURES 20: no stop, and each of the 25 is listed with fate
    // Refused.
    Run(TransferPolicy{60s, 20});
    EXPECT_EQ(ledger.Stop, StopReason::None);
    EXPECT_EQ(ledger.NotImported.size(), 25U);
    EXPECT_EQ(ledger.Imported(), 5U);
    EXPECT_EQ(ledger.NotImported[0], (NotImportedRecord{0, RecordFate::Refused}));

    // Nor do they interrupt a run of failures that are not the records' own.
    StartOver();
    AddRecords(10);
    executor.executeAnswers = {FailureKind::Rejected, FailureKind::Rejected,
                               FailureKind::RecordRefused, FailureKind::Rejected};
    // With MAX_FAILURES 3 the refusal neither counts nor breaks the streak: Rejected, Rejected,
    // RecordRefused, Rejected make three in a row at index 3, so the run stops with NextRecord 4.
    Run(TransferPolicy{60s, 3});
    EXPECT_EQ(ledger.Stop, StopReason::TooManyFailures);
    EXPECT_EQ(ledger.NextRecord, 4U);
}

// One SKIP_EXISTING scenario over two records: scripted answers, the expected call log (empty
// means not checked), the not-imported list, NextRecord, stop reason, and StatementsSent under the
// name recordCount.
struct SkipExistingCase {
    const char* what;
    std::deque<std::optional<FailureKind>> executeAnswers;
    std::deque<std::optional<FailureKind>> reconnectAnswers;
    std::vector<std::string> calls;
    std::vector<NotImportedRecord> notImported;
    std::size_t nextRecord;
    StopReason stop;
    std::int32_t recordCount;
};

// With SKIP_EXISTING a statement whose answer was lost is sent again: nothing is in doubt.
TEST_F(RecordLoopTest, WithSkipExistingALostAnswerMeansSendingAgain) {
    using enum FailureKind;
    // In the third case the record is lost three times and given up: three tries plus record 2
    // give four statements; in the fourth the first execute was sent and counted, but the record
    // is not listed and only counts as not attempted.
    const SkipExistingCase cases[] = {
        {"connection lost, then back",
         {ConnectionLost},
         {},
         {"execute", "reconnect", "execute", "execute"},
         {},
         2,
         StopReason::None,
         3},
        {"timed out: a new session, then the same record again",
         {TimedOut},
         {},
         {"execute", "reconnect", "execute", "execute"},
         {},
         2,
         StopReason::None,
         3},
        {"lost three times: given up on, as not imported",
         {ConnectionLost, ConnectionLost, ConnectionLost},
         {},
         {"execute", "reconnect", "execute", "reconnect", "execute", "reconnect", "execute"},
         {{0, RecordFate::GivenUp}},
         2,
         StopReason::None,
         4},
        {"the server stays away: the record is among those not attempted",
         {ConnectionLost},
         std::deque<std::optional<FailureKind>>(100, Unreachable),
         {},
         {},
         0,
         StopReason::ServerUnreachable,
         1},
    };
    for (const SkipExistingCase& one : cases) {
        StartOver();
        AddRecords(2);
        executor.executeAnswers = one.executeAnswers;
        executor.reconnectAnswers = one.reconnectAnswers;
        // The third value turns SKIP_EXISTING on; with it no message may call a record possibly
        // imported, which the last check asserts.
        Run(TransferPolicy{20s, 20, true});
        if (!one.calls.empty()) {
            EXPECT_EQ(executor.calls, one.calls) << one.what;
        }
        EXPECT_EQ(ledger.NotImported, one.notImported) << one.what;
        EXPECT_EQ(ledger.NextRecord, one.nextRecord) << one.what;
        EXPECT_EQ(ledger.Stop, one.stop) << one.what;
        EXPECT_EQ(ledger.StatementsSent, one.recordCount) << one.what;
        EXPECT_EQ(console.Text().find("vielleicht"), std::string::npos) << one.what;
    }
}

TEST_F(RecordLoopTest, WithSkipExistingTheRecordSentAgainIsNamed) {
    AddRecords(1);
    executor.executeAnswers = {FailureKind::TimedOut};
    // After one timeout the record goes out again, word for word the same, and the console names
    // the resend instead of calling the record possibly imported.
    Run(TransferPolicy{20s, 20, true});
    // The statement that skips a booking already there, sent twice.
    const std::string statement = executor.statements.at(0);
    EXPECT_NE(statement.find(" AND NOT EXISTS ("), std::string::npos);
    EXPECT_EQ(executor.statements.at(1), statement);
    EXPECT_EQ(console.Text(), "Exception bei Datenbank Open\n" + statement +
                                  "\nSQLSTATE XX000 (1): nein\nSatz 1 (Byte 0) wird erneut "
                                  "gesendet; war er schon uebernommen, fuegt die Anweisung "
                                  "nichts ein\n\n");
    EXPECT_EQ(ledger.Imported(), 1U);
}

}  // namespace
}  // namespace zubk

namespace zubk {
namespace {

// BATCH_SIZE: runs of well-formed records go as one block; a block that does not go through
// whole leaves nothing behind, and its records go again one at a time.
class BatchLoopTest : public RecordLoopTest {
protected:
    // Only BatchSize and SkipExisting are set; everything else keeps TransferPolicy's defaults.
    static TransferPolicy Batches(std::uint32_t size, bool skipExisting = false) {
        TransferPolicy policy;
        policy.BatchSize = size;
        policy.SkipExisting = skipExisting;
        return policy;
    }
    // The statements expected in a block for records first to first + count - 1, built exactly as
    // the single statements are.
    std::vector<std::string> BlockOf(std::size_t first, std::size_t count) {
        std::vector<std::string> statements;
        for (std::size_t i = first; i < first + count; ++i) {
            statements.push_back(StatementOf(i));
        }
        return statements;
    }
};

TEST_F(BatchLoopTest, ACleanBatchCountsAsOneAtATime) {
    AddRecords(5);
    // Five records with BATCH_SIZE 3 go as blocks of 3 and 2; rows 1 + 0 + 2 + 1 + 1 = 5, one
    // statement inserted nothing, and committed blocks leave the console empty.
    executor.rowAnswers = {1, 0, 2, 1, 1};
    Run(Batches(3));
    EXPECT_EQ(executor.calls, (std::vector<std::string>{"block 3", "block 2"}));
    ASSERT_EQ(executor.blocks.size(), 2U);
    EXPECT_EQ(executor.blocks[0], BlockOf(0, 3));
    EXPECT_EQ(executor.blocks[1], BlockOf(3, 2));
    EXPECT_EQ(console.Text(), "");
    EXPECT_EQ(ledger.StatementsSent, 5);
    EXPECT_EQ(ledger.RowsInserted, 5);
    EXPECT_EQ(ledger.InsertedNothing, 1U);
    EXPECT_EQ(ledger.Imported(), 5U);
    EXPECT_EQ(ledger.NextRecord, 5U);
}

TEST_F(BatchLoopTest, WithBatchSizeOneNoBlockIsEverSent) {
    AddRecords(4);
    Run(Batches(1));
    // A block of one would be a single statement, so every record goes through Execute.
    EXPECT_EQ(executor.calls, std::vector<std::string>(4, "execute"));
}

// A block that does not go through whole is replayed one at a time, and the run's output and
// counts are those of one at a time; its rolled-back statements are not counted.
TEST_F(BatchLoopTest, ABlockThatDidNotGoThroughIsReplayedOneAtATime) {
    for (const BlockOutcome outcome :
         {BlockOutcome::StatementFailed, BlockOutcome::LostBeforeCommit, BlockOutcome::TimedOut}) {
        SCOPED_TRACE(static_cast<int>(outcome));
        StartOver();
        AddRecords(5);
        executor.blockAnswers = {outcome};
        // These answers serve the replay only, since the block used blockAnswers: the first
        // replayed record succeeds and the second is refused.
        executor.executeAnswers = {std::nullopt, FailureKind::RecordRefused};
        Run(Batches(3));
        // After the failed block its three records go singly, then the last two form a block
        // again; no outcome brings a reconnect here, the timed-out block included.
        EXPECT_EQ(executor.calls, (std::vector<std::string>{"block 3", "execute", "execute",
                                                            "execute", "block 2"}));
        EXPECT_EQ(console.Text(), ErrorBlock(1, "Satz 2 (Byte 33) nicht uebernommen\n"));
        EXPECT_EQ(ledger.StatementsSent, 5);
        EXPECT_EQ(ledger.Imported(), 4U);
        EXPECT_EQ(Indices(ledger), std::vector<std::size_t>{1});
    }
}

TEST_F(BatchLoopTest, ARefusedBlockFormMeansOneAtATimeForTheRestOfTheRun) {
    AddRecords(7);
    // Seven executes: the three replayed records, then the remaining four also singly instead of
    // as a block of 3 and a single.
    executor.blockAnswers = {BlockOutcome::Refused};
    Run(Batches(3));
    std::vector<std::string> expected{"block 3"};
    expected.insert(expected.end(), 7, "execute");
    EXPECT_EQ(executor.calls, expected);
    EXPECT_EQ(ledger.StatementsSent, 7);
    EXPECT_EQ(ledger.Imported(), 7U);
}

// A connection that the block could not open: the first record goes on as if its own
// statement had found it so, with the same messages and the same stop as one at a time.
TEST_F(BatchLoopTest, AConnectionThatABlockCannotOpenIsHandledAsForOneRecord) {
    for (const FailureKind failure : {FailureKind::Unreachable, FailureKind::LoginRefused}) {
        SCOPED_TRACE(static_cast<int>(failure));
        StartOver();
        AddRecords(4);
        executor.executeAnswers = {failure};
        // Batches(1) gives the reference run, one statement at a time; the block run must match
        // its console text and ledger counts.
        Run(Batches(1));
        const std::string oneAtATime = console.Text();
        const TransferLedger oneAtATimeLedger = ledger;

        StartOver();
        AddRecords(4);
        executor.blockAnswers = {BlockOutcome::NotConnected};
        executor.blockOpenFailure = failure;
        Run(Batches(3));
        EXPECT_EQ(console.Text(), oneAtATime);
        EXPECT_EQ(ledger.StatementsSent, oneAtATimeLedger.StatementsSent);
        EXPECT_EQ(ledger.NextRecord, oneAtATimeLedger.NextRecord);
        EXPECT_EQ(ledger.Stop, oneAtATimeLedger.Stop);
        if (failure == FailureKind::Unreachable) {
            // Unreachable: the block cannot open, a reconnect succeeds, the first record goes
            // alone and the other three form a block again; a refused login stops right after the
            // block.
            EXPECT_EQ(executor.calls,
                      (std::vector<std::string>{"block 3", "reconnect", "execute", "block 3"}));
        } else {
            EXPECT_EQ(executor.calls, std::vector<std::string>{"block 3"});
        }
    }
}

TEST_F(BatchLoopTest, MalformedRecordsSplitRunsAndKeepTheirPlaceInTheOutput) {
    AddRecords(2);
    AddRecord("3112052359590070112");
    AddRecords(1);
    AddRecord("31120523595900701");
    AddRecords(3);
    // Texts are 33, 33, 19, 33, 17, 33, 33, 33 bytes: the malformed ones split the rest into runs
    // of 2, 1 and 3, a run of one goes as a single execute, and the offsets give 66 + 19 + 33 =
    // 118.
    Run(Batches(10));
    EXPECT_EQ(executor.calls, (std::vector<std::string>{"block 2", "execute", "block 3"}));
    EXPECT_EQ(executor.statements, std::vector<std::string>{StatementOf(3)});
    EXPECT_EQ(console.Text(),
              "Fehlerhafter Satz 3 (Byte 66): 19 statt 33 Bytes; nicht uebernommen\n\n"
              "Fehlerhafter Satz 5 (Byte 118): 17 statt 33 Bytes; nicht uebernommen\n\n");
    // Six well-formed records are counted as sent; the two malformed ones are not.
    EXPECT_EQ(ledger.StatementsSent, 6);
    EXPECT_EQ(Indices(ledger), (std::vector<std::size_t>{2, 4}));
}

TEST_F(BatchLoopTest, AConnectionLostDuringTheCommitLeavesEveryRecordOfTheBlockInDoubt) {
    AddRecords(4);
    // LostDuringCommit: each record of the block gets its own error block as possibly imported,
    // followed by the outage messages; record 4 goes singly after the reconnect.
    executor.blockAnswers = {BlockOutcome::LostDuringCommit};
    Run(Batches(3));
    EXPECT_EQ(executor.calls, (std::vector<std::string>{"block 3", "reconnect", "execute"}));
    std::string expected;
    for (std::size_t i = 0; i < 3; ++i) {
        expected +=
            ErrorBlock(i, "Satz " + std::to_string(i + 1) + " (Byte " + std::to_string(33 * i) +
                              ") vielleicht doch uebernommen: die Verbindung brach ab, "
                              "als das COMMIT unterwegs war\n");
    }
    expected += "Verbindung zur Datenbank unterbrochen; neue Versuche bis zu 60 s\n\n";
    expected += "Verbindung zur Datenbank wiederhergestellt\n\n";
    EXPECT_EQ(console.Text(), expected);
    EXPECT_EQ(ledger.StatementsSent, 4);
    // Only record 4 is imported; the block's three records are listed with fate InDoubt.
    EXPECT_EQ(ledger.Imported(), 1U);
    EXPECT_EQ(ledger.NotImported,
              (std::vector<NotImportedRecord>{
                  {0, RecordFate::InDoubt}, {1, RecordFate::InDoubt}, {2, RecordFate::InDoubt}}));
}

TEST_F(BatchLoopTest, WithSkipExistingABlockWhoseCommitWasLostIsSentAgainOneAtATime) {
    AddRecords(4);
    executor.blockAnswers = {BlockOutcome::LostDuringCommit};
    // With SKIP_EXISTING the block's three records are sent again one at a time and nothing is
    // reported; the call log shows no reconnect before them.
    Run(Batches(3, true));
    EXPECT_EQ(executor.calls,
              (std::vector<std::string>{"block 3", "execute", "execute", "execute", "execute"}));
    EXPECT_EQ(console.Text(), "");
    // 3 statements in the block, 3 in the replay and 1 for record 4.
    EXPECT_EQ(ledger.StatementsSent, 7);  // the block's statements were sent, and maybe executed
    EXPECT_EQ(ledger.Imported(), 4U);
    EXPECT_TRUE(ledger.NotImported.empty());
}

TEST_F(BatchLoopTest, TooManyFailuresInTheReplayStopAtTheSameRecordAsOneAtATime) {
    AddRecords(6);
    executor.blockAnswers = {BlockOutcome::StatementFailed};
    executor.executeAnswers = {FailureKind::Rejected, FailureKind::Rejected};
    TransferPolicy policy = Batches(4);
    // The block of four fails; the replay's first two singles are rejected, and with MAX_FAILURES
    // 2 the run stops at index 2, as it would one at a time; the block's statements are not in
    // StatementsSent.
    policy.MaxFailures = 2;
    Run(policy);
    EXPECT_EQ(executor.calls, (std::vector<std::string>{"block 4", "execute", "execute"}));
    EXPECT_EQ(ledger.Stop, StopReason::TooManyFailures);
    EXPECT_EQ(ledger.NextRecord, 2U);
    EXPECT_EQ(ledger.StatementsSent, 2);
}

}  // namespace
}  // namespace zubk

namespace zubk {
namespace {

TEST_F(RecordLoopTest, TheRecordsInFlightAreNotedBeforeEveryCallAndClearedOnceTheirFateIsKnown) {
    AddRecords(3);
    // Pointing the executor at the loop's own ledger makes it copy InFlight at every call.
    executor.ledger = &ledger;
    executor.executeAnswers = {std::nullopt, FailureKind::Rejected};
    Run();
    ASSERT_EQ(executor.flights.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(executor.flights[i].First, i);
        EXPECT_EQ(executor.flights[i].Count, 1U);
        // NotSent at the moment of noting, because the executor writes the state through its out
        // parameter only after the note.
        EXPECT_EQ(executor.flights[i].State, InFlightState::NotSent);
    }
    // Count 0 after the run: the range is cleared once the fate of its records is known.
    EXPECT_EQ(ledger.InFlight.Count, 0U);
}

TEST_F(BatchLoopTest, ABlocksRecordsAreInFlightTogether) {
    AddRecords(5);
    executor.ledger = &ledger;
    Run(Batches(3));
    ASSERT_EQ(executor.flights.size(), 2U);
    EXPECT_EQ(executor.flights[0].First, 0U);
    EXPECT_EQ(executor.flights[0].Count, 3U);
    EXPECT_EQ(executor.flights[1].First, 3U);
    EXPECT_EQ(executor.flights[1].Count, 2U);
    EXPECT_EQ(ledger.InFlight.Count, 0U);
}

// A conflict with another session is no fault of the record's: it goes again after a pause, and
// when it keeps losing, it is given up for this run without counting towards MAX_FAILURES.
TEST_F(RecordLoopTest, AConflictIsSentAgainAndNeverCountsAsTheRecordsFault) {
    AddRecords(3);
    // Record 1 loses twice, waiting 50 ms then 100 ms, and goes in on the third try: five executes
    // in all, no console text, two retries counted.
    executor.executeAnswers = {FailureKind::Conflict, FailureKind::Conflict};
    Run();
    EXPECT_EQ(executor.calls, std::vector<std::string>(5, "execute"));
    EXPECT_EQ(console.Text(), "");
    EXPECT_EQ(clock.pauses, (std::vector<std::chrono::milliseconds>{50ms, 100ms}));
    EXPECT_EQ(ledger.Imported(), 3U);
    EXPECT_EQ(ledger.ConflictRetries, 2U);

    StartOver();
    AddRecords(3);
    executor.executeAnswers = std::deque<std::optional<FailureKind>>(6, FailureKind::Conflict);
    TransferPolicy policy;
    // MAX_FAILURES 1 would stop the run at the first counted failure; the record given up after
    // six conflicts does not stop it, and the other two are sent: 6 + 2 = 8 executes.
    policy.MaxFailures = 1;
    Run(policy);
    EXPECT_EQ(executor.calls, std::vector<std::string>(8, "execute"));
    EXPECT_EQ(console.Text(),
              ErrorBlock(0,
                         "Satz 1 (Byte 0) nicht uebernommen, fuer diesen Lauf aufgegeben (6-mal "
                         "wegen eines Sperrkonflikts mit einer anderen Sitzung zurueckgerollt); "
                         "ein spaeterer Lauf kann ihn wieder senden\n"));
    EXPECT_EQ(ledger.NotImported, (std::vector<NotImportedRecord>{{0, RecordFate::GivenUp}}));
    EXPECT_EQ(ledger.Stop, StopReason::None);
    EXPECT_EQ(ledger.Imported(), 2U);
}

TEST_F(BatchLoopTest, AConflictingBlockIsSentAgainAsABlockAndBlocksStayOn) {
    AddRecords(6);
    // Two conflicts and then a commit for the first block, one commit for the second: four block
    // calls.
    executor.blockAnswers = {BlockOutcome::Conflict, BlockOutcome::Conflict};
    Run(Batches(3));
    EXPECT_EQ(executor.calls,
              (std::vector<std::string>{"block 3", "block 3", "block 3", "block 3"}));
    EXPECT_EQ(ledger.ConflictRetries, 2U);
    EXPECT_EQ(ledger.Imported(), 6U);
    EXPECT_FALSE(ledger.BlocksOff);

    // One that keeps losing goes one at a time, and the next block goes as a block again.
    StartOver();
    AddRecords(6);
    // Six conflicts use up the first block's tries; its three records go singly and the next three
    // form a block again.
    executor.blockAnswers = std::deque<BlockOutcome>(6, BlockOutcome::Conflict);
    Run(Batches(3));
    std::vector<std::string> expected(6, "block 3");
    expected.insert(expected.end(), 3, "execute");
    expected.emplace_back("block 3");
    EXPECT_EQ(executor.calls, expected);
    EXPECT_EQ(ledger.Imported(), 6U);
    EXPECT_FALSE(ledger.BlocksOff);
    EXPECT_EQ(console.Text(), "");
}

// A block the server refuses as a whole: when its records then go through one at a time, the
// server refuses blocks, and the run says so once and goes one at a time; when they fail alone
// as well, the block was refused for what its statements do, and blocks go on.
TEST_F(BatchLoopTest, BlocksAreGivenUpOnlyWhenTheirRecordsGoThroughOneAtATime) {
    AddRecords(7);
    // A refused block whose three records all go in singly: blocks are off for the rest of the
    // run, and the database's message is kept in BlocksOff and printed once.
    executor.blockAnswers = {BlockOutcome::Refused};
    Run(Batches(3));
    std::vector<std::string> expected{"block 3"};
    expected.insert(expected.end(), 7, "execute");
    EXPECT_EQ(executor.calls, expected);
    EXPECT_EQ(ledger.BlocksOff, "SQLSTATE XX000 (1): nein");
    EXPECT_EQ(console.Text(),
              "BATCH_SIZE 3: die Datenbank nimmt keine Bloecke von Anweisungen an; der Rest des "
              "Laufs sendet eine Anweisung nach der anderen.\nMeldung der Datenbank: SQLSTATE "
              "XX000 (1): nein\n\n");

    StartOver();
    AddRecords(6);
    executor.blockAnswers = {BlockOutcome::Refused};
    // The three singles are rejected as well, so the refusal came from the statements; blocks stay
    // on and the last three records go as a block.
    executor.executeAnswers = {FailureKind::Rejected, FailureKind::Rejected, FailureKind::Rejected};
    Run(Batches(3));
    EXPECT_EQ(executor.calls,
              (std::vector<std::string>{"block 3", "execute", "execute", "execute", "block 3"}));
    EXPECT_FALSE(ledger.BlocksOff);
}

// After a request to stop nothing is sent again: the record whose answer was lost stays with
// those not attempted, which a later run sends again safely with SKIP_EXISTING.
TEST_F(RecordLoopTest, AfterAStopRequestNoRecordIsSentAgain) {
    for (const FailureKind lost :
         {FailureKind::TimedOut, FailureKind::ConnectionLost, FailureKind::Conflict}) {
        SCOPED_TRACE(static_cast<int>(lost));
        StartOver();
        AddRecords(3);
        executor.executeAnswers = {std::nullopt, lost};
        executor.stopAtExecute = &stop;
        // The stop is raised inside the second execute, which then fails with its answer lost;
        // even with SKIP_EXISTING the record is not sent again, is not listed as not imported and
        // counts among those not attempted.
        executor.stopAfterExecutes = 2;
        stop = false;
        Run(TransferPolicy{20s, 20, true});
        EXPECT_EQ(executor.calls, (std::vector<std::string>{"execute", "execute"}));
        EXPECT_EQ(ledger.Stop, StopReason::Interrupted);
        EXPECT_EQ(ledger.NextRecord, 1U);
        EXPECT_TRUE(ledger.NotImported.empty());
        EXPECT_NE(console.Text().find("Satz 2 (Byte 33) nicht versucht\n"), std::string::npos);
    }
    stop = false;
}

TEST_F(RecordLoopTest, ARowCountTheDriverDoesNotKnowIsNotReadAsNoRow) {
    AddRecords(3);
    // -1 makes the executor report no row count, giving one row, one zero and one unknown, while
    // all three records count as imported.
    executor.rowAnswers = {1, -1, 0};
    Run();
    EXPECT_EQ(ledger.Imported(), 3U);
    EXPECT_EQ(ledger.RowsInserted, 1);
    EXPECT_EQ(ledger.InsertedNothing, 1U);
    EXPECT_EQ(ledger.RowsUnknown, 1U);
}

// Another run for the same terminal holds its lock: waited for within the reconnect time, as a
// server that is away, and the run stops with a reason of its own.
TEST_F(RecordLoopTest, ATerminalThatStaysBusyStopsTheRunWithItsOwnReason) {
    AddRecords(2);
    executor.executeAnswers = {FailureKind::Busy};
    executor.reconnectAnswers = std::deque<std::optional<FailureKind>>(100, FailureKind::Busy);
    // Busy is one of the kinds Execute marks as unsent, so StatementsSent stays 0; every reconnect
    // is busy too, and after the 20 s reconnect time the run stops as TerminalBusy.
    Run(TransferPolicy{20s, 20, true});
    EXPECT_EQ(ledger.Stop, StopReason::TerminalBusy);
    EXPECT_EQ(ledger.StatementsSent, 0);
    // Streaming the console text makes a failed search show the whole output.
    EXPECT_NE(console.Text().find("Lauf abgebrochen: ein anderer Lauf fuer dasselbe Terminal "
                                  "importiert, 20 s lang gewartet; 2 Saetze nicht versucht\n"),
              std::string::npos)
        << console.Text();
}

}  // namespace
}  // namespace zubk
