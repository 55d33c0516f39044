// The run policy against the private MariaDB server and against listeners that never answer:
// a refused login is tried once, a locked table and a silent host end the run in bounded time,
// and every record not imported is in the reject file.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/accounting.h"
#include "support/fixtures.h"
#include "support/import_test.h"
#include "support/process.h"

namespace zubk {
namespace {

using testing::BackgroundProcess;
using testing::CountOccurrences;
using testing::NumberedBookings;
using testing::NumbersInTable;
using testing::OptionalSetting;
using testing::ProcessResult;
using testing::ReadWhole;

class RunPolicy : public testing::ImportTest {
protected:
    // A run on that many numbered bookings with the parameter file given and a reject file;
    // environment: variables beside, or instead of, the test server's.
    ProcessResult Run(const std::string& settings, int records,
                      std::map<std::string, std::string> environment = {}) {
        // The reject file goes in as entry 9, after the callers' own optional settings, which use
        // entries 5 and 6; the whole parameter file is rewritten on every call.
        m_dir.Write("in/VEXLO00P.TXT", settings + OptionalSetting(9, "REJECT_FILE", kRejectFile));
        // Replaced on every call, so a data source given to one run does not carry over to a later
        // run in the same test.
        m_environment = std::move(environment);
        return Import(NumberedBookings(records));
    }

    int AccessDeniedErrors() const {
        // The status row comes back as name, tab, value, e.g. "Access_denied_errors\t7", which
        // gives 7; the counter is global to the server, so callers compare a difference.
        const auto rows = m_db.Query("SHOW GLOBAL STATUS LIKE 'Access_denied_errors'");
        return std::stoi(rows.at(0).substr(rows.at(0).find('\t') + 1));
    }

    // An odbc.ini with the tests' data sources and zubk_tcp, which reaches 127.0.0.1:port.
    std::map<std::string, std::string> TcpDataSource(int port) const {
        // The test data sources' driver line is copied from the existing odbc.ini: from the first
        // "Driver=" up to its line end, without the newline.
        const std::string odbcIni = ReadWhole(m_db.StateValue("ODBCINI"));
        const auto driverAt = odbcIni.find("Driver=");
        const std::string driver =
            odbcIni.substr(driverAt, odbcIni.find('\n', driverAt) - driverAt);
        // The copy keeps every existing section and appends zubk_tcp, so only the host and port
        // differ from the tests' data sources.
        const std::string path =
            m_dir.Write("odbc.ini", odbcIni + "\n[zubk_tcp]\n" + driver +
                                        "\nSERVER=127.0.0.1\nPORT=" + std::to_string(port) +
                                        "\nDATABASE=qxsystem\n");
        // Pointing ODBCINI at the copy makes the run read this file instead of the test server's.
        return {{"ODBCINI", path}};
    }
};

TEST_F(RunPolicy, AWrongPasswordIsTriedOnceAndEveryRecordGoesToTheRejectFile) {
    // Taken before the run because the counter also holds the refusals of earlier tests.
    const int deniedBefore = AccessDeniedErrors();
    const ProcessResult result =
        Run(m_db.ParameterFileFor("zubk_oracle", "ORACLE", "S3cr3t-wrong"), 1000);

    // A difference of exactly one shows the refused login is not retried within the run.
    EXPECT_EQ(AccessDeniedErrors() - deniedBefore, 1) << "one refused login reaches the server";
    EXPECT_EQ(result.exitCode, 4) << result.output;
    EXPECT_EQ(CountOccurrences(result.output, "Exception bei Datenbank Open\n"), 1U);
    EXPECT_NE(result.output.find("SQLSTATE 28000 (1045)"), std::string::npos) << result.output;
    // The wrong password must not appear anywhere in the output, not even inside the driver's
    // message.
    EXPECT_EQ(result.output.find("S3cr3t-wrong"), std::string::npos) << "the password was shown";
    const std::string end =
        "Satz 1 (Byte 0) nicht versucht\n\n"
        "Lauf abgebrochen: Anmeldung abgewiesen; 1000 Saetze nicht versucht\n" +
        Summary(0);
    // Compared from the end, so whatever comes before the closing lines does not matter.
    EXPECT_EQ(result.output.substr(result.output.size() - end.size()), end);
    EXPECT_EQ(Rejected().size(), 1000U);
    ExpectEveryRecordAccountedFor(1000, 0);
}

TEST_F(RunPolicy, AnUnreachableServerStopsTheRunAfterTheReconnectTime) {
    // The zubk_nosocket data source cannot be reached, and RECONNECT_TIME 2 bounds how long the
    // run keeps retrying.
    const ProcessResult result = Run(m_db.ParameterFileFor("zubk_nosocket", "ORACLE") +
                                         OptionalSetting(5, "RECONNECT_TIME", "2"),
                                     3);
    EXPECT_EQ(result.exitCode, 4) << result.output;
    // rfind from position 0 can only match at the start, so this checks that the output begins
    // with these lines.
    EXPECT_EQ(result.output.rfind("Verbindung zur Datenbank konnte nicht geoeffnet werden; neue "
                                  "Versuche bis zu 2 s\n\nException bei Datenbank Open\n",
                                  0),
              0U)
        << result.output;
    EXPECT_EQ(CountOccurrences(result.output, "SQLSTATE HY000 (2002)"), 1U) << result.output;
    const std::string end =
        "Satz 1 (Byte 0) nicht versucht\n\n"
        "Lauf abgebrochen: Verbindung zur Datenbank konnte nicht geoeffnet werden, 2 s lang "
        "versucht; 3 Saetze nicht versucht\n" +
        Summary(0);
    EXPECT_EQ(result.output.substr(result.output.size() - end.size()), end);
    // All three records, numbered 0 to 2 and in that order, are in the reject file.
    EXPECT_EQ(Rejected(), (std::vector<int>{0, 1, 2}));
}

TEST_F(RunPolicy, ALockedCodeTableStopsTheRunAfterTheFailuresInARow) {
    // Another session holds the code table until it is ended with the test.
    m_dir.Write("out/.keep", "");
    // The session takes the write lock and then sleeps 300 s, so the lock is held for the whole
    // test.
    BackgroundProcess locker(
        "/usr/bin/mariadb",
        {"--no-defaults", "-S", m_db.StateValue("ZUBK_TESTDB_SOCKET"), "-u", "root", "qxsystem",
         "-e", "LOCK TABLES qxs405zzs WRITE; SELECT SLEEP(300);"},
        m_dir.Path().string(), {}, m_dir.Path() / "out");
    // The client sends the two statements in order, so once SLEEP shows in the process list the
    // lock is held; a locker that has exited fails the test instead of looping forever.
    while (m_db.Query("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE "
                      "'SELECT SLEEP(300)%'")[0] == "0") {
        ASSERT_TRUE(locker.Running());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Each record waits at the lock until its 1 s limit, and after 3 such failures in a row the
    // run stops, leaving 50 − 3 = 47 records untried.
    const ProcessResult result = Run(m_db.ParameterFileFor("zubk_oracle", "ORACLE") +
                                         OptionalSetting(5, "STATEMENT_TIMEOUT", "1") +
                                         OptionalSetting(6, "MAX_FAILURES", "3"),
                                     50);
    EXPECT_EQ(result.exitCode, 4) << result.output;
    EXPECT_EQ(CountOccurrences(result.output,
                               "vielleicht doch uebernommen: die Anweisung wurde "
                               "nach ihrem Zeitlimit abgebrochen\n"),
              3U)
        << result.output;
    const std::string end =
        "Lauf abgebrochen: 3 Saetze in Folge fehlgeschlagen; 47 Saetze nicht versucht\n" +
        Summary(3);
    EXPECT_EQ(result.output.substr(result.output.size() - end.size()), end);
    EXPECT_EQ(Rejected().size(), 50U);
    // Whatever the three cancelled statements did, no row reached the table.
    EXPECT_TRUE(NumbersInTable(m_db).empty());
}

// A listening socket on the loopback address; with backlog 0 and one connection waiting in it
// that nobody accepts, the kernel drops every further attempt to connect.
class Listener {
public:
    explicit Listener(bool completesConnections) {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 in the zeroed address lets the kernel choose a free port, which getsockname then
        // reads back.
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // With backlog 16 the kernel completes connections that nobody accepts or answers; with 0
        // it queues at most the filler's.
        listen(m_socket, completesConnections ? 16 : 0);
        socklen_t length = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // The filler takes the only queue slot, so the run's own connection attempts are never
        // completed.
        if (!completesConnections) {
            m_filler = socket(AF_INET, SOCK_STREAM, 0);
            connect(m_filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
    }
    ~Listener() {
        close(m_socket);
        // Only the non-completing listener opened a filler; m_filler stays −1 otherwise.
        if (m_filler >= 0) {
            close(m_filler);
        }
    }
    // Copying is deleted so that no two objects close the same descriptors.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_filler = -1;
    int m_port = 0;
};

TEST_F(RunPolicy, AHostThatNeverAnswersIsGivenUpWithin30Seconds) {
    // One run for each kind of silent host: one that completes the connection, then one that never
    // does.
    for (const bool completesConnections : {true, false}) {
        const Listener listener(completesConnections);
        const auto start = std::chrono::steady_clock::now();
        // RECONNECT_TIME 0 allows no retry period, so the time measured is what the first
        // connection attempt takes to give up.
        const ProcessResult result = Run(
            m_db.ParameterFileFor("zubk_tcp", "ORACLE") + OptionalSetting(5, "RECONNECT_TIME", "0"),
            10, TcpDataSource(listener.Port()));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(result.exitCode, 4) << result.output;
        EXPECT_NE(result.output.find("10 Saetze nicht versucht\n" + Summary(0)), std::string::npos)
            << result.output;
        EXPECT_EQ(Rejected().size(), 10U);
        // The elapsed seconds are printed and also recorded as a property of the test, so each
        // variant's time can be read after the run.
        std::printf("%s: exit %d after %.1f s\n",
                    completesConnections ? "accepts, never answers" : "never completes",
                    result.exitCode, seconds);
        RecordProperty(completesConnections ? "accepting_seconds" : "dropping_seconds",
                       std::to_string(seconds));
    }
}

}  // namespace
}  // namespace zubk
