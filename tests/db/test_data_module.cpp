/*
 * Checks the data module's pieces without a working server. It covers Tdm1's stored connection
 * settings, how TStringList builds its text and looks up names, and how EDatabaseError joins
 * diagnostic records into its message. It also checks that TDatabase will not run a statement
 * unless a watchdog watches the connection. The last test drives an open that must fail, twice,
 * through a real watchdog.
 */
#include "db/data_module.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

#include "db/database_error.h"
#include "db/watchdog.h"
#include "db/watchdog_clock.h"

namespace zubk {
namespace {

// Building Tdm1 must not connect, and the parameters are compared in their stored order, index by
// index.
TEST(Tdm1, HoldsTheStoredSettingsAndDoesNotConnect) {
    Tdm1 dm1;
    EXPECT_EQ(dm1.KESTRAVON.AliasName, "KESTRAVON");
    EXPECT_FALSE(dm1.KESTRAVON.Connected());
    const std::vector<std::string> params = {
        "DATABASE NAME=",
        "USER NAME=",
        "ODBC DSN=kestravon",
        "OPEN MODE=READ/WRITE",
        "SCHEMA CACHE SIZE=8",
        "SQLQRYMODE=",
        "LANGDRIVER=",
        "SQLPASSTHRU MODE=SHARED AUTOCOMMIT",
        "SCHEMA CACHE TIME=-1",
        "MAX ROWS=-1",
        "BATCH COUNT=200",
        "ENABLE SCHEMA CACHE=FALSE",
        "SCHEMA CACHE DIR=",
        "ENABLE BCD=FALSE",
        "ROWSET SIZE=20",
        "BLOBS TO CACHE=64",
        "PASSWORD=",
    };
    // This is an ASSERT rather than an EXPECT, so the index loop below never reads past the end of
    // either list when the counts differ.
    ASSERT_EQ(dm1.KESTRAVON.Params.Count(), params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        EXPECT_EQ(dm1.KESTRAVON.Params[i], params[i]);
    }
    EXPECT_EQ(dm1.Qry1.SQL.Count(), 0U);
}

TEST(TStringList, TextEndsEveryLineWithALineEnd) {
    TStringList list;
    list.Add("INSERT 1");
    // Every line, the last included, gets a trailing newline, so one line of text ends in "\n",
    // and an emptied list yields "".
    EXPECT_EQ(list.Text(), "INSERT 1\n");
    list.Clear();
    EXPECT_EQ(list.Text(), "");
}

TEST(TStringList, ValueFindsTheFirstLineOfTheName) {
    // "USER NAMES=x" must not answer "USER NAME", so the whole name before the '=' has to match.
    // "a=b" shows that only the first '=' splits a line. A name with no line gives "".
    const TStringList list = {"USER NAME=zubk", "PASSWORD=a=b", "USER NAMES=x"};
    EXPECT_EQ(list.Value("USER NAME"), "zubk");
    EXPECT_EQ(list.Value("PASSWORD"), "a=b");
    EXPECT_EQ(list.Value("ODBC DSN"), "");
}

TEST(EDatabaseError, JoinsEveryDiagnosticRecord) {
    const EDatabaseError error(FailureKind::Unreachable, "Verbindung fehlgeschlagen",
                               {{"08001", 2002, "cannot connect"}, {"01000", 0, "second record"}});
    // The message comes first, then one line per record in its given order as "SQLSTATE state
    // (native): text", with no newline after the last record.
    EXPECT_EQ(std::string(error.what()),
              "Verbindung fehlgeschlagen\n"
              "SQLSTATE 08001 (2002): cannot connect\n"
              "SQLSTATE 01000 (0): second record");
    EXPECT_EQ(error.Records().size(), 2U);
}

TEST(TDatabase, NoCallReachesTheServerWithoutAWatchdog) {
    Tdm1 dm1;
    dm1.Qry1.SQL.Add("SELECT 1");
    // With no TDatabase::Watch in place, ExecSQL throws std::logic_error before any connect, so
    // Connected stays false.
    EXPECT_THROW(dm1.Qry1.ExecSQL(), std::logic_error);
    EXPECT_FALSE(dm1.KESTRAVON.Connected());
}

TEST(TDatabase, AFailedOpenLeavesTheConnectionClosedForTheNextTry) {
    SteadyWatchdogClock clock;
    const std::atomic<unsigned> stopRequests{0};
    // The last resort aborts the whole test process, so an open that hangs past the limit ends the
    // run instead of passing.
    Watchdog watchdog(clock, stopRequests, std::chrono::milliseconds(100),
                      [](std::chrono::seconds, WatchedCall) { std::abort(); });
    Tdm1 dm1;
    // The Watch lives for the whole test, which is what lets ExecSQL reach the driver at all.
    const TDatabase::Watch watch(dm1.KESTRAVON, watchdog);
    dm1.KESTRAVON.AliasName = "zubk_no_such_data_source";
    dm1.Qry1.SQL.Add("SELECT 1");
    // A second attempt shows that the first failed open left nothing half open: it fails the same
    // way, with the alias in the message and at least one record.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            dm1.Qry1.ExecSQL();
            FAIL() << "connected to a data source that does not exist";
        } catch (const EDatabaseError& error) {
            EXPECT_NE(std::string(error.what()).find("zubk_no_such_data_source"), std::string::npos)
                << error.what();
            EXPECT_FALSE(error.Records().empty());
        }
        EXPECT_FALSE(dm1.KESTRAVON.Connected());
    }
}

}  // namespace
}  // namespace zubk
