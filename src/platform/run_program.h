#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace zubk::platform {

// Runs program (looked up in PATH where it names no folder) with argument as its one
// argument, without a shell, with the job's standard output and error, and waits for it at
// most timeout: a program still running then is ended, so that a hanging mail command cannot
// hold the job. Nothing when it ended with 0; otherwise what went wrong.
std::optional<std::string> RunWithOneArgument(const std::string& program,
                                              const std::string& argument,
                                              std::chrono::seconds timeout);

}  // namespace zubk::platform
