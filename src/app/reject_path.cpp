/*
 * Resolves the REJECT_FILE setting to the path of the reject file and probes whether its folder
 * takes a new file. The input file's name is put into the setting, a relative result is placed in
 * the input file's folder, and a path that is the input or parameter file is refused.
 * ProbeRejectFolder creates and removes a temporary file beside the path, telling a missing folder
 * apart from other errors.
 */
#include "app/reject_path.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/console_texts.h"
#include "common/file_names.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/system_error.h"
#include "platform/temporary_file.h"

namespace zubk {

namespace {

// File names are UTF-8 on Windows, where a path made from narrow text would be read in the
// machine's ANSI code page.
std::filesystem::path PathOf(std::string_view fileName) {
    // Decided at compile time; the UTF-8 branch returns before the narrow construction below.
    if constexpr (kFileNamesAreUtf8) {
        return std::filesystem::path(std::u8string(fileName.begin(), fileName.end()));
    }
    return std::filesystem::path(std::string(fileName));
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    // equivalent needs both files to exist; otherwise the weakly canonical forms are compared,
    // which also covers a reject file not yet created. An error there counts as not the same file.
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) {
        return true;
    }
    const auto canonicalA = std::filesystem::weakly_canonical(a, error);
    const auto canonicalB = std::filesystem::weakly_canonical(b, error);
    return !error && canonicalA == canonicalB;
}

// The REJECT_FILE value with the input file's name put in.
std::string RejectFileName(std::string_view rejectFile, std::string_view inputFileName) {
    // The input file's name without its folder part, as DirectoryPart gives that prefix.
    const std::string_view inputName =
        inputFileName.substr(platform::DirectoryPart(inputFileName).size());
    std::string name;
    // Without '*', the input name goes between the setting's folder part and its own name, joined
    // by a dot. If that folder part is empty, "bad.txt" with input "in.dat" gives
    // "in.dat.bad.txt".
    if (rejectFile.find('*') == std::string_view::npos) {
        const std::string_view folder = platform::DirectoryPart(rejectFile);
        name = folder;
        name += inputName;
        name += '.';
        name += rejectFile.substr(folder.size());
        return name;
    }
    // With '*', each '*' is replaced by the input name: "*.rej" gives "in.dat.rej".
    for (const char c : rejectFile) {
        if (c == '*') {
            name += inputName;
        } else {
            name += c;
        }
    }
    return name;
}

}  // namespace

std::optional<std::string> ResolveRejectPath(std::string_view rejectFile,
                                             std::string_view inputFileName,
                                             std::string_view parameterFilePath) {
    const std::string name = RejectFileName(rejectFile, inputFileName);
    const std::filesystem::path given = PathOf(name);
    std::string path;
    // A name with a root is kept as given; any other is taken relative to the input file's folder.
    if (given.has_root_directory() || given.has_root_name()) {
        path = name;
    } else {
        path = std::string(platform::DirectoryPart(inputFileName)) + name;
    }
    const std::filesystem::path resolved = PathOf(path);
    if (SameFile(resolved, PathOf(inputFileName)) ||
        SameFile(resolved, PathOf(parameterFilePath))) {
        // Writing rejects here would overwrite the input or the parameter file, so no path is
        // returned.
        return std::nullopt;
    }
    return path;
}

std::optional<RejectFolderProblem> ProbeRejectFolder(const std::string& rejectPath) {
    // errno is cleared first so that its value after a failed create comes from this attempt.
    errno = 0;
    platform::TemporaryFile probe = platform::CreateTemporaryBeside(rejectPath);
    if (!probe.File) {
        const int error = errno;
        // ENOENT or ENOTDIR mean the folder is missing; any other error becomes a reason text.
        if (error == ENOENT || error == ENOTDIR) {
            return RejectFolderProblem{true, {}};
        }
        return RejectFolderProblem{false, SystemErrorReason(platform::SystemErrorFromErrno(error))};
    }
    // The probe file is closed before it is removed, so the check leaves no file behind.
    probe.File.reset();
    platform::RemoveFile(probe.Path);
    return std::nullopt;
}

}  // namespace zubk
