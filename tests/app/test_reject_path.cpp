/*
 * Tests ResolveRejectPath, which turns the reject setting into the reject file's path for one
 * input file, and ProbeRejectFolder, which checks the folder of such a path. Each test works in
 * its own TempDir. Expected paths are built from the folder part of the input file's own name, so
 * the platform's separator stays as given.
 */
#include "app/reject_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace zubk {
namespace {

using testing::TempDir;

TEST(ResolveRejectPath, IsTakenFromTheInputFilesFolderUnlessItIsAbsolute) {
    TempDir dir;
    const std::string input = dir.Write("bookings.txt", "");
    // The folder as the input file's name gives it, with this platform's separator.
    const std::string folder = input.substr(0, input.size() - std::string("bookings.txt").size());
    const std::string settings = dir.Write("VEXLO00P.TXT", "");
    // "*" stands for the input file's name, and a relative value starts from the input file's
    // folder. So "*.rej" with bookings.txt gives bookings.txt.rej beside it.
    EXPECT_EQ(ResolveRejectPath("*.rej", input, settings), folder + "bookings.txt.rej");
    EXPECT_EQ(ResolveRejectPath("sub/*.rej", input, settings), folder + "sub/bookings.txt.rej");
    // An absolute value keeps its own folder; only the "*" in its file name is replaced.
    const std::string elsewhere = (dir.Path() / "elsewhere-*.txt").string();
    EXPECT_EQ(ResolveRejectPath(elsewhere, input, settings),
              (dir.Path() / "elsewhere-bookings.txt.txt").string());
}

TEST(ResolveRejectPath, GivesEveryInputFileItsOwnRejectFile) {
    TempDir dir;
    const std::string a = dir.Write("a.txt", "");
    const std::string b = dir.Write("b.txt", "");
    const std::string folder = a.substr(0, a.size() - std::string("a.txt").size());
    const std::string settings = dir.Write("VEXLO00P.TXT", "");
    // Without "*", the input file's name comes in front of the value's file name.
    EXPECT_EQ(ResolveRejectPath("rejects.txt", a, settings), folder + "a.txt.rejects.txt");
    EXPECT_EQ(ResolveRejectPath("rejects.txt", b, settings), folder + "b.txt.rejects.txt");
    EXPECT_EQ(ResolveRejectPath("sub/rejects.txt", a, settings), folder + "sub/a.txt.rejects.txt");
    // Each "*" is replaced, so "*-*" for b.txt gives b.txt-b.txt.
    EXPECT_EQ(ResolveRejectPath("*-*", b, settings), folder + "b.txt-b.txt");
}

TEST(ResolveRejectPath, NeverNamesTheInputFileOrTheParameterFile) {
    TempDir dir;
    const std::string input = dir.Write("bookings.txt", "");
    const std::string settings = dir.Write("VEXLO00P.TXT", "");
    // Each spelling names the input file itself, whether through ".", a ".." back out of sub, or
    // the absolute folder. Each must give nullopt.
    for (const std::string& named : {std::string("*"), std::string("./*"), std::string("sub/../*"),
                                     (dir.Path() / "*").string()}) {
        std::filesystem::create_directories(dir.Path() / "sub");
        EXPECT_EQ(ResolveRejectPath(named, input, settings), std::nullopt) << named;
    }
}

TEST(ProbeRejectFolder, FindsAMissingFolderAndLeavesNothingInAGoodOne) {
    TempDir dir;
    dir.Write("not-a-folder", "x");
    std::filesystem::create_directories(dir.Path() / "rejects");
    struct Case {
        const char* what;
        std::filesystem::path rejectPath;
        bool usable;
    };
    const Case cases[] = {
        {"a folder that is there", dir.Path() / "rejects" / "in.txt.rej", true},
        {"a folder that is not there", dir.Path() / "missing" / "in.txt.rej", false},
        {"a file where the folder should be", dir.Path() / "not-a-folder" / "in.txt.rej", false},
    };
    for (const Case& c : cases) {
        const auto problem = ProbeRejectFolder(c.rejectPath.string());
        EXPECT_EQ(problem.has_value(), !c.usable) << c.what;
        if (problem) {
            // Both failing cases report Missing, including a plain file in the folder's place.
            EXPECT_TRUE(problem->Missing) << c.what;
        }
    }
    // A usable folder must be empty afterwards, so whatever the probe wrote there has to be
    // removed.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "rejects")) << "the probe was left behind";
}

}  // namespace
}  // namespace zubk
