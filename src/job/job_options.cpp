#include "job/job_options.h"

#include "app/run.h"

namespace zubk::job {

namespace {

constexpr std::string_view kUsageLine =
    "usage: zubkimport --job [-l] [-a ARCHIVE_DIR] [-s SECTION] [-t TERMINAL]\n"
    "                        [--time-limit SECONDS] [--alert-command PROGRAM] [--log FILE]\n"
    "                        [--check] FILE\n";

constexpr std::string_view kOptionsText =
    "\n"
    "Imports FILE as a scheduled job: marks the run, runs the import, then archives FILE,\n"
    "leaves it for the next run (SKIP_EXISTING YES) or holds it (FILE.held), and alerts\n"
    "when a person must act. See man zubkimport-job.\n"
    "\n"
    "  -a ARCHIVE_DIR           where imported files go (default: archive beside FILE)\n"
    "  -s SECTION               the import's first argument (default: VEXLO62P)\n"
    "  -t TERMINAL              the terminal name in every row (default: ZutCtrl)\n"
    "  -l                       output to the system log; warnings and alerts to\n"
    "                           standard error only (for cron)\n"
    "  --time-limit SECONDS     stop the run as on SIGTERM after this long\n"
    "                           (default: ZUBK_TIME_LIMIT, else none)\n"
    "  --alert-command PROGRAM  run PROGRAM with each alert's text as its argument\n"
    "                           (default: ZUBK_ALERT_COMMAND)\n"
    "  --log FILE               append standard output and error to FILE\n"
    "  --check                  check the set-up as this job would run, import nothing\n"
    "  --help                   show this help\n";

}  // namespace

std::string JobUsage() {
    return std::string(kUsageLine) + std::string(kOptionsText);
}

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
        if (argument.size() < 2 || argument[0] != '-') {
            break;
        }
        std::string text;
        if (argument == "-l") {
            options.ToSystemLog = true;
        } else if (argument == "--check") {
            options.Check = true;
        } else if (argument == "--help" || argument == "-h") {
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
    if (options.Help) {
        parsed.Options = std::move(options);
        return parsed;
    }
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
