// The wall clock of the player's own time zone at a moment: what the recent matches'
// times are shown in. One file per platform, since each has its own thread-safe call.
#pragma once

#include <cstdint>
#include <optional>

namespace larkbox {

struct LocalClock final {
  int year = 0;
  int month = 0;   // 1 to 12
  int day = 0;     // 1 to 31
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
};

// The local date and time at unixSeconds (seconds since 1970-01-01 UTC), daylight
// saving time included; nothing when the platform cannot convert it (on Windows a
// moment before 1970 or after the year 3000). Safe to call from any thread.
//
// POSIX: tzset, then localtime_r: the zone is TZ when set, else the system's
// (/etc/localtime); tzset makes a changed TZ count at once.
// Windows: _tzset, then _localtime64_s: the zone is TZ when set (the C runtime's
// "CST-8" form), else the system's time zone setting.
std::optional<LocalClock> localClockAt(std::int64_t unixSeconds);

}  // namespace larkbox
