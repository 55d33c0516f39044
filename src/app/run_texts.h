#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/console.h"

namespace zubk {

// What a run prints before its records and at its end, beside the record loop's lines
// (transfer/transfer_texts.h).

void PrintArgumentCountError(Console& console);

// The value of --time-limit is no whole number of seconds from 1 to longest.
void PrintTimeLimitRefused(Console& console, std::string_view value, std::int64_t longest);

// REJECT_FILE names the input file or the parameter file.
void PrintRejectFileRefused(Console& console, std::string_view parameterFilePath);
// The reject file's folder is missing (reason empty) or refuses a new file (reason: why), so
// that no reject file could be written: the run is refused before anything is imported.
void PrintRejectFolderUnusable(Console& console, std::string_view rejectPath,
                               std::string_view parameterFilePath, std::string_view reason);

// The record whose call the database never answered (see transfer_texts.h for its kin).
std::string RecordWithoutAnswerLine(std::size_t number, std::uint64_t offset);
// The call that the database never answered (its description) and its time limit.
void PrintNoAnswerTo(Console& console, std::string_view call, std::int64_t seconds);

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

// bytesRead tells the operator where the bookings that were not imported begin.
void PrintInputChanged(Console& console, std::string_view inputFileName, std::uint64_t bytesRead);
void PrintRejectFileError(Console& console, std::string_view path, std::string_view reason);
void PrintReportError(Console& console, std::string_view path, std::string_view reason);
void PrintUnexpectedError(Console& console, std::string_view what);

}  // namespace zubk
