/*
 * Runs one scheduled import of a bookings file and then decides what becomes of the file:
 * archived, held for a person, or left for the next run. RunJob parses the call, sets up output
 * and logging, and hands over to Job::Run. Run first stops if FILE.held exists, then reads the
 * counts of nights and claims the mark file, acting first on a mark left by a run that was cut
 * off. It then runs the import and acts on its report. The mark is rewritten as the run moves on
 * (Starting, then Sending before the first statement, then Archiving before the move), so a later
 * job can tell how far a cut-off run got. The night counts are kept in a file of their own only
 * while they are not all zero.
 */
#include "job/run_job.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "app/run.h"
#include "app/setup_check.h"
#include "app/stdout_console.h"
#include "common/console_texts.h"
#include "common/exit_codes.h"
#include "common/file_names.h"
#include "job/job_decision.h"
#include "job/job_files.h"
#include "job/job_log.h"
#include "job/job_options.h"
#include "job/job_texts.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/file_stamp.h"
#include "platform/locked_file.h"
#include "platform/move_file.h"
#include "platform/path.h"
#include "platform/small_file.h"
#include "platform/stop_signals.h"
#include "platform/system_log.h"
#include "platform/temporary_file.h"

namespace zubk::job {

namespace {

// The job ends with the import's exit code; with this one when it could not do its own part.
constexpr int kExitJobFailed = kExitRunFailed;
// A held file: nothing imported until a person has dealt with it.
constexpr int kExitHeld = kExitRecordsRejected;
// How long an archived file is watched for a writer that still had it open.
constexpr std::chrono::seconds kArchiveSettle{1};

// Builds a path from a name in the job's narrow-string form. Where file names are UTF-8, the bytes
// go through u8string, so std::filesystem does not read them in the system's narrow encoding.
std::filesystem::path PathOf(const std::string& name) {
    if constexpr (kFileNamesAreUtf8) {
        return std::filesystem::path(std::u8string(name.begin(), name.end()));
    } else {
        return std::filesystem::path(name);
    }
}

// The inverse of PathOf. Archive targets are built with it, so they use the same byte form as the
// names PathOf was given.
std::string NameOf(const std::filesystem::path& path) {
    if constexpr (kFileNamesAreUtf8) {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    } else {
        return path.string();
    }
}

// The text up to the first line break, or all of it when it has none; used to quote the reason
// line at the top of FILE.held.
std::string FirstLine(std::string_view text) {
    return std::string(text.substr(0, text.find('\n')));
}

// Replaces the file's whole content with text; the writer reports a short write as a failure.
// Returns the error's reason text, or nothing on success.
std::optional<std::string> WriteWhole(const std::string& path, const std::string& text) {
    if (const auto error = platform::ReplaceFileContent(path, [&](std::FILE* file) {
            return std::fwrite(text.data(), 1, text.size(), file) == text.size();
        })) {
        return WriteErrorReason(*error);
    }
    return std::nullopt;
}

// Whether anything is at path, a link included.
bool AnythingAt(const std::string& path) {
    // symlink_status does not follow links, so a dangling link counts as something. An error other
    // than not-found gives type none, which also counts, so callers never write over a name they
    // could not check.
    std::error_code error;
    return std::filesystem::symlink_status(PathOf(path), error).type() !=
           std::filesystem::file_type::not_found;
}

// Holds the state shared by the steps of one job: the names of the side files, the text context
// for messages, the night counts as read, and the open mark handle.
class Job {
public:
    Job(const JobOptions& options, Console& console, JobLog& log)
        : m_options(options),
          m_console(console),
          m_log(log),
          m_paths(PathsFor(options.InputFile, options.ArchiveDir)) {
        // Messages name files by their full paths. m_text names the given file at first and is
        // pointed at the cut-off run's file or the report's file while those are meant.
        m_shown = platform::AbsoluteFileName(m_paths.Input);
        m_text.Input = m_shown;
        m_text.HeldFile = platform::AbsoluteFileName(m_paths.Held);
        m_text.ArchiveDir = platform::AbsoluteFileName(m_paths.ArchiveDir);
    }

    int Run() {
        // The order matters: a held file stops the job before the mark is touched, and the nights
        // are read before the mark is claimed because acting on a cut-off run needs them as its
        // starting counts.
        if (const std::optional<int> held = StopWhenHeld()) {
            return *held;
        }
        m_nights = ReadNights();
        if (const std::optional<int> early = TakeTheMark()) {
            return *early;
        }
        RunOptions options;
        options.TimeLimit = m_options.TimeLimit;
        // Before its first statement the import calls back to move the mark to Sending; the
        // AtLastResort path also ends in ActOn.
        options.BeforeSending = [this](const RunReport& report) { return MarkSending(report); };
        options.AtLastResort = [this](const RunReport& report) { return ActOn(report); };
        const std::string program = "zubkimport";
        // The argument vector that the command line "zubkimport SECTION TERMINAL FILE" would give;
        // program keeps the first pointer valid while the run lasts.
        const char* const arguments[] = {program.c_str(), m_options.Section.c_str(),
                                         m_options.Terminal.c_str(), m_paths.Input.c_str()};
        RunReport report;
        RunImport(4, arguments, options, m_console, report);
        // The job's exit code comes from ActOn, which may replace the import's own code.
        return ActOn(report);
    }

private:
    // A held file stops the job: nothing is imported until a person has dealt with it.
    std::optional<int> StopWhenHeld() {
        const platform::SmallFile held = platform::ReadSmallFile(m_paths.Held);
        switch (held.Outcome) {
            case platform::SmallFileOutcome::Missing:
                return std::nullopt;
            case platform::SmallFileOutcome::Read:
                // A mark that the hold was written for goes: the hold tells the person.
                DropOrphanedMark();
                // Only the hold's first line, its time and reason, goes into the alert; the full
                // steps stay in the file.
                m_log.Alert(m_shown + " is held after an earlier run (" + FirstLine(held.Content) +
                            "); nothing imported. What to do is in " + m_text.HeldFile +
                            "; delete it when done");
                return kExitHeld;
            // Something other than a regular file at the hold's name still blocks the import, and
            // the job leaves it where it is.
            case platform::SmallFileOutcome::NotAFile:
                m_log.Alert(m_text.HeldFile +
                            " is there but is no file the job wrote (a link, a folder?): nothing "
                            "imported from " +
                            m_shown + "; remove it when the file may be imported");
                return kExitHeld;
            case platform::SmallFileOutcome::Failed:
                m_log.Alert(m_text.HeldFile + " cannot be read (" + SystemErrorReason(held.Error) +
                            "): nothing imported from " + m_shown);
                // When the hold cannot be read it is unknown whether one exists, so the job ends
                // with the job-failed code rather than the held code.
                return kExitJobFailed;
        }
        return std::nullopt;
    }

    // Removes the mark only when it is orphaned and its content parses as this job's mark, and
    // does so through the handle the probe opened; anything else at that name stays.
    void DropOrphanedMark() {
        platform::ProbeResult probe = platform::ProbeLockedFile(m_paths.Mark);
        if (probe.Outcome == platform::ProbeOutcome::Orphaned && ParseMark(probe.Content)) {
            platform::RemoveLockedFile(m_paths.Mark, probe.File);
        }
    }

    // An unreadable counts file restarts the counts from zero, with a warning. When there is no
    // counts file, FILE.refused from the shell job is taken over once: it becomes a first night of
    // refusals, with its number as LastRefused (0 if it is not a number), and it is then removed
    // so it is not read again.
    NightCounts ReadNights() {
        const platform::SmallFile nights = platform::ReadSmallFile(m_paths.Nights);
        if (nights.Outcome == platform::SmallFileOutcome::Read) {
            return ParseNights(nights.Content);
        }
        if (nights.Outcome != platform::SmallFileOutcome::Missing) {
            m_log.Warning("the counts of nights in " + m_paths.Nights +
                          " cannot be read; they start again from nothing");
            return {};
        }
        // The count that the shell job kept of the last night's refused records.
        const std::string older = m_paths.Input + ".refused";
        const platform::SmallFile refused = platform::ReadSmallFile(older);
        NightCounts counts;
        if (refused.Outcome == platform::SmallFileOutcome::Read) {
            counts.Refused = 1;
            counts.LastRefused = std::strtoull(refused.Content.c_str(), nullptr, 10);
            platform::RemoveFile(older);
        }
        return counts;
    }

    void SaveNights(const NightCounts& nights) {
        // Does nothing when the counts are unchanged and the file's presence already matches them,
        // since the file exists only for counts that are not all zero. Example: zero counts and no
        // file means nothing happens; zero counts while a file exists means the file is removed.
        if (nights == m_nights && AnythingAt(m_paths.Nights) == !(nights == NightCounts{})) {
            return;
        }
        m_nights = nights;
        // m_text.Nights is updated too, so sentences written after this include this night.
        m_text.Nights = nights;
        if (nights == NightCounts{}) {
            platform::RemoveFile(m_paths.Nights);
            return;
        }
        if (const auto error = WriteWhole(m_paths.Nights, FormatNights(nights))) {
            m_log.Warning("the counts of nights could not be kept in " + m_paths.Nights + " (" +
                          *error + ")");
        }
    }

    // Every mark carries the process id and the job's start time. m_started is set once when the
    // Job is made, so the start time stays the same through all the mark's phases.
    Mark NewMark(MarkPhase phase) const {
        Mark mark;
        mark.Phase = phase;
        mark.Pid = platform::ProcessId();
        mark.Started = LocalTimeText(m_started);
        return mark;
    }

    // The job's claim on the file for its whole length; a mark left by a run that is gone is
    // acted on first. Nothing when the run may go ahead, otherwise the job's exit code.
    std::optional<int> TakeTheMark() {
        const std::string starting = FormatMark(NewMark(MarkPhase::Starting));
        // Three tries are made. A mark that disappears between the claim and the probe is claimed
        // again; any other outcome ends the loop at once.
        for (int attempt = 0; attempt < 3; ++attempt) {
            platform::ClaimResult claim = platform::ClaimLockedFile(m_paths.Mark, starting);
            if (claim.Outcome == platform::ClaimOutcome::Claimed) {
                m_mark = std::move(claim.File);
                return std::nullopt;
            }
            if (claim.Outcome == platform::ClaimOutcome::Failed) {
                m_log.Alert("the run on " + m_shown + " cannot be marked in " + m_paths.Mark +
                            " (" + SystemErrorReason(claim.Error) + "): nothing imported");
                return kExitJobFailed;
            }
            platform::ProbeResult probe = platform::ProbeLockedFile(m_paths.Mark);
            switch (probe.Outcome) {
                case platform::ProbeOutcome::Missing:
                    continue;  // gone meanwhile: claim it again
                case platform::ProbeOutcome::HeldElsewhere:
                    // A live job holds the mark, so this is a warning rather than an alert, and
                    // the file is left to that job.
                    m_log.Warning("another job is importing " + m_shown + " (its mark " +
                                  m_paths.Mark + " is held); this job leaves the file to it");
                    return kExitRunFailed;
                case platform::ProbeOutcome::NotAFile:
                    m_log.Alert(m_paths.Mark +
                                " is no mark of this job (a link, a folder?): nothing imported "
                                "from " +
                                m_shown + "; remove it");
                    return kExitJobFailed;
                case platform::ProbeOutcome::Failed:
                    m_log.Alert("the mark " + m_paths.Mark + " cannot be read (" +
                                SystemErrorReason(probe.Error) + "): nothing imported from " +
                                m_shown);
                    return kExitJobFailed;
                case platform::ProbeOutcome::Orphaned:
                    // Only a mark of this job's is acted on, replaced or removed: anything
                    // else at its name (a file of someone's, what a link points at where the
                    // system shows a link as its target) is left as it is.
                    if (!ParseMark(probe.Content)) {
                        m_log.Alert(m_paths.Mark +
                                    " is no mark of this job: nothing imported from " + m_shown +
                                    "; look at it and remove it");
                        return kExitJobFailed;
                    }
                    // The handle the probe opened becomes this job's, so the job holds the mark
                    // while it decides about the cut-off run.
                    m_mark = std::move(probe.File);
                    return ActOnCutOffRun(probe.Content);
            }
        }
        m_log.Alert("the run on " + m_shown + " cannot be marked in " + m_paths.Mark +
                    ": it keeps coming and going; nothing imported");
        return kExitJobFailed;
    }

    // The caller has already checked that the content parses, so mark is set. In the Archiving
    // phase two facts are gathered: whether the archive target already exists, and whether the
    // input still has the stamp it had when it was imported. Messages name the cut-off run's file,
    // its reject file and its imported size (the stamp's Size, 0 without a stamp).
    std::optional<int> ActOnCutOffRun(const std::string& content) {
        const std::optional<Mark> mark = ParseMark(content);
        CutOffFacts facts;
        facts.Before = m_nights;
        facts.Phase = mark->Phase;
        facts.SkipExisting = mark->SkipExisting;
        if (mark->Phase == MarkPhase::Archiving) {
            facts.ArchivedCopyThere =
                !mark->ArchiveTarget.empty() && AnythingAt(mark->ArchiveTarget);
            facts.InputAsImported = mark->Stamp && !mark->Input.empty() &&
                                    platform::StampOfPath(mark->Input) == mark->Stamp;
        }
        const CutOffDecision decision = DecideAfterCutOff(facts);
        if (!mark->Input.empty()) {
            m_text.Input = mark->Input;
        }
        m_text.RejectFile = mark->RejectFile;
        m_text.BytesImported = mark->Stamp ? mark->Stamp->Size : 0;
        // The counts are saved before any action, so they are kept even when the job ends below.
        SaveNights(decision.After);
        std::string told = ConcernsText(decision.Concerns, m_text);
        switch (decision.Action) {
            case CutOffAction::Clear:
                break;
            case CutOffAction::RunAgain:
                told += "; it is imported again as a whole (SKIP_EXISTING)";
                break;
            case CutOffAction::ArchiveNow: {
                const std::string target = ArchiveTarget(mark->Input);
                if (const auto error = Archive(mark->Input, target)) {
                    m_log.Alert("every record of " + mark->Input +
                                " was imported, but it could not be moved into " +
                                m_text.ArchiveDir + " (" + *error + ")");
                    return kExitJobFailed;
                }
                // The file was imported whole, so all the night counts start again from zero.
                SaveNights(NightCounts{});
                m_log.Info("imported by the last run; " + mark->Input + " archived as " + target);
                ReleaseMark();
                return kExitSuccess;
            }
            case CutOffAction::Hold: {
                // A run cut off while archiving gets the steps for splitting off the bytes added
                // after the import; any other phase gets the look-up steps, since what reached the
                // table is unknown.
                const HoldKind kind = facts.Phase == MarkPhase::Archiving
                                          ? HoldKind::CutOffAfterImport
                                          : HoldKind::CutOff;
                if (const auto error = WriteWhole(m_paths.Held, HoldText(kind, m_text, Now()))) {
                    m_log.Alert(told + "; and " + m_text.HeldFile + " could not be written (" +
                                *error + "): move " + m_text.Input +
                                " away by hand before the next run");
                    return kExitJobFailed;
                }
                m_log.Alert(told);
                ReleaseMark();
                return kExitHeld;
            }
        }
        // Clear and RunAgain let the job go on, so messages name the given file again.
        m_text.Input = m_shown;
        if (!told.empty()) {
            // An alert when any concern asks for one, otherwise a warning.
            if (std::any_of(decision.Concerns.begin(), decision.Concerns.end(),
                            [](const Judgement& judgement) { return judgement.Alert; })) {
                m_log.Alert(told);
            } else {
                m_log.Warning(told);
            }
        }
        // The mark is ours now, as a new one.
        if (const auto error = platform::ReplaceLockedFile(
                m_paths.Mark, FormatMark(NewMark(MarkPhase::Starting)), m_mark)) {
            m_log.Alert("the run on " + m_shown + " cannot be marked in " + m_paths.Mark + " (" +
                        SystemErrorReason(*error) + "): nothing imported");
            return kExitJobFailed;
        }
        return std::nullopt;
    }

    // Before the first statement: the mark says that rows may reach the table from now on.
    bool MarkSending(const RunReport& report) {
        // The Sending mark records what a later job needs if this run is cut off: the input's full
        // name, SKIP_EXISTING, the reject file's full name (empty when there is none), and the
        // input's stamp, whose Size later stands for the bytes imported.
        Mark mark = NewMark(MarkPhase::Sending);
        mark.Input = platform::AbsoluteFileName(report.InputRead);
        mark.SkipExisting = report.SkipExisting;
        mark.RejectFile = report.RejectFile.empty() ? std::string()
                                                    : platform::AbsoluteFileName(report.RejectFile);
        mark.Stamp = report.InputStamp;
        if (const auto error =
                platform::ReplaceLockedFile(m_paths.Mark, FormatMark(mark), m_mark)) {
            // Kept for ActOn, which uses it as the alert when the report ends early as JobRefused.
            m_markFailed = "the run on " + m_shown + " cannot be marked in " + m_paths.Mark + " (" +
                           SystemErrorReason(*error) + "), so nothing was sent";
            return false;
        }
        // Kept so that the Archiving mark can carry the same facts.
        m_sendingMark = mark;
        return true;
    }

    // The archived name is the file's own name, a dot and the local time stamp, for example
    // ARCHIVE/FILE.YYYYMMDD-HHMMSS. If that name is taken, a dot and this process's id are added.
    std::string ArchiveTarget(const std::string& input) const {
        const std::string name = NameOf(PathOf(input).filename());
        const std::string base =
            NameOf(PathOf(m_paths.ArchiveDir) / PathOf(name)) + "." + ArchiveStamp(Now());
        // Two runs within one second: never onto what is archived already.
        if (!AnythingAt(base)) {
            return base;
        }
        const std::string pid = std::to_string(platform::ProcessId());
        return base + "." + pid;
    }

    // Creates the archive folder when it is missing, then moves the file without replacing
    // anything, so an archived file is never overwritten. Returns the failure's reason, or
    // nothing.
    std::optional<std::string> Archive(const std::string& input, const std::string& target) {
        std::error_code error;
        std::filesystem::create_directories(PathOf(m_paths.ArchiveDir), error);
        if (error) {
            return error.message();
        }
        if (const auto moved = platform::MoveWithoutReplacing(input, target)) {
            return SystemErrorReason(*moved);
        }
        return std::nullopt;
    }

    // Acts on the run's outcome: the one place for the normal end and the last resort.
    int ActOn(const RunReport& report) {
        // The run sent nothing because the Sending mark could not be written; the alert gives the
        // reason MarkSending kept.
        if (report.Early == EarlyEnd::JobRefused) {
            m_log.Alert(m_markFailed);
            ReleaseMark();
            return kExitJobFailed;
        }
        // The report's own input name when it read one, otherwise the given file.
        const std::string input =
            report.InputRead.empty() ? m_shown : platform::AbsoluteFileName(report.InputRead);
        m_text.Input = input;
        m_text.Report = &report;
        JobFacts facts;
        facts.Report = &report;
        facts.Before = m_nights;
        // Compared by the file's stamp; true only when the run recorded a stamp and the file's
        // current stamp differs from it.
        facts.ChangedAfterRun = ChangedSince(report);
        JobDecision decision = DecideAfterRun(facts);
        int exitCode = report.ExitCode;
        std::vector<std::string> more;

        if (decision.Action == FileAction::Archive) {
            const std::string target = ArchiveTarget(input);
            // Starts from the Sending mark, so its input, stamp and reject file carry over;
            // without one a fresh mark is used. It is written before the move, so a job that
            // follows a cut-off finds the target and can tell whether the move happened.
            Mark archiving = m_sendingMark.value_or(NewMark(MarkPhase::Archiving));
            archiving.Phase = MarkPhase::Archiving;
            archiving.ArchiveTarget = target;
            platform::ReplaceLockedFile(m_paths.Mark, FormatMark(archiving), m_mark);
            if (const auto error = Archive(input, target)) {
                exitCode = kExitJobFailed;
                more.push_back("every record was imported, but " + input +
                               " could not be moved into " + m_text.ArchiveDir + " (" + *error +
                               ")");
                // With SKIP_EXISTING a whole re-import adds only what is missing, so the file is
                // left in place; otherwise a hold keeps it from being imported twice.
                if (report.SkipExisting) {
                    more.push_back(input +
                                   " stays for the next run, which imports it again as a whole "
                                   "(SKIP_EXISTING) and archives it");
                } else if (const auto held = WriteWhole(
                               m_paths.Held, HoldText(HoldKind::ArchiveFailed, m_text, Now()))) {
                    more.push_back("and " + m_text.HeldFile + " could not be written (" + *held +
                                   "): move " + input +
                                   " away by hand before the next run, or it is imported again");
                } else {
                    more.push_back(input +
                                   " is held; move it into the archive by hand and "
                                   "delete " +
                                   m_text.HeldFile);
                }
            } else if (ChangedWhileArchived(target, report)) {
                // Bookings were appended while it was moved: back where it was, as a file
                // that changed after the run.
                if (!platform::MoveWithoutReplacing(target, input)) {
                    // The move back succeeded, so the decision is made again with the file counted
                    // as changed after the run; the Hold branch below acts on it if it asks for a
                    // hold.
                    facts.ChangedAfterRun = true;
                    decision = DecideAfterRun(facts);
                } else {
                    // The file could not be moved back, so it stays in the archive with bytes past
                    // BytesRead that were never imported.
                    exitCode = kExitJobFailed;
                    more.push_back(
                        target +
                        " changed while it was archived: what came after its "
                        "first " +
                        std::to_string(report.BytesRead) +
                        " bytes was not imported; import that part as a file of its own");
                }
            } else {
                m_log.Info("imported; " + input + " archived as " + target);
            }
        }
        // This is also reached after the decision is made again above. If the hold cannot be
        // written, the job-failed code replaces the import's exit code.
        if (decision.Action == FileAction::Hold) {
            m_text.ChangedAfterRun = facts.ChangedAfterRun;
            if (const auto error =
                    WriteWhole(m_paths.Held, HoldText(HoldKind::NotAllImported, m_text, Now()))) {
                exitCode = kExitJobFailed;
                more.push_back("and " + m_text.HeldFile + " could not be written (" + *error +
                               "): move " + input +
                               " away by hand before the next run, or records are imported twice");
            }
        }
        // The counts are saved before the message is built, so its night notes include this night.
        SaveNights(decision.After);
        m_text.ChangedAfterRun = facts.ChangedAfterRun;
        std::string told = ConcernsText(decision.Concerns, m_text);
        for (const std::string& sentence : more) {
            told += (told.empty() ? "" : "; ") + sentence;
        }
        // The note is added only when the job itself changed the exit code, not when the import
        // already ended with that code.
        if (exitCode == kExitJobFailed && report.ExitCode != kExitJobFailed) {
            told += "; the job could not do its part: it ends with exit code 3";
        }
        // Any sentence of the job's own, such as a failed move or hold, makes this an alert even
        // when the decision alone would only warn.
        if (decision.Alerts() || !more.empty()) {
            m_log.Alert(told);
        } else if (!told.empty()) {
            m_log.Warning(told);
        }
        ReleaseMark();
        return exitCode;
    }

    // Whether bookings reached the file while it was moved, or a moment after: a writer that
    // had it open before the move writes into the archived file.
    static bool ChangedWhileArchived(const std::string& target, const RunReport& report) {
        // A stamp that differs right after the move means a write arrived during it. Otherwise the
        // job waits one kArchiveSettle period and checks again, so every clean archive takes at
        // least that long.
        if (platform::StampOfPath(target) != report.InputStamp) {
            return true;
        }
        std::this_thread::sleep_for(kArchiveSettle);
        return platform::StampOfPath(target) != report.InputStamp;
    }

    bool ChangedSince(const RunReport& report) const {
        // Without a read input or a recorded stamp there is nothing to compare, so the file counts
        // as unchanged.
        if (report.InputRead.empty() || !report.InputStamp) {
            return false;
        }
        return platform::StampOfPath(report.InputRead) != report.InputStamp;
    }

    void ReleaseMark() {
        // Only a mark this job holds is removed; a failure only warns, because the import's
        // outcome stands.
        if (m_mark.IsOpen()) {
            if (const auto error = platform::RemoveLockedFile(m_paths.Mark, m_mark)) {
                m_log.Warning("the mark " + m_paths.Mark + " could not be removed (" +
                              SystemErrorReason(*error) + ")");
            }
        }
    }

    std::time_t Now() const { return std::time(nullptr); }

    const JobOptions& m_options;
    Console& m_console;
    JobLog& m_log;
    JobPaths m_paths;
    std::string m_shown;  // the bookings file as given, with its full path
    TextContext m_text;
    // The counts as read at the start; SaveNights keeps this equal to what was last saved.
    NightCounts m_nights;
    // Set when the Job is made; every mark gives it as the start time.
    std::time_t m_started = std::time(nullptr);
    // Set by a successful claim or taken from an orphaned probe; every rewrite and the removal of
    // the mark go through it.
    platform::FileHandle m_mark;
    // Set only once the Sending mark has been written.
    std::optional<Mark> m_sendingMark;
    std::string m_markFailed;
};

// Flushed at once, so the message is out before the exit code is returned.
void WriteStandardError(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

// True only when the first argument after the program name is exactly "--job".
bool IsJobCall(int argc, const char* const argv[]) {
    return argc >= 2 && argv[1] != nullptr && std::string_view(argv[1]) == "--job";
}

// Everything after "--job" goes to the parser; a null entry becomes an empty string.
int RunJob(int argc, const char* const argv[]) {
    std::vector<std::string> arguments;
    for (int i = 2; i < argc; ++i) {
        arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    }
    const ParsedJobOptions parsed = ParseJobOptions(arguments, platform::EnvironmentValue);
    if (!parsed.Options) {
        WriteStandardError("zubkimport --job: " + parsed.Error + "\n" + JobUsage());
        // A wrong call prints the reason and the usage and ends with the argument-count code.
        return kExitArgumentCount;
    }
    const JobOptions& options = *parsed.Options;
    if (options.Help) {
        const std::string usage = JobUsage();
        std::fwrite(usage.data(), 1, usage.size(), stdout);
        return kExitSuccess;
    }
    // An error in making the folder is ignored; a folder that could not be made shows up as the
    // append failure below.
    if (!options.LogFile.empty()) {
        // The log's folder is made when it is missing, as for the archive.
        std::error_code ignored;
        std::filesystem::create_directories(PathOf(options.LogFile).parent_path(), ignored);
    }
    if (!options.LogFile.empty() && !platform::AppendOutputTo(options.LogFile)) {
        WriteStandardError("zubkimport --job: the log file " + options.LogFile +
                           " cannot be opened for appending\n");
        return kExitJobFailed;
    }
    StdoutConsole stdoutConsole;
    SystemLogConsole systemLogConsole;
    // With -l the import's output goes to the system log; otherwise it goes to standard output,
    // which --log may already have redirected.
    Console& console = options.ToSystemLog ? static_cast<Console&>(systemLogConsole)
                                           : static_cast<Console&>(stdoutConsole);
    // --check runs the set-up check as "zubkimport --check SECTION TERMINAL FILE" with the job's
    // settings, before any log, mark or hold is touched; its exit code becomes the job's.
    if (options.Check) {
        const char* const checkArguments[] = {"zubkimport", "--check", options.Section.c_str(),
                                              options.Terminal.c_str(), options.InputFile.c_str()};
        try {
            return RunSetupCheck(5, checkArguments, console);
        } catch (const std::exception& error) {
            WriteStandardError(std::string("zubkimport --job --check: ") + error.what() + "\n");
            return kExitRunFailed;
        }
    }
    // The JobLog is made only for a real run. It is told whether output goes to the system log,
    // whether a log file is in use, and which alert command to run.
    JobLog log(options.ToSystemLog, !options.LogFile.empty(), options.AlertCommand);
    if (!options.IgnoredProgram.empty()) {
        log.Warning("-p " + options.IgnoredProgram +
                    " is not used: zubkimport --job imports in its own process (the wrapper "
                    "zubkimport-job runs PROGRAM --job)");
    }
    // A stop request (a scheduler's time limit, a shutdown) ends the run as it should, and the
    // job still acts on its outcome.
    const platform::StopSignals stopSignals;
    // stopSignals lives until RunJob returns, so it covers both the run and the job's acting on
    // its outcome.
    try {
        return Job(options, console, log).Run();
    } catch (const std::exception& error) {
        // Any exception ends the job with the job-failed code, and the alert names the given file.
        log.Alert(std::string("the job on ") + options.InputFile + " failed: " + error.what() +
                  "; see the output above");
        return kExitJobFailed;
    }
}

}  // namespace zubk::job
