#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zubk::testing {

struct ProcessResult {
    int exitCode = -1;  // -1 when the process did not exit normally
    // Standard output, byte for byte, but for the line of booking counts that follows the
    // summary, which is in counts: the tests of what a run prints and the tests of what it
    // counts stay apart.
    std::string output;
    // That line, with its line end, but for the run's duration and rate at its end, which
    // differ from run to run; empty when there was none.
    std::string counts;
    std::string errorOutput;  // standard error
    std::string duration;     // "Dauer 1,2 s, 100 Saetze/s", cut off the counts line
};

// Moves the counts line ("N Buchungen in der Datei: ...") out of output into counts, and its
// duration into duration; a duration in another form stays in counts, where the tests of the
// counts see it.
void SeparateCounts(ProcessResult& result);

// Runs a program with arguments in a working folder, with extra environment variables, and
// waits for it. Standard input is empty.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingDirectory,
                         const std::map<std::string, std::string>& environment = {});

// A program started like RunProcess does, but left running while the test goes on; its
// standard output and error go to the files "stdout" and "stderr" in outputFolder. A process
// still running when its owner goes away is killed.
class BackgroundProcess {
public:
    BackgroundProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingDirectory,
                      const std::map<std::string, std::string>& environment,
                      const std::filesystem::path& outputFolder);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // Waits up to timeout for the program to end. Its result, or null while it still runs.
    const ProcessResult* WaitFor(std::chrono::milliseconds timeout);

    bool Running() { return WaitFor(std::chrono::milliseconds(0)) == nullptr; }

    // Sends the signal to the program while it runs; nothing once it has ended.
    void Signal(int signal);

    // Whether a signal sent to the program waits to be delivered (a second one of the same kind
    // sent meanwhile would be merged with it).
    bool SignalPending(int signal) const;

private:
    std::filesystem::path m_outputPath;
    std::filesystem::path m_errorPath;
    pid_t m_pid = -1;
    std::optional<ProcessResult> m_result;
};

}  // namespace zubk::testing
