// What the job tells a person: the hold file's steps, by what happened, exact to the byte.
#include "job/job_texts.h"

#include <gtest/gtest.h>

namespace zubk::job {
namespace {

// Every expected text starts with LocalTimeText(kNow), so the expected strings follow the
// machine's time zone, while the rest of each text is fixed to the byte.
constexpr std::time_t kNow = 1765600000;

// A run stopped with exit code 4. The counts add up to the 6 records read: 2 inserted, 1 refused,
// 2 not attempted and 1 in doubt. The reject file's 4 records are the refused one, the one in
// doubt and the 2 not attempted.
RunReport StoppedRun() {
    RunReport report;
    report.ExitCode = 4;
    report.Stop = StopReason::ServerUnreachable;
    report.StatementsSent = 3;
    report.Counts.Records = 6;
    report.Counts.Inserted = 2;
    report.Counts.Refused = 1;
    report.Counts.NotAttempted = 2;
    report.Counts.InDoubt = 1;
    report.RejectFile = "/in/f.txt.rej";
    report.RejectRecords = 4;
    report.RejectFileMatches = true;
    // Places are 33-byte records numbered from 1: record 2 at byte 33, record 4 at byte 99 (3*33),
    // and record 5 at byte 132. The third field true marks record 4 as the one in doubt.
    report.NotImported = {{2, 33, false}, {4, 99, true}};
    report.FirstNotAttempted = RecordPlace{5, 132, false};
    // 198 is 6*33, the end of the sixth record. The texts tell the reader to take what the input
    // holds after these bytes.
    report.BytesRead = 198;
    return report;
}

// The context keeps only a pointer to the report, so the report must outlive every call that uses
// it. The cut-off test passes nullptr.
TextContext Context(const RunReport* report) {
    TextContext context;
    context.Input = "/in/f.txt";
    context.HeldFile = "/in/f.txt.held";
    context.ArchiveDir = "/archive";
    context.Report = report;
    return context;
}

// With a matching reject file, step 1 names only the record in doubt, because the reject file
// already holds the others.
TEST(HoldText, AfterAPartialRunNamesThisRunsRejectFileAndTheRecordsInDoubt) {
    const RunReport report = StoppedRun();
    EXPECT_EQ(HoldText(HoldKind::NotAllImported, Context(&report), kNow),
              LocalTimeText(kNow) +
                  ": not every record was imported\n"
                  "zubkimport exit code 4, stop reason server_unreachable; 6 records, 3 "
                  "statements sent, 1 refused, 0 malformed, 2 not attempted, 1 in doubt\n"
                  "reject file: /in/f.txt.rej (4 records), written by this run\n"
                  "To go on:\n"
                  "1. look up every record in doubt (reported as \"vielleicht doch "
                  "uebernommen\") in the table QXSYSTEM.Qxs402Zpk (by ZpkTrm, ZpkLes, ZpkDtm, "
                  "ZpkUhr, ZpkAsw, ZpkLfd) and delete from the reject file those that are there:\n"
                  "record in doubt: 4 at byte 99\n"
                  "2. append to the reject file what /in/f.txt holds after its first 198 bytes, "
                  "if it has grown since the run\n"
                  "3. move /in/f.txt into the archive folder /archive, put the reject file in its "
                  "place under the name /in/f.txt, then delete this file.\n");
}

TEST(HoldText, WithoutAUsableRejectFileListsTheRecordsToTake) {
    RunReport report = StoppedRun();
    // Once the reject file does not match, the text must list every record itself. That means the
    // one not imported, the one in doubt, and the not-attempted range from record 5 to the end.
    report.RejectFileMatches = false;
    // With InputChanged set, step 2 says "add to it" without the condition "if it has grown since
    // the run".
    report.InputChanged = true;
    const std::string text = HoldText(HoldKind::NotAllImported, Context(&report), kNow);
    // The text is compared from "reject file:" on, because the header and count lines are already
    // checked in the first test.
    EXPECT_EQ(text.substr(text.find("reject file:")),
              "reject file: /in/f.txt.rej does NOT hold this run's records: do not use it\n"
              "To go on:\n"
              "1. make a new bookings file of these records of /in/f.txt (a record in doubt only "
              "when it is not in the table QXSYSTEM.Qxs402Zpk, by ZpkTrm, ZpkLes, ZpkDtm, "
              "ZpkUhr, ZpkAsw, ZpkLfd):\n"
              "record not imported: 2 at byte 33\n"
              "record in doubt: 4 at byte 99\n"
              "records not attempted: from 5 at byte 132 to the end of the file\n"
              "2. add to it what /in/f.txt holds after its first 198 bytes\n"
              "3. move /in/f.txt into the archive folder /archive, put the new file in its "
              "place under the name /in/f.txt, then delete this file.\n");
}

// Every record read went in, then the file grew: the rest is what to import.
TEST(HoldText, WhenOnlyWhatCameAfterTheRunIsMissingNamesThatPart) {
    RunReport report = StoppedRun();
    report.ExitCode = 2;
    report.Stop = StopReason::None;
    // No reject records and no stop reason leave only the bytes after 198 to import, so there are
    // two steps instead of three.
    report.RejectRecords = 0;
    report.InputChanged = true;
    const std::string text = HoldText(HoldKind::NotAllImported, Context(&report), kNow);
    EXPECT_EQ(text.substr(text.find("reject file:")),
              "reject file: none, every record that the run read was imported\n"
              "To go on:\n"
              "1. make a new bookings file of what /in/f.txt holds after its first 198 bytes\n"
              "2. move /in/f.txt into the archive folder /archive, put the new file in its "
              "place under the name /in/f.txt, then delete this file.\n");
}

// A run that was cut off wrote no reject file: the one beside the file is an earlier run's.
TEST(HoldText, AfterACutOffRunNeverPointsAtAnEarlierRejectFile) {
    // A cut-off run has no report. The reject file is set anyway, so the text must name it as an
    // earlier run's.
    TextContext context = Context(nullptr);
    context.RejectFile = "/in/f.txt.rej";
    const std::string text = HoldText(HoldKind::CutOff, context, kNow);
    EXPECT_EQ(text, LocalTimeText(kNow) +
                        ": the last run was cut off (killed, or the machine stopped)\n"
                        "What reached the table is unknown: the run wrote no report and no "
                        "reject file (/in/f.txt.rej, if it is there, is an earlier run's: do not "
                        "use it).\n"
                        "To go on, either:\n"
                        "A. set SKIP_EXISTING YES in the parameter file (it needs the index and "
                        "SELECT on QXSYSTEM.Qxs402Zpk, see docs/schema), then delete this file: "
                        "the next run imports /in/f.txt again and inserts only the bookings that "
                        "are not in the table yet; or\n"
                        "B. look up the bookings of /in/f.txt in the table QXSYSTEM.Qxs402Zpk (by "
                        "ZpkTrm, ZpkLes, ZpkDtm, ZpkUhr, ZpkAsw, ZpkLfd), remove from /in/f.txt "
                        "those that are there, then delete this file.\n");
    // This guards against any step telling the reader to put the stale reject file in place of the
    // input.
    EXPECT_EQ(text.find("put the reject file"), std::string::npos);
}

TEST(HoldText, AfterAFailedArchiveMoveSaysEverythingIsIn) {
    // A default report is enough here, because this text gives no counts.
    const RunReport report;
    EXPECT_EQ(HoldText(HoldKind::ArchiveFailed, Context(&report), kNow),
              LocalTimeText(kNow) +
                  ": every record was imported, but moving the file into the archive failed\n"
                  "Every record of /in/f.txt was imported. Move /in/f.txt into the archive "
                  "folder /archive by hand, then delete this file.\n");
}

TEST(ConcernsText, JoinsTheSentencesAndCountsTheNights) {
    RunReport report = StoppedRun();
    TextContext context = Context(&report);
    // Nights.Stopped of 2 becomes "the second night in a row". The concerns are joined with "; "
    // in the order given.
    context.Nights.Stopped = 2;
    EXPECT_EQ(ConcernsText({{Concern::Stopped, true}, {Concern::LeftForNextRun, true}}, context),
              "the run stopped early (stop reason server_unreachable), the second night in a "
              "row; nothing of /in/f.txt reached the database; it stays for the next run, which "
              "imports it as a whole");
}

TEST(ArchiveStamp, IsTheLocalDateAndTime) {
    // Only the length and the position of the separator are checked, not the digits, so the test
    // holds in any time zone.
    EXPECT_EQ(ArchiveStamp(kNow).size(), 15u);
    EXPECT_EQ(ArchiveStamp(kNow)[8], '-');
}

}  // namespace
}  // namespace zubk::job
