/*
 * Turns a RunReport into the "key=value" text that a scheduled job reads, and writes it to disk.
 * FormatRunReport emits one line per key in a fixed order. It passes file names through FullPath
 * and OneLine and the batching reason through OneLineMessage, so that a line break inside them
 * cannot start a false key. StopReasonName lets an early end outrank the record loop's stop.
 * WriteRunReport formats the whole text first, then hands it to platform::ReplaceFileContent with
 * the bookings file's permission bits. FormatLocalTime supplies the value written under "started".
 */
#include "app/run_report.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "common/console_texts.h"
#include "common/file_names.h"
#include "common/version.h"
#include "platform/temporary_file.h"

namespace zubk {

namespace {

std::string_view YesNo(bool value) {
    return value ? "yes" : "no";
}

// The full path, so that a job in another folder finds the file; file names are UTF-8 on
// Windows, and bytes elsewhere.
std::string FullPath(const std::string& path) {
    // An empty path stays empty, so reject_file is written with no value when there is no
    // REJECT_FILE.
    if (path.empty()) {
        return path;
    }
    std::error_code error;
    // The bytes are reinterpreted as char8_t so that std::filesystem decodes them as UTF-8 rather
    // than in the narrow code page, and they are turned back into bytes the same way.
    if constexpr (kFileNamesAreUtf8) {
        const auto absolute = std::filesystem::absolute(
            std::filesystem::path(std::u8string(path.begin(), path.end())), error);
        // When the full path cannot be worked out, the path as given is reported instead.
        if (error) {
            return path;
        }
        // lexically_normal drops "." and ".." segments as text, without asking the file system:
        // "/jobs/./in/../rej.txt" becomes "/jobs/rej.txt".
        const std::u8string text = absolute.lexically_normal().u8string();
        return std::string(text.begin(), text.end());
    } else {
        const auto absolute = std::filesystem::absolute(std::filesystem::path(path), error);
        return error ? path : absolute.lexically_normal().string();
    }
}

// A value stands on one line: line ends in a file name would start a line of their own.
std::string OneLine(std::string text) {
    for (char& c : text) {
        // Each CR or LF becomes '?', and the length is kept: "a\nb" gives "a?b".
        if (c == '\n' || c == '\r') {
            c = '?';
        }
    }
    return text;
}

// A message of several lines on one: its lines joined by " | ".
std::string OneLineMessage(std::string_view message) {
    std::string text;
    for (std::size_t i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if (c == '\r' || c == '\n') {
            // A CR LF pair counts as one break: the LF is skipped along with the CR.
            if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') {
                ++i;
            }
            // A break at the very end adds no separator, so "x\r\n" gives "x" and "a\r\nb" gives
            // "a | b"; an empty line in the middle still yields two separators, "a\n\nb" giving "a
            // |  | b".
            if (i + 1 < message.size()) {
                text += " | ";
            }
            continue;
        }
        text += c;
    }
    return text;
}

}  // namespace

std::string_view StopReasonName(StopReason stop, EarlyEnd early) {
    // The early end is checked first, so a run that ended before reading its records reports that,
    // whatever stop is set.
    switch (early) {
        case EarlyEnd::Arguments:
            return "arguments";
        case EarlyEnd::Settings:
            return "settings";
        case EarlyEnd::InputUnreadable:
            return "input_unreadable";
        case EarlyEnd::JobRefused:
            return "job_refused";
        case EarlyEnd::None:
            break;
    }
    switch (stop) {
        case StopReason::None:
            return "none";
        case StopReason::Interrupted:
            return "interrupted";
        case StopReason::TimeLimit:
            return "time_limit";
        case StopReason::LoginRefused:
            return "login_refused";
        case StopReason::NotSetUp:
            return "not_set_up";
        case StopReason::ServerUnreachable:
            return "server_unreachable";
        case StopReason::TerminalBusy:
            return "terminal_busy";
        case StopReason::TooManyFailures:
            return "too_many_failures";
        case StopReason::NoAnswer:
            return "no_answer";
        case StopReason::UnexpectedError:
            return "unexpected_error";
    }
    // Reached only for a StopReason value outside the named ones.
    return "none";
}

std::string FormatRunReport(const RunReport& report) {
    const BookingCounts& counts = report.Counts;
    std::string text;
    const auto line = [&text](std::string_view key, std::string_view value) {
        text += key;
        text += '=';
        text += value;
        text += '\n';
    };
    // Takes any integer type through auto and writes it with std::to_string.
    const auto number = [&line](std::string_view key, auto value) {
        line(key, std::to_string(value));
    };
    number("exit_code", report.ExitCode);
    line("input_file", OneLine(report.InputFile));
    number("records", counts.Records);
    number("statements", report.StatementsSent);
    number("rows_inserted", counts.RowsInserted);
    number("inserted", counts.Inserted);
    number("inserted_nothing", counts.InsertedNothing);
    number("refused", counts.Refused);
    number("malformed", counts.Malformed);
    number("not_attempted", counts.NotAttempted);
    number("in_doubt", counts.InDoubt);
    line("skip_existing", YesNo(report.SkipExisting));
    line("reject_file", OneLine(FullPath(report.RejectFile)));
    number("reject_records", report.RejectRecords);
    line("reject_file_ok", YesNo(report.RejectFileMatches));
    line("input_changed", YesNo(report.InputChanged));
    line("stop_reason", StopReasonName(report.Stop, report.Early));
    line("input_missing", YesNo(report.InputMissing));
    number("given_up", counts.GivenUp);
    number("rows_unknown", counts.RowsUnknown);
    number("conflict_retries", report.ConflictRetries);
    number("batch_size", report.BatchSize);
    line("batching", report.Batching);
    line("batching_off_reason", OneLineMessage(report.BlocksOffReason));
    line("started", report.Started);
    // A negative duration is clamped to zero.
    const auto milliseconds = std::max<std::int64_t>(report.Elapsed.count(), 0);
    std::string thousandths = std::to_string(milliseconds % 1000);
    // The thousandths are padded to three digits: 75203 ms gives "75.203", and 5007 ms gives
    // "5.007" because "7" gets two leading zeros.
    thousandths.insert(0, 3 - thousandths.size(), '0');
    line("elapsed_s", std::to_string(milliseconds / 1000) + "." + thousandths);
    line("version", kVersion);
    line("input_path", OneLine(FullPath(report.InputPath)));
    return text;
}

std::string FormatLocalTime(const platform::LocalTime& time) {
    char text[40];
    // The sign is printed apart from the magnitude, so an offset of -5400 s gives 90 minutes,
    // written as "-01:30". Leftover seconds are dropped by the integer division.
    const long offsetMinutes =
        (time.OffsetSeconds < 0 ? -time.OffsetSeconds : time.OffsetSeconds) / 60;
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", time.Year,
                  time.Month, time.Day, time.Hour, time.Minute, time.Second,
                  time.OffsetSeconds < 0 ? '-' : '+', offsetMinutes / 60, offsetMinutes % 60);
    return text;
}

std::optional<std::string> WriteRunReport(
    const std::string& path, const RunReport& report,
    std::optional<platform::PermissionBits> inputPermissions) {
    const std::string text = FormatRunReport(report);
    // The callback reports a short fwrite, fewer bytes than the text holds, as false. A returned
    // error becomes a reason string, and success returns nullopt.
    if (const auto error = platform::ReplaceFileContent(
            path,
            [&](std::FILE* file) {
                return std::fwrite(text.data(), 1, text.size(), file) == text.size();
            },
            inputPermissions)) {
        return WriteErrorReason(*error);
    }
    return std::nullopt;
}

}  // namespace zubk
