// A MySQL or MariaDB server that keeps table names as written (lower_case_table_names=0, as
// MySQL 8 on Linux), with the tables under exactly the names the statements write: a server of
// its own (scripts/testdb with ZUBK_TESTDB_TABLE_NAME_CASE=exact). --check passes with a note,
// and a run imports into QXSYSTEM.Qxs402Zpk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/import_test.h"
#include "support/process.h"

namespace zubk {
namespace {

using testing::BookingRecordText;
using testing::ParameterFile;
using testing::ProcessResult;

constexpr const char* kNarrowUser = "zubk_narrow";
constexpr const char* kNarrowPassword = "eng";
constexpr const char* kCaseLine =
    "Gross-/Kleinschreibung der Tabellennamen (lower_case_table_names): ";

class ExactCaseTables : public testing::ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        m_db.Execute("DROP USER IF EXISTS 'zubk_narrow'@'localhost'");
        m_dir.Write("in/bookings.txt",
                    BookingRecordText("311205", "235959", "001", "01", "121", "0000004711") +
                        BookingRecordText("010106", "000000", "002", "02", "771", "ABC"));
    }
    void TearDown() override { m_db.Execute("DROP USER IF EXISTS 'zubk_narrow'@'localhost'"); }

    ProcessResult Run(const std::vector<std::string>& arguments, std::string_view settings) {
        m_dir.Write("in/VEXLO00P.TXT", settings);
        return RunWith(arguments);
    }
};

TEST_F(ExactCaseTables, TheCheckPassesWithANoteAndARunImports) {
    const ProcessResult check = Run({"--check", "VEXLO62P", "ZutCtrl", "in/bookings.txt"},
                                    m_db.ParameterFileFor("zubk_mysql", "MySQL"));
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_NE(check.output.find(std::string(kCaseLine) +
                                "Hinweis: lower_case_table_names=0, die Tabellen heissen genau "
                                "wie in den Anweisungen (QXSYSTEM.Qxs402Zpk, qxsystem.qxs405Zzs); "
                                "so lassen, jede andere Schreibweise findet der Server nicht\n"),
              std::string::npos)
        << check.output;
    EXPECT_NE(check.output.find("Pruefung bestanden: 8 Punkte in Ordnung, 1 davon mit Hinweis; "
                                "nichts uebernommen, nichts geaendert\n"),
              std::string::npos)
        << check.output;

    const ProcessResult run = Run({"VEXLO62P", "ZutCtrl", "in/bookings.txt"},
                                  m_db.ParameterFileFor("zubk_mysql", "MySQL"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(m_db.Query("SELECT ZpkLfd, ZpkZus FROM QXSYSTEM.Qxs402Zpk ORDER BY ZpkLfd"),
              (std::vector<std::string>{"001\t42", "002\t7"}));
}

// Where a privilege check fails on those names, the setting may be the cause: a fault, as
// before, with the advice to fold names to lower case. Here the grants name the schema in
// lower case only, as on a server that folds names, so QXSYSTEM is none of them.
TEST_F(ExactCaseTables, AFailedPrivilegeCheckMakesTheSettingAFault) {
    m_db.Execute(std::string("CREATE USER '") + kNarrowUser + "'@'localhost' IDENTIFIED BY '" +
                 kNarrowPassword + "'; GRANT ALL PRIVILEGES ON qxsystem.* TO '" + kNarrowUser +
                 "'@'localhost'");
    const ProcessResult check =
        Run({"--check", "VEXLO62P", "ZutCtrl", "in/bookings.txt"},
            ParameterFile(kNarrowUser, kNarrowPassword, "zubk_mysql", "MySQL"));
    EXPECT_EQ(check.exitCode, 4) << check.output;
    EXPECT_NE(check.output.find(std::string(kCaseLine) +
                                "lower_case_table_names=0: der Server unterscheidet "
                                "QXSYSTEM.Qxs402Zpk von qxsystem.qxs402zpk; bitte "
                                "lower_case_table_names=1 setzen\n"),
              std::string::npos)
        << check.output;
}

}  // namespace
}  // namespace zubk
