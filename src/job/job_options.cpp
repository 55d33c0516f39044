/*
 * Holds the table of the job's options, which the help text is built from, and parses the command
 * line of --job into JobOptions. The environment supplies defaults for the time limit and the
 * alert command, and the options override them. Parsing stops at "--" or at the first argument
 * that is not an option. After that, exactly one bookings file must follow. On any error the parse
 * returns with Error set and Options left empty.
 */
#include "job/job_options.h"

#include <algorithm>

#include "app/run.h"

namespace zubk::job {

namespace {

// Rows are shown in this order by JobUsage. The third column names the environment variable that
// gives the default. The parser does not read this table, so adding a row here does not make an
// option parse.
constexpr JobOptionInfo kOptions[] = {
    {"-a", "ARCHIVE_DIR", "", "where imported files go (default: FILE's archive/)"},
    {"-s", "SECTION", "", "the import's first argument (default: VEXLO62P)"},
    {"-t", "TERMINAL", "", "the terminal name in every row (default: ZutCtrl)"},
    {"-l", "", "", "output to the system log; warnings, alerts to stderr"},
    {"--time-limit", "SECONDS", "ZUBK_TIME_LIMIT", "stop the run as on SIGTERM after this long"},
    {"--alert-command", "PROGRAM", "ZUBK_ALERT_COMMAND",
     "run PROGRAM with each alert's text as argument"},
    {"--log", "FILE", "", "append output and messages to FILE (for a task)"},
    {"--check", "", "", "check the set-up as this job runs; import nothing"},
    {"-p", "PROGRAM", "", "not used here; the wrapper zubkimport-job runs it"},
    {"--help", "", "", "show this help"},
};

// The same endings that PathsFor appends to the input path.
constexpr std::string_view kFileEndings[] = {".held", ".importing", ".nights"};

}  // namespace

std::span<const JobOptionInfo> JobOptionTable() {
    return kOptions;
}

std::span<const std::string_view> JobFileEndings() {
    return kFileEndings;
}

// Descriptions start at column 27. For example, "  --alert-command PROGRAM" is 25 characters, so 2
// spaces are added; a name of 27 characters or more gets one space.
std::string JobUsage() {
    std::string text = "usage: zubkimport --job [OPTION...] FILE\n\n";
    text +=
        "Imports FILE as a scheduled job: marks the run, runs the import, then\n"
        "archives FILE, leaves it for the next run (SKIP_EXISTING YES) or holds it\n"
        "(FILE.held), and alerts when a person must act. See man zubkimport-job.\n\n";
    for (const JobOptionInfo& option : kOptions) {
        std::string line = "  ";
        line.append(option.Name);
        if (!option.Value.empty()) {
            line.append(" ").append(option.Value);
        }
        // The descriptions in one column; the setting's name on a line of its own, so that
        // every line fits 80 columns.
        line.append(line.size() < 27 ? 27 - line.size() : 1, ' ');
        line.append(option.Help);
        if (!option.Environment.empty()) {
            line.append("\n").append(27, ' ');
            line.append("(default: ").append(option.Environment).append(")");
        }
        text.append(line).append("\n");
    }
    return text;
}

// The environment is read first so that options given later override it. The time limit is checked
// only after everything else parses, and its error names where the value came from. An empty value
// means no limit.
ParsedJobOptions ParseJobOptions(std::span<const std::string> arguments,
                                 const Environment& environment) {
    JobOptions options;
    std::optional<std::string> timeLimitText = environment("ZUBK_TIME_LIMIT");
    std::string timeLimitSource = "ZUBK_TIME_LIMIT";
    if (const auto command = environment("ZUBK_ALERT_COMMAND")) {
        options.AlertCommand = *command;
    }
    ParsedJobOptions parsed;
    std::size_t i = 0;
    // The value of the option at i, which must follow it.
    const auto value = [&](std::string& into) {
        if (i + 1 >= arguments.size()) {
            parsed.Error = "option " + arguments[i] + " needs a value";
            return false;
        }
        into = arguments[++i];
        return true;
    };
    for (; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            ++i;
            break;
        }
        // A lone "-" or any text not starting with '-' ends the options and is taken as the file.
        if (argument.size() < 2 || argument[0] != '-') {
            break;
        }
        std::string text;
        if (argument == "-l") {
            options.ToSystemLog = true;
        } else if (argument == "--check") {
            options.Check = true;
        } else if (argument == "--help" || argument == "-h") {
            // -h works like --help, although the table lists only --help.
            options.Help = true;
        } else if (argument == "-a") {
            if (!value(options.ArchiveDir)) {
                return parsed;
            }
        } else if (argument == "-s") {
            if (!value(options.Section)) {
                return parsed;
            }
        } else if (argument == "-t") {
            if (!value(options.Terminal)) {
                return parsed;
            }
        } else if (argument == "--alert-command") {
            if (!value(options.AlertCommand)) {
                return parsed;
            }
        } else if (argument == "--log") {
            if (!value(options.LogFile)) {
                return parsed;
            }
        } else if (argument == "--time-limit") {
            if (!value(text)) {
                return parsed;
            }
            timeLimitText = text;
            timeLimitSource = "--time-limit";
        } else if (argument == "-p") {
            // The shell job ran PROGRAM; this job imports in its own process. Settings that
            // still pass -p keep working, and the job says that it is not used.
            if (!value(options.IgnoredProgram)) {
                return parsed;
            }
        } else {
            parsed.Error = "unknown option " + argument;
            return parsed;
        }
    }
    // Help returns before the file is checked, so "--help" needs no file.
    if (options.Help) {
        parsed.Options = std::move(options);
        return parsed;
    }
    // Exactly one argument must remain, and it must not be empty. For example, "FILE -l" leaves
    // two, giving "one bookings file only", since options after the file are not read.
    if (arguments.size() - i != 1 || arguments[i].empty()) {
        parsed.Error = arguments.size() - i > 1 ? "one bookings file only, after the options"
                                                : "the bookings file is missing";
        return parsed;
    }
    options.InputFile = arguments[i];
    if (timeLimitText && !timeLimitText->empty()) {
        options.TimeLimit = ParseTimeLimit(*timeLimitText);
        if (!options.TimeLimit) {
            parsed.Error = timeLimitSource + " '" + *timeLimitText +
                           "' is no whole number of seconds from 1 to " +
                           std::to_string(kLongestTimeLimit);
            return parsed;
        }
    }
    parsed.Options = std::move(options);
    return parsed;
}

}  // namespace zubk::job
