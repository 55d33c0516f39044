/*
 * Builds the German texts printed when the parameter file cannot be used and writes each to the
 * console as whole lines. File names always go through ShownFileName, and places in the file go
 * through ParameterFilePlace, so every message names the file the same way. Messages about a bad
 * value name the key and the line; only PrintUnknownDbSystem puts the value itself into the text.
 * Most of the value messages end with an extra empty line.
 */
#include "settings/settings_texts.h"

#include <string>
#include <vector>

#include "common/console_texts.h"

namespace zubk {

namespace {

// "Zeile 7 von /data/in/VEXLO00P.TXT": where in the parameter file a setting stands.
std::string ParameterFilePlace(const Console& console, int line, std::string_view path) {
    // The line number is printed as given, and the path is shown as in every other message of this
    // file.
    return "Zeile " + std::to_string(line) + " von " + ShownFileName(console, path);
}

}  // namespace

void PrintSettingsError(Console& console) {
    console.Write("Fehler beim Ermitteln des DB-Usr/DB-Pwd\n");
    // Fixed text, the same whichever parameter file was read; the doubled backslashes print as
    // single ones.
    console.Write("Quelle: '..\\..\\FILES\\KESTRAVON.INI'\n");
    // The empty third line stands before the line that gives the reason.
    console.Write("\n");
}

void PrintParameterFileNotFound(Console& console, std::string_view path) {
    console.Write("Parameterdatei " + ShownFileName(console, path) + " nicht gefunden\n");
}

void PrintParameterFileUnreadable(Console& console, std::string_view path,
                                  std::string_view reason) {
    // reason is appended unchanged, so the caller decides its wording, such as a system error
    // text.
    console.Write("Parameterdatei " + ShownFileName(console, path) +
                  " nicht lesbar: " + std::string(reason) + "\n");
}

void PrintParameterFilesAlike(Console& console, std::span<const std::string> paths) {
    std::vector<std::string> shown;
    for (const std::string& path : paths) {
        // Each path is shown on its own and kept in the order given before Listed joins them.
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
    // key is the text found where an entry's first line belongs, and line is where the entries
    // went out of step.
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
    // Only the keys the entry would answer are listed, never the entry's own text.
    console.Write("Der Eintrag in " + ParameterFilePlace(console, line, path) + " gilt fuer " +
                  Listed(keys) + "; bitte Sektion, Nummer und Schluessel pruefen\n");
}

void PrintUnknownDbSystem(Console& console, std::string_view dbSystem,
                          std::string_view allowedSystems) {
    std::string text = "Unbekanntes DB_SYSTEM '";
    // This is the one message that shows a value, through ShownText.
    text += ShownText(console, dbSystem);
    text += "' (erlaubt: ";
    text += allowedSystems;
    text += ")\n";
    console.Write(text);
    // The same trailing empty line as the other DB_SYSTEM and value messages.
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
    // For example, min 1 and max 20 print as "ganze Zahl von 1 bis 20".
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
    // The message starts with the key name; the value with the blank is not shown.
    std::string text(key);
    text += " in ";
    text += ParameterFilePlace(console, line, path);
    text +=
        " beginnt oder endet mit einem Leerzeichen, das der ODBC-Treiber nicht weitergibt; "
        "bitte entfernen\n";
    console.Write(text);
    console.Write("\n");
}

}  // namespace zubk
