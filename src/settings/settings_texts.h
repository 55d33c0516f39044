#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/console.h"

namespace zubk {

// What the tool prints when the settings cannot be used, between the banner and the usage help
// (PrintWithBannerAndUsage). No text shows the password or anything of its entry.

// The settings cannot be read: these three lines, then one that says why (the next four).
void PrintSettingsError(Console& console);
void PrintParameterFileNotFound(Console& console, std::string_view path);
void PrintParameterFileUnreadable(Console& console, std::string_view path, std::string_view reason);
// Several files whose names differ from the parameter file's name in letter case only.
void PrintParameterFilesAlike(Console& console, std::span<const std::string> paths);
// keys: the settings the file has no value for.
void PrintSettingsNotFound(Console& console, std::string_view path,
                           std::span<const std::string> keys);
// After PrintSettingsNotFound: line holds key where the first line of an entry belongs, so
// the two-line entries are out of step from there on (a line missing, one too many or one too
// long above).
void PrintEntriesOutOfStep(Console& console, std::string_view path, int line, std::string_view key);
// The parameter file is saved in an encoding the tool does not read (encoding: "UTF-16LE" and
// the like); it would otherwise be read as nonsense entries.
void PrintParameterFileEncoding(Console& console, std::string_view path, std::string_view encoding);

// One entry of the parameter file would give several settings (a typo in its section or
// number makes it answer every lookup). Neither the entry's key nor its value is shown: it may
// be the password.
void PrintEntryForSeveralSettings(Console& console, std::string_view path, int line,
                                  std::span<const std::string> keys);

// A DB_SYSTEM value that names no statement form. The first form shows the value, for a value
// that differs from an allowed one in letter case or blanks only; the second names the line,
// since the value could be anything, the password included.
void PrintUnknownDbSystem(Console& console, std::string_view dbSystem,
                          std::string_view allowedSystems);
void PrintUnknownDbSystemInLine(Console& console, std::string_view path, int line,
                                std::string_view allowedSystems);
// An optional key with a value that is no whole number from min to max. The value itself is
// not shown: a mistyped file may have put anything there, the password included.
void PrintInvalidSetting(Console& console, std::string_view key, std::string_view path, int line,
                         std::int64_t min, std::int64_t max);
// The same for an optional key whose value must be YES or NO.
void PrintInvalidYesNoSetting(Console& console, std::string_view key, std::string_view path,
                              int line);
// A login or password that starts or ends with a blank, which ODBC drivers drop.
void PrintBlankAtEitherEnd(Console& console, std::string_view key, std::string_view path, int line);

}  // namespace zubk
