#include "common/console_texts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "common/file_names.h"
#include "common/text_encoding.h"

#include "common/version.h"

namespace zubk {

namespace {

constexpr std::string_view kBoxEdge = "******************************************************\n";

// Box lines are 54 characters and the line end; the "Ü" counts as one character (0xDC).
constexpr std::size_t kBoxLineSize = 55;

// The maker's line carries the version, so that a job's log shows which program wrote it. The
// version comes from the build, so the line is laid out here, blanks filling up to the box's
// right edge.
constexpr std::string_view kMakerLineStart = "** Hersteller  : zubkimport-Entwicklung, V ";
constexpr std::string_view kBoxLineEnd = "**\n";
static_assert(kMakerLineStart.size() + kVersion.size() + 1 + kBoxLineEnd.size() <= kBoxLineSize,
              "the version does not fit into the banner's box");

constexpr std::array<char, kBoxLineSize> MakeMakerLine() {
    std::array<char, kBoxLineSize> line{};
    std::fill(line.begin(), line.end(), ' ');
    std::copy(kMakerLineStart.begin(), kMakerLineStart.end(), line.begin());
    std::copy(kVersion.begin(), kVersion.end(), line.begin() + kMakerLineStart.size());
    std::copy(kBoxLineEnd.begin(), kBoxLineEnd.end(), line.end() - kBoxLineEnd.size());
    return line;
}

constexpr std::array<char, kBoxLineSize> kMakerLineChars = MakeMakerLine();
constexpr std::string_view kMakerLine(kMakerLineChars.data(), kMakerLineChars.size());

constexpr std::string_view kProjectLine =
    "** Projekt     : KESTRAVON                          **\n";
constexpr std::string_view kToolLine = "** Tool        : ZUBKIMPORT                         **\n";
constexpr std::string_view kDescriptionLine1Cp1252 =
    "** Beschreibung:  \xDC"
    "bernahme der Zutrittsbuchungen   **\n";
constexpr std::string_view kDescriptionLine1Utf8 =
    "** Beschreibung:  \xC3\x9C"
    "bernahme der Zutrittsbuchungen   **\n";
constexpr std::string_view kDescriptionLine2 =
    "**                aus der VEXLO62P in das Schema    **\n";
constexpr std::string_view kDescriptionLine3 =
    "**                QXSYSTEM Tabelle Qxs402Zpk        **\n";

static_assert(kBoxEdge.size() == kBoxLineSize && kMakerLine.size() == kBoxLineSize &&
              kProjectLine.size() == kBoxLineSize && kToolLine.size() == kBoxLineSize &&
              kDescriptionLine1Cp1252.size() == kBoxLineSize &&
              kDescriptionLine2.size() == kBoxLineSize && kDescriptionLine3.size() == kBoxLineSize);

constexpr std::array<std::string_view, 10> kUsageLines = {
    "Befehlsformat: \n",
    "ZUBKIMPORT.EXE Sektionname Terminalname Datei \n",
    "\n",
    "Sektionsname = Name der Sektion in der Ini-Datei     \n",
    "Terminalname = Parameter fuer das SQL-Statement      \n",
    "Datei        = Dateiname der Eingabedatei            \n",
    "\n",
    "Beispiel:\n",
    "ZUBKIMPORT.EXE VEXLO62P ZutCtrl AdminQX.ZutCtrl.vexlo62p.txt 1\n",
    "\n",
};

// "Satz 17 (Byte 528)": the record's number in the file and the offset of its first byte.
std::string RecordName(std::size_t number, std::uint64_t offset) {
    return "Satz " + std::to_string(number) + " (Byte " + std::to_string(offset) + ")";
}

// Text of the tool's own making (UTF-8: statements, the driver's messages, settings) as the
// console shows it. ASCII stays as it is.
std::string Shown(const Console& console, std::string_view utf8) {
    return console.OwnTextsInUtf8() ? std::string(utf8) : Utf8ToCp1252(utf8);
}

// A file name as the command line gave it, or made from it: on Linux byte for byte, on Windows
// from UTF-8 in the console's character set.
std::string ShownFileName(const Console& console, std::string_view name) {
    if constexpr (kFileNamesAreUtf8) {
        return Shown(console, name);
    }
    return std::string(name);
}

// "Zeile 7 von /data/in/VEXLO00P.TXT": where in the parameter file a setting stands.
std::string ParameterFilePlace(const Console& console, int line, std::string_view path) {
    return "Zeile " + std::to_string(line) + " von " + ShownFileName(console, path);
}

// With RECONNECT_TIME 0 the run gives up at the first failed connect: "0 s lang" would read
// as though it had waited.
constexpr std::string_view kNoRetryAtReconnectTimeZero =
    "kein weiterer Versuch, da RECONNECT_TIME 0 ist";

std::string Listed(std::span<const std::string> items) {
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty()) {
            text += ", ";
        }
        text += item;
    }
    return text;
}

}  // namespace

void PrintBanner(Console& console) {
    console.Write("\n");
    console.Write(kBoxEdge);
    console.Write(kMakerLine);
    console.Write(kProjectLine);
    console.Write(kToolLine);
    console.Write(console.OwnTextsInUtf8() ? kDescriptionLine1Utf8 : kDescriptionLine1Cp1252);
    console.Write(kDescriptionLine2);
    console.Write(kDescriptionLine3);
    console.Write(kBoxEdge);
    console.Write("\n");
}

void PrintVersion(Console& console) {
    std::string text = "zubkimport ";
    text += kVersion;
    text += "\n";
    console.Write(text);
}

void PrintUsage(Console& console) {
    for (const std::string_view line : kUsageLines) {
        console.Write(line);
    }
}

void PrintWithBannerAndUsage(Console& console, const std::function<void(Console&)>& message) {
    PrintBanner(console);
    message(console);
    PrintUsage(console);
}

void PrintArgumentCountError(Console& console) {
    console.Write("Falsche Anzahl Parameter\n");
    console.Write("\n");
}

void PrintSettingsError(Console& console) {
    console.Write("Fehler beim Ermitteln des DB-Usr/DB-Pwd\n");
    console.Write("Quelle: '..\\..\\FILES\\KESTRAVON.INI'\n");
    console.Write("\n");
}

void PrintParameterFileNotFound(Console& console, std::string_view path) {
    console.Write("Parameterdatei " + ShownFileName(console, path) + " nicht gefunden\n");
}

void PrintParameterFileUnreadable(Console& console, std::string_view path,
                                  std::string_view reason) {
    console.Write("Parameterdatei " + ShownFileName(console, path) +
                  " nicht lesbar: " + std::string(reason) + "\n");
}

void PrintParameterFilesAlike(Console& console, std::span<const std::string> paths) {
    std::vector<std::string> shown;
    for (const std::string& path : paths) {
        shown.push_back(ShownFileName(console, path));
    }
    console.Write("Mehrere Parameterdateien, nur in Gross-/Kleinschreibung verschieden: " +
                  Listed(shown) + "\n");
}

void PrintSettingsNotFound(Console& console, std::string_view path,
                           std::span<const std::string> keys) {
    console.Write("Parameterdatei " + ShownFileName(console, path) + " ohne Wert fuer " +
                  Listed(keys) + "\n");
}

void PrintEntriesOutOfStep(Console& console, std::string_view path, int line,
                           std::string_view key) {
    console.Write("Ab " + ParameterFilePlace(console, line, path) +
                  " sind die zweizeiligen Eintraege verschoben: dort steht " + std::string(key) +
                  ", wo die erste Zeile eines Eintrags stehen muss; davor fehlt eine Zeile, "
                  "steht eine zu viel oder ist eine zu lang\n");
}

void PrintParameterFileEncoding(Console& console, std::string_view path,
                                std::string_view encoding) {
    console.Write("Parameterdatei " + ShownFileName(console, path) + " ist als " +
                  std::string(encoding) +
                  " gespeichert; bitte als ANSI (Windows-1252) oder UTF-8 speichern\n");
}

void PrintEntryForSeveralSettings(Console& console, std::string_view path, int line,
                                  std::span<const std::string> keys) {
    console.Write("Der Eintrag in " + ParameterFilePlace(console, line, path) + " gilt fuer " +
                  Listed(keys) + "; bitte Sektion, Nummer und Schluessel pruefen\n");
}

void PrintUnknownDbSystem(Console& console, std::string_view dbSystem,
                          std::string_view allowedSystems) {
    std::string text = "Unbekanntes DB_SYSTEM '";
    text += Shown(console, dbSystem);
    text += "' (erlaubt: ";
    text += allowedSystems;
    text += ")\n";
    console.Write(text);
    console.Write("\n");
}

void PrintUnknownDbSystemInLine(Console& console, std::string_view path, int line,
                                std::string_view allowedSystems) {
    console.Write("Unbekanntes DB_SYSTEM in " + ParameterFilePlace(console, line, path) +
                  " (erlaubt: " + std::string(allowedSystems) + ")\n");
    console.Write("\n");
}

void PrintInvalidSetting(Console& console, std::string_view key, std::string_view path, int line,
                         std::int64_t min, std::int64_t max) {
    std::string text = "Ungueltiger Wert fuer ";
    text += key;
    text += " in ";
    text += ParameterFilePlace(console, line, path);
    text +=
        " (erlaubt: ganze Zahl von " + std::to_string(min) + " bis " + std::to_string(max) + ")\n";
    console.Write(text);
    console.Write("\n");
}

void PrintInvalidYesNoSetting(Console& console, std::string_view key, std::string_view path,
                              int line) {
    std::string text = "Ungueltiger Wert fuer ";
    text += key;
    text += " in ";
    text += ParameterFilePlace(console, line, path);
    text += " (erlaubt: YES oder NO)\n";
    console.Write(text);
    console.Write("\n");
}

void PrintBlankAtEitherEnd(Console& console, std::string_view key, std::string_view path,
                           int line) {
    std::string text(key);
    text += " in ";
    text += ParameterFilePlace(console, line, path);
    text +=
        " beginnt oder endet mit einem Leerzeichen, das der ODBC-Treiber nicht weitergibt; "
        "bitte entfernen\n";
    console.Write(text);
    console.Write("\n");
}

void PrintRejectFileRefused(Console& console, std::string_view parameterFilePath) {
    std::string text = "REJECT_FILE in ";
    text += ShownFileName(console, parameterFilePath);
    text += " nennt die Eingabedatei oder die Parameterdatei selbst\n";
    console.Write(text);
    console.Write("\n");
}

void PrintRejectFolderUnusable(Console& console, std::string_view rejectPath,
                               std::string_view parameterFilePath, std::string_view reason) {
    std::string text = "Ordner der Rueckweisungsdatei ";
    text += ShownFileName(console, rejectPath);
    if (reason.empty()) {
        text += " fehlt; bitte anlegen";
    } else {
        text += " nicht beschreibbar (";
        text += reason;
        text += "); bitte Schreibrecht geben";
    }
    text += " oder REJECT_FILE in ";
    text += ShownFileName(console, parameterFilePath);
    text += " aendern; nichts uebernommen\n";
    console.Write(text);
    console.Write("\n");
}

void PrintDatabaseError(Console& console, std::string_view statementText, std::string_view message,
                        std::string_view recordLine) {
    std::string text = "Exception bei Datenbank Open\n";
    text += Shown(console, statementText);
    text += Shown(console, message);
    text += "\n";
    text += recordLine;
    text += "\n";
    console.Write(text);
}

std::string RecordNotImportedLine(std::size_t number, std::uint64_t offset) {
    return RecordName(number, offset) + " nicht uebernommen\n";
}

std::string RecordInDoubtLine(std::size_t number, std::uint64_t offset) {
    return RecordName(number, offset) +
           " vielleicht doch uebernommen: die Verbindung brach waehrend der Anweisung ab\n";
}

std::string RecordCommitInDoubtLine(std::size_t number, std::uint64_t offset) {
    return RecordName(number, offset) +
           " vielleicht doch uebernommen: die Verbindung brach ab, als das COMMIT unterwegs war\n";
}

std::string RecordTimedOutLine(std::size_t number, std::uint64_t offset) {
    return RecordName(number, offset) +
           " vielleicht doch uebernommen: die Anweisung wurde nach ihrem Zeitlimit abgebrochen\n";
}

std::string RecordWithoutAnswerLine(std::size_t number, std::uint64_t offset) {
    return RecordName(number, offset) +
           " vielleicht doch uebernommen: die Datenbank antwortete nicht mehr\n";
}

std::string RecordNotAttemptedLine(std::size_t number, std::uint64_t offset) {
    return RecordName(number, offset) + " nicht versucht\n";
}

std::string RecordSentAgainLine(std::size_t number, std::uint64_t offset) {
    return RecordName(number, offset) +
           " wird erneut gesendet; war er schon uebernommen, fuegt die Anweisung nichts ein\n";
}

std::string RecordGivenUpLine(std::size_t number, std::uint64_t offset, std::string_view reason) {
    std::string line = RecordName(number, offset);
    line += " nicht uebernommen, fuer diesen Lauf aufgegeben (";
    line += reason;
    line += "); ein spaeterer Lauf kann ihn wieder senden\n";
    return line;
}

std::string GivenUpAfterLostAnswers(int sends) {
    return "die Antwort der Datenbank ging " + std::to_string(sends) + "-mal verloren";
}

std::string GivenUpAfterConflicts(int attempts) {
    return std::to_string(attempts) +
           "-mal wegen eines Sperrkonflikts mit einer anderen Sitzung zurueckgerollt";
}

void PrintBlocksOff(Console& console, std::uint32_t batchSize, std::string_view serverMessage) {
    std::string text = "BATCH_SIZE " + std::to_string(batchSize) +
                       ": die Datenbank nimmt keine Bloecke von Anweisungen an; der Rest des "
                       "Laufs sendet eine Anweisung nach der anderen.\n";
    if (!serverMessage.empty()) {
        text += "Meldung der Datenbank: ";
        text += serverMessage;
        text += "\n";
    }
    text += "\n";
    console.Write(text);
}

void PrintMalformedRecord(Console& console, std::size_t number, std::uint64_t offset,
                          std::string_view reason) {
    std::string text = "Fehlerhafter ";
    text += RecordName(number, offset);
    text += ": ";
    text += reason;
    text += "; nicht uebernommen\n\n";
    console.Write(text);
}

void PrintConnectionRetry(Console& console, std::int64_t seconds) {
    console.Write("Verbindung zur Datenbank unterbrochen; neue Versuche bis zu " +
                  std::to_string(seconds) + " s\n\n");
}

void PrintConnectionBack(Console& console) {
    console.Write("Verbindung zur Datenbank wiederhergestellt\n\n");
}

void PrintConnectionNotOpenedRetry(Console& console, std::int64_t seconds) {
    console.Write("Verbindung zur Datenbank konnte nicht geoeffnet werden; neue Versuche bis zu " +
                  std::to_string(seconds) + " s\n\n");
}

void PrintRunStoppedNeverConnected(Console& console, std::int64_t reconnectSeconds,
                                   std::size_t notAttempted) {
    std::string text = "Lauf abgebrochen: Verbindung zur Datenbank konnte nicht geoeffnet werden, ";
    text += reconnectSeconds == 0 ? std::string(kNoRetryAtReconnectTimeZero)
                                  : std::to_string(reconnectSeconds) + " s lang versucht";
    text += "; " + std::to_string(notAttempted) + " Saetze nicht versucht\n";
    console.Write(text);
}

void PrintNoAnswerTo(Console& console, std::string_view call, std::int64_t seconds) {
    std::string text = "Keine Antwort der Datenbank auf ";
    text += call;
    text += " innerhalb von " + std::to_string(seconds) + " s\n";
    console.Write(text);
}

void PrintRunStopped(Console& console, StopReason reason, std::int64_t figure,
                     std::size_t notAttempted) {
    std::string text = "Lauf abgebrochen: ";
    switch (reason) {
        case StopReason::None:
        case StopReason::Interrupted:
            text += "unterbrochen";
            break;
        case StopReason::TimeLimit:
            text += "Zeitlimit von " + std::to_string(figure) + " s erreicht";
            break;
        case StopReason::LoginRefused:
            text += "Anmeldung abgewiesen";
            break;
        case StopReason::NotSetUp:
            text += "Datenquelle oder ODBC-Treiber nicht eingerichtet";
            break;
        case StopReason::ServerUnreachable:
            if (figure == 0) {
                text += "Datenbank nicht erreichbar, ";
                text += kNoRetryAtReconnectTimeZero;
            } else {
                text += "Datenbank " + std::to_string(figure) + " s lang nicht erreichbar";
            }
            break;
        case StopReason::TerminalBusy:
            text += "ein anderer Lauf fuer dasselbe Terminal importiert, " +
                    std::to_string(figure) + " s lang gewartet";
            break;
        case StopReason::TooManyFailures:
            text += std::to_string(figure) + " Saetze in Folge fehlgeschlagen";
            break;
        case StopReason::NoAnswer:
            text += "Datenbank antwortet nicht innerhalb von " + std::to_string(figure) + " s";
            break;
        case StopReason::UnexpectedError:
            text += "unerwarteter Fehler";
            break;
    }
    text += "; " + std::to_string(notAttempted) + " Saetze nicht versucht\n";
    console.Write(text);
}

void PrintTimeLimitRefused(Console& console, std::string_view value, std::int64_t longest) {
    console.Write("Ungueltige Zeitgrenze '" + ShownFileName(console, value) +
                  "' fuer --time-limit: ganze Sekunden von 1 bis " + std::to_string(longest) +
                  "\n");
}

void PrintSummary(Console& console, std::int32_t recordCount, std::string_view inputFileName) {
    std::string text = std::to_string(recordCount);
    text += " Saetze kopiert aus Datei ";
    text += ShownFileName(console, inputFileName);
    text += " \n";
    console.Write(text);
}

void PrintBookingCounts(Console& console, const BookingCounts& counts,
                        std::chrono::milliseconds elapsed) {
    console.Write(
        std::to_string(counts.Records) + " Buchungen in der Datei: " +
        std::to_string(counts.Inserted) + " eingefuegt (" + std::to_string(counts.RowsInserted) +
        " Zeilen), " + std::to_string(counts.InsertedNothing) + " ohne neue Zeile, " +
        std::to_string(counts.Refused) + " abgewiesen, " + std::to_string(counts.Malformed) +
        " fehlerhaft, " + std::to_string(counts.NotAttempted) + " nicht versucht, " +
        std::to_string(counts.InDoubt) + " vielleicht uebernommen" +
        (counts.GivenUp > 0 ? ", " + std::to_string(counts.GivenUp) + " aufgegeben"
                            : std::string()) +
        (counts.RowsUnknown > 0 ? ", " + std::to_string(counts.RowsUnknown) + " ohne Zeilenzahl"
                                : std::string()) +
        "; " + RunDurationText(elapsed, counts.Records - counts.NotAttempted) + "\n");
}

std::string RunDurationText(std::chrono::milliseconds elapsed, std::size_t records) {
    const auto milliseconds =
        static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 0));
    const std::uint64_t tenths = (milliseconds + 50) / 100;
    // A run that took no measurable time went through nothing worth a rate.
    const std::uint64_t perSecond =
        milliseconds == 0 ? 0 : static_cast<std::uint64_t>(records) * 1000 / milliseconds;
    return "Dauer " + std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " s, " +
           std::to_string(perSecond) + " Saetze/s";
}

void PrintReadError(Console& console, std::string_view inputFileName, std::string_view reason) {
    std::string text = "Fehler beim Lesen der Datei ";
    text += ShownFileName(console, inputFileName);
    text += ": ";
    text += reason;
    text += "\n";
    console.Write(text);
}

std::string_view NotARegularFileReason() {
    return "keine gewoehnliche Datei, sondern eine Pipe, ein Geraet oder ein Socket";
}

std::string_view InputFileInUseReason() {
    return "ein anderer Lauf uebernimmt sie gerade; dieser Lauf uebernimmt nichts";
}

std::string InputFilesAlikeReason(std::span<const std::string> paths) {
    return "nicht vorhanden, aber mehrere Dateien, nur in Gross-/Kleinschreibung verschieden: " +
           Listed(paths);
}

std::string WindowsErrorText(unsigned long code) {
    return "Windows-Fehler " + std::to_string(code);
}

std::string SystemErrorReason(int errnoCode, std::string_view systemText) {
    std::string_view german;
    switch (errnoCode) {
        case ENOENT:
            german = "Datei nicht gefunden";
            break;
        case EACCES:
        case EPERM:
            german = "Keine Berechtigung";
            break;
        case EISDIR:
            german = "Ist ein Verzeichnis";
            break;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            german = "Datentraeger voll";
            break;
        case EROFS:
            german = "Dateisystem nur lesbar";
            break;
        default:
            return std::string(systemText);
    }
    // The system's own words stay, for a search or a colleague who knows them.
    std::string text(german);
    if (!systemText.empty()) {
        text += " (";
        text += systemText;
        text += ")";
    }
    return text;
}

void PrintInputChanged(Console& console, std::string_view inputFileName, std::uint64_t bytesRead) {
    std::string text = "Die Datei ";
    text += ShownFileName(console, inputFileName);
    text += " wurde waehrend des Laufs geaendert; was nach ihren ersten " +
            std::to_string(bytesRead) + " Bytes hinzukam, ist nicht uebernommen\n";
    console.Write(text);
}

void PrintRejectFileError(Console& console, std::string_view path, std::string_view reason) {
    std::string text = "Fehler beim Schreiben der Rueckweisungsdatei ";
    text += ShownFileName(console, path);
    text += ": ";
    text += reason;
    text += "\n";
    console.Write(text);
}

void PrintReportError(Console& console, std::string_view path, std::string_view reason) {
    std::string text = "Fehler beim Schreiben des Berichts ";
    text += ShownFileName(console, path);
    text += ": ";
    text += reason;
    text += "\n";
    console.Write(text);
}

void PrintUnexpectedError(Console& console, std::string_view what) {
    std::string text = "Unerwarteter Fehler: ";
    text += what;
    text += "\n";
    console.Write(text);
}

}  // namespace zubk

namespace zubk {

namespace {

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
    console.Write(kHelpText);
}

void PrintCheckOk(Console& console, std::string_view subject, std::string_view detail) {
    std::string text = Shown(console, subject);
    text += ": ok";
    if (!detail.empty()) {
        text += " (" + Shown(console, detail) + ")";
    }
    text += "\n";
    console.Write(text);
}

void PrintCheckFailed(Console& console, std::string_view subject, std::string_view problem,
                      std::string_view serverMessage) {
    std::string text = Shown(console, subject);
    text += ": ";
    text += Shown(console, problem);
    text += "\n";
    // The server's message, each of its lines indented under the check it belongs to.
    std::string_view rest = serverMessage;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        text += "    " + Shown(console, rest.substr(0, end)) + "\n";
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    console.Write(text);
}

void PrintCheckWarning(Console& console, std::string_view subject, std::string_view note) {
    console.Write(Shown(console, subject) + ": Hinweis: " + Shown(console, note) + "\n");
}

void PrintCheckSummary(Console& console, std::size_t failed, std::size_t checks, int exitCode,
                       std::size_t warnings) {
    if (failed == 0) {
        console.Write("Pruefung bestanden: " + std::to_string(checks) + " Punkte in Ordnung" +
                      (warnings > 0 ? ", " + std::to_string(warnings) + " davon mit Hinweis" : "") +
                      "; nichts uebernommen, nichts geaendert\n");
        return;
    }
    console.Write("Pruefung nicht bestanden: " + std::to_string(failed) + " von " +
                  std::to_string(checks) + " Punkten nicht in Ordnung (Rueckgabewert " +
                  std::to_string(exitCode) + "); nichts uebernommen, nichts geaendert\n");
}

std::string CheckParameterFileSubject(const Console& console, std::string_view path) {
    return "Parameterdatei " + ShownFileName(console, path);
}

std::string CheckParameterFileLineSubject(const Console& console, std::string_view path, int line) {
    return "Parameterdatei " + ShownFileName(console, path) + ", Zeile " + std::to_string(line);
}

std::string_view CheckLastSingleLine() {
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
    return std::to_string(malformed) + " von " + std::to_string(records) +
           " Saetzen fehlerhaft; ein Lauf uebernaehme sie nicht";
}

std::string CheckMalformedRecordLine(std::size_t number, std::uint64_t offset,
                                     std::string_view reason) {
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
    return "verweigert: die Anweisung liest " + std::string(table) +
           ", und dieses SELECT verweigert der Server; bitte GRANT SELECT ON " +
           std::string(table) + " pruefen";
}

std::string CheckPrivilegeSubject(std::string_view privilege, std::string_view table) {
    return std::string(privilege) + " auf " + std::string(table);
}

std::string CheckPrivilegeMissing(std::string_view privilege, std::string_view table) {
    return "verweigert oder Tabelle nicht gefunden; bitte GRANT " + std::string(privilege) +
           " ON " + std::string(table) + " und den Tabellennamen pruefen";
}

std::string CheckRowsSubject(std::string_view table) {
    return "Zeilen in " + std::string(table);
}

std::string_view CheckNoRows() {
    return "keine; jede Buchung fuegte nichts ein; bitte die Codes eintragen";
}

std::string_view CheckNotChecked() {
    return "nicht geprueft, da die Anmeldung fehlschlug";
}

}  // namespace zubk
