#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/system_error.h"

namespace zubk::platform {

// How a program that RunWithOneArgument ran went wrong.
struct ProgramProblem {
    enum class Kind {
        NotStarted,    // Error says why
        NotWaitedFor,  // Error says why
        TimedOut,      // still running at the time limit, and ended
        ExitCode,      // ended with the exit code Number, not 0
        Signal,        // ended by the signal Number
    };
    Kind What = Kind::NotStarted;
    SystemError Error;
    unsigned long Number = 0;
};

// Runs program (looked up in PATH where it names no folder) with argument as its one
// argument, without a shell, with the job's standard output and error, and waits for it at
// most timeout: a program still running then is ended, so that a hanging mail command cannot
// hold the job. Nothing when it ended with 0; otherwise what went wrong.
std::optional<ProgramProblem> RunWithOneArgument(const std::string& program,
                                                 const std::string& argument,
                                                 std::chrono::seconds timeout);

}  // namespace zubk::platform
