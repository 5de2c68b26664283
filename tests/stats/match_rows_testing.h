// What the recent-matches tests share: a row as UTF-8 texts, so that a test compares
// and prints what a player would read, and a time zone set for a while.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "stats/match_rows.h"
#include "text/gbk.h"

namespace larkbox::testing {

inline std::string utf8(const Text& gbk) { return gbkToUtf8(gbk); }

// The seven columns, then "win" for a win.
inline std::vector<std::string> cells(const MatchRow& row) {
  std::vector<std::string> texts;
  for (const Text* text :
       {&row.time, &row.map, &row.mode, &row.place, &row.kills, &row.damage, &row.survived}) {
    texts.push_back(utf8(*text));
  }
  if (row.win) texts.emplace_back("win");
  return texts;
}

// Sets the process's time zone (TZ, as POSIX and the Windows C runtime both read it)
// for the lifetime of the object, then puts the one before back.
class ScopedTimeZone final {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* before = std::getenv("TZ")) before_ = before;
    set(zone);
  }
  ~ScopedTimeZone() { set(before_ ? before_->c_str() : nullptr); }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  static void set(const char* zone) {
#ifdef _WIN32
    ::_putenv_s("TZ", zone != nullptr ? zone : "");
    ::_tzset();
#else
    if (zone != nullptr) {
      ::setenv("TZ", zone, 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
#endif
  }
  std::optional<std::string> before_;
};

}  // namespace larkbox::testing
