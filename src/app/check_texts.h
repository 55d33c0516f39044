#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/console.h"

namespace zubk {

// zubkimport --check: one line per check, "<what>: ok" with a detail, or "<what>: <what is
// wrong>; <what to do>" followed by the server's message, indented, where there is one.
void PrintCheckOk(Console& console, std::string_view subject, std::string_view detail = {});
void PrintCheckFailed(Console& console, std::string_view subject, std::string_view problem,
                      std::string_view serverMessage = {});
// A check that passed with something to know: "<what>: Hinweis: <note>".
void PrintCheckWarning(Console& console, std::string_view subject, std::string_view note);
// The last line: how many checks failed and the exit code that says which kind wins; how many
// passed with a note, where any did.
void PrintCheckSummary(Console& console, std::size_t failed, std::size_t checks, int exitCode,
                       std::size_t warnings = 0);

// The subjects and problems of the check lines.
std::string CheckParameterFileSubject(const Console& console, std::string_view path);
// A line of the parameter file whose setting no run takes (see LinesNotUsed).
std::string CheckParameterFileLineSubject(const Console& console, std::string_view path, int line);
std::string_view CheckLastSingleLine();
std::string CheckKeyWhereSectionBelongs(std::string_view key);
std::string CheckUnknownKey(std::string_view key);
std::string CheckKeyAgain(std::string_view key, int earlierLine);
// SKIP_EXISTING: the lock that keeps two runs for the terminal apart.
std::string CheckTerminalLockSubject(std::string_view terminalName);
std::string_view CheckTerminalLockMissing();
std::string CheckParameterFileDetail(std::string_view dbSystem, std::string_view dataSource,
                                     std::string_view login);
std::string CheckRejectFolderSubject(const Console& console, std::string_view rejectPath);
std::string_view CheckNoRejectFile();
std::string_view CheckNoRejectFileDetail();
std::string_view CheckRejectFolderMissing();
std::string CheckRejectFolderNotWritable(std::string_view reason);
std::string_view CheckRejectFileNamesItsInput();
std::string CheckInputFileSubject(const Console& console, std::string_view inputFileName);
std::string CheckRecordCount(std::size_t records);
std::string_view CheckInputFileMissing();
std::string CheckInputFileUnreadable(std::string_view reason);
std::string CheckRecordsMalformed(std::size_t malformed, std::size_t records);
// One malformed record, under the input file's line.
std::string CheckMalformedRecordLine(std::size_t number, std::uint64_t offset,
                                     std::string_view reason);
std::string CheckLoginSubject(std::string_view dataSource, std::string_view login);
std::string CheckServerUser(std::string_view user);
std::string CheckServerUserUnknown();
std::string_view CheckLoginRefused();
std::string_view CheckDataSourceNotSetUp();
std::string_view CheckServerUnreachable();
std::string_view CheckLoginFailed();
std::string CheckNoAnswer(std::int64_t seconds, std::string_view call);
std::string_view CheckTableNameCaseSubject();
std::string CheckTableNameCaseDetail(std::string_view value);
std::string_view CheckTableNamesCaseSensitive();
std::string_view CheckTableNamesExactCase();
// The INSERT probe failed on the SELECT of a table that its statement reads.
std::string CheckProbeSelectDenied(std::string_view table);
std::string CheckPrivilegeSubject(std::string_view privilege, std::string_view table);
std::string CheckPrivilegeMissing(std::string_view privilege, std::string_view table);
std::string CheckRowsSubject(std::string_view table);
std::string_view CheckNoRows();

}  // namespace zubk
