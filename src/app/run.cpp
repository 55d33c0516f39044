#include "app/run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "app/connection_setup.h"
#include "app/data_module_executor.h"
#include "app/help_text.h"
#include "app/progress_line.h"
#include "app/reject_path.h"
#include "app/run_clock.h"
#include "app/run_deadline.h"
#include "app/run_outcome.h"
#include "app/run_report.h"
#include "app/run_state.h"
#include "app/run_texts.h"
#include "app/server_session.h"
#include "app/setup_check.h"
#include "common/console_texts.h"
#include "common/sql_dialect.h"
#include "common/text_encoding.h"
#include "platform/file.h"
#include "platform/local_time.h"
#include "platform/stop_signals.h"
#include "platform/terminal.h"
#include "settings/connection_settings.h"
#include "transfer/input_file.h"
#include "transfer/record_framing.h"
#include "transfer/reject_file.h"
#include "transfer/transfer_records.h"

namespace zubk {

namespace {

constexpr int kExpectedArgCount = 4;  // the program and three arguments

// Argument i of the command line, or empty text when it was not given.
std::string Argument(int argc, const char* const argv[], int i) {
    return i < argc && argv[i] != nullptr ? argv[i] : "";
}

// Whether a file is at path; one that is there but cannot be read counts as there.
bool FileIsThere(const std::string& path) {
    errno = 0;
    return platform::OpenForBinaryReading(path) != nullptr || (errno != ENOENT && errno != ENOTDIR);
}

std::chrono::milliseconds Elapsed(const RunState& state) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 state.Started);
}

// Writes the report, when the command line asked for one; the exit code stays.
int WriteReport(RunState& state, Console& console, int exitCode) {
    state.Report.ExitCode = exitCode;
    state.Report.Started = FormatLocalTime(platform::LocalTimeOf(state.StartedAt));
    state.Report.Elapsed = Elapsed(state);
    if (state.ReportPath.empty()) {
        return exitCode;
    }
    // A run that ended before it read the bookings file still has it beside it, mostly.
    const std::optional<platform::PermissionBits> inputPermissions =
        state.InputPermissions ? state.InputPermissions
                               : platform::PermissionBitsOfPath(state.InputFileName);
    if (const auto error = WriteRunReport(state.ReportPath, state.Report, inputPermissions)) {
        PrintReportError(console, state.ReportPath, *error);
    }
    return exitCode;
}

// The end of a run that read no records: the summary and the counts of nothing.
int EndWithoutRecords(RunState& state, Console& console, int exitCode, EarlyEnd early) {
    state.Report.Early = early;
    PrintSummary(console, 0, state.InputFileName);
    PrintBookingCounts(console, BookingCounts{}, Elapsed(state));
    return exitCode;
}

// Where the records not imported stand in the file, for the job's hold file.
void NoteRecordsNotImported(const TransferLedger& ledger, std::size_t inDoubt,
                            const InputRecords& records, RunReport& report) {
    report.NotImported.clear();
    std::size_t listedInDoubt = 0;
    for (const NotImportedRecord& record : ledger.NotImported) {
        const bool doubt = record.Fate == RecordFate::InDoubt;
        listedInDoubt += doubt ? 1 : 0;
        report.NotImported.push_back(
            {records[record.Index].Number, records[record.Index].Offset, doubt});
    }
    // The records in flight when the run stopped follow, in doubt unless they were sent again
    // safely; the rest were not attempted.
    std::size_t next = ledger.NextRecord;
    for (std::size_t i = listedInDoubt; i < inDoubt && next < records.size(); ++i, ++next) {
        report.NotImported.push_back({records[next].Number, records[next].Offset, true});
    }
    report.FirstNotAttempted.reset();
    if (next < records.size()) {
        report.FirstNotAttempted = RecordPlace{records[next].Number, records[next].Offset, false};
    }
}

// The end of every run that read its records: the reject file, the lines that end the run,
// the report and the exit code, all from one decision.
class RunEnd {
public:
    RunEnd(RunState& state, Console& console, const InputRecords& records,
           std::optional<std::string> rejectPath)
        : m_state(state),
          m_console(console),
          m_records(records),
          m_rejectPath(std::move(rejectPath)) {}

    int Finish(RunEndFacts facts) {
        const std::vector<std::size_t> rejected = RecordsToReject(facts.Ledger, m_records.size());
        if (m_rejectPath) {
            try {
                WriteRejectFile(*m_rejectPath, m_records, rejected, m_state.InputPermissions);
                facts.RejectFile = rejected.empty() ? RejectFileResult::NothingToReject
                                                    : RejectFileResult::Written;
            } catch (const RejectFileError& error) {
                facts.RejectFile = RejectFileResult::Failed;
                facts.RejectFileError = error.what();
            }
        }
        facts.Elapsed = Elapsed(m_state);
        const RunOutcome outcome = DecideRunEnd(facts);
        PrintRunEnd(m_console, facts, outcome, m_records, m_state.InputFileName,
                    m_rejectPath.value_or(""));
        RunReport& report = m_state.Report;
        report.StatementsSent = outcome.StatementsSent;
        report.Counts = outcome.Counts;
        report.RejectRecords = rejected.size();
        report.RejectFileMatches = outcome.RejectFileMatches;
        report.InputChanged = facts.InputChanged;
        report.BytesRead = facts.BytesRead;
        NoteRecordsNotImported(facts.Ledger, outcome.Counts.InDoubt, m_records, report);
        report.Stop = outcome.Stop;
        report.BatchSize = m_state.Settings.BatchSize;
        report.ConflictRetries = facts.Ledger.ConflictRetries;
        if (facts.Ledger.BlocksOff) {
            report.Batching = "off";
            report.BlocksOffReason = *facts.Ledger.BlocksOff;
        } else if (report.BatchSize > 1) {
            report.Batching = "on";
        }
        return outcome.ExitCode;
    }

    // The last resort when a database call never comes back: ends the run as any other, from
    // the ledger as the record loop left it (and the records in flight it notes there), and lets
    // the job act on it. Called on the watchdog's thread while the main thread waits in that
    // call, which cannot return before the process has ended. Returns the exit code.
    int FinishWithoutAnswer(RunEndFacts facts, std::chrono::seconds waited, WatchedCall call) {
        facts.LateStop = StopReason::NoAnswer;
        facts.LateStopFigure = waited.count();
        facts.CallWithoutAnswer = WatchedCallName(call);
        int exitCode = Finish(std::move(facts));
        WriteReport(m_state, m_console, exitCode);
        if (m_state.Options != nullptr && m_state.Options->AtLastResort) {
            exitCode = m_state.Options->AtLastResort(m_state.Report);
        }
        return exitCode;
    }

private:
    RunState& m_state;
    Console& m_console;
    const InputRecords& m_records;
    std::optional<std::string> m_rejectPath;
};

int TransferFile(RunState& state, Console& console, const InputFile& input,
                 std::optional<std::string> rejectPath) {
    FramedRecords records;
    try {
        records = FrameRecords(input.Content());
    } catch (const InputFileDamaged& damage) {
        PrintReadError(console, state.InputFileName, damage.what());
        return EndWithoutRecords(state, console, kExitRunFailed, EarlyEnd::InputUnreadable);
    }

    RunEnd end(state, console, records, std::move(rejectPath));
    RunEndFacts facts;
    facts.Records = records.size();
    TransferLedger& ledger = facts.Ledger;
    // The stop signals are caught from the start of the run (see Run); the watchdog counts them
    // to cancel a statement that a stop would otherwise wait for.
    const std::atomic<bool>& stopRequested = platform::StopSignals::Requested();
    SteadyRunClock clock(stopRequested);

    // Only a person at a terminal sees progress; a scheduled job's output stays as it is.
    std::optional<ProgressLine> progress;
    if (platform::StandardErrorIsTerminal()) {
        progress.emplace(platform::WriteStandardError);
    }
    const RunSettings& settings = state.Settings;
    const SqlDialect dialect = *DialectFor(settings.DbSystem);
    const TransferPolicy policy{settings.ReconnectTime, settings.MaxFailures, settings.SkipExisting,
                                settings.BatchSize};
    DataModuleExecutor executor(state.dm1, dialect, settings.SkipExisting);
    TransferServices services{executor, console, clock, stopRequested,
                              progress ? &*progress : nullptr};
    if (state.Options != nullptr && state.Options->TimeLimit) {
        services.TimeLimitReached = &state.TimeLimitStop;
        services.TimeLimitSeconds = state.Options->TimeLimit->count();
    }
    {
        // Every call to the server from here on is watched, the closing at the end of this
        // scope included; the last resort reads the ledger, which the record loop keeps exact
        // at every call.
        const ServerSession session(
            state.dm1.KESTRAVON, [&](std::chrono::seconds waited, WatchedCall call) {
                RunEndFacts now = facts;
                now.InputChanged = input.ChangedSinceRead();
                now.BytesRead = input.Content().size();
                return end.FinishWithoutAnswer(std::move(now), waited, call);
            });
        try {
            TransferRecords(records, state.TerminalName, dialect, policy, services, ledger);
        } catch (const std::exception& error) {
            // Some records may be in the table already: the run ends as a stopped one, with the
            // rest in the reject file, never as one that imported nothing.
            PrintUnexpectedError(console, error.what());
            facts.LateStop = StopReason::UnexpectedError;
        }
    }
    facts.InputChanged = input.ChangedSinceRead();
    facts.BytesRead = input.Content().size();
    const bool anythingSent = ledger.StatementsSent > 0 || ledger.InFlight.MayBeInTable() > 0;
    try {
        return end.Finish(std::move(facts));
    } catch (const std::exception& error) {
        // Such as running out of memory while ending the run: the report must not say that
        // nothing stopped it.
        PrintUnexpectedError(console, error.what());
        state.Report.Stop = StopReason::UnexpectedError;
        return anythingSent ? kExitRunStopped : kExitRunFailed;
    }
}

int RunSequence(RunState& state, int argc, const char* const argv[], Console& console) {
    state.ArgCount = argc;
    // The arguments are taken before their count is checked: the settings are looked for
    // beside the input file first.
    state.SectionName = Argument(argc, argv, 1);
    // The terminal name goes into every statement, which is UTF-8: a name that is not valid
    // UTF-8 was typed in code page 1252, as the terminals write it.
    state.TerminalName = Utf8OrCp1252ToUtf8(Argument(argc, argv, 2));
    state.InputFileName = Argument(argc, argv, 3);

    state.Report.InputFile = state.InputFileName;
    state.Report.InputPath = state.InputFileName;

    state.Report.Early = EarlyEnd::Settings;
    state.ResultCode =
        LoadConnectionSettings(state.InputFileName, console, state.dm1.KESTRAVON, state.Settings);
    if (state.ResultCode != 0) {
        return state.ResultCode;
    }
    state.Report.SkipExisting = state.Settings.SkipExisting;
    state.Report.Early = EarlyEnd::Arguments;
    state.ResultCode = CheckArgumentCount(state.ArgCount, console);
    if (state.ResultCode != 0) {
        return state.ResultCode;
    }
    state.Report.Early = EarlyEnd::Settings;

    SetUpConnection(state.dm1.KESTRAVON, state.Settings, state.TerminalName);
    std::optional<std::string> rejectPath;
    if (!state.Settings.RejectFile.empty()) {
        const std::string& parameterFile = state.Settings.ParameterFile;
        rejectPath =
            ResolveRejectPath(state.Settings.RejectFile, state.InputFileName, parameterFile);
        if (!rejectPath) {
            PrintWithBannerAndUsage(
                console, [&](Console& out) { PrintRejectFileRefused(out, parameterFile); });
            return kExitSettingsMissing;
        }
        state.Report.RejectFile = *rejectPath;
        // Found out now rather than after the records were refused: a folder that cannot take
        // the reject file is a setting that cannot work.
        if (const auto problem = ProbeRejectFolder(*rejectPath)) {
            PrintWithBannerAndUsage(console, [&](Console& out) {
                PrintRejectFolderUnusable(out, *rejectPath, parameterFile,
                                          problem->Missing ? std::string_view() : problem->Reason);
            });
            return kExitSettingsMissing;
        }
    }
    state.Report.Early = EarlyEnd::None;

    // Holds the input file and its lock until the end of the run, the reject file included:
    // a second run on the same file refuses until then.
    std::optional<InputFile> input;
    try {
        input = InputFile::Load(state.InputFileName);
    } catch (const InputFileReadError& error) {
        state.Report.InputInUse = error.InUse();
        state.Report.InputPath = error.FileName();
        PrintReadError(console, error.FileName(), error.what());
        return EndWithoutRecords(state, console, kExitRunFailed, EarlyEnd::InputUnreadable);
    }
    if (!input) {
        // No bookings file: the terminal may have had nothing to write that night. No reject
        // file is written or removed; the report tells whether one of an earlier run is there.
        state.Report.InputMissing = true;
        state.Report.RejectFileMatches = !rejectPath || !FileIsThere(*rejectPath);
        return EndWithoutRecords(state, console, kExitSuccess, EarlyEnd::None);
    }
    state.InputPermissions = input->Permissions();
    state.Report.InputPath = input->FileName();
    state.Report.InputRead = input->FileName();
    state.Report.InputStamp = input->Stamp();
    if (state.Options != nullptr && state.Options->BeforeSending &&
        !state.Options->BeforeSending(state.Report)) {
        return EndWithoutRecords(state, console, kExitRunFailed, EarlyEnd::JobRefused);
    }
    return TransferFile(state, console, *input, std::move(rejectPath));
}

}  // namespace

int CheckArgumentCount(int argCount, Console& console) {
    if (argCount == kExpectedArgCount) {
        return 0;
    }
    PrintWithBannerAndUsage(console, PrintArgumentCountError);
    return kExitArgumentCount;
}

int RunImport(int argc, const char* const argv[], const RunOptions& options, Console& console,
              RunReport& report) {
    RunState state;
    state.StartedAt = std::chrono::system_clock::now();
    state.Started = std::chrono::steady_clock::now();
    state.ReportPath = options.ReportPath;
    state.Options = &options;
    std::optional<RunDeadline> deadline;
    if (options.TimeLimit) {
        deadline.emplace(*options.TimeLimit, [&state] {
            // A stop that a signal asked for first stays "interrupted".
            if (!platform::StopSignals::Requested().load()) {
                state.TimeLimitStop.store(true);
                platform::StopSignals::RequestStop();
            }
        });
    }
    int exitCode = kExitRunFailed;
    try {
        exitCode = RunSequence(state, argc, argv, console);
    } catch (const std::exception& error) {
        PrintUnexpectedError(console, error.what());
        state.Report.Stop = StopReason::UnexpectedError;
    } catch (...) {
        PrintUnexpectedError(console, "unbekannte Ausnahme");
        state.Report.Stop = StopReason::UnexpectedError;
    }
    exitCode = WriteReport(state, console, exitCode);
    report = std::move(state.Report);
    return exitCode;
}

std::optional<std::chrono::seconds> ParseTimeLimit(std::string_view text) {
    std::int64_t seconds = 0;
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        seconds = seconds * 10 + (c - '0');
    }
    if (seconds < 1 || seconds > kLongestTimeLimit) {
        return std::nullopt;
    }
    return std::chrono::seconds(seconds);
}

int Run(int argc, const char* const argv[], Console& console) {
    // Answered before anything is read, so that it works wherever the program is called from.
    if (argc == 2 && argv[1] != nullptr && std::string_view(argv[1]) == "--version") {
        PrintVersion(console);
        return kExitSuccess;
    }
    if (argc == 2 && argv[1] != nullptr &&
        (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        PrintHelp(console);
        return kExitSuccess;
    }
    if (argc >= 2 && argv[1] != nullptr && std::string_view(argv[1]) == "--check") {
        try {
            return RunSetupCheck(argc, argv, console);
        } catch (const std::exception& error) {
            PrintUnexpectedError(console, error.what());
            return kExitRunFailed;
        }
    }
    // From here on a stop request (SIGTERM, Ctrl+C) is noted instead of ending the process, so
    // that the run ends as it should: the reject file, the summary and the report written.
    const platform::StopSignals stopSignals;
    // "--report FILE" (where the job finds what became of the run) and "--time-limit SECONDS",
    // in either order, before the three arguments.
    std::vector<const char*> arguments(argv, argv + argc);
    RunOptions options;
    while (arguments.size() >= 3 && arguments[1] != nullptr && arguments[2] != nullptr) {
        const std::string_view option = arguments[1];
        if (option == "--report") {
            options.ReportPath = arguments[2];
        } else if (option == "--time-limit") {
            options.TimeLimit = ParseTimeLimit(arguments[2]);
            if (!options.TimeLimit) {
                PrintWithBannerAndUsage(console, [&](Console& out) {
                    PrintTimeLimitRefused(out, arguments[2], kLongestTimeLimit);
                });
                return kExitArgumentCount;
            }
        } else {
            break;
        }
        arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
    }
    RunReport report;
    return RunImport(static_cast<int>(arguments.size()), arguments.data(), options, console,
                     report);
}

}  // namespace zubk
