/*
 * Prints the tool's help text and version line. The help is one fixed constant written unchanged,
 * and the version line appends kVersion to the program's name. Both go to the console in a single
 * Write each.
 */
#include "app/help_text.h"

#include <string>

#include "common/version.h"

namespace zubk {

namespace {

// The whole help is one literal, written as it stands. Its calls, parameter keys with defaults,
// and exit codes are plain text, so any change to the tool's options or exit codes has to be made
// here by hand as well.
constexpr std::string_view kHelpText =
    "zubkimport - uebernimmt Zutrittsbuchungen (Saetze zu 33 Bytes) aus einer Datei\n"
    "in die Tabelle QXSYSTEM.Qxs402Zpk, ein INSERT ... SELECT je Satz.\n"
    "\n"
    "Aufruf:\n"
    "  zubkimport [--report BERICHT] SEKTION TERMINAL DATEI\n"
    "      Buchungen aus DATEI uebernehmen; TERMINAL kommt in jede Zeile (ZpkTrm),\n"
    "      SEKTION wird nicht verwendet; BERICHT erhaelt das Ergebnis (key=value)\n"
    "  zubkimport --time-limit SEKUNDEN [--report BERICHT] SEKTION TERMINAL DATEI\n"
    "      ebenso; nach SEKUNDEN endet der Lauf wie bei SIGTERM (Rueckgabewert 4)\n"
    "  zubkimport --job [OPTIONEN] DATEI\n"
    "      als geplanter Auftrag: uebernehmen, archivieren oder festhalten, melden\n"
    "      (zubkimport --job --help, man zubkimport-job)\n"
    "  zubkimport --check SEKTION TERMINAL DATEI\n"
    "      Einrichtung pruefen, ohne etwas zu uebernehmen: Parameterdatei,\n"
    "      Anmeldung, Rechte, Tabellen, Ordner der Rueckweisungsdatei, DATEI\n"
    "  zubkimport --version      Version zeigen\n"
    "  zubkimport --help, -h     diese Hilfe zeigen\n"
    "\n"
    "Parameterdatei VEXLO00P.TXT im Ordner von DATEI, je Eintrag zwei Zeilen\n"
    "(\"1;MAIN;\" und \"1;LOGIN;zubk\"):\n"
    "  LOGIN              Login der Datenbank                  Pflicht\n"
    "  PASS               sein Passwort                        Pflicht\n"
    "  DATABASE           Name der ODBC-Datenquelle            Pflicht\n"
    "  DB_SYSTEM          ORACLE, MSSQL oder MySQL             Pflicht\n"
    "  REJECT_FILE        Datei fuer zurueckgewiesene Saetze   ohne: keine Datei\n"
    "  RECONNECT_TIME     Sekunden fuer neue Verbindungen      Standard 60\n"
    "  STATEMENT_TIMEOUT  Sekunden je Anweisung                Standard 60\n"
    "  MAX_FAILURES       Abbruch nach so vielen Fehlern       Standard 20\n"
    "                     in Folge (0: nie)\n"
    "  SKIP_EXISTING      YES: vorhandene Buchungen auslassen  Standard NO\n"
    "  BATCH_SIZE         Saetze je Block (1 bis 100)          Standard 1\n"
    "\n"
    "Rueckgabewerte (--check: der hoechste der Pruefungen):\n"
    "  0  alles uebernommen, keine oder leere Datei; --check: alles in Ordnung\n"
    "  1  falsche Anzahl Argumente\n"
    "  2  einige Saetze nicht uebernommen; --check: fehlerhafte Saetze in DATEI\n"
    "  3  nichts uebernommen, DATEI unbrauchbar; --check: DATEI fehlt/unlesbar\n"
    "  4  Lauf abgebrochen; --check: Anmeldung, Recht oder Tabelle fehlt\n"
    "  5  Parameterdatei fehlt oder ungueltig; --check: auch Rueckweisungsordner\n"
    "\n"
    "Handbuch: man zubkimport, und README.md (unter Windows im ZIP)\n";

}  // namespace

void PrintHelp(Console& console) {
    // One Write of the whole text, without any formatting at run time.
    console.Write(kHelpText);
}

void PrintVersion(Console& console) {
    // The name, a space, kVersion and a line end, built into one string so the console gets a
    // single write.
    std::string text = "zubkimport ";
    text += kVersion;
    text += "\n";
    console.Write(text);
}

}  // namespace zubk
