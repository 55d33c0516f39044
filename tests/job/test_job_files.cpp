/*
 * Checks the files the job keeps beside the bookings file. PathsFor derives their names from the
 * input path as given, and the mark and the night counts have text forms that must read back to
 * what was written. ParseMark refuses incomplete or unknown text, and ParseNights falls back to
 * all zeros.
 */
#include "job/job_files.h"

#include <gtest/gtest.h>

namespace zubk::job {
namespace {

TEST(PathsFor, NamesTheJobsFilesAfterTheFileAsGiven) {
    // With no archive folder given, the archive is a folder beside the input. A bare "f.txt" gives
    // the relative "archive", and a folder that is given is used as it stands.
    const JobPaths paths = PathsFor("/srv/in/zutctrl.txt", "");
    EXPECT_EQ(paths.Held, "/srv/in/zutctrl.txt.held");
    EXPECT_EQ(paths.Mark, "/srv/in/zutctrl.txt.importing");
    EXPECT_EQ(paths.Nights, "/srv/in/zutctrl.txt.nights");
    EXPECT_EQ(paths.ArchiveDir, "/srv/in/archive");
    EXPECT_EQ(PathsFor("f.txt", "").ArchiveDir, "archive");
    EXPECT_EQ(PathsFor("f.txt", "/a").ArchiveDir, "/a");
}

// A file name may hold a line end: the mark keeps it whole.
TEST(Mark, ReadsBackWhatItWrote) {
    Mark mark;
    mark.Phase = MarkPhase::Archiving;
    mark.Pid = 4711;
    mark.Started = "2026-12-13 02:30:00";
    // The newline and the "%" in the name are percent-encoded so that each value stays on one
    // line: a newline becomes %0A, and % becomes %25.
    mark.Input = "/srv/in/book\nings 100%.txt";
    mark.SkipExisting = true;
    mark.RejectFile = "/srv/in/book\r.rej";
    mark.Stamp = platform::FileStamp{66, 1765600000123456789};
    mark.ArchiveTarget = "/srv/archive/book\nings 100%.txt.20261213-023000";
    const std::string text = FormatMark(mark);
    EXPECT_EQ(text.find("\nings"), std::string::npos) << "a value on one line";
    EXPECT_NE(text.find("input=/srv/in/book%0Aings 100%25.txt\n"), std::string::npos) << text;
    // ParseMark returns an optional, compared here with the mark written.
    EXPECT_EQ(ParseMark(text), mark);
}

TEST(Mark, AnythingElseIsNoMark) {
    // A text without both a known phase and skip_existing set to yes or no is no mark.
    for (const char* text : {"", "garbage", "phase=sending\n", "phase=later\nskip_existing=no\n",
                             "phase=sending\nskip_existing=maybe\n"}) {
        EXPECT_FALSE(ParseMark(text)) << text;
    }
    const std::optional<Mark> bare = ParseMark("phase=starting\nskip_existing=no\n");
    ASSERT_TRUE(bare);
    // A mark with no stamp line parses, with Stamp left empty.
    EXPECT_FALSE(bare->Stamp);
}

TEST(Nights, ReadBackWhatWasWrittenAndZerosForAnythingElse) {
    const NightCounts nights{2, 1, 37, 3};
    EXPECT_EQ(FormatNights(nights), "stopped=2\nrefused=1\nlast_refused=37\nmissing=3\n");
    EXPECT_EQ(ParseNights(FormatNights(nights)), nights);
    // A negative or non-numeric value makes the whole result all zeros.
    EXPECT_EQ(ParseNights("stopped=-4\nrefused=x\n"), NightCounts{});
    EXPECT_EQ(ParseNights(""), NightCounts{});
}

}  // namespace
}  // namespace zubk::job
