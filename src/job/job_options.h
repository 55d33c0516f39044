#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zubk::job {

// How the scheduled job was called: "zubkimport --job [OPTION...] FILE", with the settings
// that the environment may give instead of an option.
struct JobOptions {
    std::string InputFile;   // the bookings file, as the scheduler names it
    std::string ArchiveDir;  // where imported files go; empty: "archive" beside InputFile
    std::string Section = "VEXLO62P";
    std::string Terminal = "ZutCtrl";
    // -l, for cron: the tool's output and the job's notes go to the system log only, and only
    // warnings and alerts to standard error, which cron mails.
    bool ToSystemLog = false;
    std::optional<std::chrono::seconds> TimeLimit;  // --time-limit, or ZUBK_TIME_LIMIT
    std::string AlertCommand;                       // --alert-command, or ZUBK_ALERT_COMMAND
    std::string LogFile;  // --log: standard output and error appended to this file
    bool Check = false;   // --check: the set-up check with the job's settings, nothing imported
    bool Help = false;    // --help
    // -p PROGRAM of the shell job, which ran PROGRAM: accepted and not used (the wrapper
    // zubkimport-job still runs "PROGRAM --job").
    std::string IgnoredProgram;
};

// What the command line asked for, or why it cannot be run (Error, for the usage message).
struct ParsedJobOptions {
    std::optional<JobOptions> Options;
    std::string Error;
};

// The environment variables the job reads: a name gives its value, or nothing when unset.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;

// Parses the arguments after "--job". Options come before FILE; "--" ends them. An option
// given on the command line wins over the environment (ZUBK_TIME_LIMIT, ZUBK_ALERT_COMMAND).
ParsedJobOptions ParseJobOptions(std::span<const std::string> arguments,
                                 const Environment& environment);

// One option of the job, as the parser takes it and the help and the manual page show it.
struct JobOptionInfo {
    std::string_view Name;         // "-a", "--time-limit"
    std::string_view Value;        // "ARCHIVE_DIR"; empty for a switch
    std::string_view Environment;  // the setting used without the option; empty: none
    std::string_view Help;         // one line
};

// Every option, in the order the help lists them.
std::span<const JobOptionInfo> JobOptionTable();

// The files the job keeps beside the bookings file FILE, by their ending.
std::span<const std::string_view> JobFileEndings();

// "usage: ..." and the options, one a line, for --help and a wrong call.
std::string JobUsage();

}  // namespace zubk::job
