#include "platform/path.h"

#include <filesystem>
#include <system_error>

#include "common/file_names.h"

namespace zubk::platform {

namespace {

// Windows accepts both slashes, and a drive letter's colon ends the directory part of "C:x.txt".
#ifdef _WIN32
constexpr std::string_view kDirectorySeparators = "\\/:";
#else
constexpr std::string_view kDirectorySeparators = "/";
#endif

}  // namespace

std::string AbsoluteFileName(std::string_view fileName) {
    std::error_code error;
    if constexpr (kFileNamesAreUtf8) {
        // A path made from narrow text would be read in the machine's ANSI code page.
        const std::filesystem::path absolute = std::filesystem::absolute(
            std::filesystem::path(std::u8string(fileName.begin(), fileName.end())), error);
        if (error) {
            return std::string(fileName);
        }
        const std::u8string utf8 = absolute.u8string();
        return std::string(utf8.begin(), utf8.end());
    }
    const std::filesystem::path absolute =
        std::filesystem::absolute(std::filesystem::path(std::string(fileName)), error);
    return error ? std::string(fileName) : absolute.string();
}

std::string_view DirectoryPart(std::string_view fileName) {
    const auto last = fileName.find_last_of(kDirectorySeparators);
    if (last == std::string_view::npos) {
        return {};
    }
    return fileName.substr(0, last + 1);
}

}  // namespace zubk::platform
