/*
 * Tests ParseJobOptions through Parse, which hands it an argument list and a lookup into a fixed
 * map in place of the process environment. The cases cover the short options and defaults named
 * after the shell job, the command line winning over the ZUBK_ settings, a file name after a
 * double dash, and the exact error text for each refusal. They also cover -p taken without being
 * used, and --help with no file.
 */
#include "job/job_options.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zubk::job {
namespace {

ParsedJobOptions Parse(const std::vector<std::string>& arguments,
                       const std::map<std::string, std::string>& environment = {}) {
    // A name that is not in the map gives nullopt, so an unset setting stays distinct from one set
    // to an empty string.
    return ParseJobOptions(arguments, [&](std::string_view name) -> std::optional<std::string> {
        const auto found = environment.find(std::string(name));
        return found == environment.end() ? std::nullopt : std::optional(found->second);
    });
}

// The short options -l, -a, -s and -t fill ToSystemLog, ArchiveDir, Section and Terminal, and the
// single argument after them is the input file.
TEST(ParseJobOptions, TakesTheShellJobsOptionsAndTheFile) {
    const ParsedJobOptions parsed =
        Parse({"-l", "-a", "/srv/archive", "-s", "VEXLO99P", "-t", "Pforte", "in/f.txt"});
    ASSERT_TRUE(parsed.Options) << parsed.Error;
    const JobOptions& options = *parsed.Options;
    EXPECT_TRUE(options.ToSystemLog);
    EXPECT_EQ(options.ArchiveDir, "/srv/archive");
    EXPECT_EQ(options.Section, "VEXLO99P");
    EXPECT_EQ(options.Terminal, "Pforte");
    EXPECT_EQ(options.InputFile, "in/f.txt");
    // TimeLimit is optional and stays empty without an option or a setting.
    EXPECT_FALSE(options.TimeLimit);
    EXPECT_FALSE(options.Check);
}

TEST(ParseJobOptions, DefaultsAreThoseOfTheShellJob) {
    const ParsedJobOptions parsed = Parse({"f.txt"});
    ASSERT_TRUE(parsed.Options);
    EXPECT_EQ(parsed.Options->Section, "VEXLO62P");
    EXPECT_EQ(parsed.Options->Terminal, "ZutCtrl");
    // An empty ArchiveDir leaves PathsFor to put the archive beside the file.
    EXPECT_EQ(parsed.Options->ArchiveDir, "");
    EXPECT_FALSE(parsed.Options->ToSystemLog);
}

TEST(ParseJobOptions, TheCommandLineWinsOverTheEnvironment) {
    const std::map<std::string, std::string> environment = {{"ZUBK_TIME_LIMIT", "1500"},
                                                            {"ZUBK_ALERT_COMMAND", "/bin/mail"}};
    // With no options, both values come from the settings: 1500 seconds and /bin/mail.
    ParsedJobOptions parsed = Parse({"f.txt"}, environment);
    ASSERT_TRUE(parsed.Options);
    EXPECT_EQ(parsed.Options->TimeLimit, std::chrono::seconds(1500));
    EXPECT_EQ(parsed.Options->AlertCommand, "/bin/mail");
    // Same settings, but the options given on the command line replace them: 60 seconds and "x".
    parsed =
        Parse({"--time-limit", "60", "--alert-command", "x", "--log", "l.txt", "--check", "f.txt"},
              environment);
    ASSERT_TRUE(parsed.Options);
    EXPECT_EQ(parsed.Options->TimeLimit, std::chrono::seconds(60));
    EXPECT_EQ(parsed.Options->AlertCommand, "x");
    EXPECT_EQ(parsed.Options->LogFile, "l.txt");
    EXPECT_TRUE(parsed.Options->Check);
    // An empty setting is no setting.
    parsed = Parse({"f.txt"}, {{"ZUBK_TIME_LIMIT", ""}});
    ASSERT_TRUE(parsed.Options);
    EXPECT_FALSE(parsed.Options->TimeLimit);
}

TEST(ParseJobOptions, AFileNameThatLooksLikeAnOptionFollowsDoubleDash) {
    // "x" is taken as the value of -a, and after "--" the argument "-f.txt" is the file, not an
    // option.
    const ParsedJobOptions parsed = Parse({"-a", "x", "--", "-f.txt"});
    ASSERT_TRUE(parsed.Options);
    EXPECT_EQ(parsed.Options->InputFile, "-f.txt");
}

TEST(ParseJobOptions, RefusesWhatItCannotRun) {
    // Each pair holds the arguments and the exact Error text expected, with no options returned. 0
    // falls below the range of 1 to 604800 seconds, "30m" is no whole number, and an empty
    // argument counts as no file.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "the bookings file is missing"},
        {{"a.txt", "b.txt"}, "one bookings file only, after the options"},
        {{"-a"}, "option -a needs a value"},
        {{"-x", "f.txt"}, "unknown option -x"},
        {{"--time-limit", "0", "f.txt"},
         "--time-limit '0' is no whole number of seconds from 1 to 604800"},
        {{"--time-limit", "30m", "f.txt"},
         "--time-limit '30m' is no whole number of seconds from 1 to 604800"},
        {{""}, "the bookings file is missing"},
    };
    for (const auto& [arguments, error] : cases) {
        const ParsedJobOptions parsed = Parse(arguments);
        EXPECT_FALSE(parsed.Options) << error;
        EXPECT_EQ(parsed.Error, error);
    }
    // An error in a setting names the variable where an option error names the option.
    const ParsedJobOptions fromEnvironment = Parse({"f.txt"}, {{"ZUBK_TIME_LIMIT", "soon"}});
    EXPECT_EQ(fromEnvironment.Error,
              "ZUBK_TIME_LIMIT 'soon' is no whole number of seconds from 1 to 604800");
}

// Settings written for the shell job may still pass -p: taken, and not used.
TEST(ParseJobOptions, TakesTheShellJobsProgramOptionWithoutUsingIt) {
    // The value of -p is kept in IgnoredProgram.
    const ParsedJobOptions parsed = Parse({"-p", "/opt/zubk/zubkimport", "f.txt"});
    ASSERT_TRUE(parsed.Options) << parsed.Error;
    EXPECT_EQ(parsed.Options->IgnoredProgram, "/opt/zubk/zubkimport");
    EXPECT_EQ(parsed.Options->InputFile, "f.txt");
}

TEST(ParseJobOptions, HelpNeedsNoFile) {
    // --help alone parses, with no bookings file.
    const ParsedJobOptions parsed = Parse({"--help"});
    ASSERT_TRUE(parsed.Options);
    EXPECT_TRUE(parsed.Options->Help);
}

}  // namespace
}  // namespace zubk::job
