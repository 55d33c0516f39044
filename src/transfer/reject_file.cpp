#include "transfer/reject_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/replace_file.h"
#include "platform/system_error.h"
#include "platform/temporary_file.h"

namespace zubk {

namespace {

std::string Reason() {
    return errno != 0 ? platform::SystemErrorFromErrno(errno).Text : "Schreibfehler";
}

// Records of the right length go as they came, without line ends. Once a malformed one is
// among them, every record goes on a line of its own instead: a short record in a stream
// would shift every record after it.
bool WrittenAsLines(std::span<const InputRecord> records, const std::vector<std::size_t>& indices) {
    for (const std::size_t index : indices) {
        if (WhyMalformed(records[index].Bytes)) {
            return true;
        }
    }
    return false;
}

// Writes the records to a new file beside path and returns its name; throws RejectFileError,
// leaving no file behind.
std::string WriteRecords(const std::string& path, std::span<const InputRecord> records,
                         const std::vector<std::size_t>& indices) {
    errno = 0;
    platform::TemporaryFile temporary = platform::CreateTemporaryBeside(path);
    if (!temporary.File) {
        throw RejectFileError(Reason());
    }
    std::FILE* file = temporary.File.get();
    const bool asLines = WrittenAsLines(records, indices);
    bool written = true;
    for (const std::size_t index : indices) {
        const std::string_view bytes = records[index].Bytes;
        written = written && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (asLines) {
            written = written && std::fwrite("\r\n", 1, 2, file) == 2;
        }
    }
    written = std::fflush(file) == 0 && written;
    std::string reason = written ? std::string() : Reason();
    errno = 0;
    if (std::fclose(temporary.File.release()) != 0 && written) {
        written = false;
        reason = Reason();
    }
    if (!written) {
        platform::RemoveFile(temporary.Path);
        throw RejectFileError(reason);
    }
    return temporary.Path;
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

void WriteRejectFile(const std::string& path, std::span<const InputRecord> records,
                     const std::vector<std::size_t>& indices) {
    if (indices.empty()) {
        if (!RemoveIfThere(path)) {
            throw RejectFileError(Reason());
        }
        return;
    }
    try {
        const std::string temporary = WriteRecords(path, records, indices);
        if (!platform::MoveIntoPlace(temporary, path)) {
            const std::string reason = Reason();
            platform::RemoveFile(temporary);
            throw RejectFileError(reason);
        }
    } catch (const RejectFileError&) {
        RemoveIfThere(path);
        throw;
    }
}

}  // namespace zubk
