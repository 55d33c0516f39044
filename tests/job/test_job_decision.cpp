// What the job does with a run's outcome, the person on call and the nights in a row: one
// table of outcomes, SKIP_EXISTING on and off.
#include "job/job_decision.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zubk::job {
namespace {

// A run of 10 records that imported all of them; each case changes what it needs.
RunReport Clean(bool skipExisting) {
    // Builds a run that did everything: exit code 0, 10 statements sent, all 10 records inserted
    // and the reject file recorded as matching. A case that changes nothing therefore expects
    // Archive in both modes.
    RunReport report;
    report.ExitCode = 0;
    report.StatementsSent = 10;
    report.Counts.Records = 10;
    report.Counts.Inserted = 10;
    report.SkipExisting = skipExisting;
    report.RejectFile = "/in/f.rej";
    report.RejectFileMatches = true;
    return report;
}

// Turns the report into a run stopped for the given reason with exit code 4. The first sent
// records count as inserted and the rest of the 10 as not attempted, so sent 4 gives Inserted 4
// and NotAttempted 6. sent has to lie from 0 to 10 for the counts to add up to the 10 records.
void Stopped(RunReport& r, StopReason stop, std::int32_t sent) {
    r.ExitCode = 4;
    r.Stop = stop;
    r.StatementsSent = sent;
    r.Counts.Inserted = static_cast<std::size_t>(sent);
    r.Counts.NotAttempted = 10 - static_cast<std::size_t>(sent);
}

// One row of the table: a name for the trace, a change made to Clean's report, the night counts
// before the run, the action expected in each mode, the concerns expected and the night counts
// expected after.
struct Case {
    const char* name;
    std::function<void(RunReport&)> change;
    // Braced in the order stopped, refused, last refused, missing, the order in which FormatNights
    // writes them; {} is all zeros.
    NightCounts before;
    FileAction withSkip;  // SKIP_EXISTING YES
    FileAction withoutSkip;
    // The concerns told, the same in both modes but for Held/NotAllImported/LeftForNextRun,
    // which the test adds by the action.
    std::vector<Judgement> concerns;
    // In the case "records refused, second night", {0, 1, 5, 0} becomes {0, 2, 3, 0}: refused
    // nights rise from 1 to 2, and last refused takes this run's 3 in place of 5.
    NightCounts after;
};

// Short names keep each table row readable.
const auto kArchive = FileAction::Archive;
const auto kLeave = FileAction::Leave;
const auto kHold = FileAction::Hold;
const auto kNothing = FileAction::Nothing;

// In this table, without SKIP_EXISTING a file is held whenever the run sent statements or refused
// records, and with it such a file is left. Where nothing was sent (server away, login refused,
// not set up, unreadable file), both modes leave the file. A clean run clears every night count,
// even after {2, 1, 3, 1}.
std::vector<Case> Cases() {
    return {
        {"all imported", [](RunReport&) {}, {}, kArchive, kArchive, {}, {}},
        {"all imported after stopped and refused nights",
         [](RunReport&) {},
         {2, 1, 3, 1},
         kArchive,
         kArchive,
         {},
         {}},
        {"all imported, reject file not matching",
         [](RunReport& r) { r.RejectFileMatches = false; },
         {},
         kArchive,
         kArchive,
         {{Concern::RejectFileWrong, true}},
         {}},
        {"records refused, first night",
         [](RunReport& r) {
             // Three records refused on a first night: Refused is told without alert, and the
             // night counts start at one refused night, with 3 remembered as last refused.
             r.ExitCode = 2;
             r.Counts.Refused = 3;
         },
         {},
         kLeave,
         kHold,
         {{Concern::Refused, false}},
         {0, 1, 3, 0}},
        {"records refused, second night",
         [](RunReport& r) {
             // Same run on a second night: Refused now alerts.
             r.ExitCode = 2;
             r.Counts.Refused = 3;
         },
         {0, 1, 5, 0},
         kLeave,
         kHold,
         {{Concern::Refused, true}},
         {0, 2, 3, 0}},
        {"malformed records",
         [](RunReport& r) {
             // Even one malformed record alerts on the first night, and the night counts stay as
             // they were (after is {}).
             r.ExitCode = 2;
             r.Counts.Malformed = 1;
         },
         {},
         kLeave,
         kHold,
         {{Concern::Malformed, true}},
         {}},
        {"interrupted, first night",
         [](RunReport& r) { Stopped(r, StopReason::Interrupted, 4); },
         {},
         kLeave,
         kHold,
         {{Concern::Stopped, false}},
         {1, 0, 0, 0}},
        {"time limit, second night",
         [](RunReport& r) { Stopped(r, StopReason::TimeLimit, 4); },
         {1, 0, 0, 0},
         kLeave,
         kHold,
         {{Concern::Stopped, true}},
         {2, 0, 0, 0}},
        {"server away, nothing sent, first night",
         [](RunReport& r) { Stopped(r, StopReason::ServerUnreachable, 0); },
         {},
         kLeave,
         kLeave,
         {{Concern::Stopped, false}},
         {1, 0, 0, 0}},
        {"server away, nothing sent, third night",
         [](RunReport& r) { Stopped(r, StopReason::ServerUnreachable, 0); },
         {2, 0, 0, 0},
         kLeave,
         kLeave,
         {{Concern::Stopped, true}},
         {3, 0, 0, 0}},
        {"login refused, nothing sent",
         [](RunReport& r) { Stopped(r, StopReason::LoginRefused, 0); },
         {},
         kLeave,
         kLeave,
         {{Concern::LoginRefused, true}},
         {1, 0, 0, 0}},
        {"data source not set up",
         [](RunReport& r) { Stopped(r, StopReason::NotSetUp, 0); },
         {},
         kLeave,
         kLeave,
         {{Concern::NotSetUp, true}},
         {1, 0, 0, 0}},
        {"too many failures",
         [](RunReport& r) { Stopped(r, StopReason::TooManyFailures, 6); },
         {},
         kLeave,
         kHold,
         {{Concern::TooManyFailures, true}},
         {1, 0, 0, 0}},
        {"no answer, one in doubt",
         [](RunReport& r) {
             // A stop for no answer with one record in doubt counts as a stopped night but does
             // not alert the first time.
             Stopped(r, StopReason::NoAnswer, 5);
             r.Counts.InDoubt = 1;
         },
         {},
         kLeave,
         kHold,
         {{Concern::Stopped, false}},
         {1, 0, 0, 0}},
        {"settings unusable",
         [](RunReport& r) {
             // Replacing the whole report drops Clean's counts, so this is a run that never
             // started. The night counts pass through unchanged ({1, 1, 2, 0} before and after),
             // and both ExitCode and RejectFileWrong alert.
             r = RunReport{};
             r.ExitCode = 5;
             r.Early = EarlyEnd::Settings;
             r.RejectFileMatches = false;
         },
         {1, 1, 2, 0},
         kLeave,
         kLeave,
         {{Concern::ExitCode, true}, {Concern::RejectFileWrong, true}},
         {1, 1, 2, 0}},
        {"bookings file unreadable",
         [](RunReport& r) {
             // StatementsSent goes back to 0 over Clean's 10, so the file is left in both modes
             // and the night counts are untouched.
             r.ExitCode = 3;
             r.Early = EarlyEnd::InputUnreadable;
             r.StatementsSent = 0;
         },
         {},
         kLeave,
         kLeave,
         {{Concern::ExitCode, true}},
         {}},
        {"another run has the file",
         [](RunReport& r) {
             // With InputInUse the job does nothing with the file and tells InputInUse without
             // alert, keeping the stopped count of 1.
             r.ExitCode = 3;
             r.Early = EarlyEnd::InputUnreadable;
             r.StatementsSent = 0;
             r.InputInUse = true;
         },
         {1, 0, 0, 0},
         kNothing,
         kNothing,
         {{Concern::InputInUse, false}},
         {1, 0, 0, 0}},
        {"unexpected error after statements",
         [](RunReport& r) { Stopped(r, StopReason::UnexpectedError, 3); },
         {},
         kLeave,
         kHold,
         {{Concern::Stopped, false}},
         {1, 0, 0, 0}},
        {"changed during the run",
         [](RunReport& r) {
             // A file that changed during the run alerts at once, and the night counts stay empty.
             r.ExitCode = 2;
             r.InputChanged = true;
         },
         {},
         kLeave,
         kHold,
         {{Concern::InputChanged, true}},
         {}},
        {"no bookings file, first night",
         [](RunReport& r) {
             // No bookings file on a first night: InputMissing does not alert, and the missing
             // count goes from 0 to 1 while the stopped count of 1 stays.
             r = RunReport{};
             r.InputMissing = true;
             r.RejectFileMatches = true;
         },
         {1, 0, 0, 0},
         kNothing,
         kNothing,
         {{Concern::InputMissing, false}},
         {1, 0, 0, 1}},
        {"no bookings file, second night",
         [](RunReport& r) {
             // On a second missing night the count goes from 1 to 2 and InputMissing alerts.
             r = RunReport{};
             r.InputMissing = true;
             r.RejectFileMatches = true;
         },
         {0, 0, 0, 1},
         kNothing,
         kNothing,
         {{Concern::InputMissing, true}},
         {0, 0, 0, 2}},
    };
}

// Runs every row once with SKIP_EXISTING on and once off.
TEST(DecideAfterRun, ActsOnEveryOutcomeByTheMode) {
    for (const Case& c : Cases()) {
        for (const bool skip : {true, false}) {
            // Names the case and the mode in any failure message of this pass.
            SCOPED_TRACE(std::string(c.name) + (skip ? ", SKIP_EXISTING YES" : ", NO"));
            RunReport report = Clean(skip);
            c.change(report);
            // Set after change, because the rows that replace the whole report with RunReport{}
            // would otherwise lose the mode.
            report.SkipExisting = skip;
            // The second field is false here; the next test passes true for a file that changed
            // after the run.
            const JobDecision decision = DecideAfterRun({&report, false, c.before});
            const FileAction expected = skip ? c.withSkip : c.withoutSkip;
            EXPECT_EQ(decision.Action, expected);
            std::vector<Judgement> concerns = c.concerns;
            // LeftForNextRun alerts only if some concern of the row alerts. So "login refused"
            // gives LeftForNextRun with alert, and "server away, first night" gives it without.
            const bool alerting = std::any_of(concerns.begin(), concerns.end(),
                                              [](const Judgement& j) { return j.Alert; });
            // The concerns that follow from the action go after those of the row, in this order:
            // Leave adds LeftForNextRun, and Hold adds NotAllImported and Held, both alerting.
            // Archive and Nothing add none.
            if (expected == kLeave) {
                concerns.push_back({Concern::LeftForNextRun, alerting});
            } else if (expected == kHold) {
                concerns.push_back({Concern::NotAllImported, true});
                concerns.push_back({Concern::Held, true});
            }
            // Vector equality, so the order and the number of concerns must match, not just their
            // set.
            EXPECT_EQ(decision.Concerns, concerns);
            EXPECT_EQ(decision.After, c.after);
        }
    }
}

// A file appended to after the run read it is never archived: what was added would be lost.
TEST(DecideAfterRun, AFileThatChangedAfterTheRunIsNotArchived) {
    // A clean run whose file changed afterwards: left with SKIP_EXISTING, held without it.
    for (const bool skip : {true, false}) {
        RunReport report = Clean(skip);
        const JobDecision decision = DecideAfterRun({&report, true, {}});
        EXPECT_EQ(decision.Action, skip ? kLeave : kHold);
        // Only the first concern is pinned: InputChanged, with alert.
        EXPECT_EQ(decision.Concerns.front(), (Judgement{Concern::InputChanged, true}));
    }
}

// The mark of a run that is gone: what was sent is unknown.
TEST(DecideAfterCutOff, RunsAgainOnlyWhereThatIsSafe) {
    // The facts that follow the phase are three flags and the night counts. By the case names, the
    // first flag is set in the SKIP_EXISTING YES cases, the second in "archived already" and the
    // third in "unchanged".
    struct CutOffCase {
        const char* name;
        CutOffFacts facts;
        CutOffAction action;
        std::vector<Judgement> concerns;
        // Only the Stopped count of the night counts after is checked.
        int stoppedAfter;
    };
    // Starting, and archiving already done, both clear the mark with no concern. Sending with
    // SKIP_EXISTING runs again and alerts only from the second night, as Stopped goes from 1 to 2.
    // Without it the file is held, with CutOff and Held alerting. An imported file that is
    // unchanged is archived now.
    const std::vector<CutOffCase> cases = {
        {"nothing sent yet",
         {MarkPhase::Starting, false, false, false, {}},
         CutOffAction::Clear,
         {},
         0},
        {"sending, SKIP_EXISTING YES",
         {MarkPhase::Sending, true, false, false, {}},
         CutOffAction::RunAgain,
         {{Concern::CutOff, false}},
         1},
        {"sending, SKIP_EXISTING YES, second night",
         {MarkPhase::Sending, true, false, false, {1, 0, 0, 0}},
         CutOffAction::RunAgain,
         {{Concern::CutOff, true}},
         2},
        {"sending, SKIP_EXISTING NO",
         {MarkPhase::Sending, false, false, false, {}},
         CutOffAction::Hold,
         {{Concern::CutOff, true}, {Concern::Held, true}},
         1},
        {"archived already",
         {MarkPhase::Archiving, false, true, false, {}},
         CutOffAction::Clear,
         {},
         0},
        {"imported, not archived, unchanged",
         {MarkPhase::Archiving, false, false, true, {}},
         CutOffAction::ArchiveNow,
         {},
         0},
        {"imported, not archived, changed since, NO",
         {MarkPhase::Archiving, false, false, false, {}},
         CutOffAction::Hold,
         {{Concern::CutOff, true}, {Concern::Held, true}},
         1},
        {"imported, not archived, changed since, YES",
         {MarkPhase::Archiving, true, false, false, {}},
         CutOffAction::RunAgain,
         {{Concern::CutOff, false}},
         1},
    };
    // Each row is traced by name so a failure shows which mark state went wrong.
    for (const CutOffCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CutOffDecision decision = DecideAfterCutOff(c.facts);
        EXPECT_EQ(decision.Action, c.action);
        EXPECT_EQ(decision.Concerns, c.concerns);
        // For example, "sending, SKIP_EXISTING YES, second night" starts from a Stopped count of 1
        // and must end at 2.
        EXPECT_EQ(decision.After.Stopped, c.stoppedAfter);
    }
}

}  // namespace
}  // namespace zubk::job
