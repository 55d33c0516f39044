// zubkimport --check against the private MariaDB server: a good set-up passes, each fault
// gets its own line and exit code, and nothing in the tables changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/import_test.h"
#include "support/process.h"
#include "support/table_hold.h"

namespace zubk {
namespace {

using testing::BookingRecordText;
using testing::OptionalSetting;
using testing::ParameterFile;
using testing::ProcessResult;

// A login of its own with only some of the privileges, made and dropped by the test.
constexpr const char* kNarrowUser = "zubk_narrow";
constexpr const char* kNarrowPassword = "eng";

class SetupCheckRun : public testing::ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        m_db.Execute(std::string("DROP USER IF EXISTS '") + kNarrowUser + "'@'localhost'");
    }
    void TearDown() override {
        m_db.Execute(std::string("DROP USER IF EXISTS '") + kNarrowUser + "'@'localhost'");
    }

    std::string Bookings() const {
        return BookingRecordText("311205", "235959", "001", "01", "121", "0000004711") +
               BookingRecordText("010106", "000000", "002", "02", "771", "ABC");
    }

    // --check with the parameter file given, on the bookings given (none: no bookings file).
    ProcessResult Check(std::string_view settings, std::optional<std::string_view> bookings) {
        m_dir.Write("in/VEXLO00P.TXT", settings);
        if (bookings) {
            m_dir.Write("in/bookings.txt", *bookings);
        } else {
            std::filesystem::remove(InputPath());
        }
        return RunWith({"--check", "VEXLO62P", "ZutCtrl", "in/bookings.txt"});
    }

    // What --check must leave as it found it: the rows, and the rows InnoDB ever inserted.
    std::vector<std::string> TablesAndInsertCounter() const {
        std::vector<std::string> state =
            m_db.Query("SELECT COUNT(*) FROM qxs402zpk UNION ALL SELECT COUNT(*) FROM qxs405zzs");
        const auto inserted = m_db.Query(
            "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
            "WHERE VARIABLE_NAME = 'INNODB_ROWS_INSERTED'");
        state.insert(state.end(), inserted.begin(), inserted.end());
        return state;
    }

    std::string Rollbacks() const {
        return m_db.Query(
            "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
            "WHERE VARIABLE_NAME = 'COM_ROLLBACK'")[0];
    }
};

TEST_F(SetupCheckRun, AGoodSetUpPassesAndChangesNothing) {
    m_dir.Write("in/rejects/.keep", "");
    const std::vector<std::string> before = TablesAndInsertCounter();
    const std::string rollbacksBefore = Rollbacks();
    const ProcessResult result = Check(m_db.ParameterFileFor("zubk_mysql", "MySQL") +
                                           OptionalSetting(5, "REJECT_FILE", "rejects/*.rej"),
                                       Bookings());
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output,
              "Parameterdatei in/VEXLO00P.TXT: ok (DB_SYSTEM MySQL, Datenquelle 'zubk_mysql', "
              "LOGIN 'zubk')\n"
              "Ordner der Rueckweisungsdatei in/rejects/bookings.txt.rej: ok\n"
              "Eingabedatei in/bookings.txt: ok (2 Saetze)\n"
              "Anmeldung an Datenquelle 'zubk_mysql' mit LOGIN 'zubk': ok (der Server sieht den "
              "Benutzer 'zubk@localhost')\n"
              "Gross-/Kleinschreibung der Tabellennamen (lower_case_table_names): ok "
              "(lower_case_table_names=1)\n"
              "SELECT auf qxsystem.qxs405Zzs: ok\n"
              "Zeilen in qxsystem.qxs405Zzs: ok (3)\n"
              "INSERT auf QXSYSTEM.Qxs402Zpk: ok\n"
              "Pruefung bestanden: 8 Punkte in Ordnung; nichts uebernommen, nichts geaendert\n");
    EXPECT_EQ(result.errorOutput, "");
    EXPECT_EQ(TablesAndInsertCounter(), before);
    EXPECT_GT(std::stoll(Rollbacks()), std::stoll(rollbacksBefore)) << "no rollback was sent";
    // It wrote nothing beside the files it was given.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path() / "in" / "rejects"),
                            std::filesystem::directory_iterator()),
              1);
}

// The Oracle dialect's statements, to_date included, pass on the server's Oracle mode; the
// current user query of Oracle is not MariaDB's, which costs the user's name only.
TEST_F(SetupCheckRun, TheOracleStatementsAreProbedAsARunSendsThem) {
    const ProcessResult result = Check(m_db.ParameterFileFor("zubk_oracle", "ORACLE"), Bookings());
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("INSERT auf QXSYSTEM.Qxs402Zpk: ok\n"), std::string::npos);
    EXPECT_EQ(result.output.find("lower_case_table_names"), std::string::npos);
}

// A login that lacks a privilege fails on that privilege's line, with the server's message
// and exit code 4; the other lines still say what is fine.
TEST_F(SetupCheckRun, AMissingGrantGetsItsOwnLine) {
    struct Case {
        std::string grants;
        std::vector<std::string> failing;
        std::vector<std::string> passing;
    };
    const std::vector<Case> cases = {
        {"GRANT SELECT ON qxsystem.qxs405zzs TO 'zubk_narrow'@'localhost'",
         {"INSERT auf QXSYSTEM.Qxs402Zpk: verweigert oder Tabelle nicht gefunden; bitte GRANT "
          "INSERT ON QXSYSTEM.Qxs402Zpk und den Tabellennamen pruefen\n"},
         {"SELECT auf qxsystem.qxs405Zzs: ok\n", "Zeilen in qxsystem.qxs405Zzs: ok (3)\n"}},
        // The INSERT probe reads the code table: its refusal says SELECT, not INSERT.
        {"GRANT INSERT ON qxsystem.qxs402zpk TO 'zubk_narrow'@'localhost'",
         {"SELECT auf qxsystem.qxs405Zzs: verweigert oder Tabelle nicht gefunden; bitte GRANT "
          "SELECT ON qxsystem.qxs405Zzs und den Tabellennamen pruefen\n",
          "INSERT auf QXSYSTEM.Qxs402Zpk: verweigert: die Anweisung liest qxsystem.qxs405Zzs, und "
          "dieses SELECT verweigert der Server; bitte GRANT SELECT ON qxsystem.qxs405Zzs "
          "pruefen\n"},
         {"der Server sieht den Benutzer 'zubk_narrow@localhost'"}},
    };
    for (const Case& c : cases) {
        m_db.Execute(std::string("DROP USER IF EXISTS '") + kNarrowUser + "'@'localhost'");
        m_db.Execute(std::string("CREATE USER '") + kNarrowUser + "'@'localhost' IDENTIFIED BY '" +
                     kNarrowPassword + "'");
        m_db.Execute(c.grants);
        const std::vector<std::string> before = TablesAndInsertCounter();
        const ProcessResult result =
            Check(ParameterFile(kNarrowUser, kNarrowPassword, "zubk_mysql", "MySQL"), Bookings());
        EXPECT_EQ(result.exitCode, 4) << c.grants << "\n" << result.output;
        for (const std::string& line : c.failing) {
            EXPECT_NE(result.output.find(line), std::string::npos) << line << result.output;
        }
        for (const std::string& line : c.passing) {
            EXPECT_NE(result.output.find(line), std::string::npos) << line << result.output;
        }
        EXPECT_NE(result.output.find("denied"), std::string::npos) << result.output;
        if (c.grants.find("GRANT INSERT") == 0) {
            EXPECT_EQ(result.output.find("GRANT INSERT"), std::string::npos)
                << "advised an INSERT that is granted:\n"
                << result.output;
        }
        EXPECT_EQ(TablesAndInsertCounter(), before);
    }
}

TEST_F(SetupCheckRun, ARefusedLoginStopsTheDatabaseChecksWithExitCodeFour) {
    const ProcessResult result =
        Check(m_db.ParameterFileFor("zubk_mysql", "MySQL", "falsch"), Bookings());
    EXPECT_EQ(result.exitCode, 4) << result.output;
    EXPECT_NE(result.output.find("Anmeldung an Datenquelle 'zubk_mysql' mit LOGIN 'zubk': "
                                 "abgewiesen; bitte LOGIN, PASS und das Konto auf dem Server "
                                 "pruefen\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("INSERT auf"), std::string::npos) << result.output;
}

// A table the statements name that the server does not find as they write it: the same line
// as a missing privilege, with the server's "doesn't exist". (The private server folds names
// to lower case, so a renamed table stands in for a name in the wrong case.)
TEST_F(SetupCheckRun, ATableNotFoundAsTheStatementsWriteItGetsItsOwnLine) {
    m_db.Execute("RENAME TABLE qxs402zpk TO qxs402zpk_away");
    const ProcessResult result = Check(m_db.ParameterFileFor("zubk_mysql", "MySQL"), Bookings());
    m_db.Execute("RENAME TABLE qxs402zpk_away TO qxs402zpk");
    EXPECT_EQ(result.exitCode, 4) << result.output;
    EXPECT_NE(result.output.find("INSERT auf QXSYSTEM.Qxs402Zpk: verweigert oder Tabelle nicht "
                                 "gefunden"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("42S02"), std::string::npos) << result.output;
}

TEST_F(SetupCheckRun, AnEmptyCodeTableFailsBecauseNoBookingWouldArrive) {
    m_db.Execute("DELETE FROM qxs405zzs");
    const ProcessResult result = Check(m_db.ParameterFileFor("zubk_mysql", "MySQL"), Bookings());
    EXPECT_EQ(result.exitCode, 4) << result.output;
    EXPECT_NE(result.output.find("Zeilen in qxsystem.qxs405Zzs: keine; jede Buchung fuegte "
                                 "nichts ein; bitte die Codes eintragen\n"),
              std::string::npos)
        << result.output;
}

// The file-side faults with a good database: each its own line and exit code.
TEST_F(SetupCheckRun, FileFaultsGetTheirOwnLinesAndExitCodes) {
    struct Case {
        std::string name;
        std::string extraSettings;
        std::optional<std::string> bookings;  // nothing: no bookings file
        int exitCode;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"missing reject folder", OptionalSetting(5, "REJECT_FILE", "nowhere/*.rej"), Bookings(), 5,
         "Ordner der Rueckweisungsdatei in/nowhere/bookings.txt.rej: fehlt; bitte anlegen oder "
         "REJECT_FILE aendern\n"},
        {"malformed records", "", Bookings() + "0101240000\n" + Bookings().substr(0, 33) + "x", 2,
         "Eingabedatei in/bookings.txt: 2 von 2 Saetzen fehlerhaft; ein Lauf uebernaehme sie "
         "nicht\n"},
        {"damaged file", "", Bookings() + std::string(1, '\0') + "x", 3,
         "Eingabedatei in/bookings.txt: nicht lesbar: "},
        {"missing file", "", std::nullopt, 3,
         "Eingabedatei in/bookings.txt: nicht vorhanden; ein Lauf uebernaehme nichts\n"},
    };
    for (const Case& c : cases) {
        const ProcessResult result =
            Check(m_db.ParameterFileFor("zubk_mysql", "MySQL") + c.extraSettings, c.bookings);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "\n" << result.output;
        EXPECT_NE(result.output.find(c.line), std::string::npos) << c.name << "\n" << result.output;
        // The database's checks pass all the same.
        EXPECT_NE(result.output.find("INSERT auf QXSYSTEM.Qxs402Zpk: ok\n"), std::string::npos)
            << c.name;
    }
}

// A setting written into the parameter file that no run would read (a third line under one
// entry number, taken for the first line of an entry without its second) fails the check, which
// names the line; a run reads the file as ever.
TEST_F(SetupCheckRun, ALineNoRunReadsFailsTheCheckAndIsNamed) {
    const std::string settings = m_db.ParameterFileFor("zubk_mysql", "MySQL") +
                                 "5;MAIN;\r\n5;BATCH_SIZE;1\r\n5;SKIP_EXISTING;YES\r\n";
    const ProcessResult result = Check(settings, Bookings());
    EXPECT_EQ(result.exitCode, 5) << result.output;
    EXPECT_NE(result.output.find("Parameterdatei in/VEXLO00P.TXT, Zeile 11: letzte Zeile ohne "
                                 "zweite Zeile; jeder Eintrag hat zwei Zeilen, diese liest kein "
                                 "Lauf\n"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Zeile 11: SKIP_EXISTING steht, wo die Sektion hingehoert"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("INSERT auf QXSYSTEM.Qxs402Zpk: ok\n"), std::string::npos);
}

// With SKIP_EXISTING a session takes the terminal's lock first: the check takes it too, and
// says when another run holds it.
TEST_F(SetupCheckRun, TakesTheTerminalsLockWithSkipExisting) {
    const std::string settings = m_db.ParameterFileFor("zubk_mysql", "MySQL") +
                                 OptionalSetting(5, "SKIP_EXISTING", "YES") +
                                 OptionalSetting(6, "STATEMENT_TIMEOUT", "2");
    const ProcessResult free = Check(settings, Bookings());
    EXPECT_EQ(free.exitCode, 0) << free.output;
    EXPECT_NE(free.output.find("Sperre des Terminals 'ZutCtrl' (SKIP_EXISTING): ok\n"),
              std::string::npos)
        << free.output;

    testing::TableHold otherRun(m_db, m_dir.Path() / "hold",
                                "DO GET_LOCK('zubkimport ZutCtrl', 0)");
    const ProcessResult busy = Check(settings, Bookings());
    EXPECT_EQ(busy.exitCode, 4) << busy.output;
    EXPECT_NE(busy.output.find("Sperre des Terminals 'ZutCtrl' (SKIP_EXISTING): Sperre des "
                               "Terminals 'ZutCtrl' nicht erhalten: ein anderer Lauf fuer dieses "
                               "Terminal importiert gerade (1 s gewartet)"),
              std::string::npos)
        << busy.output;
}

}  // namespace
}  // namespace zubk
