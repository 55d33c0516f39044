#include "transfer/reject_file.h"

#include <cerrno>
#include <cstdio>

#include "common/console_texts.h"
#include "platform/file.h"
#include "platform/system_error.h"
#include "platform/temporary_file.h"

namespace zubk {

namespace {

std::string Reason() {
    return WriteErrorReason(platform::SystemErrorFromErrno(errno));
}

// Records of the right length go as they came, without line ends. Once a malformed one is
// among them, every record goes on a line of its own instead: a short record in a stream
// would shift every record after it.
bool WrittenAsLines(const InputRecords& records, const std::vector<std::size_t>& indices) {
    for (const std::size_t index : indices) {
        if (WhyMalformed(records[index].Bytes)) {
            return true;
        }
    }
    return false;
}

// Removes the file at path; true when there is none afterwards. A file that was not there
// counts as removed, also where the folder cannot be written to.
bool RemoveIfThere(const std::string& path) {
    errno = 0;
    // ENOTDIR: a part of the path is no folder, so no file can be there either.
    if (platform::RemoveFile(path) || errno == ENOENT || errno == ENOTDIR) {
        return true;
    }
    const int error = errno;
    if (!platform::OpenForBinaryReading(path) && (errno == ENOENT || errno == ENOTDIR)) {
        return true;
    }
    errno = error;
    return false;
}

}  // namespace

void WriteRejectFile(const std::string& path, const InputRecords& records,
                     const std::vector<std::size_t>& indices,
                     std::optional<platform::PermissionBits> inputPermissions) {
    if (indices.empty()) {
        if (!RemoveIfThere(path)) {
            throw RejectFileError(Reason());
        }
        return;
    }
    const bool asLines = WrittenAsLines(records, indices);
    const std::optional<SystemError> failure = platform::ReplaceFileContent(
        path,
        [&](std::FILE* file) {
            bool written = true;
            for (const std::size_t index : indices) {
                const std::string_view bytes = records[index].Bytes;
                written =
                    written && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
                if (asLines) {
                    written = written && std::fwrite("\r\n", 1, 2, file) == 2;
                }
            }
            return written;
        },
        inputPermissions);
    if (failure) {
        // An older reject file must not pass for this run's.
        RemoveIfThere(path);
        throw RejectFileError(WriteErrorReason(*failure));
    }
}

}  // namespace zubk
