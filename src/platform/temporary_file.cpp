/*
 * Creates a new file with a name of its own beside a path, and writes a file's new content through
 * it so that the content reaches the path whole. ReplaceFileContent has write fill the temporary
 * file, then flushes and closes it. Only when all three steps succeed does it move the file over
 * the path with MoveIntoPlace. Otherwise the temporary file is removed and the error of the first
 * failing step is returned.
 */
#include "platform/temporary_file.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/replace_file.h"
#include "platform/system_error.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <share.h>
#include <sys/stat.h>

#include <atomic>

#include "common/text_encoding.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zubk::platform {

#ifdef _WIN32

// The permission limit is not used on Windows.
TemporaryFile CreateTemporaryBeside(const std::string& path, std::optional<PermissionBits>) {
    // The process id keeps runs apart, the counter the files of one run.
    static std::atomic<unsigned> counter{0};
    // Up to 100 names are tried, such as report.txt.4321-0.tmp; EEXIST moves on to the next
    // counter value, and any other error ends the attempt with errno set.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = path + "." + std::to_string(_getpid()) + "-" +
                           std::to_string(counter.fetch_add(1)) + ".tmp";
        const std::u16string wide = Utf8ToUtf16(name);
        int descriptor = -1;
        // _O_EXCL fails on any existing name, so no existing file is ever opened; _SH_DENYNO lets
        // others open it too.
        const errno_t error =
            _wsopen_s(&descriptor, reinterpret_cast<const wchar_t*>(wide.c_str()),
                      _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _SH_DENYNO, _S_IREAD | _S_IWRITE);
        if (error == EEXIST) {
            continue;
        }
        if (error != 0) {
            errno = error;
            return {};
        }
        // On success the FILE owns the descriptor; only when _fdopen fails is it closed here.
        UniqueFile file(_fdopen(descriptor, "wb"));
        if (!file) {
            _close(descriptor);
            return {};
        }
        return {std::move(file), std::move(name)};
    }
    // After 100 names that were all taken, the caller sees EEXIST.
    errno = EEXIST;
    return {};
}

#else

TemporaryFile CreateTemporaryBeside(const std::string& path, std::optional<PermissionBits> widest) {
    std::string name = path + ".XXXXXX";
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    // mkstemp replaces XXXXXX in place and creates the file exclusively, returning -1 with errno
    // set on failure.
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        return {};
    }
    name.assign(pattern.data());
    // mkstemp makes the file readable by its owner only; the files we write are for the
    // operator's other accounts too, as far as the process's umask allows, and as far as the
    // file whose data they hold allows.
    const mode_t mask = umask(0);
    // umask can be read only by setting it, so the old mask is put straight back.
    umask(mask);
    // With umask 022 the mode is 0644; a widest of 0640 then narrows it to 0640.
    mode_t mode = static_cast<mode_t>(0666 & ~mask);
    if (widest) {
        mode &= static_cast<mode_t>(*widest);
    }
    fchmod(descriptor, mode);
    UniqueFile file(fdopen(descriptor, "wb"));
    if (!file) {
        const int error = errno;
        close(descriptor);
        // The file already exists on disk, so its name is removed when no stream can be made, and
        // fdopen's errno is kept.
        unlink(name.c_str());
        errno = error;
        return {};
    }
    return {std::move(file), std::move(name)};
}

#endif

std::optional<SystemError> ReplaceFileContent(const std::string& path,
                                              const std::function<bool(std::FILE*)>& write,
                                              std::optional<PermissionBits> widest) {
    // errno is cleared so that a failure that sets none is not reported with a stale cause.
    errno = 0;
    TemporaryFile temporary = CreateTemporaryBeside(path, widest);
    if (!temporary.File) {
        return SystemErrorFromErrno(errno);
    }
    bool written = write(temporary.File.get());
    // fflush runs even when write failed, but written then stays false.
    written = std::fflush(temporary.File.get()) == 0 && written;
    SystemError error = written ? SystemError() : SystemErrorFromErrno(errno);
    errno = 0;
    // release hands the FILE to fclose so UniqueFile does not close it a second time; a close
    // error counts only when nothing failed before it.
    if (std::fclose(temporary.File.release()) != 0 && written) {
        written = false;
        error = SystemErrorFromErrno(errno);
    }
    if (written) {
        errno = 0;
        if (MoveIntoPlace(temporary.Path, path)) {
            return std::nullopt;
        }
        error = SystemErrorFromErrno(errno);
    }
    RemoveFile(temporary.Path);
    return error;
}

}  // namespace zubk::platform
