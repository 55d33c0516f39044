/*
 * Builds and writes the lines of the set-up check output. The Print functions join a subject with
 * its verdict, pass each piece through ShownText, and hand the whole text to the console in a
 * single Write call. The Check functions only return subject, detail and problem texts, which
 * callers then pass to the Print functions. PrintCheckSummary writes the final line from counts
 * the caller gathered.
 */
#include "app/check_texts.h"

#include <string>

#include "common/console_texts.h"

namespace zubk {

// For subject S and detail D the line reads "S: ok (D)", each piece as ShownText returns it.
void PrintCheckOk(Console& console, std::string_view subject, std::string_view detail) {
    std::string text = ShownText(console, subject);
    text += ": ok";
    // An empty detail leaves the line as just "S: ok", without empty parentheses.
    if (!detail.empty()) {
        text += " (" + ShownText(console, detail) + ")";
    }
    text += "\n";
    console.Write(text);
}

void PrintCheckFailed(Console& console, std::string_view subject, std::string_view problem,
                      std::string_view serverMessage) {
    // The first line is the subject and the problem; any server message follows on lines of its
    // own.
    std::string text = ShownText(console, subject);
    text += ": ";
    text += ShownText(console, problem);
    text += "\n";
    // The server's message, each of its lines indented under the check it belongs to.
    std::string_view rest = serverMessage;
    // An empty message adds nothing. For "a\nb", find gives 1, so "    a" is written and rest
    // becomes "b". The next find gives npos, substr(0, npos) takes all of "b", and rest becomes
    // empty. A trailing line end therefore adds no blank indented line, while an empty line in the
    // middle does.
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        text += "    " + ShownText(console, rest.substr(0, end)) + "\n";
        // With no line end left, the last piece was taken whole, so the loop ends here.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    // All lines go out in one Write, so the problem and its server lines stay together.
    console.Write(text);
}

void PrintCheckWarning(Console& console, std::string_view subject, std::string_view note) {
    // The note always follows the literal "Hinweis: ", so a passed check with a note reads "S:
    // Hinweis: N".
    console.Write(ShownText(console, subject) + ": Hinweis: " + ShownText(console, note) + "\n");
}

void PrintCheckSummary(Console& console, std::size_t failed, std::size_t checks, int exitCode,
                       std::size_t warnings) {
    // With no failures the line counts passed checks and adds the number with a note only when
    // there is one. For example, checks 7 and warnings 2 give "Pruefung bestanden: 7 Punkte in
    // Ordnung, 2 davon mit Hinweis; …". The exit code is not shown in this form.
    if (failed == 0) {
        console.Write("Pruefung bestanden: " + std::to_string(checks) + " Punkte in Ordnung" +
                      (warnings > 0 ? ", " + std::to_string(warnings) + " davon mit Hinweis" : "") +
                      "; nichts uebernommen, nichts geaendert\n");
        return;
    }
    // For example, failed 2, checks 7 and exitCode 4 give "… 2 von 7 Punkten nicht in Ordnung
    // (Rueckgabewert 4) …". Warnings are not counted in this form.
    console.Write("Pruefung nicht bestanden: " + std::to_string(failed) + " von " +
                  std::to_string(checks) + " Punkten nicht in Ordnung (Rueckgabewert " +
                  std::to_string(exitCode) + "); nichts uebernommen, nichts geaendert\n");
}

std::string CheckParameterFileSubject(const Console& console, std::string_view path) {
    // The path goes through ShownFileName, while keys and table names in the texts below are
    // inserted as they are; the Print functions apply ShownText later.
    return "Parameterdatei " + ShownFileName(console, path);
}

std::string CheckParameterFileLineSubject(const Console& console, std::string_view path, int line) {
    // The same subject as the file's own, with the line number appended, so each unused line gets
    // a check line of its own.
    return "Parameterdatei " + ShownFileName(console, path) + ", Zeile " + std::to_string(line);
}

std::string_view CheckLastSingleLine() {
    // A string literal has static storage, so the returned view stays valid for the whole program.
    // The same holds for every string_view-returning function here.
    return "letzte Zeile ohne zweite Zeile; jeder Eintrag hat zwei Zeilen, diese liest kein Lauf";
}

std::string CheckKeyWhereSectionBelongs(std::string_view key) {
    return std::string(key) +
           " steht, wo die Sektion hingehoert: ab hier sind die Eintraege um eine Zeile "
           "verschoben (eine Zeile fehlt oder ist zu viel)";
}

std::string CheckUnknownKey(std::string_view key) {
    return "unbekannter Schluessel " + std::string(key) + "; diesen Eintrag liest kein Lauf";
}

std::string CheckKeyAgain(std::string_view key, int earlierLine) {
    // earlierLine is the line of the first entry with this key, the one the message says takes
    // effect.
    return std::string(key) + " schon in Zeile " + std::to_string(earlierLine) +
           "; es gilt der erste Eintrag, dieser nicht";
}

std::string CheckTerminalLockSubject(std::string_view terminalName) {
    return "Sperre des Terminals '" + std::string(terminalName) + "' (SKIP_EXISTING)";
}

std::string_view CheckTerminalLockMissing() {
    return "nicht moeglich; Oracle braucht GRANT EXECUTE ON SYS.DBMS_LOCK (docs/schema)";
}

std::string CheckParameterFileDetail(std::string_view dbSystem, std::string_view dataSource,
                                     std::string_view login) {
    // The detail for a passed parameter-file check: DB_SYSTEM bare, data source and LOGIN in
    // quotes.
    return "DB_SYSTEM " + std::string(dbSystem) + ", Datenquelle '" + std::string(dataSource) +
           "', LOGIN '" + std::string(login) + "'";
}

std::string CheckRejectFolderSubject(const Console& console, std::string_view rejectPath) {
    return "Ordner der Rueckweisungsdatei " + ShownFileName(console, rejectPath);
}

std::string_view CheckNoRejectFile() {
    return "Rueckweisungsdatei";
}

std::string_view CheckNoRejectFileDetail() {
    return "keine, REJECT_FILE nicht gesetzt";
}

std::string_view CheckRejectFolderMissing() {
    return "fehlt; bitte anlegen oder REJECT_FILE aendern";
}

std::string CheckRejectFolderNotWritable(std::string_view reason) {
    return "nicht beschreibbar (" + std::string(reason) +
           "); bitte Schreibrecht geben oder REJECT_FILE aendern";
}

std::string_view CheckRejectFileNamesItsInput() {
    return "REJECT_FILE nennt die Eingabedatei oder die Parameterdatei selbst; bitte aendern";
}

std::string CheckInputFileSubject(const Console& console, std::string_view inputFileName) {
    return "Eingabedatei " + ShownFileName(console, inputFileName);
}

std::string CheckRecordCount(std::size_t records) {
    return std::to_string(records) + " Saetze";
}

std::string_view CheckInputFileMissing() {
    return "nicht vorhanden; ein Lauf uebernaehme nichts";
}

std::string CheckInputFileUnreadable(std::string_view reason) {
    return "nicht lesbar: " + std::string(reason);
}

std::string CheckRecordsMalformed(std::size_t malformed, std::size_t records) {
    // For example, 3 malformed of 500 records give "3 von 500 Saetzen fehlerhaft; …".
    return std::to_string(malformed) + " von " + std::to_string(records) +
           " Saetzen fehlerhaft; ein Lauf uebernaehme sie nicht";
}

std::string CheckMalformedRecordLine(std::size_t number, std::uint64_t offset,
                                     std::string_view reason) {
    // The record's number and byte offset are passed to RecordName, which names the record.
    return "Fehlerhafter " + RecordName(number, offset) + ": " + std::string(reason);
}

std::string CheckLoginSubject(std::string_view dataSource, std::string_view login) {
    return "Anmeldung an Datenquelle '" + std::string(dataSource) + "' mit LOGIN '" +
           std::string(login) + "'";
}

std::string CheckServerUser(std::string_view user) {
    return "der Server sieht den Benutzer '" + std::string(user) + "'";
}

std::string CheckServerUserUnknown() {
    return "den Benutzer nennt der Server nicht";
}

std::string_view CheckLoginRefused() {
    return "abgewiesen; bitte LOGIN, PASS und das Konto auf dem Server pruefen";
}

std::string_view CheckDataSourceNotSetUp() {
    return "Datenquelle oder ODBC-Treiber nicht eingerichtet; bitte DATABASE und die "
           "ODBC-Einrichtung pruefen";
}

std::string_view CheckServerUnreachable() {
    return "Datenbank nicht erreichbar; bitte Server, Netz und Datenquelle pruefen";
}

std::string_view CheckLoginFailed() {
    return "fehlgeschlagen; bitte die Meldung des Servers lesen";
}

std::string CheckNoAnswer(std::int64_t seconds, std::string_view call) {
    // seconds is the limit that ran out, and call names the call that was waiting.
    return "Datenbank antwortet nicht innerhalb von " + std::to_string(seconds) + " s (auf " +
           std::string(call) + ")";
}

std::string_view CheckTableNameCaseSubject() {
    return "Gross-/Kleinschreibung der Tabellennamen (lower_case_table_names)";
}

std::string CheckTableNameCaseDetail(std::string_view value) {
    return "lower_case_table_names=" + std::string(value);
}

std::string_view CheckTableNamesCaseSensitive() {
    return "lower_case_table_names=0: der Server unterscheidet QXSYSTEM.Qxs402Zpk von "
           "qxsystem.qxs402zpk; bitte lower_case_table_names=1 setzen";
}

std::string_view CheckTableNamesExactCase() {
    return "lower_case_table_names=0, die Tabellen heissen genau wie in den Anweisungen "
           "(QXSYSTEM.Qxs402Zpk, qxsystem.qxs405Zzs); so lassen, jede andere Schreibweise findet "
           "der Server nicht";
}

std::string CheckProbeSelectDenied(std::string_view table) {
    // The table name appears twice: once as the table read, once inside the GRANT to check.
    return "verweigert: die Anweisung liest " + std::string(table) +
           ", und dieses SELECT verweigert der Server; bitte GRANT SELECT ON " +
           std::string(table) + " pruefen";
}

std::string CheckPrivilegeSubject(std::string_view privilege, std::string_view table) {
    return std::string(privilege) + " auf " + std::string(table);
}

std::string CheckPrivilegeMissing(std::string_view privilege, std::string_view table) {
    // The privilege and table given to the subject appear again here in the GRANT statement the
    // user is asked to check.
    return "verweigert oder Tabelle nicht gefunden; bitte GRANT " + std::string(privilege) +
           " ON " + std::string(table) + " und den Tabellennamen pruefen";
}

std::string CheckRowsSubject(std::string_view table) {
    return "Zeilen in " + std::string(table);
}

std::string_view CheckNoRows() {
    return "keine; jede Buchung fuegte nichts ein; bitte die Codes eintragen";
}

}  // namespace zubk
