/*
 * Reads environment variables and the process id through each platform's own calls. On Windows the
 * name goes to UTF-16 and the value comes back as UTF-8; elsewhere both pass through as bytes.
 */
#include "platform/environment.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

#include "common/text_encoding.h"
#else
#include <unistd.h>
#endif

namespace zubk::platform {

#ifdef _WIN32

std::optional<std::string> EnvironmentValue(std::string_view name) {
    const std::u16string wideName = Utf8ToUtf16(name);
    // wchar_t is 16 bits on Windows, so the char16_t name can be handed to _wgetenv as it is.
    const wchar_t* value = _wgetenv(reinterpret_cast<const wchar_t*>(wideName.c_str()));
    if (value == nullptr) {
        return std::nullopt;
    }
    // The value is copied into a string before conversion, so nothing returned points into the
    // runtime's environment storage.
    const std::u16string wide(reinterpret_cast<const char16_t*>(value));
    return Utf16ToUtf8(wide);
}

long long ProcessId() {
    return static_cast<long long>(GetCurrentProcessId());
}

#else

std::optional<std::string> EnvironmentValue(std::string_view name) {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the program never changes its environment
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

long long ProcessId() {
    return static_cast<long long>(getpid());
}

#endif

}  // namespace zubk::platform
