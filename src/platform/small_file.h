#pragma once

#include <string>

#include "platform/system_error.h"

namespace zubk::platform {

enum class SmallFileOutcome {
    Read,
    Missing,   // nothing at the name
    NotAFile,  // a link, a folder, a pipe or a device: never read through
    Failed,    // see the error
};

struct SmallFile {
    SmallFileOutcome Outcome = SmallFileOutcome::Failed;
    std::string Content;
    SystemError Error;
};

// Reads a small file of the job's own (a count, a hold) by its name, without following a link
// at that name and without waiting on a pipe: what a link points at is never read into an
// alert. At most limit bytes.
SmallFile ReadSmallFile(const std::string& path, std::size_t limit = std::size_t{64} * 1024);

}  // namespace zubk::platform
