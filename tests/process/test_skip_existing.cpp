// SKIP_EXISTING's statements against the private MariaDB server, through the real ODBC driver
// manager and driver, in the Oracle form (data source zubk_oracle, MariaDB in Oracle mode) and
// the MySQL form (zubk_mysql): importing the same bookings again inserts none of them twice,
// and a record fails or succeeds exactly as it does without the check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "db/database_error.h"
#include "db/odbc_connection.h"
#include "support/fixtures.h"
#include "support/statement_text.h"
#include "support/test_database.h"
#include "transfer/statement_builder.h"

namespace zubk {
namespace {

using testing::BookingRecordText;
using testing::TestDatabase;

struct Form {
    const char* dataSource;
    const char* dbSystem;
};

// What one statement did: nothing failed, or the first diagnostic record's SQLSTATE and native
// error code.
struct Outcome {
    std::optional<std::string> failure;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    return out << (outcome.failure ? *outcome.failure : "success");
}

// Not on ImportTest: the statements go through a connection of the test's own, not a run.
class SkipExisting : public ::testing::TestWithParam<Form> {
protected:
    void SetUp() override {
        m_db.ResetTables();
        // The driver manager reads the data sources from the file that ODBCINI names.
        ::setenv("ODBCINI", m_db.StateValue("ODBCINI").c_str(), 1);
        m_connection.emplace(OdbcLogin{GetParam().dataSource, m_db.User(), m_db.Password()},
                             OdbcTimeouts{});
        if (std::string_view(GetParam().dbSystem) == "MySQL") {
            // As the tool's run does for this form.
            m_connection->Execute(
                "SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_BACKSLASH_ESCAPES')");
        }
    }

    Outcome Execute(const std::string& statement) {
        try {
            m_connection->Execute(statement);
            return {};
        } catch (const EDatabaseError& error) {
            if (error.Records().empty()) {
                return {"no diagnostic record"};
            }
            return {error.Records().front().SqlState + " (" +
                    std::to_string(error.Records().front().NativeError) + ")"};
        }
    }

    // Imports the records, each with the check, as a run with SKIP_EXISTING YES does.
    std::vector<Outcome> Import(const std::vector<std::string>& records,
                                std::string_view terminal = "ZutCtrl", bool skipExisting = true) {
        std::vector<Outcome> outcomes;
        for (const std::string& record : records) {
            outcomes.push_back(
                Execute(BuildInsertStatement(record, terminal, GetParam().dbSystem, skipExisting)));
        }
        return outcomes;
    }

    std::vector<std::string> Rows() const {
        return m_db.Query(
            "SELECT ZpkTrm, ZpkLes, ZpkDtm, ZpkUhr, ZpkAsw, ZpkZus, ZpkLfd FROM qxs402zpk "
            "ORDER BY ZpkLfd, ZpkTrm, ZpkLes, ZpkDtm, ZpkUhr, ZpkAsw");
    }

    TestDatabase m_db;
    std::optional<OdbcConnection> m_connection;
};

INSTANTIATE_TEST_SUITE_P(Forms, SkipExisting,
                         ::testing::Values(Form{"zubk_oracle", "ORACLE"},
                                           Form{"zubk_mysql", "MySQL"}),
                         [](const ::testing::TestParamInfo<Form>& form) {
                             return std::string(form.param.dbSystem) == "ORACLE" ? "Oracle"
                                                                                 : "MySql";
                         });

TEST_P(SkipExisting, ImportingTheSameBookingsAgainInsertsEachOnce) {
    const std::vector<std::string> records = {
        std::string("31120523595900701120000004711   1"),
        BookingRecordText("010106", "000000", "002", "02", "771", "ABC"),
        // A badge of blanks, which Oracle would store as NULL, and apostrophes.
        BookingRecordText("150607", "120102", "0'3", "03", "121", ""),
        BookingRecordText("150607", "120103", "004", "04", "121", "O'Brien"),
    };
    ASSERT_EQ(Import(records, "Zut'Ctrl"), std::vector<Outcome>(records.size()));
    const std::vector<std::string> once = Rows();
    ASSERT_EQ(once.size(), records.size());
    for (int run = 2; run <= 3; ++run) {
        EXPECT_EQ(Import(records, "Zut'Ctrl"), std::vector<Outcome>(records.size())) << run;
        EXPECT_EQ(Rows(), once) << "run " << run;
    }
    // Twice in one file: the second is found as well.
    EXPECT_EQ(Import({records[2], records[2]}, "Zut'Ctrl"), std::vector<Outcome>(2));
    EXPECT_EQ(Rows(), once);
}

TEST_P(SkipExisting, BookingsThatDifferInOneIdentityColumnAreAllInserted) {
    const std::string base = BookingRecordText("311205", "235959", "007", "01", "121", "4711");
    ASSERT_EQ(Import({base}), std::vector<Outcome>(1));
    struct Case {
        const char* differs;
        std::string record;
        std::string terminal;
    };
    const Case cases[] = {
        {"terminal", base, "ZutCtrl2"},
        {"reader", BookingRecordText("311205", "235959", "007", "02", "121", "4711"), "ZutCtrl"},
        {"date", BookingRecordText("301205", "235959", "007", "01", "121", "4711"), "ZutCtrl"},
        {"time", BookingRecordText("311205", "235958", "007", "01", "121", "4711"), "ZutCtrl"},
        {"badge", BookingRecordText("311205", "235959", "007", "01", "121", "4712"), "ZutCtrl"},
        {"badge of blanks", BookingRecordText("311205", "235959", "007", "01", "121", ""),
         "ZutCtrl"},
        {"running number", BookingRecordText("311205", "235959", "008", "01", "121", "4711"),
         "ZutCtrl"},
    };
    std::size_t expected = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(Import({c.record}, c.terminal), std::vector<Outcome>(1)) << c.differs;
        EXPECT_EQ(Rows().size(), ++expected) << "differs in " << c.differs;
    }
    // And each of them is found again.
    for (const Case& c : cases) {
        EXPECT_EQ(Import({c.record}, c.terminal), std::vector<Outcome>(1)) << c.differs;
    }
    EXPECT_EQ(Rows().size(), expected);
}

TEST_P(SkipExisting, ABookingWhoseCodeHasNoRowInsertsNothing) {
    const std::string record = BookingRecordText("311205", "235959", "007", "01", "999", "4711");
    EXPECT_EQ(Import({record, record}), std::vector<Outcome>(2));
    EXPECT_TRUE(Rows().empty());
}

// A record fails or succeeds as it does without the check, whatever the table holds: the
// check itself must not fail where the insert would not.
TEST_P(SkipExisting, ARecordFailsOrSucceedsAsWithoutTheCheck) {
    const std::vector<std::string> records = {
        BookingRecordText("311205", "235959", "007", "XY", "121", "4711"),
        BookingRecordText("311205", "235959", "007", "XY", "999", "4711"),
        BookingRecordText("311205", "235959", "007", " 1", "121", "4711"),
        BookingRecordText("3x1205", "235959", "007", "01", "121", "4711"),
        BookingRecordText("3x1205", "235959", "007", "01", "999", "4711"),
        BookingRecordText("311205", "2x5959", "007", "01", "121", "4711"),
        BookingRecordText("311205", "2x5959", "007", "01", "999", "4711"),
        BookingRecordText("320105", "235959", "007", "01", "121", "4711"),
    };
    for (const bool filled : {false, true}) {
        m_db.ResetTables();
        if (filled) {
            // Rows of the same terminal and reader, so that the check has rows to compare.
            ASSERT_EQ(Import({BookingRecordText("311205", "235959", "006", "01", "121", "x"),
                              BookingRecordText("311205", "235959", "006", "00", "121", "x")},
                             "ZutCtrl", false),
                      std::vector<Outcome>(2));
        }
        const std::size_t before = Rows().size();
        const std::vector<Outcome> plain = Import(records, "ZutCtrl", false);
        const std::size_t plainRows = Rows().size() - before;
        m_db.Execute("DELETE FROM qxs402zpk WHERE ZpkLfd = '007'");
        EXPECT_EQ(Import(records), plain) << (filled ? "filled table" : "empty table");
        EXPECT_EQ(Rows().size() - before, plainRows);
        EXPECT_TRUE(plain[0].failure) << "a reader number of letters fails";
        EXPECT_FALSE(plain[1].failure) << "but not when its code has no row";
    }
}

TEST_P(SkipExisting, AReaderNumberThatTheServerConvertsIsFoundAgain) {
    const std::string record = BookingRecordText("311205", "235959", "007", " 1", "121", "4711");
    EXPECT_EQ(Import({record, record}), std::vector<Outcome>(2));
    EXPECT_EQ(Import({BookingRecordText("311205", "235959", "007", "01", "121", "4711")}),
              std::vector<Outcome>(1));
    EXPECT_EQ(Rows().size(), 1U);
}

}  // namespace
}  // namespace zubk
