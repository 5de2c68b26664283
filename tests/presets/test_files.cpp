// The parts of the test files that are the same on every platform.
#include <chrono>

#include "test_files.h"

namespace larkbox::testing {

// Plain calendar arithmetic with no time zone: 1970-01-02 00:01:10 gives 86400 + 60 + 10 = 86470.
std::int64_t utcSeconds(int year, int month, int day, int hour, int minute, int second) {
  using namespace std::chrono;
  const sys_days date = std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) /
                        std::chrono::day(static_cast<unsigned>(day));
  return (date.time_since_epoch() + hours(hour) + minutes(minute) + seconds(second)).count();
}

std::string stampText(const FileStamp& stamp) {
  const auto time = [](const FileTime& t) {
    // The nanoseconds get no leading zeros: 5 seconds and 70 nanoseconds read "5.70". Take the
    // text as two numbers, not as a decimal fraction.
    return std::to_string(t.seconds) + "." + std::to_string(t.nanoseconds);
  };
  std::string text =
      std::to_string(stamp.attributes) + "@" + time(stamp.access) + "/" + time(stamp.modification);
#ifdef _WIN32
  text += "/" + time(stamp.creation);
#endif
  return text;
}

}  // namespace larkbox::testing
