#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/stop_reason.h"

namespace zubk {

// What the record loop prints while it runs, and why the bookings file cannot be read.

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

// figure is the reconnect time in seconds, the failures in a row, the time limit of a call
// (NoAnswer) or of the run (TimeLimit), as the reason needs it.
void PrintRunStopped(Console& console, StopReason reason, std::int64_t figure,
                     std::size_t notAttempted);

// Reasons for PrintReadError that the system has no text for.
std::string_view NotARegularFileReason();
std::string_view InputFileInUseReason();
// The input file is not there under its exact name, and several files in its folder differ
// from that name in letter case only (paths: those files).
std::string InputFilesAlikeReason(std::span<const std::string> paths);

}  // namespace zubk
