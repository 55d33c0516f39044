// How a run ends, against the private MariaDB server: after every exit code the report is
// there and complete and agrees with what the run printed; the rows in the table, the records in
// the reject file and the report's figures account for every booking; and the stops that are
// the server's or the operator's (a refused login, a missing privilege, a signal, a reject file
// that cannot be written) end the run as the report says.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/accounting.h"
#include "support/expected_refusal.h"
#include "support/expected_texts.h"
#include "support/fixtures.h"
#include "support/import_test.h"
#include "support/process.h"
#include "support/table_hold.h"

namespace zubk {
namespace {

using testing::BackgroundProcess;
using testing::CountOccurrences;
using testing::CountsLine;
using testing::ImportTest;
using testing::kHangLimit;
using testing::NumberedRecord;
using testing::NumbersInRecords;
using testing::NumbersInTable;
using testing::OptionalSetting;
using testing::ParameterFile;
using testing::ProcessResult;
using testing::ReadWhole;
using testing::TableHold;
using testing::WaitWhileRunning;

// Records first..first+count-1; those with bad(i) have the reader number "XY", which the
// server refuses for the record's own value (1366).
std::string Bookings(int count, const std::function<bool(int)>& bad = nullptr, int first = 0) {
    std::string bytes;
    for (int i = first; i < first + count; ++i) {
        std::string record = NumberedRecord(i);
        if (bad && bad(i)) {
            record.replace(15, 2, "XY");
        }
        bytes += record;
    }
    return bytes;
}

// What a run's end must show.
struct ExpectedEnd {
    int exitCode;
    std::string_view stop;
    std::size_t records;
    std::size_t statements;
    std::size_t rejectRecords;
    std::string_view rejectFileOk;
};

// The statements that the summary line names, or -1 without one.
long long SummaryStatements(const std::string& output) {
    const auto at = output.rfind(" Saetze kopiert aus Datei ");
    if (at == std::string::npos) {
        return -1;
    }
    const auto lineStart = output.rfind('\n', at);
    return std::stoll(output.substr(lineStart == std::string::npos ? 0 : lineStart + 1));
}

// A wrapper that runs the tool as root without the capabilities that let root past permission
// bits, so that a folder of mode 0555 refuses it as it refuses an operator's job; the tests'
// files are root's, and root's owner bits still let it read them. Not needed for others.
std::vector<std::string> AsUserBoundByPermissions() {
    if (geteuid() != 0) {
        return {};
    }
    const std::string caps = "-dac_override,-dac_read_search,-fowner";
    return {"/usr/bin/setpriv", "--inh-caps=" + caps, "--bounding-set=" + caps, "--"};
}

// A wrapper under which no file the tool writes may grow past limit bytes: writes beyond fail
// (EFBIG) instead of ending the process with SIGXFSZ.
std::vector<std::string> WithFileSizeLimit(int limit) {
    return {"/bin/sh", "-c",
            "trap '' XFSZ; exec /usr/bin/prlimit --fsize=" + std::to_string(limit) + " -- \"$@\"",
            "sh"};
}

class RunEnd : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        WriteSettings();
    }

    void TearDown() override {
        for (const std::string& user : m_users) {
            m_db.Execute("DROP USER IF EXISTS '" + user + "'@'localhost'");
        }
        // A folder made read-only must not keep TempDir from removing it.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir.Path())) {
            if (entry.is_directory()) {
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add);
            }
        }
    }

    // The report is complete and agrees with the run: its exit code, the summary's statements,
    // the figures of the counts line, which add up; and the reject file holds reject_records
    // records when the report says it holds this run's.
    std::map<std::string, std::string> ExpectRunEnd(const ProcessResult& result,
                                                    const ExpectedEnd& expected) const {
        EXPECT_EQ(result.exitCode, expected.exitCode) << result.output;
        const auto report = Report();
        EXPECT_EQ(report.at("exit_code"), std::to_string(result.exitCode));
        EXPECT_EQ(report.at("stop_reason"), expected.stop);
        EXPECT_EQ(report.at("records"), std::to_string(expected.records));
        EXPECT_EQ(report.at("statements"), std::to_string(expected.statements));
        EXPECT_EQ(report.at("reject_records"), std::to_string(expected.rejectRecords));
        EXPECT_EQ(report.at("reject_file_ok"), expected.rejectFileOk);
        EXPECT_EQ(report.at("input_file"), InputPath());
        EXPECT_EQ(report.at("skip_existing"), "no");
        if (result.exitCode == 1 || result.exitCode == 5) {
            // Ended before the bookings file was looked at: neither summary nor counts.
            EXPECT_EQ(result.counts, "");
            EXPECT_EQ(SummaryStatements(result.output), -1);
            return report;
        }
        EXPECT_EQ(SummaryStatements(result.output), static_cast<long long>(expected.statements))
            << result.output;
        const CountsLine counts = testing::ParseCountsLine(result.counts);
        EXPECT_EQ(report.at("records"), std::to_string(counts.records));
        EXPECT_EQ(report.at("inserted"), std::to_string(counts.inserted));
        EXPECT_EQ(report.at("rows_inserted"), std::to_string(counts.rows));
        EXPECT_EQ(report.at("inserted_nothing"), std::to_string(counts.nothing));
        EXPECT_EQ(report.at("refused"), std::to_string(counts.refused));
        EXPECT_EQ(report.at("malformed"), std::to_string(counts.malformed));
        EXPECT_EQ(report.at("not_attempted"), std::to_string(counts.notAttempted));
        EXPECT_EQ(report.at("in_doubt"), std::to_string(counts.inDoubt));
        EXPECT_EQ(counts.refused + counts.malformed + counts.notAttempted + counts.inDoubt,
                  static_cast<long long>(expected.rejectRecords));
        EXPECT_EQ(report.at("reject_file"), RejectPath().string());
        if (expected.rejectFileOk == "yes") {
            EXPECT_EQ(Rejected().size(), expected.rejectRecords);
        }
        return report;
    }

    // A run on the input as AsUserBoundByPermissions makes it, left running beside the test.
    std::unique_ptr<BackgroundProcess> StartBoundByPermissions() const {
        std::vector<std::string> command = AsUserBoundByPermissions();
        command.push_back(ZUBK_BINARY);
        const std::vector<std::string> arguments = Arguments(InputPath());
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::filesystem::create_directories(m_dir.Path() / "run");
        return std::make_unique<BackgroundProcess>(
            command.front(), std::vector<std::string>(command.begin() + 1, command.end()),
            m_dir.Path().string(), m_db.ToolEnvironment(), m_dir.Path() / "run");
    }

    // A login of its own for the run, with every privilege on the schema unless told.
    std::string CreateUser(const std::string& name, std::string_view grant = "ALL PRIVILEGES") {
        m_users.push_back(name);
        m_db.Execute("DROP USER IF EXISTS '" + name + "'@'localhost'; CREATE USER '" + name +
                     "'@'localhost' IDENTIFIED BY 'pw-" + name + "'; GRANT " + std::string(grant) +
                     " ON qxsystem.* TO '" + name + "'@'localhost'");
        return ParameterFile(name, "pw-" + name, "zubk_oracle", "ORACLE");
    }

    long long GlobalStatus(const std::string& name) const {
        const auto row = m_db.Query("SHOW GLOBAL STATUS LIKE '" + name + "'").at(0);
        return std::stoll(row.substr(row.find('\t') + 1));
    }

    std::vector<std::string> m_users;
};

TEST_F(RunEnd, TheReportAfterEveryExitCodeThatNeedsNoWaiting) {
    struct Case {
        const char* name;
        std::function<ProcessResult()> run;
        ExpectedEnd expected;
        std::size_t rows;
    };
    const Case cases[] = {
        {"all imported",
         [this] { return Import(Bookings(10)); },
         {0, "none", 10, 10, 0, "yes"},
         10},
        {"no bookings file", [this] { return RunOn(InputPath()); }, {0, "none", 0, 0, 0, "yes"}, 0},
        {"no bookings file, but the reject file of an earlier run",
         [this] {
             m_dir.Write("in/bookings.txt.rejects.txt", Bookings(2));
             return RunOn(InputPath());
         },
         {0, "none", 0, 0, 0, "no"},
         0},
        {"an argument too many",
         [this] {
             m_dir.Write("in/bookings.txt", Bookings(3));
             std::vector<std::string> arguments = Arguments(InputPath());
             arguments.push_back("1");
             return RunWith(arguments);
         },
         {1, "arguments", 0, 0, 0, "no"},
         0},
        {"some refused",
         [this] { return Import(Bookings(5, [](int i) { return i == 1 || i == 3; })); },
         {2, "none", 5, 5, 2, "yes"},
         3},
        {"a NUL byte inside",
         [this] {
             std::string bytes = Bookings(3);
             bytes[40] = '\0';
             return Import(bytes);
         },
         {3, "input_unreadable", 0, 0, 0, "no"},
         0},
        {"no parameter file",
         [this] {
             std::filesystem::remove(m_dir.Path() / "in" / "VEXLO00P.TXT");
             return Import(Bookings(3));
         },
         {5, "settings", 0, 0, 0, "no"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_db.Execute("DELETE FROM qxs402zpk");
        std::filesystem::remove(InputPath());
        std::filesystem::remove(RejectPath());
        std::filesystem::remove(ReportPath());
        WriteSettings();
        const ProcessResult result = c.run();
        ExpectRunEnd(result, c.expected);
        EXPECT_EQ(RowCount(), c.rows);
        EXPECT_EQ(result.errorOutput, "");
    }
}

// The report says when the run started (local time with its offset), how long it took, which
// version wrote it, and the bookings file with its full path, the file read where the name
// given differs from it in letter case; the counts line ends with the time and the rate.
TEST_F(RunEnd, TheReportTellsWhenTheRunStartedHowLongItTookWhoWroteItAndWhichFile) {
    struct Case {
        const char* given;  // as the command line names the bookings file
        const char* read;   // the file there is, in in/
    };
    const Case cases[] = {
        {"in/bookings.txt", "bookings.txt"},
        {"in/BOOKINGS.TXT", "bookings.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        std::filesystem::remove(ReportPath());
        m_dir.Write("in/" + std::string(c.read), Bookings(10));
        const auto before = std::chrono::system_clock::now();
        const auto steadyBefore = std::chrono::steady_clock::now();
        const ProcessResult result =
            RunWith({"--report", ReportPath().string(), "S", "ZutCtrl", c.given});
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - steadyBefore).count();
        EXPECT_EQ(result.exitCode, 0) << result.output;
        const auto report = testing::ReadCompleteReport(ReportPath(), true);
        EXPECT_EQ(report.at("input_file"), c.given);
        EXPECT_EQ(report.at("input_path"), InputPath(c.read));
        const std::string shown = testing::kExpectedVersion;
        EXPECT_EQ("zubkimport " + report.at("version") + "\n", shown);
        // Started while the test waited for the run, in the machine's time zone.
        const auto minuteOf = [](std::chrono::system_clock::time_point moment) {
            const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
            std::tm local{};
            localtime_r(&seconds, &local);
            char text[40];
            std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M %z", &local);
            return std::string(text);
        };
        const std::string started = report.at("started");
        const std::string shownMinute =
            started.substr(0, 16) + " " + started.substr(19, 3) + started.substr(23, 2);
        EXPECT_TRUE(shownMinute == minuteOf(before) ||
                    shownMinute == minuteOf(std::chrono::system_clock::now()))
            << started;
        const double elapsed = std::stod(report.at("elapsed_s"));
        EXPECT_GT(elapsed, 0.0);
        EXPECT_LE(elapsed, wall);
        // The counts line gives the same time, in tenths of a second.
        int whole = -1;
        int tenths = -1;
        ASSERT_EQ(std::sscanf(result.duration.c_str(), "Dauer %d,%d s,", &whole, &tenths), 2)
            << result.duration;
        EXPECT_NEAR(whole + tenths / 10.0, elapsed, 0.1);
        std::filesystem::remove(m_dir.Path() / "in" / c.read);
    }
}

TEST_F(RunEnd, ASecondRunOnAFileInUseEndsWithExitCode3AndAReportOfItsOwn) {
    TableHold hold(m_db, m_dir.Path() / "hold");
    const auto first = StartImport(Bookings(20));
    ASSERT_TRUE(WaitWhileRunning(*first, [&hold] { return hold.ToolWaits(); }));

    const std::filesystem::path firstReport = ReportPath();
    std::vector<std::string> arguments = Arguments(InputPath());
    arguments[1] = (m_dir.Path() / "second.report").string();
    const ProcessResult second = RunWith(arguments);
    EXPECT_EQ(second.exitCode, 3) << second.output;
    const auto secondReport = testing::ReadCompleteReport(m_dir.Path() / "second.report");
    EXPECT_EQ(secondReport.at("exit_code"), "3");
    EXPECT_EQ(secondReport.at("stop_reason"), "input_unreadable");
    EXPECT_EQ(secondReport.at("records"), "0");
    EXPECT_EQ(secondReport.at("statements"), "0");
    EXPECT_EQ(secondReport.at("reject_records"), "0");
    testing::ParseCountsLine(second.counts);
    EXPECT_FALSE(std::filesystem::exists(firstReport)) << "the first run has not ended yet";

    hold.Release();
    const ProcessResult* result = first->WaitFor(kHangLimit);
    ASSERT_NE(result, nullptr) << "the first run hangs";
    ExpectRunEnd(*result, {0, "none", 20, 20, 0, "yes"});
    ExpectEveryRecordAccountedFor(20);
}

TEST_F(RunEnd, SigtermWhileAStatementWaitsEndsWithExitCode4AndTheRestRejected) {
    TableHold hold(m_db, m_dir.Path() / "hold");
    const auto run = StartImport(Bookings(50));
    ASSERT_TRUE(WaitWhileRunning(*run, [&hold] { return hold.ToolWaits(); }));
    run->Signal(SIGTERM);
    hold.Release();
    const ProcessResult* result = run->WaitFor(kHangLimit);
    ASSERT_NE(result, nullptr) << "the run did not stop";

    // The statement that waited goes through; the run stops before the next.
    ExpectRunEnd(*result, {4, "interrupted", 50, 1, 49, "yes"});
    EXPECT_EQ(RowCount(), 1U);
    EXPECT_NE(result->output.find("Lauf abgebrochen: unterbrochen; 49 Saetze nicht versucht\n"),
              std::string::npos)
        << result->output;
    ExpectEveryRecordAccountedFor(50);
}

// Records refused for their own values say nothing about the next record: however many there
// are in a row, the run goes on.
TEST_F(RunEnd, RecordsRefusedForTheirOwnValuesDoNotCountTowardsMaxFailures) {
    WriteSettings(kRejectFile, OptionalSetting(6, "MAX_FAILURES", "20"));
    const ProcessResult result = Import(Bookings(50, [](int i) { return i < 25; }));
    const auto report = ExpectRunEnd(result, {2, "none", 50, 50, 25, "yes"});
    EXPECT_EQ(report.at("refused"), "25");
    EXPECT_EQ(report.at("inserted"), "25");
    EXPECT_EQ(CountOccurrences(result.output, "(1366)"), 25U) << result.output;
    std::vector<int> first25(25);
    for (int i = 0; i < 25; ++i) {
        first25[static_cast<std::size_t>(i)] = i;
    }
    EXPECT_EQ(Rejected(), first25);
    EXPECT_EQ(RowCount(), 25U);
    ExpectEveryRecordAccountedFor(50);
}

// A missing privilege is not the record's fault: it hits the next record alike, and the run
// stops after MAX_FAILURES of them.
TEST_F(RunEnd, AMissingPrivilegeCountsTowardsMaxFailures) {
    m_dir.Write("in/VEXLO00P.TXT", CreateUser("zubk_noinsert", "SELECT") +
                                       OptionalSetting(5, "REJECT_FILE", kRejectFile) +
                                       OptionalSetting(6, "MAX_FAILURES", "5"));
    const ProcessResult result = Import(Bookings(30));
    const auto report = ExpectRunEnd(result, {4, "too_many_failures", 30, 5, 30, "yes"});
    EXPECT_EQ(report.at("refused"), "5");
    EXPECT_EQ(report.at("not_attempted"), "25");
    EXPECT_EQ(CountOccurrences(result.output, "(1142)"), 5U) << result.output;
    EXPECT_NE(result.output.find("Lauf abgebrochen: 5 Saetze in Folge fehlgeschlagen; 25 Saetze "
                                 "nicht versucht\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(RowCount(), 0U);
    ExpectEveryRecordAccountedFor(30);
}

// A locked account and an expired password are refused logins: one attempt, never again, so
// that the account is not locked for good by the attempts of a run.
TEST_F(RunEnd, ALockedAccountAndAnExpiredPasswordAreRefusedLoginsTriedOnce) {
    struct Case {
        const char* name;
        const char* user;
        const char* alter;
        const char* code;  // what the server answers
    };
    const Case cases[] = {
        {"account locked", "zubk_locked", "ACCOUNT LOCK", "(4151)"},
        {"password expired", "zubk_expired", "PASSWORD EXPIRE", "(1820)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_db.Execute("DELETE FROM qxs402zpk");
        std::filesystem::remove(ReportPath());
        m_dir.Write("in/VEXLO00P.TXT",
                    CreateUser(c.user) + OptionalSetting(5, "REJECT_FILE", kRejectFile));
        m_db.Execute("ALTER USER '" + std::string(c.user) + "'@'localhost' " + c.alter);
        // Every query of the test is a connection of its own: the one that reads the figure
        // after the run is not the tool's.
        const long long connectionsBefore = GlobalStatus("Connections");
        const ProcessResult result = Import(Bookings(20));
        const long long connections = GlobalStatus("Connections") - connectionsBefore - 1;

        EXPECT_EQ(connections, 1) << "one login attempt reaches the server";
        EXPECT_NE(result.output.find(c.code), std::string::npos) << result.output;
        const std::size_t statements = std::string_view(c.code) == "(1820)" ? 1 : 0;
        ExpectRunEnd(result, {4, "login_refused", 20, statements, 20, "yes"});
        EXPECT_NE(result.output.find("Lauf abgebrochen: Anmeldung abgewiesen; 20 Saetze nicht "
                                     "versucht\n"),
                  std::string::npos)
            << result.output;
        EXPECT_EQ(RowCount(), 0U);
        ExpectEveryRecordAccountedFor(20);
    }
}

// A terminal still writing the file when the run is stopped: both are told, in the output and
// in the report.
TEST_F(RunEnd, AFileThatGrewBeforeTheStopIsReportedAsChanged) {
    TableHold hold(m_db, m_dir.Path() / "hold");
    const std::string first = Bookings(100);
    const auto run = StartImport(first);
    ASSERT_TRUE(WaitWhileRunning(*run, [&hold] { return hold.ToolWaits(); }));
    {
        std::ofstream out(InputPath(), std::ios::binary | std::ios::app);
        out << Bookings(100, nullptr, 100);
    }
    run->Signal(SIGTERM);
    hold.Release();
    const ProcessResult* result = run->WaitFor(kHangLimit);
    ASSERT_NE(result, nullptr) << "the run did not stop";

    const auto report = ExpectRunEnd(*result, {4, "interrupted", 100, 1, 99, "yes"});
    EXPECT_EQ(report.at("input_changed"), "yes");
    EXPECT_NE(result->output.find("Die Datei " + InputPath() +
                                  " wurde waehrend des Laufs geaendert; was nach ihren ersten " +
                                  std::to_string(first.size()) +
                                  " Bytes hinzukam, ist nicht uebernommen\n"),
              std::string::npos)
        << result->output;
    ExpectEveryRecordAccountedFor(100);
}

// Two terminals' files in one folder share the parameter file, each with a reject file of its
// own; stopped together, neither run takes the other's records or file.
TEST_F(RunEnd, TwoFilesInOneFolderStoppedTogetherKeepTheirOwnRejectFiles) {
    TableHold hold(m_db, m_dir.Path() / "hold");
    m_dir.Write("in/a.txt", Bookings(40));
    m_dir.Write("in/b.txt", Bookings(40, nullptr, 1000));
    std::vector<std::unique_ptr<BackgroundProcess>> runs;
    for (const char* name : {"a", "b"}) {
        std::vector<std::string> arguments = Arguments(InputPath(std::string(name) + ".txt"));
        arguments[1] = (m_dir.Path() / (std::string(name) + ".report")).string();
        std::filesystem::create_directories(m_dir.Path() / name);
        runs.push_back(
            std::make_unique<BackgroundProcess>(ZUBK_BINARY, arguments, m_dir.Path().string(),
                                                m_db.ToolEnvironment(), m_dir.Path() / name));
    }
    ASSERT_TRUE(WaitWhileRunning(*runs[0], [&hold] { return hold.ToolWaits(2); }));
    for (const auto& run : runs) {
        run->Signal(SIGTERM);
    }
    hold.Release();
    for (const auto& run : runs) {
        ASSERT_NE(run->WaitFor(kHangLimit), nullptr) << "a run did not stop";
    }
    // The statements that waited went through before the runs ended.
    const std::vector<int> rows = NumbersInTable(m_db);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string name = i == 0 ? "a" : "b";
        SCOPED_TRACE(name);
        const ProcessResult* result = runs[i]->WaitFor(kHangLimit);
        EXPECT_EQ(result->exitCode, 4) << result->output;
        EXPECT_EQ(result->output.find("No such file or directory"), std::string::npos)
            << result->output;
        EXPECT_EQ(result->errorOutput, "");
        testing::ParseCountsLine(result->counts);
        const auto report = testing::ReadCompleteReport(m_dir.Path() / (name + ".report"));
        EXPECT_EQ(report.at("stop_reason"), "interrupted");
        EXPECT_EQ(report.at("reject_file_ok"), "yes");
        EXPECT_EQ(report.at("reject_file"), RejectPath(name + ".txt").string());
        // Each reject file holds its own file's records and no other's.
        const std::vector<int> rejected = Rejected(name + ".txt");
        EXPECT_EQ(report.at("reject_records"), std::to_string(rejected.size()));
        const int first = i == 0 ? 0 : 1000;
        std::vector<int> expected;
        for (int n = first; n < first + 40; ++n) {
            if (std::find(rows.begin(), rows.end(), n) == rows.end()) {
                expected.push_back(n);
            }
        }
        EXPECT_EQ(rejected, expected);
        EXPECT_EQ(std::stoul(report.at("statements")), 40 - rejected.size());
    }
    EXPECT_EQ(rows.size() + Rejected("a.txt").size() + Rejected("b.txt").size(), 80U);
}

// A reject file that cannot be written leaves no older one behind that could be taken for this
// run's, where the older one can go; the report says that the reject file does not hold this
// run's records.
TEST_F(RunEnd, ARejectFileThatCannotBeWrittenIsReportedAndAnOlderOneGoesWherePossible) {
    enum class Older { None, Goes, Stays };
    struct Case {
        const char* name;
        std::string rejectFile;
        std::function<void()> prepare;
        std::vector<std::string> wrapper;
        Older older;
    };
    const std::filesystem::path rejects = m_dir.Path() / "in" / "rejects";
    std::error_code ignoreMissing;
    const Case cases[] = {
        {"a write that fails part-way (file size limit)", std::string(kRejectFile), [] {},
         WithFileSizeLimit(4096), Older::Goes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_db.Execute("DELETE FROM qxs402zpk");
        std::filesystem::remove(ReportPath());
        std::filesystem::remove_all(rejects);
        WriteSettings(c.rejectFile);
        m_dir.Write("in/bookings.txt", Bookings(300, [](int i) { return i % 2 == 0; }));
        if (c.older != Older::None) {
            m_dir.Write(RejectPath().lexically_relative(m_dir.Path()).string(),
                        "a reject file of an earlier run");
        }
        c.prepare();
        const ProcessResult result = RunOn(InputPath(), c.wrapper);
        ExpectRunEnd(result, {2, "none", 300, 300, 150, "no"});
        EXPECT_NE(result.output.find("Fehler beim Schreiben der Rueckweisungsdatei " +
                                     RejectPath().string() + ": "),
                  std::string::npos)
            << result.output;
        EXPECT_EQ(std::filesystem::exists(RejectPath()), c.older == Older::Stays);
        // No half-written temporary file is left beside it.
        for (const auto& entry :
             std::filesystem::directory_iterator(RejectPath().parent_path(), ignoreMissing)) {
            EXPECT_EQ(
                entry.path().filename().string().rfind(RejectPath().filename().string() + "."),
                std::string::npos)
                << entry.path();
        }
        EXPECT_EQ(RowCount(), 150U);
        if (std::filesystem::is_directory(rejects)) {
            std::filesystem::permissions(rejects, std::filesystem::perms::owner_all);
        }
    }
}

// The reject file and the report hold badge numbers and times, as the bookings file does: they
// are no more readable than it, and no more than the run's umask allows; the report of a run
// that never read the bookings file too.
TEST_F(RunEnd, TheRejectFileAndTheReportAreNoMoreReadableThanTheBookingsFile) {
    struct Case {
        std::filesystem::perms input;
        const char* umask;
        std::filesystem::perms expected;
        int exitCode;
    };
    using std::filesystem::perms;
    const Case cases[] = {
        {perms(0600), "022", perms(0600), 2}, {perms(0640), "022", perms(0640), 2},
        {perms(0644), "022", perms(0644), 2}, {perms(0644), "077", perms(0600), 2},
        {perms(0600), "022", perms(0600), 1},  // an argument too many: the file is never read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.input)) + " umask " + c.umask);
        std::filesystem::remove(RejectPath());
        std::filesystem::remove(ReportPath());
        m_dir.Write("in/bookings.txt", Bookings(4, [](int i) { return i == 2; }));
        std::filesystem::permissions(InputPath(), c.input);
        std::vector<std::string> arguments = Arguments(InputPath());
        if (c.exitCode == 1) {
            arguments.push_back("1");
        }
        const ProcessResult result = RunWith(
            arguments, {"/bin/sh", "-c", std::string("umask ") + c.umask + "; exec \"$@\"", "sh"});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_EQ(std::filesystem::status(ReportPath()).permissions(), c.expected);
        if (c.exitCode == 2) {
            EXPECT_EQ(std::filesystem::status(RejectPath()).permissions(), c.expected);
        }
    }
}

// A folder that stops taking files while the run goes on: the run has begun, so it ends with
// the records reported and the reject file's error, and the older reject file stays.
TEST_F(RunEnd, ARejectFolderMadeReadOnlyDuringTheRunIsReportedAtItsEnd) {
    WriteSettings("rejects/*.rej");
    m_dir.Write("in/rejects/bookings.txt.rej", "a reject file of an earlier run");
    m_dir.Write("in/bookings.txt", Bookings(20, [](int i) { return i % 2 == 0; }));
    TableHold hold(m_db, m_dir.Path() / "hold");
    const auto run = StartBoundByPermissions();
    ASSERT_TRUE(WaitWhileRunning(*run, [&hold] { return hold.ToolWaits(); }));
    std::filesystem::permissions(m_dir.Path() / "in" / "rejects", std::filesystem::perms(0555));
    hold.Release();
    const ProcessResult* result = run->WaitFor(kHangLimit);
    ASSERT_NE(result, nullptr) << "the run hangs";
    ExpectRunEnd(*result, {2, "none", 20, 20, 10, "no"});
    EXPECT_NE(result->output.find("Fehler beim Schreiben der Rueckweisungsdatei " +
                                  RejectPath().string() + ": Keine Berechtigung"),
              std::string::npos)
        << result->output;
    EXPECT_EQ(ReadWhole(RejectPath()), "a reject file of an earlier run");
    EXPECT_EQ(RowCount(), 10U);
}

// A reject file's folder that is missing or refuses a new file is found before anything is
// imported: the run is refused as a setting that cannot work, naming the folder, and an older
// reject file stays as it is.
TEST_F(RunEnd, ARejectFolderThatCannotTakeTheRejectFileRefusesTheRunBeforeAnyStatement) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::vector<std::string> wrapper;
        std::string problem;
    };
    const std::filesystem::path rejects = m_dir.Path() / "in" / "rejects";
    const Case cases[] = {
        {"a folder that is not there", [] {}, {}, "fehlt; bitte anlegen"},
        {"a file where the folder should be",
         [this] { m_dir.Write("in/rejects", "not a folder"); },
         {},
         "fehlt; bitte anlegen"},
        {"a folder the run may not write to",
         [this, &rejects] {
             m_dir.Write("in/rejects/bookings.txt.rej", "a reject file of an earlier run");
             std::filesystem::permissions(rejects, std::filesystem::perms(0555));
         },
         AsUserBoundByPermissions(),
         "nicht beschreibbar (Keine Berechtigung (Permission denied)); bitte Schreibrecht geben"},
    };
    const std::string parameterFile = (m_dir.Path() / "in" / "VEXLO00P.TXT").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(ReportPath());
        std::filesystem::remove_all(rejects);
        WriteSettings("rejects/*.rej");
        m_dir.Write("in/bookings.txt", Bookings(10));
        c.prepare();
        const long long insertsBefore = GlobalStatus("Com_insert_select");
        const ProcessResult result = RunOn(InputPath(), c.wrapper);
        ExpectRunEnd(result, {5, "settings", 0, 0, 0, "no"});
        EXPECT_EQ(result.output, testing::ExpectedRefusal("Ordner der Rueckweisungsdatei " +
                                                          RejectPath().string() + " " + c.problem +
                                                          " oder REJECT_FILE in " + parameterFile +
                                                          " aendern; nichts uebernommen\n\n"));
        EXPECT_EQ(GlobalStatus("Com_insert_select"), insertsBefore) << "a statement was sent";
        EXPECT_EQ(RowCount(), 0U);
        if (std::filesystem::is_directory(rejects)) {
            EXPECT_EQ(ReadWhole(RejectPath()), "a reject file of an earlier run");
            std::filesystem::permissions(rejects, std::filesystem::perms::owner_all);
        }
    }
}

// With every record imported, a reject file that is not there needs no removing, even where
// the run could not remove it: the input folder became read-only to the run while it went on
// (made so before the run, it refuses the run).
TEST_F(RunEnd, AReadOnlyInputFolderWithEverythingImportedEndsWithExitCode0) {
    m_dir.Write("in/bookings.txt", Bookings(10));
    TableHold hold(m_db, m_dir.Path() / "hold");
    const auto run = StartBoundByPermissions();
    ASSERT_TRUE(WaitWhileRunning(*run, [&hold] { return hold.ToolWaits(); }));
    std::filesystem::permissions(m_dir.Path() / "in", std::filesystem::perms(0555));
    hold.Release();
    const ProcessResult* result = run->WaitFor(kHangLimit);
    ASSERT_NE(result, nullptr) << "the run hangs";
    ExpectRunEnd(*result, {0, "none", 10, 10, 0, "yes"});
    EXPECT_EQ(RowCount(), 10U);
}

}  // namespace
}  // namespace zubk
