// --help and the calls of --check that end before any server is asked, run as the built
// program in a folder of their own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/expected_refusal.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zubk {
namespace {

using testing::ExpectedRefusal;
using testing::kExpectedArgumentCountError;
using testing::kExpectedSettingsError;
using testing::ProcessResult;
using testing::RunProcess;
using testing::TempDir;

// Not on ImportTest, which needs the private server: these calls end before any server is asked.
ProcessResult RunTool(const TempDir& dir, const std::vector<std::string>& arguments) {
    return RunProcess(ZUBK_BINARY, arguments, dir.Path().string(),
                      {{"LC_ALL", "C"}, {"ODBCINI", (dir.Path() / "no-odbc.ini").string()}});
}

TEST(HelpCall, HelpIsAnsweredInAnEmptyFolderWithExitCodeZero) {
    for (const char* option : {"--help", "-h"}) {
        TempDir dir;
        const ProcessResult result = RunTool(dir, {option});
        EXPECT_EQ(result.exitCode, 0) << option;
        EXPECT_EQ(result.output.rfind("zubkimport - ", 0), 0u) << result.output;
        EXPECT_NE(result.output.find("zubkimport --check SEKTION TERMINAL DATEI\n"),
                  std::string::npos);
        EXPECT_EQ(result.errorOutput, "");
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "it wrote something";
    }
}

// Only the sole argument asks for help; anything else is a call as before: the settings
// first, then the argument count.
TEST(HelpCall, HelpAmongOtherArgumentsIsAnOrdinaryCall) {
    const std::vector<std::vector<std::string>> calls = {
        {"--help", "x"}, {"x", "-h"}, {"-H"}, {"--HELP"}, {"-help"}};
    for (const auto& arguments : calls) {
        TempDir dir;
        const ProcessResult result = RunTool(dir, arguments);
        EXPECT_EQ(result.exitCode, 5) << arguments[0];
        EXPECT_EQ(result.output,
                  ExpectedRefusal(kExpectedSettingsError + "Parameterdatei " +
                                  (dir.Path() / "VEXLO00P.TXT").string() + " nicht gefunden\n"))
            << arguments[0];
    }
}

TEST(CheckCall, CheckWithoutThreeArgumentsPrintsTheUsageHelp) {
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--check"}, {"--check", "S", "T"}, {"--check", "S", "T", "f.txt", "1"}}) {
        TempDir dir;
        const ProcessResult result = RunTool(dir, arguments);
        EXPECT_EQ(result.exitCode, 1) << arguments.size();
        EXPECT_EQ(result.output, ExpectedRefusal(kExpectedArgumentCountError));
    }
}

TEST(CheckCall, CheckReadsTheSettingsAsARunDoes) {
    TempDir dir;
    const ProcessResult missing = RunTool(dir, {"--check", "S", "T", "in/f.txt"});
    EXPECT_EQ(missing.exitCode, 5);
    EXPECT_EQ(missing.output,
              ExpectedRefusal(kExpectedSettingsError + "Parameterdatei " +
                              (dir.Path() / "in" / "VEXLO00P.TXT").string() + " nicht gefunden\n"));

    dir.Write("in/VEXLO00P.TXT", testing::ParameterFile("zubk", "geheim", "src", "Oracle"));
    const ProcessResult refused = RunTool(dir, {"--check", "S", "T", "in/f.txt"});
    EXPECT_EQ(refused.exitCode, 5);
    EXPECT_NE(refused.output.find("Unbekanntes DB_SYSTEM 'Oracle'"), std::string::npos)
        << refused.output;
}

// Without a data source, each check still gets its line: the files are checked, the login
// fails with its own line, and the most fundamental fault decides the exit code.
TEST(CheckCall, EveryCheckGetsItsLineWhenTheDataSourceIsMissing) {
    TempDir dir;
    dir.Write("in/VEXLO00P.TXT",
              testing::ParameterFile("zubk", "geheim", "zubk_no_such_source", "ORACLE") +
                  testing::OptionalSetting(5, "REJECT_FILE", "rejects/*.r.txt"));
    dir.Write("in/f.txt", "0101240000000010100000000000000001234");
    const ProcessResult result = RunTool(dir, {"--check", "S", "T", "in/f.txt"});
    EXPECT_EQ(result.exitCode, 5) << result.output;
    EXPECT_EQ(result.output.substr(0, result.output.find("    Verbindung zur Datenquelle")),
              "Parameterdatei in/VEXLO00P.TXT: ok (DB_SYSTEM ORACLE, Datenquelle "
              "'zubk_no_such_source', LOGIN 'zubk')\n"
              "Ordner der Rueckweisungsdatei in/rejects/f.txt.r.txt: fehlt; bitte anlegen oder "
              "REJECT_FILE aendern\n"
              "Eingabedatei in/f.txt: 1 von 2 Saetzen fehlerhaft; ein Lauf uebernaehme sie "
              "nicht\n"
              "    Fehlerhafter Satz 2 (Byte 33): 4 statt 33 Bytes\n"
              "Anmeldung an Datenquelle 'zubk_no_such_source' mit LOGIN 'zubk': Datenquelle "
              "oder ODBC-Treiber nicht eingerichtet; bitte DATABASE und die ODBC-Einrichtung "
              "pruefen\n");
    EXPECT_NE(result.output.find("IM002"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("\nPruefung nicht bestanden: 3 von 4 Punkten nicht in "
                                 "Ordnung (Rueckgabewert 5); nichts uebernommen, nichts "
                                 "geaendert\n"),
              std::string::npos)
        << result.output;
}

}  // namespace
}  // namespace zubk
