#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/stop_reason.h"

namespace zubk {

// Every text the tool prints. The wording and the trailing blanks are part of the interface:
// the jobs that call the tool read this output. Our own words are ASCII but for the banner's
// one umlaut. Text that the tool made (statements, the driver's messages, settings) is UTF-8
// inside and shown in the console's character set; file names are shown as the command line
// gave them.

void PrintBanner(Console& console);
// The answer to --version: the program's name and version on one line.
void PrintVersion(Console& console);
void PrintUsage(Console& console);

// The banner, the message and the usage help: how the tool refuses a call it cannot run.
void PrintWithBannerAndUsage(Console& console, const std::function<void(Console&)>& message);

void PrintArgumentCountError(Console& console);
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

// The value of --time-limit is no whole number of seconds from 1 to longest.
void PrintTimeLimitRefused(Console& console, std::string_view value, std::int64_t longest);

// REJECT_FILE names the input file or the parameter file.
void PrintRejectFileRefused(Console& console, std::string_view parameterFilePath);
// The reject file's folder is missing (reason empty) or refuses a new file (reason: why), so
// that no reject file could be written: the run is refused before anything is imported.
void PrintRejectFolderUnusable(Console& console, std::string_view rejectPath,
                               std::string_view parameterFilePath, std::string_view reason);

// A statement that failed: statementText is the query's statement list, each line with its
// line end; recordLine names the record (see the Record...Line functions).
void PrintDatabaseError(Console& console, std::string_view statementText, std::string_view message,
                        std::string_view recordLine);

// "Satz 17 (Byte 528) nicht uebernommen\n" and its kin: the line after a failure's message
// that lets the operator find the record in the input file.
std::string RecordNotImportedLine(std::size_t number, std::uint64_t offset);
std::string RecordInDoubtLine(std::size_t number, std::uint64_t offset);
// A record of a block (BATCH_SIZE) whose COMMIT was on its way when the connection broke.
std::string RecordCommitInDoubtLine(std::size_t number, std::uint64_t offset);
std::string RecordTimedOutLine(std::size_t number, std::uint64_t offset);
std::string RecordWithoutAnswerLine(std::size_t number, std::uint64_t offset);
std::string RecordNotAttemptedLine(std::size_t number, std::uint64_t offset);
// With SKIP_EXISTING: the record's answer was lost, and its statement goes again.
std::string RecordSentAgainLine(std::size_t number, std::uint64_t offset);
// The record is given up for this run for a reason that is not its own (reason: one of the
// two below); it is not in the table, or a later run's statement skips it.
std::string RecordGivenUpLine(std::size_t number, std::uint64_t offset, std::string_view reason);
std::string GivenUpAfterLostAnswers(int sends);
std::string GivenUpAfterConflicts(int attempts);
// The server does not take blocks of statements: the rest of the run goes one at a time.
void PrintBlocksOff(Console& console, std::uint32_t batchSize, std::string_view serverMessage);

void PrintMalformedRecord(Console& console, std::size_t number, std::uint64_t offset,
                          std::string_view reason);

void PrintConnectionRetry(Console& console, std::int64_t seconds);
void PrintConnectionBack(Console& console);

// The forms of PrintConnectionRetry and of PrintRunStopped for ServerUnreachable when the run
// never had a connection: the first connect failed, so nothing was interrupted.
void PrintConnectionNotOpenedRetry(Console& console, std::int64_t seconds);
void PrintRunStoppedNeverConnected(Console& console, std::int64_t reconnectSeconds,
                                   std::size_t notAttempted);

// The call that the database never answered (its description) and its time limit.
void PrintNoAnswerTo(Console& console, std::string_view call, std::int64_t seconds);
// figure is the reconnect time in seconds, the failures in a row, the time limit of a call
// (NoAnswer) or of the run (TimeLimit), as the reason needs it.
void PrintRunStopped(Console& console, StopReason reason, std::int64_t figure,
                     std::size_t notAttempted);

void PrintSummary(Console& console, std::int32_t recordCount, std::string_view inputFileName);

// What became of the bookings, after the summary: a line whose figures add up to records.
struct BookingCounts {
    std::size_t Records = 0;          // in the file
    std::size_t Inserted = 0;         // whose statement inserted a row
    std::int64_t RowsInserted = 0;    // rows those statements inserted
    std::size_t InsertedNothing = 0;  // whose statement inserted no row (no code, already there)
    std::size_t Refused = 0;
    std::size_t Malformed = 0;
    std::size_t NotAttempted = 0;
    std::size_t InDoubt = 0;
    std::size_t GivenUp = 0;      // given up for this run, for reasons not their own
    std::size_t RowsUnknown = 0;  // imported, with a row count that the driver did not tell

    friend bool operator==(const BookingCounts&, const BookingCounts&) = default;
};
// The line ends with how long the run took, from its start to this line, and how many of the
// file's records it dealt with per second (see RunDurationText).
void PrintBookingCounts(Console& console, const BookingCounts& counts,
                        std::chrono::milliseconds elapsed);
// "Dauer 75,2 s, 2660 Saetze/s": the run's time in seconds and tenths, and records (those the
// run dealt with) per second, in whole records.
std::string RunDurationText(std::chrono::milliseconds elapsed, std::size_t records);

void PrintReadError(Console& console, std::string_view inputFileName, std::string_view reason);
// Reasons for PrintReadError that the system has no text for.
std::string_view NotARegularFileReason();
std::string_view InputFileInUseReason();
// The input file is not there under its exact name, and several files in its folder differ
// from that name in letter case only (paths: those files).
std::string InputFilesAlikeReason(std::span<const std::string> paths);
// A Windows error without an errno counterpart, by its number.
std::string WindowsErrorText(unsigned long code);
// Why a system call failed, for a message: German words for the common causes (no such file,
// no permission, a directory, a full disk, a read-only file system) with the system's own text
// after them in brackets, e.g. "Datei nicht gefunden (No such file or directory)"; the system's
// text alone for any other cause. errnoCode is an errno value.
std::string SystemErrorReason(int errnoCode, std::string_view systemText);

// bytesRead tells the operator where the bookings that were not imported begin.
void PrintInputChanged(Console& console, std::string_view inputFileName, std::uint64_t bytesRead);
void PrintRejectFileError(Console& console, std::string_view path, std::string_view reason);
void PrintReportError(Console& console, std::string_view path, std::string_view reason);
void PrintUnexpectedError(Console& console, std::string_view what);

}  // namespace zubk

namespace zubk {

// zubkimport --help: what the tool does, its calls, the parameter file's keys, the exit codes
// and where the manual is; fits 80 columns.
void PrintHelp(Console& console);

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
std::string_view CheckNotChecked();

}  // namespace zubk
