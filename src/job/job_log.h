#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "common/console.h"

namespace zubk::job {

// Where the job's own notes, warnings and alerts go. Standard error carries each as a line
// "zubkimport-job: TEXT"; under systemd with the journal's priority in front, for cron with
// -l only warnings and alerts (which cron mails). The system log gets each too (syslog; the
// Application event log on Windows). An alert also runs the alert command, if one is set,
// with the text as its one argument.
class JobLog {
public:
    JobLog(bool toSystemLog, bool timeStamps, std::string alertCommand);

    void Info(std::string_view text);
    void Warning(std::string_view text);
    void Alert(std::string_view text);

    // How long the alert command may take before it is ended.
    static constexpr std::chrono::seconds kAlertCommandLimit{60};

private:
    bool m_toSystemLog;
    bool m_timeStamps;
    bool m_journal;
    std::string m_alertCommand;
};

// The tool's output as lines in the system log, under the name zubkimport (-l, for cron).
class SystemLogConsole final : public Console {
public:
    ~SystemLogConsole() override;
    void Write(std::string_view bytes) override;
    bool OwnTextsInUtf8() const override { return true; }

private:
    std::string m_line;
};

}  // namespace zubk::job
