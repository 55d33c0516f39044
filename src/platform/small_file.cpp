/*
 * Reads at most limit bytes of a file by name, after checking through the opened handle that it is
 * a plain file. Opening never follows a link: on Windows FILE_FLAG_OPEN_REPARSE_POINT opens the
 * reparse point itself, and on Linux O_NOFOLLOW fails with ELOOP. The type check uses the handle
 * rather than the name, so the object checked is the one read.
 */
#include "platform/small_file.h"

#include <cerrno>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "common/text_encoding.h"
#include "platform/file_handle.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_handle.h"
#endif

namespace zubk::platform {

#ifdef _WIN32

SmallFile ReadSmallFile(const std::string& path, std::size_t limit) {
    SmallFile result;
    const std::u16string wide = Utf8ToUtf16(path);
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened, so it is reported as NotAFile rather
    // than as a failure; the sharing modes let others read, write and delete the file meanwhile.
    const HANDLE handle =
        CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        result.Error = LastSystemError();
        // Any other open error leaves the outcome Failed, with Error set.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            result.Outcome = SmallFileOutcome::Missing;
        }
        return result;
    }
    FileHandle file(handle);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information)) {
        result.Error = LastSystemError();
        return result;
    }
    if ((information.dwFileAttributes &
         (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
        GetFileType(handle) != FILE_TYPE_DISK) {
        result.Outcome = SmallFileOutcome::NotAFile;
        return result;
    }
    std::vector<char> buffer(limit);
    DWORD read = 0;
    // A single ReadFile call: a file longer than limit is cut off at limit bytes.
    if (!ReadFile(handle, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
        result.Error = LastSystemError();
        return result;
    }
    result.Content.assign(buffer.data(), read);
    result.Outcome = SmallFileOutcome::Read;
    return result;
}

#else

SmallFile ReadSmallFile(const std::string& path, std::size_t limit) {
    SmallFile result;
    // O_NONBLOCK keeps open from waiting on a FIFO, and O_NOCTTY keeps a terminal from becoming
    // the controlling terminal.
    const int descriptor =
        open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        result.Error = SystemErrorFromErrno(error);
        if (error == ENOENT) {
            result.Outcome = SmallFileOutcome::Missing;
        } else if (error == ELOOP || error == ENXIO) {
            result.Outcome = SmallFileOutcome::NotAFile;
        }
        return result;
    }
    FileHandle file(descriptor);
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        result.Error = LastSystemError();
        return result;
    }
    if (!S_ISREG(status.st_mode)) {
        result.Outcome = SmallFileOutcome::NotAFile;
        return result;
    }
    std::vector<char> buffer(limit);
    std::size_t done = 0;
    // Reads until limit bytes or the end of the file and retries a read cut short by a signal;
    // with limit 0 nothing is read and Content stays empty.
    while (done < limit) {
        const ssize_t read = ::read(descriptor, buffer.data() + done, limit - done);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            result.Error = LastSystemError();
            return result;
        }
        if (read == 0) {
            break;
        }
        done += static_cast<std::size_t>(read);
    }
    result.Content.assign(buffer.data(), done);
    result.Outcome = SmallFileOutcome::Read;
    return result;
}

#endif

}  // namespace zubk::platform
