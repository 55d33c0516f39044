/*
 * Reads a file's POSIX permission bits, by open handle through fstat or by path through stat, and
 * keeps only the owner, group and other bits. On Windows both return nothing.
 */
#include "platform/file_permissions.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace zubk::platform {

#ifdef _WIN32

std::optional<PermissionBits> PermissionBitsOf(const FileHandle&) {
    return std::nullopt;
}

std::optional<PermissionBits> PermissionBitsOfPath(const std::string&) {
    return std::nullopt;
}

#else

namespace {

// Drops the file type and the setuid, setgid and sticky bits from st_mode: 0100644 yields 0644.
constexpr PermissionBits kPermissionMask = 0777;

}  // namespace

std::optional<PermissionBits> PermissionBitsOf(const FileHandle& file) {
    struct stat status {};
    if (fstat(file.Native(), &status) != 0) {
        return std::nullopt;
    }
    return static_cast<PermissionBits>(status.st_mode) & kPermissionMask;
}

std::optional<PermissionBits> PermissionBitsOfPath(const std::string& path) {
    struct stat status {};
    // stat follows a symbolic link, so the bits are those of its target.
    if (stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return static_cast<PermissionBits>(status.st_mode) & kPermissionMask;
}

#endif

}  // namespace zubk::platform
