/*
 * Reads a match answer in two steps: a walk over included[] counts the rosters and finds the
 * player's participant, then the members of the match and of that participant are read by path.
 * Words must pass isPlainApiWord to be kept. The time goes through apiTimeSeconds, whose helpers
 * move a shared position along the text, and the first one that fails ends the parse.
 */
#include "stats/match_summary.h"

#include "stats/api_document.h"

namespace larkbox {
namespace {

constexpr std::size_t kLongestWord = 40;

// The ranges are spelled out, so the result does not depend on the locale and a byte above 127 is
// refused.
bool isWordByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

// Reads exactly `digits` decimal digits at `at`, moving past them.
std::optional<int> digitsAt(std::string_view text, std::size_t& at, std::size_t digits) {
  // Short text is refused before a byte is read, and the position moves only once all the digits
  // are good.
  if (text.size() < at + digits) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  at += digits;
  return value;
}

// Steps over one byte if it is among the choices, so "Tt" takes either letter; the end of the text
// is a failure.
bool expect(std::string_view text, std::size_t& at, std::string_view choices) {
  if (at >= text.size() || choices.find(text[at]) == std::string_view::npos) return false;
  ++at;
  return true;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month indexes the table, so it must already be known to be 1 to 12.
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (the well-known
// era arithmetic: 400-year eras of 146097 days, years counted from March).
std::int64_t daysFromCivil(int year, int month, int day) {
  // January and February count to the year before, which puts the leap day at the end of the
  // counted year.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = year / 400;
  const std::int64_t yearOfEra = year - era * 400;
  // Months run from March as 0, and (153 * m + 2) / 5 gives the days before month m: 0 for March,
  // 31 for April, 61 for May.
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 1970-01-01 counts as year 1969: era 4, day 135080 of the era, and 4 * 146097 + 135080 - 719468
  // is 0.
  return era * 146097 + dayOfEra - 719468;
}

// The offset after the seconds, in seconds east of UTC.
std::optional<int> offsetSeconds(std::string_view text, std::size_t at) {
  if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
    // Text after the "Z" makes the whole time invalid.
    return at + 1 == text.size() ? std::optional<int>(0) : std::nullopt;
  }
  if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return std::nullopt;
  const int sign = text[at] == '-' ? -1 : 1;
  ++at;
  const std::optional<int> hours = digitsAt(text, at, 2);
  if (!hours || !expect(text, at, ":")) return std::nullopt;
  const std::optional<int> minutes = digitsAt(text, at, 2);
  if (!minutes || at != text.size() || *hours > 23 || *minutes > 59) return std::nullopt;
  // "-05:30" gives -19800.
  return sign * (*hours * 3600 + *minutes * 60);
}

std::string member(int index, std::string_view rest) {
  return "included[" + std::to_string(index) + "]." + std::string(rest);
}

std::string plainWord(ApiDocument& answer, const std::string& path) {
  std::optional<std::string> word = answer.text(path);
  return word && isPlainApiWord(*word) ? std::move(*word) : std::string();
}

}  // namespace

bool isPlainApiWord(std::string_view word) {
  if (word.empty() || word.size() > kLongestWord) return false;
  for (const char c : word) {
    if (!isWordByte(c)) return false;
  }
  return true;
}

std::optional<std::int64_t> apiTimeSeconds(std::string_view text) {
  std::size_t at = 0;
  const std::optional<int> year = digitsAt(text, at, 4);
  if (!year || !expect(text, at, "-")) return std::nullopt;
  const std::optional<int> month = digitsAt(text, at, 2);
  if (!month || !expect(text, at, "-")) return std::nullopt;
  const std::optional<int> day = digitsAt(text, at, 2);
  if (!day || !expect(text, at, "Tt")) return std::nullopt;
  const std::optional<int> hour = digitsAt(text, at, 2);
  if (!hour || !expect(text, at, ":")) return std::nullopt;
  const std::optional<int> minute = digitsAt(text, at, 2);
  if (!minute || !expect(text, at, ":")) return std::nullopt;
  const std::optional<int> second = digitsAt(text, at, 2);
  if (!second) return std::nullopt;
  if (at < text.size() && text[at] == '.') {
    // The position steps past the dot first, so a dot with no digit after it is noticed and
    // refused.
    const std::size_t fraction = ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == fraction) return std::nullopt;
  }
  const std::optional<int> offset = offsetSeconds(text, at);
  // The month is checked before daysInMonth uses it. Second 60 is let through for leap seconds and
  // counts as the first second of the next minute.
  if (!offset || *year < 1970 || *month < 1 || *month > 12 || *day < 1 ||
      *day > daysInMonth(*year, *month) || *hour > 23 || *minute > 59 || *second > 60) {
    return std::nullopt;
  }
  const std::int64_t days = daysFromCivil(*year, *month, *day);
  // The offset is taken away to get UTC: 05:14:03+08:00 is 21:14:03 of the day before.
  return days * 86400 + *hour * 3600 + *minute * 60 + *second - *offset;
}

std::optional<MatchSummary> readMatchSummary(const std::string& matchBody,
                                             std::string_view accountId,
                                             const CancelToken* cancel) {
  ApiDocument answer(matchBody);
  const int entries = answer.count("included");
  // An empty account id is refused because it could match an empty playerId.
  if (accountId.empty() || entries > kMaxIncludedEntries) return std::nullopt;
  MatchSummary summary;
  std::optional<int> player;
  for (int i = 0; i < entries; ++i) {
    if (cancel != nullptr && cancel->cancelled()) return std::nullopt;
    const std::optional<std::string> type = answer.text(member(i, "type"));
    if (type == "roster") {
      // The walk goes on after the player is found, since rosters may still follow.
      ++summary.teams;
    } else if (!player && type == "participant" &&
               answer.text(member(i, "attributes.stats.playerId")) == accountId) {
      player = i;
    }
  }
  if (!player) return std::nullopt;

  const std::optional<std::string> createdAt = answer.text("data.attributes.createdAt");
  if (createdAt) summary.playedAt = apiTimeSeconds(*createdAt);
  summary.mapName = plainWord(answer, "data.attributes.mapName");
  summary.gameMode = plainWord(answer, "data.attributes.gameMode");
  summary.matchType = plainWord(answer, "data.attributes.matchType");
  summary.place = answer.number(member(*player, "attributes.stats.winPlace"));
  summary.kills = answer.number(member(*player, "attributes.stats.kills"));
  summary.damage = answer.number(member(*player, "attributes.stats.damageDealt"));
  summary.survived = answer.number(member(*player, "attributes.stats.timeSurvived"));
  return summary;
}

}  // namespace larkbox
