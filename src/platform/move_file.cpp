/*
 * Moves a file without replacing what is at the target. On Windows this goes through MoveFileExW,
 * which copies across volumes by itself. On Linux it uses renameat2 with RENAME_NOREPLACE; where
 * that flag is not supported it makes a hard link and then unlinks the old name, and where the
 * names lie on different file systems it goes through CopyAcross. CopyAcross fills a temporary
 * file beside the target and then links it to the target name, so that name appears only once the
 * copy is whole.
 */
#include "platform/move_file.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "common/text_encoding.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_handle.h"
#endif

namespace zubk::platform {

#ifdef _WIN32

std::optional<SystemError> MoveWithoutReplacing(const std::string& from, const std::string& to) {
    const std::u16string wideFrom = Utf8ToUtf16(from);
    const std::u16string wideTo = Utf8ToUtf16(to);
    // Without MOVEFILE_REPLACE_EXISTING the call fails when to exists. MOVEFILE_COPY_ALLOWED lets
    // it copy and delete across volumes, and MOVEFILE_WRITE_THROUGH makes it return only once that
    // is done.
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(wideFrom.c_str()),
                    reinterpret_cast<const wchar_t*>(wideTo.c_str()),
                    MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
        return std::nullopt;
    }
    return LastSystemError();
}

#else

namespace {

// Copies from source's current position to its end in 64 KiB pieces, and writes each piece until
// all of it is taken; true only after fsync of target succeeds.
bool CopyAll(int source, int target) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t read = ::read(source, buffer.data(), buffer.size());
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            return false;
        }
        if (read == 0) {
            return fsync(target) == 0;
        }
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(read)) {
            const ssize_t written =
                write(target, buffer.data() + done, static_cast<std::size_t>(read) - done);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            // A write of zero bytes counts as a failure, so the loop cannot spin without progress.
            if (written <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(written);
        }
    }
}

// Onto another file system: a whole copy first, then the old name goes.
std::optional<SystemError> CopyAcross(const std::string& from, const std::string& to) {
    const int sourceDescriptor = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (sourceDescriptor < 0) {
        return LastSystemError();
    }
    FileHandle source(sourceDescriptor);
    struct stat status {};
    if (fstat(sourceDescriptor, &status) != 0) {
        return LastSystemError();
    }
    std::string name = to + ".XXXXXX";
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    const int targetDescriptor = mkostemp(pattern.data(), O_CLOEXEC);
    if (targetDescriptor < 0) {
        return LastSystemError();
    }
    FileHandle target(targetDescriptor);
    const std::string temporary(pattern.data());
    // mkostemp makes the file readable by its owner only; the copy takes the source's permission
    // bits instead, setuid, setgid and sticky included.
    fchmod(targetDescriptor, status.st_mode & 07777);
    std::optional<SystemError> error;
    // link fails with EEXIST on an existing name, so the copy appears at to only if nothing was
    // there, and only once it is complete.
    if (!CopyAll(sourceDescriptor, targetDescriptor) || link(temporary.c_str(), to.c_str()) != 0) {
        error = LastSystemError();
    }
    // The temporary name goes in every case: after a good link, to still names the copy.
    unlink(temporary.c_str());
    if (error) {
        return error;
    }
    if (unlink(from.c_str()) != 0) {
        const SystemError unlinkError = LastSystemError();
        // Both would be there: the copy goes, so that the file is not imported from one and
        // archived as the other.
        unlink(to.c_str());
        return unlinkError;
    }
    return std::nullopt;
}

}  // namespace

std::optional<SystemError> MoveWithoutReplacing(const std::string& from, const std::string& to) {
    // EXDEV means the two names lie on different file systems.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return std::nullopt;
    }
    const int error = errno;
    if (error == EXDEV) {
        return CopyAcross(from, to);
    }
    if (error == EINVAL || error == ENOSYS) {
        // A file system without RENAME_NOREPLACE: a second name, then the first one goes.
        if (link(from.c_str(), to.c_str()) != 0) {
            // A link that fails with EXDEV takes the copying way; any other error, EEXIST
            // included, is returned as it is.
            return errno == EXDEV ? CopyAcross(from, to) : std::optional(LastSystemError());
        }
        if (unlink(from.c_str()) != 0) {
            const SystemError unlinkError = LastSystemError();
            // Removing to undoes the link, so that the file is not left under both names.
            unlink(to.c_str());
            return unlinkError;
        }
        return std::nullopt;
    }
    return SystemErrorFromErrno(error);
}

#endif

}  // namespace zubk::platform
