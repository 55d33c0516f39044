#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zubk::platform {

// The value of an environment variable (UTF-8 on Windows, bytes elsewhere); nothing when it
// is not set.
std::optional<std::string> EnvironmentValue(std::string_view name);

// The process's id, for marks that a person reads.
long long ProcessId();

}  // namespace zubk::platform
