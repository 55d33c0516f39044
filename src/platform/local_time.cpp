#include "platform/local_time.h"

#include <ctime>

namespace zubk::platform {

LocalTime LocalTimeOf(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
#ifdef _WIN32
    // Windows' tm has no offset: the local time read as UTC, less the moment, is the offset.
    localtime_s(&local, &seconds);
    std::tm copy = local;
    const long offset = static_cast<long>(_mkgmtime(&copy) - seconds);
#else
    localtime_r(&seconds, &local);
    const long offset = local.tm_gmtoff;
#endif
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min,         local.tm_sec,     offset};
}

}  // namespace zubk::platform
