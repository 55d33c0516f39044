#include "platform/run_program.h"

#include <thread>

#include "platform/system_error.h"

#ifdef _WIN32
#include <windows.h>

#include "common/text_encoding.h"
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace zubk::platform {

#ifdef _WIN32

namespace {

// One argument as the C run-time's parser reads it back: in quotes, a quote escaped, and the
// backslashes before a quote or the end doubled.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            text.append(backslashes * 2 + 1, L'\\');
        } else {
            text.append(backslashes, L'\\');
        }
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, L'\\');
    text += L'"';
    return text;
}

std::wstring Wide(const std::string& utf8) {
    const std::u16string utf16 = Utf8ToUtf16(utf8);
    return std::wstring(utf16.begin(), utf16.end());
}

}  // namespace

std::optional<std::string> RunWithOneArgument(const std::string& program,
                                              const std::string& argument,
                                              std::chrono::seconds timeout) {
    std::wstring commandLine = Quoted(Wide(program)) + L" " + Quoted(Wide(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return "cannot be started: " + LastSystemError().Text;
    }
    CloseHandle(process.hThread);
    const DWORD waited =
        WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeout.count() * 1000));
    std::optional<std::string> problem;
    if (waited != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        problem = "did not end within " + std::to_string(timeout.count()) + " s and was ended";
    } else {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        if (code != 0) {
            problem = "ended with exit code " + std::to_string(code);
        }
    }
    CloseHandle(process.hProcess);
    return problem;
}

#else

std::optional<std::string> RunWithOneArgument(const std::string& program,
                                              const std::string& argument,
                                              std::chrono::seconds timeout) {
    std::string programCopy = program;
    std::string argumentCopy = argument;
    char* const arguments[] = {programCopy.data(), argumentCopy.data(), nullptr};
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, arguments, environ);
    if (error != 0) {
        return "cannot be started: " + SystemErrorFromErrno(error).Text;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        if (done < 0 && errno != EINTR) {
            return "cannot be waited for: " + LastSystemError().Text;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return "did not end within " + std::to_string(timeout.count()) + " s and was ended";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return std::nullopt;
    }
    if (WIFEXITED(status)) {
        return "ended with exit code " + std::to_string(WEXITSTATUS(status));
    }
    return "ended by signal " + std::to_string(WTERMSIG(status));
}

#endif

}  // namespace zubk::platform
