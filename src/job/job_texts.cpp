/*
 * Turns a run's outcome into the job's words: one sentence per concern for alerts and warnings,
 * and the whole text of the held file that tells a person how to go on. Every text reads its names
 * and numbers from a TextContext. Sentence accepts a null Report, but the NotAllImported hold and
 * ToGoOnAfterPartialRun dereference it. ToGoOnAfterPartialRun picks one of three recipes,
 * depending on whether the run's reject file can be used, and numbers its steps as it writes them.
 * LocalTimeText and ArchiveStamp render one time_t in local time: the first for the held file's
 * first line, the second for archived names.
 */
#include "job/job_texts.h"

#include "common/exit_codes.h"

namespace zubk::job {

namespace {

// The table and its key columns are written verbatim into each step that has a person check which
// bookings already reached the database.
constexpr std::string_view kTable = "QXSYSTEM.Qxs402Zpk";
constexpr std::string_view kIdentity = "ZpkTrm, ZpkLes, ZpkDtm, ZpkUhr, ZpkAsw, ZpkLfd";
// Appended to an "append what comes after the first N bytes" step only when no change to the file
// was seen, since then there may be nothing to add yet.
constexpr const char* kIfItGrew = ", if it has grown since the run";

// The stop's name depends on both the stop reason and the kind of early end; every text here shows
// it this way.
std::string StopName(const RunReport& report) {
    return std::string(StopReasonName(report.Stop, report.Early));
}

// Ordinal words for the night counts: 2 gives "second", 3 gives "third", and any other number gets
// digits plus "th", so 4 gives "4th".
std::string Nth(int n) {
    switch (n) {
        case 2:
            return "second";
        case 3:
            return "third";
        default:
            return std::to_string(n) + "th";
    }
}

// Empty for 0 or 1 nights, so a sentence only grows a repeat note from the second night on; 3
// gives ", the third night in a row".
std::string NightsInARow(int nights) {
    return nights >= 2 ? ", the " + Nth(nights) + " night in a row" : std::string();
}

// One sentence per concern, with no closing full stop, so that ConcernsText can join them. With a
// null Report, counts read 0 and the stop name is empty. Each repeat note uses the night counter
// of its own kind: Stopped for logins, set-up, failures, stops and cut-offs; Refused for refusals;
// Missing for a missing file.
std::string Sentence(Concern concern, const TextContext& context) {
    const std::string& input = context.Input;
    const RunReport* report = context.Report;
    switch (concern) {
        case Concern::LoginRefused:
            return "the database refused the login: check LOGIN and PASS, and whether the "
                   "account is locked or its password expired" +
                   NightsInARow(context.Nights.Stopped);
        case Concern::NotSetUp:
            return "the data source (DATABASE) or its ODBC driver is not set up for this "
                   "account" +
                   NightsInARow(context.Nights.Stopped);
        case Concern::TooManyFailures:
            return "the run stopped after MAX_FAILURES failures in a row at the database" +
                   NightsInARow(context.Nights.Stopped);
        case Concern::Stopped:
            return "the run stopped early (stop reason " + (report ? StopName(*report) : "") + ")" +
                   NightsInARow(context.Nights.Stopped);
        case Concern::ExitCode:
            return "zubkimport ended with exit code " +
                   std::to_string(report ? report->ExitCode : 0) + " (" +
                   (report ? StopName(*report) : "") + "): see its messages";
        case Concern::InputChanged:
            // InputChanged is the run's own finding that the file changed while it was being read.
            // Otherwise the change was only seen afterwards, and the file is kept rather than
            // archived.
            if (report != nullptr && report->InputChanged) {
                return input + " changed during the run: what came after its first " +
                       std::to_string(report->BytesRead) +
                       " bytes is in no reject file; let the terminal finish its export "
                       "before the job starts";
            }
            return input +
                   " changed after the run read it: it is not archived, so that what "
                   "was added is not lost";
        case Concern::RejectFileWrong:
            return "the reject file " +
                   (report && !report->RejectFile.empty() ? report->RejectFile : "(none)") +
                   " does not hold this run's records: do not use it";
        case Concern::Malformed:
            return std::to_string(report ? report->Counts.Malformed : 0) +
                   " malformed records: they are never imported as they are; correct them in " +
                   input;
        case Concern::Refused:
            // From the second night of refusals the sentence also says what to do; a first night
            // only gives the count.
            if (context.Nights.Refused >= 2) {
                return std::to_string(report ? report->Counts.Refused : 0) +
                       " records refused by the database" + NightsInARow(context.Nights.Refused) +
                       ": correct them or the cause in the database";
            }
            return std::to_string(report ? report->Counts.Refused : 0) +
                   " records refused by the database";
        case Concern::NotAllImported:
            return "not every record was imported (" + (report ? RunSummary(*report) : "") + ")";
        case Concern::Held:
            return input + " is held: what to do is in " + context.HeldFile;
        case Concern::LeftForNextRun:
            // Without SKIP_EXISTING the text says that nothing reached the database. With
            // SKIP_EXISTING, or with a null Report, the wording that names SKIP_EXISTING is used.
            if (report != nullptr && !report->SkipExisting) {
                return "nothing of " + input +
                       " reached the database; it stays for the next run, which imports it as "
                       "a whole";
            }
            return input +
                   " stays for the next run, which imports it again as a whole (SKIP_EXISTING)";
        case Concern::InputMissing:
            // As with refusals, a first missing night only says nothing was imported; from the
            // second night on, the export itself is to be checked.
            if (context.Nights.Missing >= 2) {
                return "no bookings file " + input + NightsInARow(context.Nights.Missing) +
                       ": check that the terminal's export runs and where it writes";
            }
            return "no bookings file " + input + ": nothing imported";
        case Concern::InputInUse:
            return input + " is being imported by another run; this job leaves it to that run";
        case Concern::CutOff:
            return "the last run on " + input +
                   " was cut off (killed, or the machine stopped) before the job could act on "
                   "its outcome" +
                   NightsInARow(context.Nights.Stopped);
    }
    // Reached only for a value outside the listed concerns; it adds an empty sentence to the
    // joined text.
    return {};
}

// Writes each not-imported record as its number and byte offset, one per line. With doubtOnly,
// only records in doubt are listed, for the step that has them looked up in the table.
void AddRecordLines(std::string& text, const RunReport& report, bool doubtOnly) {
    for (const RecordPlace& record : report.NotImported) {
        if (doubtOnly && !record.InDoubt) {
            continue;
        }
        text += record.InDoubt ? "record in doubt: " : "record not imported: ";
        text += std::to_string(record.Number) + " at byte " + std::to_string(record.Offset) + "\n";
    }
}

// Needs context.Report to be set. A reject file counts as usable only when it is named and the run
// reports that it matches this run's records. Steps are numbered by next() in the order they are
// written, so the usable-reject recipe has three steps when records are in doubt and two
// otherwise.
std::string ToGoOnAfterPartialRun(const TextContext& context) {
    const RunReport& report = *context.Report;
    const std::string& input = context.Input;
    std::string text;
    const bool rejectUsable = !report.RejectFile.empty() && report.RejectFileMatches;
    // Whether the run saw the change while reading or the job saw it afterwards, both mean there
    // are bytes beyond BytesRead.
    const bool changed = report.InputChanged || context.ChangedAfterRun;
    int step = 1;
    const auto next = [&step] { return std::to_string(step++) + ". "; };
    // Example: a run read 5000 bytes, imported every record it read and wrote a matching reject
    // file with no records, and the file has since grown. The person then makes what follows byte
    // 5000 into the new file.
    if (rejectUsable && report.RejectRecords == 0 && changed) {
        // Every record read went in: only what came after them is missing.
        text += "reject file: none, every record that the run read was imported\n";
        text += "To go on:\n";
        text += next() + "make a new bookings file of what " + input + " holds after its first " +
                std::to_string(report.BytesRead) + " bytes\n";
        text += next() + "move " + input + " into the archive folder " + context.ArchiveDir +
                ", put the new file in its place under the name " + input +
                ", then delete this file.\n";
        return text;
    }
    if (rejectUsable) {
        text += "reject file: " + report.RejectFile + " (" + std::to_string(report.RejectRecords) +
                " records), written by this run\n";
        text += "To go on:\n";
        // Records in doubt may already be in the table; if they are left in the reject file and it
        // is put back as the input, they would be inserted a second time.
        if (report.Counts.InDoubt > 0) {
            text += next() +
                    "look up every record in doubt (reported as \"vielleicht doch uebernommen\") "
                    "in the table " +
                    std::string(kTable) + " (by " + std::string(kIdentity) +
                    ") and delete from the reject file those that are there:\n";
            AddRecordLines(text, report, true);
        }
        // Also when the file has not changed yet: bookings written before the person acts
        // would be lost with it otherwise.
        text += next() + "append to the reject file what " + input + " holds after its first " +
                std::to_string(report.BytesRead) + " bytes" + (changed ? "" : kIfItGrew) + "\n";
        text += next() + "move " + input + " into the archive folder " + context.ArchiveDir +
                ", put the reject file in its place under the name " + input +
                ", then delete this file.\n";
        return text;
    }
    // With no usable reject file, the person builds the new file from the listed record places
    // instead.
    if (report.RejectFile.empty()) {
        text += "reject file: none (REJECT_FILE not set)\n";
    } else {
        text += "reject file: " + report.RejectFile +
                " does NOT hold this run's records: do not use it\n";
    }
    text += "To go on:\n";
    text += next() + "make a new bookings file of these records of " + input +
            " (a record in doubt only when it is not in the table " + std::string(kTable) +
            ", by " + std::string(kIdentity) + "):\n";
    AddRecordLines(text, report, false);
    // Records after the stop were never tried, so they are given as one range from the first of
    // them to the end of the file rather than one line each.
    if (report.FirstNotAttempted) {
        text += "records not attempted: from " + std::to_string(report.FirstNotAttempted->Number) +
                " at byte " + std::to_string(report.FirstNotAttempted->Offset) +
                " to the end of the file\n";
    }
    text += next() + "add to it what " + input + " holds after its first " +
            std::to_string(report.BytesRead) + " bytes" + (changed ? "" : kIfItGrew) + "\n";
    text += next() + "move " + input + " into the archive folder " + context.ArchiveDir +
            ", put the new file in its place under the name " + input +
            ", then delete this file.\n";
    return text;
}

}  // namespace

// One line with the run's counts, used in the NotAllImported sentence. StatementsSent is shown
// against the record count.
std::string RunSummary(const RunReport& report) {
    const BookingCounts& counts = report.Counts;
    return "exit code " + std::to_string(report.ExitCode) + ", stop reason " + StopName(report) +
           ", " + std::to_string(report.StatementsSent) + " of " + std::to_string(counts.Records) +
           " records sent, " + std::to_string(counts.Refused) + " refused, " +
           std::to_string(counts.Malformed) + " malformed, " + std::to_string(counts.NotAttempted) +
           " not attempted, " + std::to_string(counts.InDoubt) + " in doubt";
}

// Joins the concerns in their given order with "; ". An empty list gives an empty text, which the
// job takes to mean there is nothing to tell.
std::string ConcernsText(const std::vector<Judgement>& concerns, const TextContext& context) {
    std::string text;
    for (const Judgement& judgement : concerns) {
        if (!text.empty()) {
            text += "; ";
        }
        text += Sentence(judgement.What, context);
    }
    return text;
}

// The first line is "local time: reason", which StopWhenHeld later quotes in its alert; the steps
// for the kind follow. NotAllImported dereferences context.Report. CutOff uses context.RejectFile,
// and CutOffAfterImport uses context.BytesImported.
std::string HoldText(HoldKind kind, const TextContext& context, std::time_t now) {
    const std::string& input = context.Input;
    std::string text = LocalTimeText(now) + ": ";
    switch (kind) {
        case HoldKind::NotAllImported: {
            const RunReport& report = *context.Report;
            text += "not every record was imported\n";
            text += "zubkimport exit code " + std::to_string(report.ExitCode) + ", stop reason " +
                    StopName(report) + "; " + std::to_string(report.Counts.Records) + " records, " +
                    std::to_string(report.StatementsSent) + " statements sent, " +
                    std::to_string(report.Counts.Refused) + " refused, " +
                    std::to_string(report.Counts.Malformed) + " malformed, " +
                    std::to_string(report.Counts.NotAttempted) + " not attempted, " +
                    std::to_string(report.Counts.InDoubt) + " in doubt\n";
            text += ToGoOnAfterPartialRun(context);
            break;
        }
        case HoldKind::ArchiveFailed:
            text += "every record was imported, but moving the file into the archive failed\n";
            text += "Every record of " + input + " was imported. Move " + input +
                    " into the archive folder " + context.ArchiveDir +
                    " by hand, then delete this file.\n";
            break;
        case HoldKind::CutOff:
            text += "the last run was cut off (killed, or the machine stopped)\n";
            text +=
                "What reached the table is unknown: the run wrote no report and no reject "
                "file";
            // The cut-off run wrote no reject file, so whatever is at the reject file's name
            // belongs to an earlier run; it is named only to warn against using it.
            if (!context.RejectFile.empty()) {
                text += " (" + context.RejectFile +
                        ", if it is there, is an earlier run's: do "
                        "not use it)";
            }
            text += ".\nTo go on, either:\n";
            // Option A relies on SKIP_EXISTING to insert only the missing bookings; option B has
            // the person remove by hand the bookings already in the table.
            text +=
                "A. set SKIP_EXISTING YES in the parameter file (it needs the index and "
                "SELECT on " +
                std::string(kTable) +
                ", see docs/schema), then delete this file: the next run imports " + input +
                " again and inserts only the bookings that are not in the table yet; or\n";
            text += "B. look up the bookings of " + input + " in the table " + std::string(kTable) +
                    " (by " + std::string(kIdentity) + "), remove from " + input +
                    " those that are there, then delete this file.\n";
            break;
        case HoldKind::CutOffAfterImport:
            text += "the last run was cut off while it archived the file\n";
            text += "That run had imported every record of the first " +
                    std::to_string(context.BytesImported) + " bytes of " + input +
                    "; the file has changed since.\n";
            // Only the bytes past BytesImported are new; the imported part goes to the archive, so
            // no booking is imported twice.
            text += "To go on: keep what " + input + " holds after its first " +
                    std::to_string(context.BytesImported) + " bytes as the new " + input +
                    ", move the rest into the archive folder " + context.ArchiveDir +
                    ", then delete this file.\n";
            break;
    }
    return text;
}

// Local time as "YYYY-MM-DD HH:MM:SS". The Windows and POSIX reentrant calls take their arguments
// in opposite order. The 32-byte buffer holds the 19 characters plus the terminator.
std::string LocalTimeText(std::time_t when) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The same local time without separators, "YYYYMMDD-HHMMSS", so archived copies of one file sort
// by time.
std::string ArchiveStamp(std::time_t when) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace zubk::job
