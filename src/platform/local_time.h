#pragma once

#include <chrono>

namespace zubk::platform {

// A moment as the machine's clock on the wall shows it, with its distance from UTC.
struct LocalTime {
    int Year = 1970;
    int Month = 1;  // 1-12
    int Day = 1;    // 1-31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    long OffsetSeconds = 0;  // east of UTC: positive
};

// The moment in the machine's time zone, summer time included.
LocalTime LocalTimeOf(std::chrono::system_clock::time_point moment);

}  // namespace zubk::platform
