/*
 * Builds the German texts the record loop and the input reading print for the operator. The
 * Record...Line functions return one line that starts with RecordName, which shows the record's
 * number and byte offset, and ends with a newline. A caller can pass such a line as recordLine to
 * PrintDatabaseError, which puts it after the statement and the server's message. Each Print...
 * function builds its whole text first and hands it to Console::Write in a single call. Both stop
 * messages end with the same tail, the count of records not attempted.
 */
#include "transfer/transfer_texts.h"

#include <string>

#include "common/console_texts.h"

namespace zubk {

namespace {

// With RECONNECT_TIME 0 the run gives up at the first failed connect: "0 s lang" would read
// as though it had waited.
constexpr std::string_view kNoRetryAtReconnectTimeZero =
    "kein weiterer Versuch, da RECONNECT_TIME 0 ist";

}  // namespace

void PrintDatabaseError(Console& console, std::string_view statementText, std::string_view message,
                        std::string_view recordLine) {
    // The header line is the same for every failed statement. The statement and the message go
    // through ShownText with this console, while recordLine is appended exactly as given.
    std::string text = "Exception bei Datenbank Open\n";
    text += ShownText(console, statementText);
    text += ShownText(console, message);
    // This newline separates the message from the record line. The statement's lines already carry
    // their own line ends.
    text += "\n";
    text += recordLine;
    text += "\n";
    console.Write(text);
}

// Every line built from RecordName ends in a newline, so it fills exactly one line under a
// failure's message.
std::string RecordNotImportedLine(std::size_t number, std::uint64_t offset) {
    return RecordName(number, offset) + " nicht uebernommen\n";
}

std::string RecordInDoubtLine(std::size_t number, std::uint64_t offset) {
    return RecordName(number, offset) +
           " vielleicht doch uebernommen: die Verbindung brach waehrend der Anweisung ab\n";
}

// This is the block form of RecordInDoubtLine. The break came while the COMMIT was under way, not
// during a single statement.
std::string RecordCommitInDoubtLine(std::size_t number, std::uint64_t offset) {
    return RecordName(number, offset) +
           " vielleicht doch uebernommen: die Verbindung brach ab, als das COMMIT unterwegs war\n";
}

// A statement cut off at its time limit may still have inserted its row, so this is an in-doubt
// line rather than a not-imported one.
std::string RecordTimedOutLine(std::size_t number, std::uint64_t offset) {
    return RecordName(number, offset) +
           " vielleicht doch uebernommen: die Anweisung wurde nach ihrem Zeitlimit abgebrochen\n";
}

std::string RecordNotAttemptedLine(std::size_t number, std::uint64_t offset) {
    return RecordName(number, offset) + " nicht versucht\n";
}

std::string RecordSentAgainLine(std::size_t number, std::uint64_t offset) {
    return RecordName(number, offset) +
           " wird erneut gesendet; war er schon uebernommen, fuegt die Anweisung nichts ein\n";
}

// The reason sits in parentheses between the verdict and the note that a later run may send the
// record again.
std::string RecordGivenUpLine(std::size_t number, std::uint64_t offset, std::string_view reason) {
    std::string line = RecordName(number, offset);
    line += " nicht uebernommen, fuer diesen Lauf aufgegeben (";
    line += reason;
    line += "); ein spaeterer Lauf kann ihn wieder senden\n";
    return line;
}

// std::to_string prints sends exactly as it is, so 3 reads "3-mal".
std::string GivenUpAfterLostAnswers(int sends) {
    return "die Antwort der Datenbank ging " + std::to_string(sends) + "-mal verloren";
}

std::string GivenUpAfterConflicts(int attempts) {
    return std::to_string(attempts) +
           "-mal wegen eines Sperrkonflikts mit einer anderen Sitzung zurueckgerollt";
}

// The setting's value is named so the operator sees which BATCH_SIZE was dropped for the rest of
// the run.
void PrintBlocksOff(Console& console, std::uint32_t batchSize, std::string_view serverMessage) {
    std::string text = "BATCH_SIZE " + std::to_string(batchSize) +
                       ": die Datenbank nimmt keine Bloecke von Anweisungen an; der Rest des "
                       "Laufs sendet eine Anweisung nach der anderen.\n";
    // An empty serverMessage leaves out the server line entirely. The closing blank line is
    // written either way.
    if (!serverMessage.empty()) {
        text += "Meldung der Datenbank: ";
        text += serverMessage;
        text += "\n";
    }
    text += "\n";
    console.Write(text);
}

// Unlike RecordNotImportedLine, this text puts "Fehlerhafter " before the record's name and the
// reason after a colon, and ends with a blank line.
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

// This is the form for a connection that never opened; PrintConnectionRetry is the form for one
// that broke.
void PrintConnectionNotOpenedRetry(Console& console, std::int64_t seconds) {
    console.Write("Verbindung zur Datenbank konnte nicht geoeffnet werden; neue Versuche bis zu " +
                  std::to_string(seconds) + " s\n\n");
}

// With reconnectSeconds 0, the shared no-retry sentence replaces the duration. For example, 60
// gives "60 s lang versucht", while 0 gives the no-retry wording.
void PrintRunStoppedNeverConnected(Console& console, std::int64_t reconnectSeconds,
                                   std::size_t notAttempted) {
    std::string text = "Lauf abgebrochen: Verbindung zur Datenbank konnte nicht geoeffnet werden, ";
    text += reconnectSeconds == 0 ? std::string(kNoRetryAtReconnectTimeZero)
                                  : std::to_string(reconnectSeconds) + " s lang versucht";
    text += "; " + std::to_string(notAttempted) + " Saetze nicht versucht\n";
    console.Write(text);
}

// What figure means depends on the reason. None and Interrupted share the "unterbrochen" text, and
// LoginRefused, NotSetUp and UnexpectedError do not use figure at all.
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
            // A reconnect time of 0 reuses the same no-retry wording as
            // PrintRunStoppedNeverConnected, so the two stops read alike.
            if (figure == 0) {
                text += "Datenbank nicht erreichbar, ";
                text += kNoRetryAtReconnectTimeZero;
            } else {
                text += "Datenbank " + std::to_string(figure) + " s lang nicht erreichbar";
            }
            break;
        // For TerminalBusy, figure is the number of seconds this run waited for the other run.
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
    // Every reason gets the same tail, with notAttempted printed as given.
    text += "; " + std::to_string(notAttempted) + " Saetze nicht versucht\n";
    console.Write(text);
}

std::string_view NotARegularFileReason() {
    return "keine gewoehnliche Datei, sondern eine Pipe, ein Geraet oder ein Socket";
}

std::string_view InputFileInUseReason() {
    return "ein anderer Lauf uebernimmt sie gerade; dieser Lauf uebernimmt nichts";
}

// The paths are appended after the colon in the form Listed gives them.
std::string InputFilesAlikeReason(std::span<const std::string> paths) {
    return "nicht vorhanden, aber mehrere Dateien, nur in Gross-/Kleinschreibung verschieden: " +
           Listed(paths);
}

}  // namespace zubk
