#include <ctime>

#include "stats/local_clock.h"

namespace larkbox {

std::optional<LocalClock> localClockAt(std::int64_t unixSeconds) {
  // The C runtime reads TZ (or the system's zone) once unless asked again.
  ::_tzset();
  const __time64_t seconds = unixSeconds;
  std::tm local{};
  if (::_localtime64_s(&local, &seconds) != 0) return std::nullopt;
  return LocalClock{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min};
}

}  // namespace larkbox
