// The parts of zubkimport --check and --help that need neither server nor disk.
#include "app/setup_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <vector>

#include "app/check_texts.h"
#include "app/help_text.h"
#include "support/string_console.h"
#include "transfer/statement_builder.h"

namespace zubk {
namespace {

using testing::StringConsole;

// The exit code is set by the most fundamental fault in the list, whatever its position or count:
// Settings gives 5, DatabaseRefused 4, InputUnusable 3, RecordsMalformed 2, and no fault 0. So
// {RecordsMalformed, DatabaseRefused} gives 4, and a repeated DatabaseRefused changes nothing.
TEST(SetupCheck, TheMostFundamentalFaultGivesTheExitCode) {
    struct Case {
        std::vector<CheckFault> faults;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {{}, 0},
        {{CheckFault::RecordsMalformed}, 2},
        {{CheckFault::InputUnusable}, 3},
        {{CheckFault::DatabaseRefused}, 4},
        {{CheckFault::Settings}, 5},
        {{CheckFault::RecordsMalformed, CheckFault::DatabaseRefused}, 4},
        {{CheckFault::DatabaseRefused, CheckFault::InputUnusable, CheckFault::DatabaseRefused}, 4},
        {{CheckFault::Settings, CheckFault::RecordsMalformed}, 5},
    };
    for (const Case& c : cases) {
        // The cases have no names, so the fault count in the message is what points at the failing
        // one.
        EXPECT_EQ(SetupCheckExitCode(c.faults), c.exitCode) << c.faults.size() << " faults";
    }
}

// The probe must fail exactly where a run's statement would: the same text, with the table
// names as the run writes them, only made to insert nothing.
TEST(SetupCheck, TheProbeIsTheRunsStatementThatInsertsNothing) {
    for (const SqlDialect dialect : {SqlDialect::Oracle, SqlDialect::MsSql, SqlDialect::MySql}) {
        // The quote in the table name means any difference in how the probe and the run escape it
        // would make the two texts unequal.
        const std::string probe = ProbeInsertStatement("Zut'Ctrl", dialect);
        std::string runs;
        BuildInsertStatement("010124000000001010000000000000000", "Zut'Ctrl", dialect, false, runs);
        // The probe is the run's statement with " AND 1=0" added; that condition lets the server
        // check names and grants while the SELECT yields no row to insert.
        EXPECT_EQ(probe, runs + " AND 1=0");
        // rfind from position 0 matches only a prefix: the statement must open with the target
        // table in the mixed case the run uses.
        EXPECT_EQ(probe.rfind("INSERT INTO QXSYSTEM.Qxs402Zpk(", 0), 0u) << probe;
        // The code table's spelling and the two blanks before the quote are part of the run's text
        // and must stay in the probe.
        EXPECT_NE(probe.find("from qxsystem.qxs405Zzs where zzstcd =  '000'"), std::string::npos)
            << probe;
    }
}

// A SELECT that the server denies inside the INSERT probe needs that grant, not an INSERT.
TEST(SetupCheck, ASelectDeniedInTheInsertProbeIsToldApart) {
    struct Case {
        const char* what;
        const char* message;
        std::optional<std::string_view> table;
    };
    // A denied SELECT must be mapped back to the table as the statements spell it: MariaDB names
    // it lowercased in backquotes, SQL Server gives object and schema apart. A denied INSERT, a
    // missing table and Oracle's generic privilege error name no SELECT on a table, so they yield
    // nullopt.
    const Case cases[] = {
        {"MariaDB, the code table",
         "SQLSTATE 42000 (1142): [ma-3.1.15][10.11.19-MariaDB]SELECT command denied to user "
         "'z'@'localhost' for table `qxsystem`.`qxs405zzs`",
         "qxsystem.qxs405Zzs"},
        {"MariaDB, the target table",
         "SQLSTATE 42000 (1142): SELECT command denied to user 'z'@'%' for table "
         "`qxsystem`.`qxs402zpk`",
         "QXSYSTEM.Qxs402Zpk"},
        {"SQL Server, the code table",
         "SQLSTATE 42000 (229): The SELECT permission was denied on the object 'qxs405Zzs', "
         "database 'KESTRAVON', schema 'qxsystem'.",
         "qxsystem.qxs405Zzs"},
        {"MariaDB, the INSERT",
         "SQLSTATE 42000 (1142): INSERT command denied to user 'z'@'localhost' for table "
         "`QXSYSTEM`.`Qxs402Zpk`",
         std::nullopt},
        {"a missing table", "SQLSTATE 42S02 (1146): Table 'qxsystem.qxs402zpk' doesn't exist",
         std::nullopt},
        {"Oracle", "SQLSTATE 42000 (1031): ORA-01031: insufficient privileges", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SelectDeniedIn(c.message), c.table) << c.what;
    }
}

TEST(SetupCheck, ALineWithANoteAndTheSummaryThatCountsIt) {
    StringConsole console;
    PrintCheckWarning(console, CheckTableNameCaseSubject(), CheckTableNamesExactCase());
    // The last argument counts the points with a note; when it is given, the summary adds "1 davon
    // mit Hinweis", and the call without it leaves that part out.
    PrintCheckSummary(console, 0, 8, 0, 1);
    PrintCheckSummary(console, 0, 8, 0);
    EXPECT_EQ(console.Text(),
              "Gross-/Kleinschreibung der Tabellennamen (lower_case_table_names): Hinweis: "
              "lower_case_table_names=0, die Tabellen heissen genau wie in den Anweisungen "
              "(QXSYSTEM.Qxs402Zpk, qxsystem.qxs405Zzs); so lassen, jede andere Schreibweise "
              "findet der Server nicht\n"
              "Pruefung bestanden: 8 Punkte in Ordnung, 1 davon mit Hinweis; nichts uebernommen, "
              "nichts geaendert\n"
              "Pruefung bestanden: 8 Punkte in Ordnung; nichts uebernommen, nichts geaendert\n");
}

TEST(SetupCheck, TheCurrentUserIsAskedForInEachDialect) {
    EXPECT_EQ(CurrentUserQuery(SqlDialect::Oracle), "SELECT USER FROM DUAL");
    EXPECT_EQ(CurrentUserQuery(SqlDialect::MsSql), "SELECT SUSER_SNAME()");
    EXPECT_EQ(CurrentUserQuery(SqlDialect::MySql), "SELECT CURRENT_USER()");
}

TEST(SetupCheck, AFailedCheckShowsTheServersMessageIndentedUnderIt) {
    StringConsole console;
    // The verdict follows the subject after ": ", and each line of the server's message comes on a
    // line of its own, indented by four blanks.
    PrintCheckFailed(console, "INSERT auf QXSYSTEM.Qxs402Zpk", "verweigert",
                     "Verbindung: x\nSQLSTATE 42000 (1142): denied");
    EXPECT_EQ(console.Text(),
              "INSERT auf QXSYSTEM.Qxs402Zpk: verweigert\n"
              "    Verbindung: x\n"
              "    SQLSTATE 42000 (1142): denied\n");
}

// The help is read in a terminal of 80 columns and in a job's log: ASCII, no line longer
// than 79 characters, every key and every exit code named.
TEST(Help, FitsEightyColumnsAndNamesEveryKeyAndExitCode) {
    StringConsole console;
    PrintHelp(console);
    const std::string help = console.Text();
    std::istringstream lines(help);
    std::string line;
    // getline splits at '\n', so the help's final line break adds no empty line. Each line must
    // keep to 79 characters and to the printable ASCII from blank to tilde, which also rules out
    // tabs and carriage returns.
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 79u) << line;
        for (const char c : line) {
            EXPECT_TRUE(c >= ' ' && c <= '~') << line;
        }
    }
    // The two leading blanks and the trailing blank make a key match only as an indented entry of
    // the key list, not as a mention in the text. "\n  0  " requires each exit code at the start
    // of a line, and "Standard 1\n" requires that default to end its line.
    for (const char* part : {"zubkimport [--report BERICHT] SEKTION TERMINAL DATEI",
                             "zubkimport --check SEKTION TERMINAL DATEI",
                             "--version",
                             "--help, -h",
                             "VEXLO00P.TXT",
                             "  LOGIN ",
                             "  PASS ",
                             "  DATABASE ",
                             "  DB_SYSTEM ",
                             "  REJECT_FILE ",
                             "  RECONNECT_TIME ",
                             "Standard 60",
                             "  STATEMENT_TIMEOUT ",
                             "  MAX_FAILURES ",
                             "Standard 20",
                             "  SKIP_EXISTING ",
                             "Standard NO",
                             "  BATCH_SIZE ",
                             "Standard 1\n",
                             "\n  0  ",
                             "\n  1  ",
                             "\n  2  ",
                             "\n  3  ",
                             "\n  4  ",
                             "\n  5  ",
                             "man zubkimport",
                             "README"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
}

}  // namespace
}  // namespace zubk
