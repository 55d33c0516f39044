#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "platform/file.h"
#include "platform/file_permissions.h"
#include "platform/system_error.h"

namespace zubk::platform {

// A new file beside path, under a name that no other process gets (path, a dot and a few
// random characters), open for writing bytes unchanged. Written first and then moved into
// place, it lets a reader see either the old file or the whole new one, and two runs that
// write beside each other never share it. Its permission bits are those the process's umask
// allows, and no more than widest where that is given: a file made from another one's data
// (the bookings, with badge numbers and times) is no more readable than that one. Windows
// leaves access to the folder's ACL.
struct TemporaryFile {
    UniqueFile File;  // null, with errno set, when it could not be created
    std::string Path;
};
TemporaryFile CreateTemporaryBeside(const std::string& path,
                                    std::optional<PermissionBits> widest = std::nullopt);

// Gives path a new content: write puts it into a temporary file beside path (false when a write
// failed; permission bits no wider than widest, as CreateTemporaryBeside), which then replaces
// path. Nothing, or why it failed (code 0 where the failing call named no cause, as a short
// write may not); then path is as it was and no temporary file is left.
std::optional<SystemError> ReplaceFileContent(const std::string& path,
                                              const std::function<bool(std::FILE*)>& write,
                                              std::optional<PermissionBits> widest = std::nullopt);

}  // namespace zubk::platform
