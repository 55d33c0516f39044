/*
 * Builds the console texts that several layers share: the banner box, with the build's version
 * laid into the maker's line at compile time, the usage help, record names, comma lists and German
 * reasons for failed system calls. Every text goes out through Console::Write, and the console's
 * OwnTextsInUtf8 decides whether the banner's umlaut and the tool's own UTF-8 text are shown as
 * UTF-8 or converted to CP1252. A SystemError is described by its Windows code when that is set,
 * else by its errno value.
 */
#include "common/console_texts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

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
// The added 1 keeps at least one blank between the version and the closing "**".
static_assert(kMakerLineStart.size() + kVersion.size() + 1 + kBoxLineEnd.size() <= kBoxLineSize,
              "the version does not fit into the banner's box");

// Blanks first, then the start, the version right after it and "**\n" at the right edge; the start
// is 43 characters and the end 3, so with the one blank a version of up to 8 characters fits into
// the 55.
constexpr std::array<char, kBoxLineSize> MakeMakerLine() {
    std::array<char, kBoxLineSize> line{};
    std::fill(line.begin(), line.end(), ' ');
    std::copy(kMakerLineStart.begin(), kMakerLineStart.end(), line.begin());
    std::copy(kVersion.begin(), kVersion.end(), line.begin() + kMakerLineStart.size());
    std::copy(kBoxLineEnd.begin(), kBoxLineEnd.end(), line.end() - kBoxLineEnd.size());
    return line;
}

constexpr std::array<char, kBoxLineSize> kMakerLineChars = MakeMakerLine();
// A view over a constexpr array at namespace scope, so it stays valid for the whole program.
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

// The UTF-8 description line is left out: its "Ü" takes two bytes, making it 56 bytes though it
// shows 54 characters.
static_assert(kBoxEdge.size() == kBoxLineSize && kMakerLine.size() == kBoxLineSize &&
              kProjectLine.size() == kBoxLineSize && kToolLine.size() == kBoxLineSize &&
              kDescriptionLine1Cp1252.size() == kBoxLineSize &&
              kDescriptionLine2.size() == kBoxLineSize && kDescriptionLine3.size() == kBoxLineSize);

// Written as they stand, trailing blanks included, since calling jobs read this output.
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

// A Windows error without an errno counterpart, by its number: the operator can look it up.
std::string WindowsErrorText(unsigned long code) {
    return "Windows-Fehler " + std::to_string(code);
}

}  // namespace

std::string RecordName(std::size_t number, std::uint64_t offset) {
    return "Satz " + std::to_string(number) + " (Byte " + std::to_string(offset) + ")";
}

std::string ShownText(const Console& console, std::string_view utf8) {
    return console.OwnTextsInUtf8() ? std::string(utf8) : Utf8ToCp1252(utf8);
}

std::string ShownFileName(const Console& console, std::string_view name) {
    // Where file names are not UTF-8, the name passes byte for byte.
    if constexpr (kFileNamesAreUtf8) {
        return ShownText(console, name);
    }
    return std::string(name);
}

std::string Listed(std::span<const std::string> items) {
    std::string text;
    for (const std::string& item : items) {
        // The separator goes only between items; an empty span gives an empty string.
        if (!text.empty()) {
            text += ", ";
        }
        text += item;
    }
    return text;
}

void PrintBanner(Console& console) {
    console.Write("\n");
    console.Write(kBoxEdge);
    console.Write(kMakerLine);
    console.Write(kProjectLine);
    console.Write(kToolLine);
    // Only this line differs by the console's character set; every other banner line is ASCII.
    console.Write(console.OwnTextsInUtf8() ? kDescriptionLine1Utf8 : kDescriptionLine1Cp1252);
    console.Write(kDescriptionLine2);
    console.Write(kDescriptionLine3);
    console.Write(kBoxEdge);
    console.Write("\n");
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
            // Any errno not listed gets the system's text alone, without German words.
            return std::string(systemText);
    }
    // The system's own words stay, for a search or a colleague who knows them.
    std::string text(german);
    // With no system text the German words stand without empty brackets.
    if (!systemText.empty()) {
        text += " (";
        text += systemText;
        text += ")";
    }
    return text;
}

std::string SystemErrorReason(const SystemError& error) {
    // A nonzero Windows code wins over errno, so its number is shown rather than a possibly
    // unrelated errno.
    if (error.WindowsCode != 0) {
        return WindowsErrorText(error.WindowsCode);
    }
    return SystemErrorReason(error.Code, error.SystemText);
}

std::string WriteErrorReason(const SystemError& error) {
    // Both codes zero means the system named no cause, so a generic word is used instead of an
    // empty reason.
    return error.Code == 0 && error.WindowsCode == 0 ? "Schreibfehler" : SystemErrorReason(error);
}

}  // namespace zubk
