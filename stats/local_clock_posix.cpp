#include <ctime>

#include "stats/local_clock.h"

namespace larkbox {

std::optional<LocalClock> localClockAt(std::int64_t unixSeconds) {
  const auto seconds = static_cast<std::time_t>(unixSeconds);
  if (static_cast<std::int64_t>(seconds) != unixSeconds) return std::nullopt;
  // localtime_r need not look at TZ again after the first conversion; tzset does.
  ::tzset();
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) return std::nullopt;
  return LocalClock{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min};
}

}  // namespace larkbox
