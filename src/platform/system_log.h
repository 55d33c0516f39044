#pragma once

#include <string>
#include <string_view>

namespace zubk::platform {

enum class LogPriority { Info, Warning, Error };

// Whether standard error is systemd's journal stream (JOURNAL_STREAM names it), which reads a
// "<N>" at the start of a line as that line's priority.
bool StandardErrorIsJournal();

// One message to the system log under the name ident: syslog on Linux, the Application event
// log on Windows (event source ident; 400 information, 401 warning, 402 error).
void WriteSystemLog(LogPriority priority, const std::string& ident, std::string_view text);

// Standard output and standard error from now on appended to the file at path (for a
// scheduler that keeps no output); false with errno when it cannot be opened.
bool AppendOutputTo(const std::string& path);

}  // namespace zubk::platform
