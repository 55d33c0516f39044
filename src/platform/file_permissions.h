#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_handle.h"

namespace zubk::platform {

// The read, write and execute bits of a file for its owner, its group and others (POSIX mode
// bits, 0777 at most). Windows keeps access in ACLs instead, which these functions leave alone:
// there they tell nothing.
using PermissionBits = std::uint32_t;

// The permission bits of an open file; nothing when the system cannot tell, or on Windows.
std::optional<PermissionBits> PermissionBitsOf(const FileHandle& file);

// The permission bits of the file that path names; nothing when there is none, or on Windows.
std::optional<PermissionBits> PermissionBitsOfPath(const std::string& path);

}  // namespace zubk::platform
