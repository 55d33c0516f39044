/*
 * Composes the German console messages for the start and end of a run. Each message is built as
 * one string and written through Console. File names pass through ShownFileName with the console
 * before they are printed. PrintBookingCounts joins every counter on one line and ends it with
 * RunDurationText, which turns the elapsed time into seconds with one decimal and a whole-number
 * rate. Several error messages share the shape "... Datei <name>: <reason>".
 */
#include "app/run_texts.h"

#include <algorithm>
#include <string>

#include "common/console_texts.h"

namespace zubk {

void PrintArgumentCountError(Console& console) {
    console.Write("Falsche Anzahl Parameter\n");
    // The empty line sets the message apart from what follows; PrintRejectFileRefused and
    // PrintRejectFolderUnusable do the same.
    console.Write("\n");
}

void PrintTimeLimitRefused(Console& console, std::string_view value, std::int64_t longest) {
    console.Write("Ungueltige Zeitgrenze '" + ShownFileName(console, value) +
                  "' fuer --time-limit: ganze Sekunden von 1 bis " + std::to_string(longest) +
                  "\n");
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
    // An empty reason means the folder is missing. Otherwise the folder exists but refuses a new
    // file, and the reason is quoted in parentheses.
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

std::string RecordWithoutAnswerLine(std::size_t number, std::uint64_t offset) {
    return RecordName(number, offset) +
           " vielleicht doch uebernommen: die Datenbank antwortete nicht mehr\n";
}

void PrintNoAnswerTo(Console& console, std::string_view call, std::int64_t seconds) {
    std::string text = "Keine Antwort der Datenbank auf ";
    text += call;
    text += " innerhalb von " + std::to_string(seconds) + " s\n";
    console.Write(text);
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
    // GivenUp and RowsUnknown appear only when they are nonzero. The rate counts the records minus
    // those not attempted: 200000 records, none skipped, in 75203 ms give 2659 per second.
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
    // A negative duration is clamped to zero before the conversion to unsigned.
    const auto milliseconds =
        static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 0));
    // Tenths are rounded to the nearest: 75249 ms gives 752, printed "75,2", while 75250 ms gives
    // 753, printed "75,3", with a comma as the decimal sign.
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
