#pragma once

#include <optional>
#include <string>

#include "platform/system_error.h"

namespace zubk::platform {

// Moves a file to a new name, on the same file system by renaming it, onto another one by
// copying it whole under a temporary name beside its new place, renaming that, and removing
// the old one. Never replaces anything at to (the error is then EEXIST), and never follows a
// link at to. Nothing on success.
std::optional<SystemError> MoveWithoutReplacing(const std::string& from, const std::string& to);

}  // namespace zubk::platform
