/*
 * Finds the parameter file in the input file's folder, reads it and applies its connection
 * settings to the database. When no file has the exact name, FindParameterFile takes the single
 * file whose name differs only in case, and refuses when several such files exist. Each refusal
 * prints its reason and returns nothing. LoadConnectionSettings then records the path it found,
 * has ReadSettings parse the content, and rewrites the database's parameter lines, alias and
 * statement timeout. It returns kExitSettingsMissing on failure and 0 on success.
 */
#include "settings/connection_settings.h"

#include <cerrno>
#include <optional>
#include <vector>

#include "common/console_texts.h"
#include "common/exit_codes.h"
#include "platform/file_name_case.h"
#include "platform/path.h"
#include "platform/system_error.h"
#include "settings/parameter_file.h"
#include "settings/settings_texts.h"

namespace zubk {

namespace {

// Replaces every parameter line that starts with prefix by prefix and value.
void ReplaceParamLines(TStringList& params, std::string_view prefix, std::string_view value) {
    // Every matching line is rewritten, not only the first; a list without such a line stays
    // unchanged.
    for (std::size_t i = 0; i < params.Count(); ++i) {
        // substr stops at the line's end, so a line shorter than the prefix simply fails to match.
        if (std::string_view(params[i]).substr(0, prefix.size()) == prefix) {
            params.Set(i, std::string(prefix) + std::string(value));
        }
    }
}

struct ParameterFile {
    std::string Path;
    std::string Content;
};

// Both codes mean the path names no file; ENOTDIR arises when part of the directory is not a
// folder.
bool NoSuchFile(int error) {
    return error == ENOENT || error == ENOTDIR;
}

// The parameter file beside the input file, read whole; nothing, after printing the settings
// error and why, when there is none to read.
std::optional<ParameterFile> FindParameterFile(std::string_view inputFileName, Console& console) {
    const std::string directory(platform::DirectoryPart(inputFileName));
    std::string path = ParameterFilePath(inputFileName);
    // errno is cleared first so that a failure which sets no errno leaves 0, and the message then
    // gives no reason.
    errno = 0;
    std::optional<std::string> content = ReadParameterFile(path);
    int error = errno;
    if (!content && NoSuchFile(error)) {
        const std::vector<std::string> alike =
            platform::FilesNamedIgnoringCase(directory, kParameterFileName);
        // Several names that differ only in case leave no single choice, so all of them are listed
        // instead of one being picked.
        if (alike.size() > 1) {
            std::vector<std::string> paths;
            for (const std::string& name : alike) {
                paths.push_back(directory + name);
            }
            PrintWithBannerAndUsage(console, [&](Console& out) {
                PrintSettingsError(out);
                PrintParameterFilesAlike(out, paths);
            });
            return std::nullopt;
        }
        if (alike.size() == 1) {
            // path now names the file that was found, so both the retry and the messages below use
            // it.
            path = directory + alike.front();
            errno = 0;
            content = ReadParameterFile(path);
            error = errno;
        }
    }
    if (content) {
        return ParameterFile{path, std::move(*content)};
    }
    PrintWithBannerAndUsage(console, [&](Console& out) {
        PrintSettingsError(out);
        if (NoSuchFile(error)) {
            // A bare input file name leaves the folder to the job's working directory.
            PrintParameterFileNotFound(out, platform::AbsoluteFileName(path));
        } else {
            PrintParameterFileUnreadable(
                out, path,
                error != 0 ? SystemErrorReason(platform::SystemErrorFromErrno(error)) : "");
        }
    });
    return std::nullopt;
}

}  // namespace

std::string ParameterFilePath(std::string_view inputFileName) {
    std::string path(platform::DirectoryPart(inputFileName));
    path += kParameterFileName;
    return path;
}

int LoadConnectionSettings(std::string_view inputFileName, Console& console, TDatabase& database,
                           RunSettings& runSettings) {
    const std::optional<ParameterFile> file = FindParameterFile(inputFileName, console);
    if (!file) {
        return kExitSettingsMissing;
    }
    // This is set before the content is checked, so the run settings name the file even when
    // ReadSettings refuses it.
    runSettings.ParameterFile = file->Path;
    const std::optional<ConnectionSettings> settings =
        ReadSettings(file->Content, file->Path, console, runSettings);
    if (!settings) {
        return kExitSettingsMissing;
    }
    // Each matching line is replaced whole, so "USER NAME=old" becomes "USER NAME=" followed by
    // the login.
    ReplaceParamLines(database.Params, "USER NAME=", settings->Login);
    ReplaceParamLines(database.Params, "PASSWORD=", settings->Password);
    ReplaceParamLines(database.Params, "ODBC DSN=", settings->Database);
    database.AliasName = settings->Database;
    database.Timeouts.Statement = runSettings.StatementTimeout;
    return 0;
}

}  // namespace zubk
