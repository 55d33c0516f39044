/*
 * Checks the program's console texts: the banner, version and usage, the error and result lines,
 * the counts line, the German reasons for system errors, and how database messages and file names
 * meet the console's character set. Each test prints into a StringConsole and compares the whole
 * captured text, or its end, with an expected string, so any changed word, blank or line break
 * shows. A StringConsole built with true takes the program's own texts in UTF-8; the default
 * console takes them in code page 1252. The longer expected texts come from
 * support/expected_texts.h, the rest are written out here.
 */
#include "app/help_text.h"
#include "app/run_texts.h"
#include "common/console_texts.h"
#include "settings/settings_texts.h"
#include "transfer/transfer_texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "common/file_names.h"
#include "support/expected_texts.h"
#include "support/string_console.h"

namespace zubk {
namespace {

using testing::kExpectedArgumentCountError;
using testing::kExpectedBanner;
using testing::kExpectedSettingsError;
using testing::kExpectedUsage;
using testing::kExpectedVersion;
using testing::StringConsole;

// The whole banner is compared byte for byte, so both its characters in code page 1252 and the
// length of its box lines are held by kExpectedBanner.
TEST(ConsoleTexts, BannerIsCodePage1252WithBoxLinesOf54Characters) {
    StringConsole console;
    PrintBanner(console);
    EXPECT_EQ(console.Text(), kExpectedBanner);
}

TEST(ConsoleTexts, BannerShowsTheUmlautInUtf8OnAUtf8Console) {
    StringConsole console(/*ownTextsInUtf8=*/true);
    PrintBanner(console);
    std::string expected = kExpectedBanner;
    // Only the first 0xDC byte, the code page 1252 form of the umlaut, is swapped for its two-byte
    // UTF-8 form C3 9C; every other byte of the expected banner stays as it is.
    expected.replace(expected.find('\xDC'), 1, "\xC3\x9C");
    EXPECT_EQ(console.Text(), expected);
}

TEST(ConsoleTexts, VersionIsTheProgramsNameAndVersionOnOneLine) {
    StringConsole console;
    PrintVersion(console);
    EXPECT_EQ(console.Text(), kExpectedVersion);
}

// Comparing the whole text, not a trimmed one, is what keeps the blanks at the ends of the usage
// lines.
TEST(ConsoleTexts, UsageKeepsItsTrailingBlanks) {
    StringConsole console;
    PrintUsage(console);
    EXPECT_EQ(console.Text(), kExpectedUsage);
}

// Each case pairs a name for the failure message with a print call and its exact text. Most error
// texts end in an empty line ("\n\n") and some in a single "\n", so the line endings are part of
// what each case checks.
TEST(ConsoleTexts, ErrorAndResultTexts) {
    struct Case {
        const char* name;
        void (*print)(Console&);
        std::string expected;
    };
    const Case cases[] = {
        {"argument count", [](Console& c) { PrintArgumentCountError(c); },
         kExpectedArgumentCountError},
        {"settings", [](Console& c) { PrintSettingsError(c); }, kExpectedSettingsError},
        {"unknown database system",
         [](Console& c) { PrintUnknownDbSystem(c, "oracle", "ORACLE, MSSQL"); },
         "Unbekanntes DB_SYSTEM 'oracle' (erlaubt: ORACLE, MSSQL)\n\n"},
        {"unknown database system in a line",
         [](Console& c) { PrintUnknownDbSystemInLine(c, "in/VEXLO00P.TXT", 8, "ORACLE, MSSQL"); },
         "Unbekanntes DB_SYSTEM in Zeile 8 von in/VEXLO00P.TXT (erlaubt: ORACLE, MSSQL)\n\n"},
        {"no parameter file", [](Console& c) { PrintParameterFileNotFound(c, "/in/VEXLO00P.TXT"); },
         "Parameterdatei /in/VEXLO00P.TXT nicht gefunden\n"},
        {"parameter file unreadable",
         [](Console& c) { PrintParameterFileUnreadable(c, "/in/VEXLO00P.TXT", "Is a directory"); },
         "Parameterdatei /in/VEXLO00P.TXT nicht lesbar: Is a directory\n"},
        {"parameter files alike",
         [](Console& c) {
             // The paths are listed comma-separated in the order they are given, not sorted.
             const std::string paths[] = {"in/VEXLO00P.txt", "in/vexlo00p.txt"};
             PrintParameterFilesAlike(c, paths);
         },
         "Mehrere Parameterdateien, nur in Gross-/Kleinschreibung verschieden: in/VEXLO00P.txt, "
         "in/vexlo00p.txt\n"},
        {"settings not found",
         [](Console& c) {
             // The keys without a value appear in the order passed, joined by ", ".
             const std::string keys[] = {"PASS", "DB_SYSTEM"};
             PrintSettingsNotFound(c, "VEXLO00P.TXT", keys);
         },
         "Parameterdatei VEXLO00P.TXT ohne Wert fuer PASS, DB_SYSTEM\n"},
        {"entry for several settings",
         [](Console& c) {
             const std::string keys[] = {"LOGIN", "PASS"};
             PrintEntryForSeveralSettings(c, "VEXLO00P.TXT", 4, keys);
         },
         "Der Eintrag in Zeile 4 von VEXLO00P.TXT gilt fuer LOGIN, PASS; bitte Sektion, Nummer "
         "und Schluessel pruefen\n"},
        {"invalid optional setting",
         [](Console& c) { PrintInvalidSetting(c, "MAX_FAILURES", "VEXLO00P.TXT", 10, 0, 99); },
         "Ungueltiger Wert fuer MAX_FAILURES in Zeile 10 von VEXLO00P.TXT (erlaubt: ganze Zahl "
         "von 0 bis 99)\n\n"},
        {"invalid YES or NO setting",
         [](Console& c) { PrintInvalidYesNoSetting(c, "SKIP_EXISTING", "VEXLO00P.TXT", 12); },
         "Ungueltiger Wert fuer SKIP_EXISTING in Zeile 12 von VEXLO00P.TXT (erlaubt: YES oder "
         "NO)\n\n"},
        {"blank at either end", [](Console& c) { PrintBlankAtEitherEnd(c, "PASS", "V.TXT", 4); },
         "PASS in Zeile 4 von V.TXT beginnt oder endet mit einem Leerzeichen, das der "
         "ODBC-Treiber nicht weitergibt; bitte entfernen\n\n"},
        {"database error",
         [](Console& c) {
             // The statement already ends in "\n", so it adds no break of its own; the message
             // gets one, and the record's line, here "Satz 17 (Byte 528) nicht uebernommen", is
             // followed by an empty line.
             PrintDatabaseError(c, "INSERT x\n", "kaputt", RecordNotImportedLine(17, 528));
         },
         "Exception bei Datenbank Open\nINSERT x\nkaputt\nSatz 17 (Byte 528) nicht "
         "uebernommen\n\n"},
        {"database error with empty texts", [](Console& c) { PrintDatabaseError(c, "", "", ""); },
         "Exception bei Datenbank Open\n\n\n"},
        {"database error of a record that may have gone in",
         [](Console& c) { PrintDatabaseError(c, "I\n", "weg", RecordInDoubtLine(2, 33)); },
         "Exception bei Datenbank Open\nI\nweg\nSatz 2 (Byte 33) vielleicht doch uebernommen: die "
         "Verbindung brach waehrend der Anweisung ab\n\n"},
        {"database error of a record whose block's COMMIT was lost",
         [](Console& c) { PrintDatabaseError(c, "I\n", "weg", RecordCommitInDoubtLine(2, 33)); },
         "Exception bei Datenbank Open\nI\nweg\nSatz 2 (Byte 33) vielleicht doch uebernommen: die "
         "Verbindung brach ab, als das COMMIT unterwegs war\n\n"},
        {"database error of a record not attempted",
         [](Console& c) {
             // The record line sets the case apart: not imported, not attempted, in doubt during a
             // statement, or in doubt because a COMMIT was under way.
             PrintDatabaseError(c, "I\n", "abgewiesen", RecordNotAttemptedLine(1, 0));
         },
         "Exception bei Datenbank Open\nI\nabgewiesen\nSatz 1 (Byte 0) nicht versucht\n\n"},
        {"malformed record",
         [](Console& c) { PrintMalformedRecord(c, 3, 66, "20 statt 33 Bytes"); },
         "Fehlerhafter Satz 3 (Byte 66): 20 statt 33 Bytes; nicht uebernommen\n\n"},
        {"connection retry", [](Console& c) { PrintConnectionRetry(c, 60); },
         "Verbindung zur Datenbank unterbrochen; neue Versuche bis zu 60 s\n\n"},
        {"connection back", [](Console& c) { PrintConnectionBack(c); },
         "Verbindung zur Datenbank wiederhergestellt\n\n"},
        {"stopped: interrupted",
         [](Console& c) { PrintRunStopped(c, StopReason::Interrupted, 0, 12); },
         "Lauf abgebrochen: unterbrochen; 12 Saetze nicht versucht\n"},
        {"stopped: time limit",
         [](Console& c) { PrintRunStopped(c, StopReason::TimeLimit, 1500, 12); },
         "Lauf abgebrochen: Zeitlimit von 1500 s erreicht; 12 Saetze nicht versucht\n"},
        {"time limit refused", [](Console& c) { PrintTimeLimitRefused(c, "30m", 604800); },
         "Ungueltige Zeitgrenze '30m' fuer --time-limit: ganze Sekunden von 1 bis 604800\n"},
        {"stopped: login refused",
         [](Console& c) { PrintRunStopped(c, StopReason::LoginRefused, 0, 1000); },
         "Lauf abgebrochen: Anmeldung abgewiesen; 1000 Saetze nicht versucht\n"},
        {"stopped: unreachable",
         [](Console& c) { PrintRunStopped(c, StopReason::ServerUnreachable, 60, 5); },
         "Lauf abgebrochen: Datenbank 60 s lang nicht erreichbar; 5 Saetze nicht versucht\n"},
        {"stopped: failures in a row",
         [](Console& c) { PrintRunStopped(c, StopReason::TooManyFailures, 20, 0); },
         "Lauf abgebrochen: 20 Saetze in Folge fehlgeschlagen; 0 Saetze nicht versucht\n"},
        {"stopped: no answer", [](Console& c) { PrintRunStopped(c, StopReason::NoAnswer, 62, 7); },
         "Lauf abgebrochen: Datenbank antwortet nicht innerhalb von 62 s; 7 Saetze nicht "
         "versucht\n"},
        {"entries out of step",
         [](Console& c) { PrintEntriesOutOfStep(c, "/in/VEXLO00P.TXT", 3, "PASS"); },
         "Ab Zeile 3 von /in/VEXLO00P.TXT sind die zweizeiligen Eintraege verschoben: dort steht "
         "PASS, wo die erste Zeile eines Eintrags stehen muss; davor fehlt eine Zeile, steht eine "
         "zu viel oder ist eine zu lang\n"},
        {"parameter file in UTF-16",
         [](Console& c) { PrintParameterFileEncoding(c, "/in/VEXLO00P.TXT", "UTF-16LE"); },
         "Parameterdatei /in/VEXLO00P.TXT ist als UTF-16LE gespeichert; bitte als ANSI "
         "(Windows-1252) oder UTF-8 speichern\n"},
        {"stopped: unreachable without a retry",
         [](Console& c) { PrintRunStopped(c, StopReason::ServerUnreachable, 0, 5); },
         "Lauf abgebrochen: Datenbank nicht erreichbar, kein weiterer Versuch, da RECONNECT_TIME 0 "
         "ist; 5 Saetze nicht versucht\n"},
        {"connection not opened, retry", [](Console& c) { PrintConnectionNotOpenedRetry(c, 60); },
         "Verbindung zur Datenbank konnte nicht geoeffnet werden; neue Versuche bis zu 60 s\n\n"},
        {"stopped: never connected", [](Console& c) { PrintRunStoppedNeverConnected(c, 60, 9); },
         "Lauf abgebrochen: Verbindung zur Datenbank konnte nicht geoeffnet werden, 60 s lang "
         "versucht; 9 Saetze nicht versucht\n"},
        {"stopped: never connected, no retry",
         [](Console& c) { PrintRunStoppedNeverConnected(c, 0, 9); },
         "Lauf abgebrochen: Verbindung zur Datenbank konnte nicht geoeffnet werden, kein weiterer "
         "Versuch, da RECONNECT_TIME 0 ist; 9 Saetze nicht versucht\n"},
        {"input files alike",
         [](Console& c) {
             const std::string paths[] = {"in/A.TXT", "in/a.txt"};
             // InputFilesAlikeReason yields only the reason; PrintReadError puts "Fehler beim
             // Lesen der Datei <name>: " before it, here for a name that exists only in other
             // spellings.
             PrintReadError(c, "in/a.TXT", InputFilesAlikeReason(paths));
         },
         "Fehler beim Lesen der Datei in/a.TXT: nicht vorhanden, aber mehrere Dateien, nur in "
         "Gross-/Kleinschreibung verschieden: in/A.TXT, in/a.txt\n"},
        {"input changed", [](Console& c) { PrintInputChanged(c, "in.txt", 3300); },
         "Die Datei in.txt wurde waehrend des Laufs geaendert; was nach ihren ersten 3300 Bytes "
         "hinzukam, ist nicht "
         "uebernommen\n"},
        {"summary", [](Console& c) { PrintSummary(c, 3, "C:\\in\\x.txt"); },
         "3 Saetze kopiert aus Datei C:\\in\\x.txt \n"},
        {"summary of nothing with no name", [](Console& c) { PrintSummary(c, 0, ""); },
         "0 Saetze kopiert aus Datei  \n"},
        {"summary negative", [](Console& c) { PrintSummary(c, -2, "f"); },
         "-2 Saetze kopiert aus Datei f \n"},
        {"read error", [](Console& c) { PrintReadError(c, "in.txt", "Is a directory"); },
         "Fehler beim Lesen der Datei in.txt: Is a directory\n"},
        {"unexpected error", [](Console& c) { PrintUnexpectedError(c, "bad_alloc"); },
         "Unerwarteter Fehler: bad_alloc\n"},
        {"reject folder missing",
         [](Console& c) { PrintRejectFolderUnusable(c, "in/rej/a.rej", "in/VEXLO00P.TXT", ""); },
         "Ordner der Rueckweisungsdatei in/rej/a.rej fehlt; bitte anlegen oder REJECT_FILE in "
         "in/VEXLO00P.TXT aendern; nichts uebernommen\n\n"},
        {"reject folder not writable",
         [](Console& c) {
             // A non-empty reason turns "fehlt" into "nicht beschreibbar" with the reason in
             // brackets, and the advice changes from creating the folder to granting write access.
             PrintRejectFolderUnusable(c, "in/rej/a.rej", "in/VEXLO00P.TXT", "Keine Berechtigung");
         },
         "Ordner der Rueckweisungsdatei in/rej/a.rej nicht beschreibbar (Keine Berechtigung); "
         "bitte Schreibrecht geben oder REJECT_FILE in in/VEXLO00P.TXT aendern; nichts "
         "uebernommen\n\n"},
    };
    // A fresh console for each case keeps one case's text out of the next comparison.
    for (const Case& c : cases) {
        StringConsole console;
        c.print(console);
        EXPECT_EQ(console.Text(), c.expected) << c.name;
    }
}

// The counts line ends with the run's time and the records it dealt with per second: those not
// attempted are left out of the rate.
TEST(ConsoleTexts, TheCountsLineEndsWithTheDurationAndTheRate) {
    using std::chrono::milliseconds;
    // The counts are given by position; the first is Records, the count the line must start with.
    struct Case {
        BookingCounts counts;
        milliseconds elapsed;
        const char* end;
    };
    // Worked numbers: 2000000 records in 751987 ms print "752,0 s" and 2000000 / 751.987 = 2659.6,
    // shown as 2659. 120 records in 1049 ms print "1,0 s" and 114 (from 114.4). In {10, 4, 4, 1,
    // 0, 0, 4, 1} the rate leaves out the seventh value: (10 - 4) / 0.05 s = 120. With 0 ms the
    // rate is 0, not a division by zero.
    const Case cases[] = {
        {{2000000, 1333334, 1333334, 666666, 0, 0, 0, 0},
         milliseconds(751987),
         "0 vielleicht uebernommen; Dauer 752,0 s, 2659 Saetze/s\n"},
        {{120, 117, 117, 3, 0, 0, 0, 0}, milliseconds(1049), "; Dauer 1,0 s, 114 Saetze/s\n"},
        {{10, 4, 4, 1, 0, 0, 4, 1}, milliseconds(50), "; Dauer 0,1 s, 120 Saetze/s\n"},
        {{}, milliseconds(3), "0 vielleicht uebernommen; Dauer 0,0 s, 0 Saetze/s\n"},
        {{5, 0, 0, 0, 0, 0, 5, 0}, milliseconds(0), "; Dauer 0,0 s, 0 Saetze/s\n"},
    };
    for (const Case& c : cases) {
        StringConsole console;
        PrintBookingCounts(console, c.counts, c.elapsed);
        const std::string line = console.Text();
        const std::string end = c.end;
        // Stops this case before substr, whose start would lie past the line's end and throw.
        ASSERT_GE(line.size(), end.size());
        EXPECT_EQ(line.substr(line.size() - end.size()), end) << line;
        // rfind from position 0 matches only at the start, so the line must begin with the count
        // of records and " Buchungen in der Datei: ".
        EXPECT_EQ(line.rfind(std::to_string(c.counts.Records) + " Buchungen in der Datei: ", 0),
                  0U);
    }
}

// The common causes in German, the system's own words kept after them; others as the system
// gives them.
TEST(ConsoleTexts, SystemErrorReasonsSayTheCommonCausesInGerman) {
    struct Case {
        int code;
        std::string expected;
    };
    // Six codes have a German cause, with the system's own text in brackets after it; ELOOP and
    // EIO stand for those without one and get the system's text alone.
    std::vector<Case> cases = {
        {ENOENT, "Datei nicht gefunden (system text)"},
        {EACCES, "Keine Berechtigung (system text)"},
        {EPERM, "Keine Berechtigung (system text)"},
        {EISDIR, "Ist ein Verzeichnis (system text)"},
        {ENOSPC, "Datentraeger voll (system text)"},
        {EROFS, "Dateisystem nur lesbar (system text)"},
        {ELOOP, "system text"},
        {EIO, "system text"},
    };
#ifdef EDQUOT
    // EDQUOT is not defined everywhere, so it is checked only where the platform has it, with the
    // same words as ENOSPC.
    cases.push_back({EDQUOT, "Datentraeger voll (system text)"});
#endif
    for (const Case& c : cases) {
        EXPECT_EQ(SystemErrorReason(c.code, "system text"), c.expected) << c.code;
    }
    // With no system text the German cause stands alone, without empty brackets.
    EXPECT_EQ(SystemErrorReason(ENOENT, ""), "Datei nicht gefunden");
}

// Statements and the driver's messages are UTF-8; a code page 1252 console gets them in its
// character set, a UTF-8 console as they are.
TEST(ConsoleTexts, DatabaseErrorsFollowTheConsolesCharacterSet) {
    // In UTF-8, C3 BC is the umlaut and E2 82 AC the euro sign; a code page 1252 console must get
    // FC and 80 for them.
    const std::string statement = "INSERT 'Z\xC3\xBCrich \xE2\x82\xAC'\n";
    const std::string message = "Verbindung als Benutzer 'M\xC3\xBCller' fehlgeschlagen";
    StringConsole cp1252;
    PrintDatabaseError(cp1252, statement, message, "");
    EXPECT_EQ(cp1252.Text(),
              "Exception bei Datenbank Open\nINSERT 'Z\xFCrich \x80'\nVerbindung als Benutzer "
              "'M\xFCller' fehlgeschlagen\n\n");
    StringConsole utf8(/*ownTextsInUtf8=*/true);
    PrintDatabaseError(utf8, statement, message, "");
    // On a UTF-8 console the statement and the message pass unchanged.
    EXPECT_EQ(utf8.Text(), "Exception bei Datenbank Open\n" + statement + message + "\n\n");
}

// On Linux a file name is bytes, shown as given whatever the console; on Windows it is UTF-8.
TEST(ConsoleTexts, FileNamesAreShownAsTheCommandLineGaveThem) {
    // Where file names are UTF-8, a name is converted like any other UTF-8 text: C3 BC reaches the
    // default console as FC.
    if (kFileNamesAreUtf8) {
        StringConsole console;
        PrintSummary(console, 1, "M\xC3\xBCll.txt");
        EXPECT_EQ(console.Text(), "1 Saetze kopiert aus Datei M\xFCll.txt \n");
        return;
    }
    // Elsewhere the name's bytes pass unchanged on both consoles, even a lone FC that is not valid
    // UTF-8.
    for (const bool utf8 : {false, true}) {
        StringConsole console(utf8);
        PrintSummary(console, 1, "M\xC3\xBCll-\xFC.txt");
        EXPECT_EQ(console.Text(), "1 Saetze kopiert aus Datei M\xC3\xBCll-\xFC.txt \n");
    }
}

}  // namespace
}  // namespace zubk
