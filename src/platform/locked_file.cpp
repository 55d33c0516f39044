/*
 * Keeps a small mark file at a path that counts as live only while its holder keeps it open and
 * locked. ClaimLockedFile puts a mark there only if nothing is at the path yet. ProbeLockedFile
 * tells a mark someone still holds from one whose holder has gone, and takes the latter over
 * together with its content. ReplaceLockedFile and RemoveLockedFile then work through the handle
 * that Claim or Probe handed out, so they must come after one of them. A claimed mark is written
 * and locked under a temporary name first, so it appears at the path already whole and locked.
 */
#include "platform/locked_file.h"

#include <cerrno>
#include <vector>

#include "platform/file_lock.h"

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <cstring>

#include "common/text_encoding.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zubk::platform {

namespace {

// A mark is a few lines; anything much longer is not one of ours.
constexpr std::size_t kLongestContent = std::size_t{64} * 1024;

}  // namespace

#ifdef _WIN32

namespace {

// Utf8ToUtf16 yields char16_t units, which are copied into wchar_t, 16 bits on Windows, for the W
// calls.
std::wstring Wide(const std::string& utf8) {
    const std::u16string utf16 = Utf8ToUtf16(utf8);
    return std::wstring(utf16.begin(), utf16.end());
}

// Succeeds only if one WriteFile put out every byte and the flush to disk worked; a short write
// counts as failure.
bool WriteAll(HANDLE handle, std::string_view content) {
    DWORD written = 0;
    return WriteFile(handle, content.data(), static_cast<DWORD>(content.size()), &written,
                     nullptr) != 0 &&
           written == content.size() && FlushFileBuffers(handle) != 0;
}

// Renames the open file to path; never replaces what is there.
bool RenameHandle(HANDLE handle, const std::string& path) {
    const std::wstring target = Wide(path);
    // FILE_RENAME_INFO ends in a FileName array, so the buffer holds the struct plus the whole
    // target; FileNameLength gives the name's length in bytes, and no terminating null is needed.
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    // With FALSE the rename fails when something is already at path, and ClaimLockedFile reads
    // that failure as the path being taken.
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, target.data(), target.size() * sizeof(wchar_t));
    return SetFileInformationByHandle(handle, FileRenameInfo, info,
                                      static_cast<DWORD>(buffer.size())) != 0;
}

// Marks the open file for deletion; it goes once the handles to it are closed, so a failed
// temporary does not stay behind.
bool DeleteHandle(HANDLE handle) {
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = TRUE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &info, sizeof info) != 0;
}

// Lets others read, write and delete while the file is open, so a prober can still open a mark and
// find it locked instead of meeting a sharing error.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

ClaimResult ClaimLockedFile(const std::string& path, std::string_view content) {
    // Keeps temporary names apart between calls in this process, while the process id keeps them
    // apart between processes: process 412's third claim on job.mark uses job.mark.412-2.tmp.
    static std::atomic<unsigned> counter{0};
    ClaimResult result;
    const std::string temporary = path + "." + std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(counter.fetch_add(1)) + ".tmp";
    // CREATE_NEW fails rather than open a file already there; DELETE access is what renaming and
    // deleting by handle require.
    const HANDLE handle =
        CreateFileW(Wide(temporary).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        result.Error = LastSystemError();
        return result;
    }
    FileHandle file(handle);
    // Content and lock are in place before the file gets its real name, so whoever finds it at
    // path finds it whole and locked.
    if (!WriteAll(handle, content) || TryLockExclusively(file).Outcome != LockOutcome::Locked) {
        // Read before DeleteHandle, which can overwrite the thread's last error.
        result.Error = LastSystemError();
        DeleteHandle(handle);
        return result;
    }
    if (!RenameHandle(handle, path)) {
        // Saved first because LastSystemError and DeleteHandle come before the outcome is chosen
        // from it.
        const DWORD error = GetLastError();
        result.Error = LastSystemError();
        DeleteHandle(handle);
        // An existing name, or access denied as with a mark whose deletion is pending, means
        // another claim has the path; any other failure leaves Outcome at its default.
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ||
            error == ERROR_ACCESS_DENIED) {
            result.Outcome = ClaimOutcome::Taken;
        }
        return result;
    }
    // The handle stays open and locked; the mark remains the caller's while it keeps File.
    result.File = std::move(file);
    result.Outcome = ClaimOutcome::Claimed;
    return result;
}

ProbeResult ProbeLockedFile(const std::string& path) {
    ProbeResult result;
    // Opens a link or directory itself rather than its target, so the checks below can turn it
    // away; FILE_FLAG_BACKUP_SEMANTICS is what lets a directory be opened at all.
    const HANDLE handle = CreateFileW(
        Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        result.Error = LastSystemError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            result.Outcome = ProbeOutcome::Missing;
        } else if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
            // Being removed by its owner, or open without sharing: somebody has it.
            result.Outcome = ProbeOutcome::HeldElsewhere;
        }
        return result;
    }
    FileHandle file(handle);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information)) {
        result.Error = LastSystemError();
        return result;
    }
    // Only a plain disk file counts as a mark; links, directories, devices and pipes are NotAFile.
    if ((information.dwFileAttributes &
         (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
        GetFileType(handle) != FILE_TYPE_DISK) {
        result.Outcome = ProbeOutcome::NotAFile;
        return result;
    }
    // A lock held elsewhere means someone still holds the mark; getting the lock means nobody
    // does, and the mark passes to us.
    const LockResult lock = TryLockExclusively(file);
    if (lock.Outcome == LockOutcome::HeldElsewhere) {
        result.Outcome = ProbeOutcome::HeldElsewhere;
        return result;
    }
    if (lock.Outcome != LockOutcome::Locked) {
        result.Error = lock.Error;
        return result;
    }
    // At most kLongestContent bytes are read in one call; a longer file is cut there.
    std::vector<char> buffer(kLongestContent);
    DWORD read = 0;
    if (!ReadFile(handle, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
        result.Error = LastSystemError();
        return result;
    }
    // The handle and its lock go to the caller, which can now replace or remove the orphaned mark.
    result.Content.assign(buffer.data(), read);
    result.File = std::move(file);
    result.Outcome = ProbeOutcome::Orphaned;
    return result;
}

std::optional<SystemError> ReplaceLockedFile(const std::string&, std::string_view content,
                                             FileHandle& held) {
    // Rewritten through the handle held: Windows does not let a file that is open be renamed
    // over, and a handle cannot be redirected by a link.
    const HANDLE handle = held.Native();
    // Truncates to zero before writing from the start, so no tail of longer old content survives:
    // a 40-byte mark rewritten with 25 bytes ends at 25 bytes.
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !SetEndOfFile(handle) ||
        !WriteAll(handle, content)) {
        return LastSystemError();
    }
    return std::nullopt;
}

std::optional<SystemError> RemoveLockedFile(const std::string& path, FileHandle& held) {
    // By name, so that only the name goes, whatever it stands for; the file stays until held
    // is closed, which it shares the deletion with.
    std::optional<SystemError> error;
    if (!DeleteFileW(Wide(path).c_str())) {
        error = LastSystemError();
    }
    // held is emptied whether or not the name went away, so the caller no longer has the mark in
    // either case.
    held = FileHandle();
    return error;
}

#else

namespace {

// A new file beside path, open for reading and writing, with content and its lock.
std::optional<FileHandle> LockedTemporary(const std::string& path, std::string_view content,
                                          std::string& temporary, SystemError& error) {
    // mkostemp replaces the six X with a unique suffix and creates the file exclusively, readable
    // only by its owner, with close-on-exec set.
    std::string name = path + ".XXXXXX";
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    const int descriptor = mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) {
        error = LastSystemError();
        return std::nullopt;
    }
    FileHandle file(descriptor);
    temporary.assign(pattern.data());
    // umask can only be read by setting it, so it is set to 0 and put straight back; the mark then
    // gets 0644 less the mask, as an ordinary new file would: umask 027 gives 0640.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, static_cast<mode_t>(0644 & ~mask));
    std::size_t done = 0;
    // write may put out fewer bytes than asked, so it loops until all are out; an interrupted call
    // is retried, while an error or a zero-byte write gives up and removes the temporary.
    while (done < content.size()) {
        const ssize_t written = write(descriptor, content.data() + done, content.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            error = LastSystemError();
            unlink(temporary.c_str());
            return std::nullopt;
        }
        done += static_cast<std::size_t>(written);
    }
    // fsync makes the content durable before any name points at it; the lock is taken on the
    // temporary so it already holds when the file becomes the mark.
    if (fsync(descriptor) != 0 || TryLockExclusively(file).Outcome != LockOutcome::Locked) {
        error = LastSystemError();
        unlink(temporary.c_str());
        return std::nullopt;
    }
    return file;
}

// Device and inode together identify one file, whatever path reaches it.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether path still names the file that file is open on.
bool StillAt(const std::string& path, const FileHandle& file) {
    struct stat named {};
    struct stat held {};
    // lstat rather than stat, so a symbolic link put at path never counts as our file, even one
    // pointing at it.
    return lstat(path.c_str(), &named) == 0 && fstat(file.Native(), &held) == 0 &&
           SameFile(named, held);
}

}  // namespace

ClaimResult ClaimLockedFile(const std::string& path, std::string_view content) {
    ClaimResult result;
    std::string temporary;
    std::optional<FileHandle> file = LockedTemporary(path, content, temporary, result.Error);
    if (!file) {
        return result;
    }
    // link() puts the whole file at path only where nothing is there, and never follows a
    // link at path.
    const int linked = link(temporary.c_str(), path.c_str());
    // errno is saved before unlink, which can change it.
    const int linkError = errno;
    // The temporary name goes either way: on success the file lives on under path, on failure
    // nothing of it remains.
    unlink(temporary.c_str());
    if (linked != 0) {
        result.Error = SystemErrorFromErrno(linkError);
        // EEXIST means a mark is already at path; other errors leave Outcome at its default.
        if (linkError == EEXIST) {
            result.Outcome = ClaimOutcome::Taken;
        }
        return result;
    }
    result.File = std::move(*file);
    result.Outcome = ClaimOutcome::Claimed;
    return result;
}

ProbeResult ProbeLockedFile(const std::string& path) {
    // An owner that replaces or removes its file meanwhile makes the file we opened a stale
    // one: look again, a few times.
    for (int attempt = 0; attempt < 10; ++attempt) {
        ProbeResult result;
        const int descriptor =
            open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) {
            const int error = errno;
            result.Error = SystemErrorFromErrno(error);
            if (error == ENOENT) {
                result.Outcome = ProbeOutcome::Missing;
            } else if (error == ELOOP || error == EISDIR || error == ENXIO) {
                result.Outcome = ProbeOutcome::NotAFile;
            }
            return result;
        }
        FileHandle file(descriptor);
        struct stat status {};
        if (fstat(descriptor, &status) != 0) {
            result.Error = LastSystemError();
            return result;
        }
        // Anything but a regular file, such as a FIFO or a device, is NotAFile.
        if (!S_ISREG(status.st_mode)) {
            result.Outcome = ProbeOutcome::NotAFile;
            return result;
        }
        const LockResult lock = TryLockExclusively(file);
        if (lock.Outcome == LockOutcome::HeldElsewhere) {
            result.Outcome = ProbeOutcome::HeldElsewhere;
            return result;
        }
        if (lock.Outcome != LockOutcome::Locked) {
            result.Error = lock.Error;
            return result;
        }
        // The lock came after the open, so the holder may have replaced or removed the file in
        // between; a lock on a file that path no longer names says nothing about the mark, so the
        // loop starts over.
        if (!StillAt(path, file)) {
            continue;
        }
        std::vector<char> buffer(kLongestContent);
        // Reads from offset 0 in a single call of at most kLongestContent bytes; a longer mark is
        // cut there.
        const ssize_t read = pread(descriptor, buffer.data(), buffer.size(), 0);
        if (read < 0) {
            result.Error = LastSystemError();
            return result;
        }
        result.Content.assign(buffer.data(), static_cast<std::size_t>(read));
        result.File = std::move(file);
        result.Outcome = ProbeOutcome::Orphaned;
        return result;
    }
    ProbeResult busy;
    busy.Outcome = ProbeOutcome::HeldElsewhere;
    return busy;
}

std::optional<SystemError> ReplaceLockedFile(const std::string& path, std::string_view content,
                                             FileHandle& held) {
    SystemError error;
    std::string temporary;
    std::optional<FileHandle> file = LockedTemporary(path, content, temporary, error);
    if (!file) {
        return error;
    }
    // rename() replaces whatever is at path, a link included, and never writes through it.
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        error = LastSystemError();
        unlink(temporary.c_str());
        return error;
    }
    // The caller now holds the new file, which was locked before rename made it the mark.
    held = std::move(*file);
    return std::nullopt;
}

std::optional<SystemError> RemoveLockedFile(const std::string& path, FileHandle& held) {
    std::optional<SystemError> error;
    // Only our own file: whatever else came to path is left alone.
    if (StillAt(path, held) && unlink(path.c_str()) != 0) {
        error = LastSystemError();
    }
    // held is emptied whether or not the unlink happened, so the caller no longer has the mark in
    // either case.
    held = FileHandle();
    return error;
}

#endif

}  // namespace zubk::platform
