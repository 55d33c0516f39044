/*
 * Turns the outcome of a run, or the mark a cut-off run left, into three things: what becomes of
 * the bookings file, which concerns are told and whether each alerts, and the counts of nights to
 * keep. DecideAfterRun copies the counts from before, then changes only those the report settles.
 * It adds judgements in the order they are told, and last picks Archive, Leave or Hold.
 * DecideAfterCutOff has no report, so it works from the mark's phase and the file's state alone.
 * Neither function reads or writes a file.
 */
#include "job/job_decision.h"

#include <algorithm>

#include "common/exit_codes.h"

namespace zubk::job {

namespace {

// Stops that no waiting mends: a person must act before the next night.
bool NeedsAPersonAtOnce(StopReason stop) {
    // These three stops alert on the first night; any other stop alerts only once Stopped reaches
    // 2.
    return stop == StopReason::LoginRefused || stop == StopReason::NotSetUp ||
           stop == StopReason::TooManyFailures;
}

// Any stop reason not listed here, including new ones, is told as the general Concern::Stopped.
Concern ConcernOf(StopReason stop) {
    switch (stop) {
        case StopReason::LoginRefused:
            return Concern::LoginRefused;
        case StopReason::NotSetUp:
            return Concern::NotSetUp;
        case StopReason::TooManyFailures:
            return Concern::TooManyFailures;
        default:
            return Concern::Stopped;
    }
}

}  // namespace

// False when there are no concerns; one alerting judgement is enough.
bool JobDecision::Alerts() const {
    return std::any_of(Concerns.begin(), Concerns.end(),
                       [](const Judgement& judgement) { return judgement.Alert; });
}

// facts.Report must not be null, since it is dereferenced at once. After starts as a copy of
// Before, so a count that no branch below sets is carried over unchanged.
JobDecision DecideAfterRun(const JobFacts& facts) {
    const RunReport& report = *facts.Report;
    JobDecision decision;
    decision.After = facts.Before;
    NightCounts& after = decision.After;
    auto& concerns = decision.Concerns;

    // Returns before any count changes, with Action left at Nothing and a single warning.
    if (report.InputInUse) {
        // Another run has the file and acts on it when it ends: nothing to hold or count.
        concerns.push_back({Concern::InputInUse, false});
        return decision;
    }
    // Missing counts up; for example, Before.Missing 1 gives 2, which alerts. Stopped and Refused
    // keep their values, because no run took place to prove or disprove them.
    if (report.InputMissing) {
        after.Missing = facts.Before.Missing + 1;
        concerns.push_back({Concern::InputMissing, after.Missing >= 2});
        if (!report.RejectFileMatches) {
            concerns.push_back({Concern::RejectFileWrong, true});
        }
        return decision;
    }
    // A file is there, so the streak of missing nights ends.
    after.Missing = 0;

    const bool stopped = report.Stop != StopReason::None;
    const bool changed = report.InputChanged || facts.ChangedAfterRun;
    // A success exit is not enough: a file changed during or after the run is never complete, so
    // it is not archived.
    const bool complete = report.ExitCode == kExitSuccess && !changed;

    // For example, Before.Stopped 1 and a second stop give 2, which alerts. A run with an early
    // end that is not a stop leaves Stopped as it was.
    if (stopped) {
        after.Stopped = facts.Before.Stopped + 1;
        concerns.push_back(
            {ConcernOf(report.Stop), NeedsAPersonAtOnce(report.Stop) || after.Stopped >= 2});
    } else if (report.Early == EarlyEnd::None) {
        after.Stopped = 0;
    }
    // Success, rejected records and a stopped run have their own concerns; any other exit code
    // alerts.
    if (report.ExitCode != kExitSuccess && report.ExitCode != kExitRecordsRejected &&
        report.ExitCode != kExitRunStopped) {
        concerns.push_back({Concern::ExitCode, true});
    }
    if (changed) {
        concerns.push_back({Concern::InputChanged, true});
    }
    if (!report.RejectFileMatches) {
        concerns.push_back({Concern::RejectFileWrong, true});
    }
    if (report.Counts.Malformed > 0) {
        concerns.push_back({Concern::Malformed, true});
    }
    // Refused counts nights with refusals, and LastRefused keeps how many the latest such run
    // refused.
    if (report.Counts.Refused > 0) {
        after.Refused = facts.Before.Refused + 1;
        after.LastRefused = report.Counts.Refused;
        concerns.push_back({Concern::Refused, after.Refused >= 2});
    } else if (!stopped && report.Early == EarlyEnd::None) {
        // Only a run that got to every record proves a night without refusals.
        after.Refused = 0;
        after.LastRefused = 0;
    }

    // A complete run archives even when concerns were added above, such as malformed records; they
    // are still told.
    if (complete) {
        decision.Action = FileAction::Archive;
        return decision;
    }
    // Whether a row of this file may be in the table: then running it again would insert it
    // a second time, unless the statements skip what is there.
    const bool anythingSent = report.StatementsSent > 0 || report.Counts.InDoubt > 0;
    // The file is left for the next run. LeftForNextRun alerts only when something above already
    // alerted. For example, a first-night timeout stop with SKIP_EXISTING YES gives two warnings
    // and no alert.
    if (report.SkipExisting || !anythingSent) {
        decision.Action = FileAction::Leave;
        const bool alerts = std::any_of(concerns.begin(), concerns.end(),
                                        [](const Judgement& judgement) { return judgement.Alert; });
        concerns.push_back({Concern::LeftForNextRun, alerts});
        return decision;
    }
    // Rows may be in the table and a rerun would insert them again, so Hold always adds two
    // alerts.
    decision.Action = FileAction::Hold;
    concerns.push_back({Concern::NotAllImported, true});
    concerns.push_back({Concern::Held, true});
    return decision;
}

// Starting clears with the counts unchanged. Archiving clears when the archived copy exists, and
// archives now when the file is as imported. Any other Archiving case, and every Sending case,
// falls through and counts as a stop.
CutOffDecision DecideAfterCutOff(const CutOffFacts& facts) {
    CutOffDecision decision;
    decision.After = facts.Before;
    switch (facts.Phase) {
        case MarkPhase::Starting:
            decision.Action = CutOffAction::Clear;
            return decision;
        case MarkPhase::Archiving:
            if (facts.ArchivedCopyThere) {
                decision.Action = CutOffAction::Clear;
                return decision;
            }
            if (facts.InputAsImported) {
                decision.Action = CutOffAction::ArchiveNow;
                return decision;
            }
            break;
        case MarkPhase::Sending:
            break;
    }
    // The run was cut off (killed, a power cut): a stop, whose outcome no report tells.
    decision.After.Stopped = facts.Before.Stopped + 1;
    // For example, Before.Stopped 1 gives 2, so a rerun with SKIP_EXISTING YES alerts instead of
    // warning.
    const bool secondNight = decision.After.Stopped >= 2;
    if (facts.SkipExisting) {
        decision.Action = CutOffAction::RunAgain;
        decision.Concerns.push_back({Concern::CutOff, secondNight});
        return decision;
    }
    // Without SKIP_EXISTING, what reached the table is unknown, so this path always holds and
    // always alerts.
    decision.Action = CutOffAction::Hold;
    decision.Concerns.push_back({Concern::CutOff, true});
    decision.Concerns.push_back({Concern::Held, true});
    return decision;
}

}  // namespace zubk::job
