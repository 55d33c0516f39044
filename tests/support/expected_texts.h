#pragma once

#include <cstdint>
#include <regex>
#include <string>

namespace zubk::testing {

// The texts that the tool prints when it refuses a call, as a code page 1252 console shows
// them, byte for byte. Written out here, once, so that a test compares the program's output
// with what it must be, not with what the program's own text functions make of it.

// The banner comes first on every refusal.
inline const std::string kExpectedBanner =
    "\n"
    "******************************************************\n"
    "** Hersteller  : zubkimport-Entwicklung, V 1.1.0    **\n"
    "** Projekt     : KESTRAVON                          **\n"
    "** Tool        : ZUBKIMPORT                         **\n"
    "** Beschreibung:  \xDC"
    "bernahme der Zutrittsbuchungen   **\n"
    "**                aus der VEXLO62P in das Schema    **\n"
    "**                QXSYSTEM Tabelle Qxs402Zpk        **\n"
    "******************************************************\n"
    "\n";

// The answer to --version.
inline const std::string kExpectedVersion = "zubkimport 1.1.0\n";

// The usage help comes last on every refusal.
inline const std::string kExpectedUsage =
    "Befehlsformat: \n"
    "ZUBKIMPORT.EXE Sektionname Terminalname Datei \n"
    "\n"
    "Sektionsname = Name der Sektion in der Ini-Datei     \n"
    "Terminalname = Parameter fuer das SQL-Statement      \n"
    "Datei        = Dateiname der Eingabedatei            \n"
    "\n"
    "Beispiel:\n"
    "ZUBKIMPORT.EXE VEXLO62P ZutCtrl AdminQX.ZutCtrl.vexlo62p.txt 1\n"
    "\n";

// The messages between them.
inline const std::string kExpectedArgumentCountError = "Falsche Anzahl Parameter\n\n";
inline const std::string kExpectedSettingsError =
    "Fehler beim Ermitteln des DB-Usr/DB-Pwd\n"
    "Quelle: '..\\..\\FILES\\KESTRAVON.INI'\n\n";

// The line after the summary that tells what became of the bookings.
struct ExpectedCounts {
    std::size_t Records = 0;
    std::size_t Inserted = 0;
    std::int64_t Rows = 0;
    std::size_t InsertedNothing = 0;
    std::size_t Refused = 0;
    std::size_t Malformed = 0;
    std::size_t NotAttempted = 0;
    std::size_t InDoubt = 0;
};
inline std::string ExpectedCountsLine(const ExpectedCounts& c) {
    return std::to_string(c.Records) + " Buchungen in der Datei: " + std::to_string(c.Inserted) +
           " eingefuegt (" + std::to_string(c.Rows) + " Zeilen), " +
           std::to_string(c.InsertedNothing) + " ohne neue Zeile, " + std::to_string(c.Refused) +
           " abgewiesen, " + std::to_string(c.Malformed) + " fehlerhaft, " +
           std::to_string(c.NotAttempted) + " nicht versucht, " + std::to_string(c.InDoubt) +
           " vielleicht uebernommen\n";
}
// After a run that had no records to import.
inline const std::string kExpectedNoBookings = ExpectedCountsLine({});

// The output with the run's duration and rate cut off the end of its counts line, where they
// have their form ("; Dauer 1,2 s, 100 Saetze/s"); they differ from run to run. A duration in
// another form stays, where the comparison shows it.
inline std::string WithoutRunDuration(const std::string& output) {
    static const std::regex kDuration(
        "( vielleicht uebernommen); Dauer [0-9]+,[0-9] s, [0-9]+ Saetze/s(\\r?\\n)");
    return std::regex_replace(output, kDuration, "$1$2");
}

}  // namespace zubk::testing
