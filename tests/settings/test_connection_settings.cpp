/*
 * Checks how LoadConnectionSettings finds the parameter file beside a bookings file, reads its
 * two-line entries and fills both the database component's parameter list and RunSettings. It also
 * checks that every refusal returns 5 and prints its lines between the banner and the usage help.
 * SettingsFile writes the four required keys as numbered pairs, and With appends one optional
 * entry. LoadFrom writes a file into a temporary "in" folder, runs the loader on a copy of the
 * data module's default parameters and keeps the console text. Many cases check that a message
 * names the file, line and key but never a value that could be the password.
 */
#include "settings/connection_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "db/data_module.h"
#include "support/expected_refusal.h"
#include "support/expected_texts.h"
#include "support/platform_behaviour.h"
#include "support/string_console.h"
#include "support/temp_dir.h"

namespace zubk {
namespace {

using testing::ExpectedUnknownDbSystemRefusal;
using testing::kDirectoryReadError;
using testing::kExpectedBanner;
using testing::kExpectedUsage;
using testing::kFileNamesIgnoreLetterCase;
using testing::StringConsole;
using testing::TempDir;

// A parameter file with the four keys; a key given as nullopt is left out.
using Setting = std::optional<std::string_view>;
std::string SettingsFile(Setting login, Setting password, Setting database, Setting dbSystem) {
    std::string file;
    int number = 1;
    const std::pair<std::string_view, Setting> entries[] = {
        {"LOGIN", login}, {"PASS", password}, {"DATABASE", database}, {"DB_SYSTEM", dbSystem}};
    for (const auto& [key, value] : entries) {
        if (!value) {
            continue;
        }
        const std::string n = std::to_string(number++);
        file += n + ";MAIN;\r\n" + n + ";" + std::string(key) + ";" + std::string(*value) + "\r\n";
    }
    return file;
}

const std::string kGoodFile = SettingsFile("zubk", "S3cr3t-Passw0rd", "dsn", "ORACLE");

// One more entry after the four.
std::string With(std::string file, std::string_view key, std::string_view value) {
    // Every appended entry has number 9, so calling With several times gives entries that share a
    // number. ReadsTheOptionalKeys shows that each of them is still found by its key.
    return file + "9;MAIN;\r\n9;" + std::string(key) + ";" + std::string(value) + "\r\n";
}

// Holds everything one load leaves behind: the exit code, the console text and the two objects the
// loader fills.
struct Loaded {
    int result = 0;
    std::string output;
    TDatabase database;
    RunSettings settings;
};

// Loads the settings for a bookings file in the folder "in", where the parameter file is
// written under the name given (nullopt: not written).
std::unique_ptr<Loaded> LoadFrom(const TempDir& dir, std::optional<std::string_view> settingsFile,
                                 std::string_view name = "VEXLO00P.TXT") {
    std::filesystem::create_directories(dir.Path() / "in");
    if (settingsFile) {
        dir.Write("in/" + std::string(name), *settingsFile);
    }
    auto loaded = std::make_unique<Loaded>();
    // The list starts as the parameter list of a freshly made Tdm1, so its 17 lines and their
    // order are the data module's own. The loader then rewrites the lines it needs in place.
    loaded->database.Params = Tdm1().KESTRAVON.Params;
    StringConsole console;
    // The bookings file is never written here. The loader takes the parameter file from the folder
    // of this path, as ParameterFilePath shows.
    loaded->result = LoadConnectionSettings((dir.Path() / "in" / "bookings.txt").string(), console,
                                            loaded->database, loaded->settings);
    loaded->output = console.Text();
    return loaded;
}

// Joins the path the same way LoadFrom places files, so the result equals what the loader prints
// and stores in RunSettings::ParameterFile.
std::string ParameterFileIn(const TempDir& dir, std::string_view name = "VEXLO00P.TXT") {
    return (dir.Path() / "in" / std::string(name)).string();
}

// The banner, the lines and the usage help.
std::string Refusal(std::string_view lines) {
    // Only refusals print the banner and the usage help. A load that succeeds prints nothing, as
    // the empty output in ConfiguresTheConnectionComponent shows.
    return kExpectedBanner + std::string(lines) + kExpectedUsage;
}

// These lines open the refusals about the parameter file as a whole: missing, unreadable, keys
// without values, wrong encoding. Refusals about one key's value start directly with their own
// line instead.
const std::string kSettingsError =
    "Fehler beim Ermitteln des DB-Usr/DB-Pwd\n"
    "Quelle: '..\\..\\FILES\\KESTRAVON.INI'\n"
    "\n";

// The file name is fixed, and only the folder comes from the bookings path. A path without a
// folder, even an empty one, gives the bare name.
TEST(ParameterFilePath, IsTheInputFilesDirectoryAndTheFixedName) {
    EXPECT_EQ(ParameterFilePath("/data/in/x.txt"), "/data/in/VEXLO00P.TXT");
    EXPECT_EQ(ParameterFilePath("x.txt"), "VEXLO00P.TXT");
    EXPECT_EQ(ParameterFilePath(""), "VEXLO00P.TXT");
    EXPECT_EQ(ParameterFilePath("rel/x.txt"), "rel/VEXLO00P.TXT");
}

TEST(LoadConnectionSettings, ConfiguresTheConnectionComponent) {
    TempDir dir;
    // The password holds ';' and '}' to show that it reaches the PASSWORD line unchanged: every
    // separator after the key's own belongs to the value.
    const auto loaded = LoadFrom(dir, SettingsFile("zubk", "pw;x}y", "kestra_dsn", "ORACLE"));
    ASSERT_EQ(loaded->result, 0);
    EXPECT_EQ(loaded->output, "");
    EXPECT_EQ(loaded->settings.DbSystem, "ORACLE");
    EXPECT_EQ(loaded->settings.ParameterFile, ParameterFileIn(dir));
    const TDatabase& database = loaded->database;
    EXPECT_EQ(database.AliasName, "kestra_dsn");
    // The DSN goes both to AliasName and to the ODBC DSN line, while index 0 keeps "DATABASE
    // NAME=" with an empty value.
    ASSERT_EQ(database.Params.Count(), 17U);
    EXPECT_EQ(database.Params[1], "USER NAME=zubk");
    EXPECT_EQ(database.Params[2], "ODBC DSN=kestra_dsn");
    EXPECT_EQ(database.Params[16], "PASSWORD=pw;x}y");
    EXPECT_EQ(database.Params[0], "DATABASE NAME=");
}

TEST(LoadConnectionSettings, ReplacesEveryLineWithAPrefix) {
    TempDir dir;
    dir.Write("in/VEXLO00P.TXT", SettingsFile("u", "p", "d", "MSSQL"));
    Tdm1 dm1;
    // This adds a second USER NAME line at index 17, after the module's 17 lines. After the load
    // that line also carries the login, so every line with the prefix is replaced, not only the
    // first. The test works on a Tdm1 of its own because LoadFrom would start from a fresh list.
    dm1.KESTRAVON.Params.Add("USER NAME=second");
    RunSettings settings;
    StringConsole console;
    ASSERT_EQ(LoadConnectionSettings((dir.Path() / "in" / "b.txt").string(), console, dm1.KESTRAVON,
                                     settings),
              0);
    EXPECT_EQ(dm1.KESTRAVON.Params[17], "USER NAME=u");
}

TEST(LoadConnectionSettings, TakesTheValuesAsCodePage1252UnlessTheFileIsMarkedUtf8) {
    struct Case {
        const char* name;
        std::string file;
    };
    // The same values are written three ways, and each must come out as the same UTF-8 bytes. In
    // the third case the mark announces UTF-8, but the bytes after it are not valid UTF-8, so they
    // are still read as code page 1252. REJECT_FILE shows that optional values are converted as
    // well.
    const Case cases[] = {
        {"code page 1252",
         With(SettingsFile("M\xFCller", "p\xE4\xDF\x80", "K\xF6ln", "ORACLE"), "REJECT_FILE",
              "R\xFC"
              "ck.txt")},
        {"UTF-8 after a byte-order mark",
         "\xEF\xBB\xBF" + With(SettingsFile("M\xC3\xBCller", "p\xC3\xA4\xC3\x9F\xE2\x82\xAC",
                                            "K\xC3\xB6ln", "ORACLE"),
                               "REJECT_FILE",
                               "R\xC3\xBC"
                               "ck.txt")},
        // A file marked as UTF-8 whose values are not: they were typed in code page 1252.
        {"code page 1252 after a byte-order mark",
         "\xEF\xBB\xBF" + With(SettingsFile("M\xFCller", "p\xE4\xDF\x80", "K\xF6ln", "ORACLE"),
                               "REJECT_FILE",
                               "R\xFC"
                               "ck.txt")},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto loaded = LoadFrom(dir, c.file);
        ASSERT_EQ(loaded->result, 0) << c.name << "\n" << loaded->output;
        EXPECT_EQ(loaded->database.Params[1], "USER NAME=M\xC3\xBCller") << c.name;
        EXPECT_EQ(loaded->database.Params[16], "PASSWORD=p\xC3\xA4\xC3\x9F\xE2\x82\xAC") << c.name;
        EXPECT_EQ(loaded->database.AliasName, "K\xC3\xB6ln") << c.name;
        EXPECT_EQ(loaded->settings.RejectFile,
                  "R\xC3\xBC"
                  "ck.txt")
            << c.name;
    }
}

TEST(LoadConnectionSettings, RefusesMissingSettingsNamingTheFileAndTheKeys) {
    struct Case {
        const char* name;
        std::string file;
        std::string missing;
    };
    // SettingsFile renumbers the remaining keys, so the other pairs stay well formed and only the
    // named key is missing. The empty file lists all four keys in the fixed order LOGIN, PASS,
    // DATABASE, DB_SYSTEM.
    const Case cases[] = {
        {"no PASS", SettingsFile("zubk", std::nullopt, "dsn", "ORACLE"), "PASS"},
        {"no LOGIN", SettingsFile(std::nullopt, "pw", "dsn", "ORACLE"), "LOGIN"},
        {"no DATABASE", SettingsFile("zubk", "pw", std::nullopt, "ORACLE"), "DATABASE"},
        {"no DB_SYSTEM", SettingsFile("zubk", "pw", "dsn", std::nullopt), "DB_SYSTEM"},
        {"empty file", "", "LOGIN, PASS, DATABASE, DB_SYSTEM"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto loaded = LoadFrom(dir, c.file);
        EXPECT_EQ(loaded->result, 5) << c.name;
        EXPECT_EQ(loaded->output,
                  Refusal(kSettingsError + "Parameterdatei " + ParameterFileIn(dir) +
                          " ohne Wert fuer " + c.missing + "\n"))
            << c.name;
    }
}

TEST(LoadConnectionSettings, SaysWhenThereIsNoParameterFile) {
    TempDir dir;
    // A file whose name only starts with the fixed name is not taken, and the message gives the
    // exact path as not found.
    dir.Write("in/VEXLO00P.TXT.bak", kGoodFile);
    const auto loaded = LoadFrom(dir, std::nullopt);
    EXPECT_EQ(loaded->result, 5);
    EXPECT_EQ(loaded->output, Refusal(kSettingsError + "Parameterdatei " + ParameterFileIn(dir) +
                                      " nicht gefunden\n"));
}

TEST(LoadConnectionSettings, SaysWhenTheParameterFileCannotBeRead) {
    TempDir dir;
    // A directory under the fixed name exists but cannot be read as a file, so the message adds
    // the platform's read error text.
    std::filesystem::create_directories(dir.Path() / "in" / "VEXLO00P.TXT");
    const auto loaded = LoadFrom(dir, std::nullopt);
    EXPECT_EQ(loaded->result, 5);
    EXPECT_EQ(loaded->output, Refusal(kSettingsError + "Parameterdatei " + ParameterFileIn(dir) +
                                      " nicht lesbar: " + kDirectoryReadError + "\n"));
}

TEST(LoadConnectionSettings, TakesAFileNamedInAnotherLetterCaseWhenItIsTheOnlyOne) {
    TempDir dir;
    // The file is written only in lower case. Where the file system ignores letter case, the
    // loader opens it by the fixed name and records that name; elsewhere it finds the single
    // variant and records its real name.
    const auto loaded = LoadFrom(dir, kGoodFile, "vexlo00p.txt");
    EXPECT_EQ(loaded->result, 0) << loaded->output;
    EXPECT_EQ(loaded->database.AliasName, "dsn");
    // Windows opens it by the name asked for.
    EXPECT_EQ(loaded->settings.ParameterFile,
              ParameterFileIn(dir, kFileNamesIgnoreLetterCase ? "VEXLO00P.TXT" : "vexlo00p.txt"));
}

TEST(LoadConnectionSettings, PrefersTheExactNameToOthersInAnotherLetterCase) {
    TempDir dir;
    // Both variants hold other values, so AliasName "dsn" shows that the file with the exact name
    // was read.
    dir.Write("in/vexlo00p.txt", SettingsFile("other", "pw", "other", "MSSQL"));
    dir.Write("in/Vexlo00p.TXT", SettingsFile("other", "pw", "other", "MSSQL"));
    const auto loaded = LoadFrom(dir, kGoodFile);
    EXPECT_EQ(loaded->result, 0) << loaded->output;
    EXPECT_EQ(loaded->database.AliasName, "dsn");
}

TEST(LoadConnectionSettings, RefusesSeveralFilesNamedInAnotherLetterCase) {
    TempDir dir;
    dir.Write("in/vexlo00p.txt", kGoodFile);
    // On a case-sensitive file system two variants now exist and neither has the exact name, so
    // the loader cannot choose between them and lists both. Where letter case is ignored, the
    // second write goes into the same file.
    const auto loaded = LoadFrom(dir, kGoodFile, "Vexlo00p.TXT");
    if (kFileNamesIgnoreLetterCase) {
        // Windows opens the file by the name asked for, in whatever letter case it has.
        EXPECT_EQ(loaded->result, 0) << loaded->output;
        return;
    }
    EXPECT_EQ(loaded->result, 5);
    EXPECT_EQ(loaded->output,
              Refusal(kSettingsError +
                      "Mehrere Parameterdateien, nur in Gross-/Kleinschreibung verschieden: " +
                      ParameterFileIn(dir, "Vexlo00p.TXT") + ", " +
                      ParameterFileIn(dir, "vexlo00p.txt") + "\n"));
}

TEST(LoadConnectionSettings, NamesADatabaseSystemOnlyWhenItIsAnAllowedOneMistyped) {
    for (const std::string_view dbSystem :
         {"oracle", "ORACLE ", " Mssql", "mysql", "MYSQL", "\tOracle\t"}) {
        TempDir dir;
        const auto loaded = LoadFrom(dir, SettingsFile("zubk", "pw", "dsn", dbSystem));
        EXPECT_EQ(loaded->result, 5) << dbSystem;
        EXPECT_EQ(loaded->output, ExpectedUnknownDbSystemRefusal(dbSystem)) << dbSystem;
        EXPECT_NE(loaded->output.find("Unbekanntes DB_SYSTEM '" + std::string(dbSystem) +
                                      "' (erlaubt: ORACLE, MSSQL, MySQL)\n\n"),
                  std::string::npos);
    }
    for (const std::string_view dbSystem : {"DB2", "ORACLE8", "S3cr3t-Passw0rd", "m ysql"}) {
        TempDir dir;
        const auto loaded = LoadFrom(dir, SettingsFile("zubk", "pw", "dsn", dbSystem));
        EXPECT_EQ(loaded->result, 5) << dbSystem;
        EXPECT_EQ(loaded->output,
                  Refusal("Unbekanntes DB_SYSTEM in Zeile 8 von " + ParameterFileIn(dir) +
                          " (erlaubt: ORACLE, MSSQL, MySQL)\n\n"))
            << dbSystem;
    }
}

TEST(LoadConnectionSettings, DoesNotNameADatabaseSystemThatIsThePassword) {
    TempDir dir;
    // This DB_SYSTEM value is a near miss and would normally be quoted, but it equals the
    // password, so the text appears nowhere in the output.
    const auto loaded = LoadFrom(dir, SettingsFile("zubk", "oracle", "dsn", "oracle"));
    EXPECT_EQ(loaded->result, 5);
    EXPECT_EQ(loaded->output.find("oracle"), std::string::npos) << loaded->output;
}

TEST(LoadConnectionSettings, AValueReadAsALineFeedCountsAsPresent) {
    TempDir dir;
    // "PASS;" directly followed by the line end gives the value "\n".
    const auto loaded = LoadFrom(dir, SettingsFile("zubk", "", "dsn", "ORACLE"));
    EXPECT_EQ(loaded->result, 0) << loaded->output;
    EXPECT_EQ(loaded->database.Params[16], "PASSWORD=\n");
}

TEST(LoadConnectionSettings, RefusesALoginOrPasswordWithABlankAtEitherEnd) {
    struct Case {
        std::string file;
        std::string key;
        int line;
    };
    const Case cases[] = {
        {SettingsFile("zubk", " S3cr3t-Passw0rd", "dsn", "ORACLE"), "PASS", 4},
        {SettingsFile("zubk", "S3cr3t-Passw0rd ", "dsn", "ORACLE"), "PASS", 4},
        {SettingsFile("zubk", "S3cr3t-Passw0rd\t", "dsn", "ORACLE"), "PASS", 4},
        {SettingsFile(" zubk", "S3cr3t-Passw0rd", "dsn", "ORACLE"), "LOGIN", 2},
        {SettingsFile("zubk ", "S3cr3t-Passw0rd", "dsn", "ORACLE"), "LOGIN", 2},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto loaded = LoadFrom(dir, c.file);
        EXPECT_EQ(loaded->result, 5) << c.file;
        EXPECT_EQ(
            loaded->output,
            Refusal(c.key + " in Zeile " + std::to_string(c.line) + " von " + ParameterFileIn(dir) +
                    " beginnt oder endet mit einem Leerzeichen, das der ODBC-Treiber nicht "
                    "weitergibt; bitte entfernen\n\n"))
            << c.file;
    }
    TempDir dir;
    // Blanks inside a login or a password are kept and accepted.
    EXPECT_EQ(LoadFrom(dir, SettingsFile("zu bk", "S3cr3t Passw0rd", "dsn", "ORACLE"))->result, 0)
        << "blanks inside are kept";
}

// Typos that make an entry answer every lookup: the password must neither become another
// setting nor be printed.
TEST(LoadConnectionSettings, RefusesAnEntryThatWouldGiveSeveralSettings) {
    struct Case {
        const char* name;
        std::string file;
        std::string lines;
        // Where the out-of-step message says a key stands in place of a section; 0: no message.
        int outOfStepLine = 0;
        std::string outOfStepKey = "";
    };
    // These entries keep numbers of their own, so in each case only the password's entry is
    // broken.
    const std::string login = "1;MAIN;\r\n1;LOGIN;zubk\r\n";
    const std::string database = "3;MAIN;\r\n3;DATABASE;dsn\r\n";
    const std::string dbSystem = "4;MAIN;\r\n4;DB_SYSTEM;ORACLE\r\n";
    const Case cases[] = {
        {"the password's section without its second separator",
         "2;MAIN\r\n2;PASS;S3cr3t-Passw0rd\r\n" + login + database + dbSystem,
         "Zeile 2 gilt fuer LOGIN, PASS, DATABASE, DB_SYSTEM"},
        {"the password's number missing",
         login + "2;MAIN;\r\n;PASS;S3cr3t-Passw0rd\r\n" + database + dbSystem,
         "Zeile 4 gilt fuer PASS, DATABASE, DB_SYSTEM"},
        {"the password's number 0",
         login + database + "2;MAIN;\r\n0;PASS;S3cr3t-Passw0rd\r\n" + dbSystem,
         "Zeile 6 gilt fuer PASS, DB_SYSTEM"},
        {"a later password entry answering the login",
         "2;MAIN;\r\n2;PASS;S3cr3t-Passw0rd\r\n" + database + dbSystem +
             "5;MAIN;\r\n0;PASS;old\r\n" + login,
         "Zeile 8 gilt fuer LOGIN, PASS"},
        // The line's rest is read as a first line without separators, which answers every
        // lookup not answered before.
        {"a password longer than a line may be",
         SettingsFile("zubk", "S3cr3t-Passw0rd" + std::string(400, 'p'), "dsn", "ORACLE"),
         "Zeile 5 gilt fuer DATABASE, DB_SYSTEM", 6, "DATABASE"},
        {"a reject file entry answering the data source",
         login + "2;MAIN;\r\n2;PASS;S3cr3t-Passw0rd\r\n8;MAIN;\r\n0;REJECT_FILE;r.txt\r\n" +
             database + dbSystem,
         "Zeile 6 gilt fuer DATABASE, DB_SYSTEM, REJECT_FILE"},
        {"a skip-existing entry answering the data source",
         login + "2;MAIN;\r\n2;PASS;S3cr3t-Passw0rd\r\n8;MAIN;\r\n0;SKIP_EXISTING;YES\r\n" +
             database + dbSystem,
         "Zeile 6 gilt fuer DATABASE, DB_SYSTEM, SKIP_EXISTING"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto loaded = LoadFrom(dir, c.file);
        EXPECT_EQ(loaded->result, 5) << c.name;
        const std::string place = " von " + ParameterFileIn(dir);
        std::string expected = "Der Eintrag in " + c.lines;
        // The loader puts " von <path>" right after the line number.
        expected.insert(expected.find(" gilt"), place);
        expected += "; bitte Sektion, Nummer und Schluessel pruefen\n";
        if (c.outOfStepLine != 0) {
            expected += "Ab Zeile " + std::to_string(c.outOfStepLine) + place +
                        " sind die zweizeiligen Eintraege verschoben: dort steht " +
                        c.outOfStepKey +
                        ", wo die erste Zeile eines Eintrags stehen muss; davor fehlt eine Zeile, "
                        "steht eine zu viel oder ist eine zu lang\n";
        }
        EXPECT_EQ(loaded->output, Refusal(expected + "\n")) << c.name;
        // The password is never printed, however many lookups the broken entry would answer.
        EXPECT_EQ(loaded->output.find("S3cr3t"), std::string::npos) << c.name;
    }
}

// A file saved as "Unicode" holds a NUL byte beside every ASCII character; read as code page
// 1252 it would give nonsense entries and a message about them.
TEST(LoadConnectionSettings, RefusesAFileSavedAsUtf16OrUtf32NamingItsEncoding) {
    // kGoodFile in 2 or 4 bytes a character, in either byte order, with or without a mark.
    const auto wide = [](std::size_t width, bool bigEndian, bool withMark) {
        // The mark is first built in big-endian order. For width 4, two NUL bytes go in front, and
        // the reversal below turns the whole group into the little-endian mark.
        std::string text = withMark ? "\xFE\xFF" : "";  // U+FEFF
        if (withMark && width == 4) {
            text = std::string("\0\0", 2) + text;
        }
        for (const char c : kGoodFile) {
            // Each ASCII character becomes width-1 NUL bytes followed by the character itself,
            // which is the big-endian form.
            text += std::string(width - 1, '\0');
            text += c;
        }
        if (!bigEndian) {
            // Every group of width bytes, the mark included, is reversed to give little-endian
            // order.
            for (std::size_t i = 0; i < text.size(); i += width) {
                std::reverse(text.begin() + static_cast<std::ptrdiff_t>(i),
                             text.begin() + static_cast<std::ptrdiff_t>(i + width));
            }
        }
        return text;
    };
    struct Case {
        std::string file;
        std::string encoding;
    };
    // Each encoding appears with and without a mark, so the loader must name it even when no mark
    // is present.
    const Case cases[] = {
        {wide(2, false, true), "UTF-16LE"}, {wide(2, false, false), "UTF-16LE"},
        {wide(2, true, true), "UTF-16BE"},  {wide(2, true, false), "UTF-16BE"},
        {wide(4, false, true), "UTF-32LE"}, {wide(4, false, false), "UTF-32LE"},
        {wide(4, true, true), "UTF-32BE"},  {wide(4, true, false), "UTF-32BE"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto loaded = LoadFrom(dir, c.file);
        EXPECT_EQ(loaded->result, 5) << c.encoding;
        EXPECT_EQ(loaded->output,
                  Refusal(kSettingsError + "Parameterdatei " + ParameterFileIn(dir) + " ist als " +
                          c.encoding +
                          " gespeichert; bitte als ANSI (Windows-1252) oder UTF-8 speichern\n"))
            << c.encoding;
    }
    // A NUL byte further on is read as before: it ends what the entry's line shows.
    TempDir dir;
    EXPECT_EQ(LoadFrom(dir, kGoodFile + std::string("\0\0\0x", 4))->result, 0);
}

// One line too few or too many shifts every entry after it: the keys that stand plainly in the
// file read as missing. The message says where the pairs went out of step, never a value.
TEST(LoadConnectionSettings, SaysWhereTheTwoLineEntriesGoOutOfStep) {
    struct Case {
        const char* name;
        std::string file;
        std::string firstLine;  // after "Parameterdatei <path> " or "Der Eintrag in Zeile N"
        int line;               // where a key stands in place of a section
        std::string key;
    };
    const Case cases[] = {
        {"a section line deleted",
         "1;MAIN;\r\n1;LOGIN;zubk\r\n2;PASS;S3cr3t\r\n3;MAIN;\r\n3;DATABASE;dsn\r\n"
         "4;MAIN;\r\n4;DB_SYSTEM;ORACLE\r\n",
         "ohne Wert fuer PASS, DATABASE, DB_SYSTEM", 3, "PASS"},
        {"a value line deleted",
         "1;MAIN;\r\n2;MAIN;\r\n2;PASS;S3cr3t\r\n3;MAIN;\r\n3;DATABASE;dsn\r\n4;MAIN;\r\n"
         "4;DB_SYSTEM;ORACLE\r\n",
         "ohne Wert fuer LOGIN, PASS, DATABASE, DB_SYSTEM", 3, "PASS"},
        {"an empty line inserted",
         "1;MAIN;\r\n1;LOGIN;zubk\r\n\r\n2;MAIN;\r\n2;PASS;S3cr3t\r\n3;MAIN;\r\n"
         "3;DATABASE;dsn\r\n4;MAIN;\r\n4;DB_SYSTEM;ORACLE\r\n",
         "Der Eintrag in Zeile 4 gilt fuer PASS, DATABASE, DB_SYSTEM", 5, "PASS"},
        {"the last entry's section line deleted",
         SettingsFile("zubk", "S3cr3t", "dsn", std::nullopt) + "4;DB_SYSTEM;ORACLE\r\n",
         "ohne Wert fuer DB_SYSTEM", 7, "DB_SYSTEM"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto loaded = LoadFrom(dir, c.file);
        EXPECT_EQ(loaded->result, 5) << c.name;
        const std::string path = ParameterFileIn(dir);
        const std::string outOfStep =
            "Ab Zeile " + std::to_string(c.line) + " von " + path +
            " sind die zweizeiligen Eintraege verschoben: dort steht " + c.key +
            ", wo die erste Zeile eines Eintrags stehen muss; davor fehlt eine Zeile, steht eine "
            "zu viel oder ist eine zu lang\n";
        std::string expected;
        // A broken entry's message stands alone, with a blank line after the out-of-step line. The
        // missing-keys form follows the settings error lines and ends with the out-of-step line,
        // without that extra blank line.
        if (c.firstLine.starts_with("Der Eintrag")) {
            std::string first = c.firstLine;
            first.insert(first.find(" gilt"), " von " + path);
            expected =
                first + "; bitte Sektion, Nummer und Schluessel pruefen\n" + outOfStep + "\n";
        } else {
            expected =
                kSettingsError + "Parameterdatei " + path + " " + c.firstLine + "\n" + outOfStep;
        }
        EXPECT_EQ(loaded->output, Refusal(expected)) << c.name;
        EXPECT_EQ(loaded->output.find("S3cr3t"), std::string::npos) << c.name;
    }
}

TEST(LoadConnectionSettings, ReadsTheOptionalKeys) {
    TempDir dir;
    // All five optional entries share number 9 and are found by key. The value "5 " with a
    // trailing blank still reads as 5, and STATEMENT_TIMEOUT also sets the connection's statement
    // timeout.
    std::string file = With(kGoodFile, "RECONNECT_TIME", "0");
    file = With(file, "STATEMENT_TIMEOUT", "5 ");
    // The upper bound of MAX_FAILURES is accepted.
    file = With(file, "MAX_FAILURES", "1000000");
    file = With(file, "REJECT_FILE", "rejects/r.txt");
    file = With(file, "BATCH_SIZE", "100");
    const auto loaded = LoadFrom(dir, file);
    ASSERT_EQ(loaded->result, 0) << loaded->output;
    EXPECT_EQ(loaded->settings.ReconnectTime, std::chrono::seconds(0));
    EXPECT_EQ(loaded->settings.StatementTimeout, std::chrono::seconds(5));
    EXPECT_EQ(loaded->database.Timeouts.Statement, std::chrono::seconds(5));
    EXPECT_EQ(loaded->settings.MaxFailures, 1000000U);
    EXPECT_EQ(loaded->settings.RejectFile, "rejects/r.txt");
    EXPECT_EQ(loaded->settings.BatchSize, 100U);
}

TEST(LoadConnectionSettings, KeepsTheDefaultsWithoutTheOptionalKeys) {
    TempDir dir;
    const auto loaded = LoadFrom(dir, kGoodFile);
    ASSERT_EQ(loaded->result, 0) << loaded->output;
    // These are the values RunSettings keeps when no optional key is given.
    EXPECT_EQ(loaded->settings.ReconnectTime, std::chrono::seconds(60));
    EXPECT_EQ(loaded->settings.StatementTimeout, std::chrono::seconds(60));
    EXPECT_EQ(loaded->settings.MaxFailures, 20U);
    EXPECT_EQ(loaded->settings.RejectFile, "");
    EXPECT_FALSE(loaded->settings.SkipExisting);
    EXPECT_EQ(loaded->settings.BatchSize, 1U);
}

TEST(LoadConnectionSettings, RefusesAnOptionalNumberOutOfRangeNamingTheKeyAndLine) {
    struct Case {
        std::string key;
        std::string value;
        std::string range;
    };
    const Case cases[] = {
        {"RECONNECT_TIME", "86401", "0 bis 86400"},
        {"RECONNECT_TIME", "-1", "0 bis 86400"},
        {"STATEMENT_TIMEOUT", "0", "1 bis 86400"},
        {"STATEMENT_TIMEOUT", "", "1 bis 86400"},
        {"MAX_FAILURES", "S3cr3t-Passw0rd", "0 bis 1000000"},
        {"MAX_FAILURES", "12345678901", "0 bis 1000000"},
        {"BATCH_SIZE", "0", "1 bis 100"},
        {"BATCH_SIZE", "101", "1 bis 100"},
        {"BATCH_SIZE", "ten", "1 bis 100"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto loaded = LoadFrom(dir, With(kGoodFile, c.key, c.value));
        EXPECT_EQ(loaded->result, 5) << c.key << "=" << c.value;
        EXPECT_EQ(loaded->output,
                  Refusal("Ungueltiger Wert fuer " + c.key + " in Zeile 10 von " +
                          ParameterFileIn(dir) + " (erlaubt: ganze Zahl von " + c.range + ")\n\n"))
            << c.key << "=" << c.value;
    }
}

TEST(LoadConnectionSettings, ReadsSkipExistingAsYesOrNo) {
    struct Case {
        std::string file;
        bool skipExisting;
    };
    // "YES " with a trailing blank is accepted, unlike the leading blank refused in the next test.
    const Case cases[] = {
        {kGoodFile, false},
        {With(kGoodFile, "SKIP_EXISTING", "YES"), true},
        {With(kGoodFile, "SKIP_EXISTING", "NO"), false},
        {With(kGoodFile, "SKIP_EXISTING", "YES "), true},
        // The first entry with the key counts, as for every key.
        {With(With(kGoodFile, "SKIP_EXISTING", "YES"), "SKIP_EXISTING", "NO"), true},
        // A file without a line end after its last value.
        {kGoodFile + "9;MAIN;\r\n9;SKIP_EXISTING;YES", true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto loaded = LoadFrom(dir, c.file);
        ASSERT_EQ(loaded->result, 0) << loaded->output << c.file;
        EXPECT_EQ(loaded->output, "");
        EXPECT_EQ(loaded->settings.SkipExisting, c.skipExisting) << c.file;
    }
}

// Anything but YES or NO refuses the run: a mistyped YES would let an import run twice insert
// every booking twice. The value is not shown, as it may be the password.
TEST(LoadConnectionSettings, RefusesASkipExistingOtherThanYesOrNoNamingTheKeyAndLine) {
    // Only the exact upper-case words pass. Another letter case, a leading blank, a trailing ';'
    // or an empty value refuses the run, and SkipExisting stays false.
    for (const std::string_view value :
         {"yes", "Yes", "no", "JA", "1", "TRUE", "", " YES", "YES;", "S3cr3t-Passw0rd"}) {
        TempDir dir;
        const auto loaded = LoadFrom(dir, With(kGoodFile, "SKIP_EXISTING", value));
        EXPECT_EQ(loaded->result, 5) << value;
        EXPECT_EQ(loaded->output, Refusal("Ungueltiger Wert fuer SKIP_EXISTING in Zeile 10 von " +
                                          ParameterFileIn(dir) + " (erlaubt: YES oder NO)\n\n"))
            << value;
        EXPECT_FALSE(loaded->settings.SkipExisting) << value;
    }
}

TEST(LoadConnectionSettings, AnOptionalKeyIsFedOnlyByAnEntryWithThatKey) {
    TempDir dir;
    // The catch-all comes after the four entries and so answers none of them, but would answer
    // every further lookup by its number 0.
    const std::string file =
        With(kGoodFile + "9;MAIN;\r\n0;NOTE;S3cr3t-Passw0rd\r\n", "REJECT_FILE", "r.txt");
    const auto loaded = LoadFrom(dir, file);
    ASSERT_EQ(loaded->result, 0) << loaded->output;
    EXPECT_EQ(loaded->settings.RejectFile, "r.txt");
    EXPECT_EQ(loaded->settings.MaxFailures, 20U);
    EXPECT_FALSE(loaded->settings.SkipExisting) << "the catch-all's value is no YES or NO";
}

}  // namespace
}  // namespace zubk
