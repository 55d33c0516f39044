// Exactly once across runs: with SKIP_EXISTING a bookings file can be imported again any number
// of times, also after a run in which the server went away, and every booking is in the table
// exactly once. The built program against a private MariaDB server of its own, which the test
// kills in the middle of a run; for the Oracle and the MySQL statement forms.
#include <gtest/gtest.h>

#include <chrono>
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

using testing::BookingRecordText;
using testing::NumberedRecord;
using testing::OptionalSetting;
using testing::ParseCountsLine;
using testing::ProcessResult;
using testing::ServerControl;

constexpr auto kHangLimit = std::chrono::seconds(120);

// The bookings of records first..first+count-1, and two whose badge is all blanks (a badge
// that Oracle would store as NULL), told apart by their time.
std::string Bookings(int first, int count) {
    std::string bookings;
    for (int i = first; i < first + count; ++i) {
        bookings += NumberedRecord(i);
    }
    const std::string minute = std::to_string(first % 60 + 10);
    bookings += BookingRecordText("010126", "08" + minute + "00", "001", "02", "121", "");
    bookings += BookingRecordText("010126", "08" + minute + "01", "001", "02", "121", "");
    return bookings;
}

struct Form {
    const char* dataSource;
    const char* dbSystem;
    // Enough that the run is still going when the server dies. The test server's stand-in for
    // Oracle's to_date is a stored function, so the Oracle form's check cannot use the index
    // there and reads the table: fewer records keep that run short.
    int firstFileRecords;
    int secondFileRecords;
};

class ExactlyOnce : public testing::ImportTest, public ::testing::WithParamInterface<Form> {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        m_dataSource = GetParam().dataSource;
        m_dbSystem = GetParam().dbSystem;
        WriteSettings("*.rej", OptionalSetting(6, "RECONNECT_TIME", "60") +
                                   OptionalSetting(7, "SKIP_EXISTING", "YES"));
    }

    void TearDown() override {
        if (m_down) {
            m_server.Start();
        }
    }

    long long Rows() const { return static_cast<long long>(RowCount()); }

    // Identities held by more than one row.
    long long Doubled() const {
        return std::stoll(
            m_db.Query("SELECT COUNT(*) FROM (SELECT 1 FROM qxs402zpk GROUP BY "
                       "ZpkTrm, ZpkLes, ZpkDtm, ZpkUhr, ZpkAsw, ZpkLfd "
                       "HAVING COUNT(*) > 1) AS doubled")[0]);
    }

    ServerControl m_server{m_db};
    bool m_down = false;
};

INSTANTIATE_TEST_SUITE_P(Forms, ExactlyOnce,
                         ::testing::Values(Form{"zubk_oracle", "ORACLE", 100, 600},
                                           Form{"zubk_mysql", "MySQL", 300, 20000}),
                         [](const auto& form) { return std::string(form.param.dbSystem); });

TEST_P(ExactlyOnce, ImportingAgainAfterAServerKilledMidRunLeavesEveryBookingOnce) {
    const int kFirst = GetParam().firstFileRecords;
    const int kSecond = GetParam().secondFileRecords;
    const long long total = kFirst + 2 + kSecond + 2;

    const ProcessResult first = Import(Bookings(0, kFirst), "a.txt");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_EQ(Rows(), kFirst + 2);

    // The server dies while b.txt goes in and comes back: the statement whose answer was lost
    // is sent again, and nothing is in doubt.
    const auto run = StartImport(Bookings(100000, kSecond), "b.txt");
    const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
    while (Rows() < kFirst + 2 + kSecond / 10) {
        ASSERT_TRUE(run->Running()) << "the run ended before the fault";
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no row arrives";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_down = true;
    m_server.Kill();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    m_server.Start();
    m_down = false;
    const ProcessResult* killed = run->WaitFor(kHangLimit);
    ASSERT_NE(killed, nullptr) << "the run hangs";
    EXPECT_EQ(killed->exitCode, 0) << killed->output;
    EXPECT_EQ(killed->output.find("vielleicht"), std::string::npos) << killed->output;
    EXPECT_NE(killed->output.find(" wird erneut gesendet; "), std::string::npos) << killed->output;
    EXPECT_EQ(ParseCountsLine(killed->counts).inDoubt, 0);
    EXPECT_EQ(Rows(), total);
    EXPECT_EQ(Doubled(), 0);

    // Both files again, twice, whole: nothing new goes in.
    for (int round = 0; round < 2; ++round) {
        for (const std::string name : {"a.txt", "b.txt"}) {
            const ProcessResult again = RunOn(InputPath(name));
            EXPECT_EQ(again.exitCode, 0) << name << ": " << again.output;
            const testing::CountsLine counts = ParseCountsLine(again.counts);
            EXPECT_EQ(counts.inserted, 0) << name;
            EXPECT_EQ(counts.nothing, counts.records) << name;
        }
    }
    EXPECT_EQ(Rows(), total);
    EXPECT_EQ(Doubled(), 0);
    EXPECT_EQ(std::stoll(m_db.Query("SELECT COUNT(*) FROM qxs402zpk WHERE ZpkAsw IS NULL OR "
                                    "ZpkAsw = ''")[0]),
              4);
}

}  // namespace
}  // namespace zubk
