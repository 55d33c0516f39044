/*
 * Writes the job's messages. Each becomes one line on standard error, an entry in the system log,
 * or both, depending on -l and on whether standard error is the journal. When standard error is
 * the journal, the system log is not written. Alerts also run the alert command, and a failure of
 * that command is told as a warning. SystemLogConsole turns the import's own output bytes into
 * system log lines.
 */
#include "job/job_log.h"

#include <cstdio>
#include <ctime>

#include "common/console_texts.h"
#include "job/job_texts.h"
#include "platform/run_program.h"
#include "platform/system_log.h"

namespace zubk::job {

namespace {

const std::string kJobName = "zubkimport-job";

// What went wrong with the alert command, after its name.
std::string ProblemText(const platform::ProgramProblem& problem, std::chrono::seconds limit) {
    using Kind = platform::ProgramProblem::Kind;
    switch (problem.What) {
        case Kind::NotStarted:
            return "cannot be started: " + SystemErrorReason(problem.Error);
        case Kind::NotWaitedFor:
            return "cannot be waited for: " + SystemErrorReason(problem.Error);
        case Kind::TimedOut:
            return "did not end within " + std::to_string(limit.count()) + " s and was ended";
        case Kind::ExitCode:
            return "ended with exit code " + std::to_string(problem.Number);
        case Kind::Signal:
            break;
    }
    return "ended by signal " + std::to_string(problem.Number);
}

}  // namespace

// Whether standard error is the journal is checked once, here, and holds for the whole run.
JobLog::JobLog(bool toSystemLog, bool timeStamps, std::string alertCommand)
    : m_toSystemLog(toSystemLog),
      m_timeStamps(timeStamps),
      m_journal(platform::StandardErrorIsJournal()),
      m_alertCommand(std::move(alertCommand)) {}

namespace {

// With the journal, the line starts with the priority in angle brackets, with no time stamp.
// Otherwise, with time stamps on, it starts with the local time, and errors and warnings also get
// a word label. For example, a journal warning becomes "<4>zubkimport-job: TEXT". Each line is
// flushed at once.
void Line(bool journal, bool timeStamps, platform::LogPriority priority, std::string_view text) {
    std::string line;
    if (journal) {
        line = priority == platform::LogPriority::Error     ? "<3>"
               : priority == platform::LogPriority::Warning ? "<4>"
                                                            : "<6>";
    } else if (timeStamps) {
        line = LocalTimeText(std::time(nullptr)) + " ";
    }
    line += kJobName + ": ";
    // The log file of a Windows task is read without priorities: they stand in the line.
    if (!journal && timeStamps) {
        if (priority == platform::LogPriority::Error) {
            line += "ERROR: ";
        } else if (priority == platform::LogPriority::Warning) {
            line += "WARNING: ";
        }
    }
    line += text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

// With -l and no journal, info goes to the system log only, so standard error holds only warnings
// and alerts.
void JobLog::Info(std::string_view text) {
    if (!m_toSystemLog || m_journal) {
        Line(m_journal, m_timeStamps, platform::LogPriority::Info, text);
    }
    if (!m_journal) {
        platform::WriteSystemLog(platform::LogPriority::Info, kJobName, text);
    }
}

// Warnings reach standard error whatever -l says.
void JobLog::Warning(std::string_view text) {
    Line(m_journal, m_timeStamps, platform::LogPriority::Warning, text);
    if (!m_journal) {
        platform::WriteSystemLog(platform::LogPriority::Warning, kJobName, text);
    }
}

void JobLog::Alert(std::string_view text) {
    Line(m_journal, m_timeStamps, platform::LogPriority::Error, text);
    if (!m_journal) {
        platform::WriteSystemLog(platform::LogPriority::Error, kJobName, text);
    }
    // A failing command is reported through Warning, not Alert; an Alert there would run the same
    // command again.
    if (!m_alertCommand.empty()) {
        if (const auto problem = platform::RunWithOneArgument(m_alertCommand, std::string(text),
                                                              kAlertCommandLimit)) {
            Warning("alert command " + m_alertCommand + " " +
                    ProblemText(*problem, kAlertCommandLimit));
        }
    }
}

// Writes out a last line that never got its line end.
SystemLogConsole::~SystemLogConsole() {
    if (!m_line.empty()) {
        platform::WriteSystemLog(platform::LogPriority::Info, "zubkimport", m_line);
    }
}

// Bytes are collected across calls, so a line written in pieces becomes one entry. Empty lines are
// dropped.
void SystemLogConsole::Write(std::string_view bytes) {
    for (const char c : bytes) {
        if (c != '\n') {
            m_line += c;
            continue;
        }
        if (!m_line.empty()) {
            platform::WriteSystemLog(platform::LogPriority::Info, "zubkimport", m_line);
        }
        m_line.clear();
    }
}

}  // namespace zubk::job
