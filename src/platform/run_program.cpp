/*
 * Runs one program with one argument and bounds its run by a timeout. On Windows the command line
 * quotes both parts the way the C run-time splits them back, and the process is waited on with
 * WaitForSingleObject. On Linux posix_spawnp starts it with the process's environment, and waitpid
 * is polled every 20 ms until the child ends or the deadline passes. A program still running at
 * the deadline is killed. Its end then maps to a ProgramProblem, or to nothing for exit code 0.
 */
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

// The process's environment, passed unchanged to the spawned program.
extern char** environ;
#endif

namespace zubk::platform {

#ifdef _WIN32

namespace {

// One argument as the C run-time's parser reads it back: in quotes, a quote escaped, and the
// backslashes before a quote or the end doubled.
std::wstring Quoted(const std::wstring& argument) {
    // Backslashes are counted and held back until it is known whether a quote follows them: a\"b
    // becomes "a\\\"b", three backslashes and then the quote.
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

std::optional<ProgramProblem> RunWithOneArgument(const std::string& program,
                                                 const std::string& argument,
                                                 std::chrono::seconds timeout) {
    std::wstring commandLine = Quoted(Wide(program)) + L" " + Quoted(Wide(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // With no application name, Windows takes the program from the first word of the command line
    // and searches for it; inheritable handles pass to the child.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return ProgramProblem{.What = ProgramProblem::Kind::NotStarted, .Error = LastSystemError()};
    }
    CloseHandle(process.hThread);
    // The limit goes in milliseconds; any result other than WAIT_OBJECT_0, a failed wait included,
    // is treated as a timeout.
    const DWORD waited =
        WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeout.count() * 1000));
    std::optional<ProgramProblem> problem;
    if (waited != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        problem = ProgramProblem{ProgramProblem::Kind::TimedOut, {}, 0};
    } else {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        if (code != 0) {
            problem = ProgramProblem{ProgramProblem::Kind::ExitCode, {}, code};
        }
    }
    CloseHandle(process.hProcess);
    return problem;
}

#else

std::optional<ProgramProblem> RunWithOneArgument(const std::string& program,
                                                 const std::string& argument,
                                                 std::chrono::seconds timeout) {
    // posix_spawnp takes an array of char* const, so both strings are copied to get data that can
    // be passed without const.
    std::string programCopy = program;
    std::string argumentCopy = argument;
    char* const arguments[] = {programCopy.data(), argumentCopy.data(), nullptr};
    pid_t pid = -1;
    // posix_spawnp searches PATH and returns the error number instead of setting errno, hence
    // SystemErrorFromErrno(error).
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, arguments, environ);
    if (error != 0) {
        return ProgramProblem{.What = ProgramProblem::Kind::NotStarted,
                              .Error = SystemErrorFromErrno(error)};
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        // waitpid returns 0 while the child runs; a wait cut short by a signal simply polls again.
        if (done < 0 && errno != EINTR) {
            return ProgramProblem{.What = ProgramProblem::Kind::NotWaitedFor,
                                  .Error = LastSystemError()};
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // Waiting after SIGKILL reaps the child, so no zombie process is left.
            waitpid(pid, &status, 0);
            return ProgramProblem{ProgramProblem::Kind::TimedOut, {}, 0};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return std::nullopt;
    }
    if (WIFEXITED(status)) {
        return ProgramProblem{
            ProgramProblem::Kind::ExitCode, {}, static_cast<unsigned long>(WEXITSTATUS(status))};
    }
    // Without WUNTRACED, waitpid reports only children that ended, so a child that did not exit
    // was ended by a signal, whose number is reported.
    return ProgramProblem{
        ProgramProblem::Kind::Signal, {}, static_cast<unsigned long>(WTERMSIG(status))};
}

#endif

}  // namespace zubk::platform
