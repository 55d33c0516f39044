#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_handle.h"
#include "platform/system_error.h"

namespace zubk::platform {

// A small file that marks work in progress on something beside it. Its owner holds it open
// with an exclusive lock, which the system gives up when the owner's process ends in any way:
// a mark whose lock is free was left by a process that is gone. It is only ever created,
// replaced and removed by name, never written through a name, so that a link planted at its
// place changes nothing it points at.

enum class ClaimOutcome {
    Claimed,  // the file is ours, with its lock
    Taken,    // something is at that name already (a mark, or anything else)
    Failed,   // see the error
};

struct ClaimResult {
    ClaimOutcome Outcome = ClaimOutcome::Failed;
    FileHandle File;  // open and locked when Claimed
    SystemError Error;
};

// Writes content under a new name beside path, locks it and puts it at path, but only where
// nothing is at path yet.
ClaimResult ClaimLockedFile(const std::string& path, std::string_view content);

enum class ProbeOutcome {
    Missing,        // nothing at path
    HeldElsewhere,  // a living owner holds it
    Orphaned,       // its owner is gone: the lock and the file are now ours
    NotAFile,       // a link, a folder or a device is at path
    Failed,         // see the error
};

struct ProbeResult {
    ProbeOutcome Outcome = ProbeOutcome::Failed;
    FileHandle File;      // open and locked when Orphaned
    std::string Content;  // when Orphaned
    SystemError Error;
};

// Looks at what is at path and takes it over when its owner is gone.
ProbeResult ProbeLockedFile(const std::string& path);

// Gives the file that held (open and locked) stands for new content: a new locked file takes
// its place, so that a reader sees the old or the new content whole. held then refers to it.
std::optional<SystemError> ReplaceLockedFile(const std::string& path, std::string_view content,
                                             FileHandle& held);

// Removes the file that held stands for, then closes held and with it the lock.
std::optional<SystemError> RemoveLockedFile(const std::string& path, FileHandle& held);

}  // namespace zubk::platform
