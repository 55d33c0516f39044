/*
 * Sends messages to the system log, tells whether standard error is systemd's journal, and moves
 * standard output and error into a file. On Windows each message registers the event source,
 * reports one event with the text as its only string, and deregisters; the journal check there is
 * always false. On Linux each message opens syslog under ident, writes and closes it again, so no
 * ident pointer outlives the call.
 */
#include "platform/system_log.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "common/text_encoding.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>
#endif

namespace zubk::platform {

#ifdef _WIN32

bool StandardErrorIsJournal() {
    return false;
}

void WriteSystemLog(LogPriority priority, const std::string& ident, std::string_view text) {
    const std::u16string source = Utf8ToUtf16(ident);
    // Without the registration that the README describes, the event viewer still shows the
    // text, with a note that the source is not known.
    const HANDLE log =
        RegisterEventSourceW(nullptr, reinterpret_cast<const wchar_t*>(source.c_str()));
    if (log == nullptr) {
        return;
    }
    const std::u16string message = Utf8ToUtf16(text);
    const wchar_t* strings[] = {reinterpret_cast<const wchar_t*>(message.c_str())};
    WORD type = EVENTLOG_INFORMATION_TYPE;
    // Event ids 400, 401 and 402 go with information, warning and error.
    DWORD id = 400;
    if (priority == LogPriority::Warning) {
        type = EVENTLOG_WARNING_TYPE;
        id = 401;
    } else if (priority == LogPriority::Error) {
        type = EVENTLOG_ERROR_TYPE;
        id = 402;
    }
    ReportEventW(log, type, 0, id, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(log);
}

bool AppendOutputTo(const std::string& path) {
    const std::u16string wide = Utf8ToUtf16(path);
    const auto* name = reinterpret_cast<const wchar_t*>(wide.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    // Both streams are reopened on the same file in append-binary mode; when stdout fails, stderr
    // is left as it was.
    if (_wfreopen(name, L"ab", stdout) == nullptr) {
        return false;
    }
    return _wfreopen(name, L"ab", stderr) != nullptr;
}

#else

bool StandardErrorIsJournal() {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the program never changes its environment
    const char* stream = std::getenv("JOURNAL_STREAM");
    // A missing or empty JOURNAL_STREAM means no journal.
    if (stream == nullptr || *stream == '\0') {
        return false;
    }
    struct stat status {};
    if (fstat(STDERR_FILENO, &status) != 0) {
        return false;
    }
    // JOURNAL_STREAM holds device and inode as decimal "dev:ino", so it matches only while stderr
    // is still that stream and not after a redirection.
    const std::string expected =
        std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    return expected == stream;
}

void WriteSystemLog(LogPriority priority, const std::string& ident, std::string_view text) {
    int level = LOG_INFO;
    if (priority == LogPriority::Warning) {
        level = LOG_WARNING;
    } else if (priority == LogPriority::Error) {
        level = LOG_ERR;
    }
    // openlog keeps the pointer: ident lives until closelog.
    openlog(ident.c_str(), LOG_PID, LOG_USER);
    // The text goes in as an argument of a fixed format, so a percent sign in it is printed as it
    // is; the precision bounds it to the view's length, since the view need not end in a null.
    syslog(level, "%.*s", static_cast<int>(text.size()), text.data());
    closelog();
}

bool AppendOutputTo(const std::string& path) {
    // A newly created log file gets mode 0640, less the umask.
    const int descriptor = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
    if (descriptor < 0) {
        return false;
    }
    // Buffered output is flushed to its old place before the descriptors change under the streams.
    std::fflush(stdout);
    std::fflush(stderr);
    const bool redirected =
        dup2(descriptor, STDOUT_FILENO) >= 0 && dup2(descriptor, STDERR_FILENO) >= 0;
    // After dup2 the standard descriptors refer to the file, so the descriptor that open returned
    // is no longer needed.
    close(descriptor);
    return redirected;
}

#endif

}  // namespace zubk::platform
