/*
 * Turns a match summary into the texts of one list row. matchRow hands each column its own value,
 * and a value that cannot be shown becomes kNoFigure there, so one bad member blanks one column
 * and leaves the rest of the row. Chinese names are held in UTF-8 and converted to GBK as the last
 * step.
 */
#include "stats/match_rows.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "stats/local_clock.h"
#include "stats/pubg_figures.h"
#include "text/gbk.h"

namespace larkbox {
namespace {

// An API name and the text the window shows for it (UTF-8).
struct ShownName final {
  std::string_view apiName;
  std::string_view shownName;
};
constexpr std::array<ShownName, 12> kMapNames{{
    {"Baltic_Main", "艾伦格"},
    {"Erangel_Main", "艾伦格"},
    {"Desert_Main", "米拉玛"},
    {"Savage_Main", "萨诺"},
    {"DihorOtok_Main", "维寒迪"},
    {"Summerland_Main", "卡拉金"},
    {"Chimera_Main", "帕拉莫"},
    {"Tiger_Main", "泰戈"},
    {"Kiki_Main", "帝斯顿"},
    {"Heaven_Main", "褐湾"},
    {"Neon_Main", "荣都"},
    {"Range_Main", "训练场"},
}};
constexpr std::array<ShownName, 3> kTeamSizes{{
    {"solo", "单排"},
    {"duo", "双排"},
    {"squad", "四排"},
}};

constexpr std::string_view kFirstPerson = "-fpp";
constexpr std::string_view kMapSuffix = "_Main";
constexpr int kLastPlace = 999;
constexpr double kLongestSurvival = 24 * 60 * 60;

// A number a label can show as it stands; a summary may come from the cache file too.
bool showable(const std::optional<double>& value) {
  // Presence is tested before the value is read; the absolute value bounds negative numbers as
  // well.
  return value && std::isfinite(*value) && std::fabs(*value) <= kLargestFigure;
}

// The game mode's own part: 四排, 四排第一人称, or the API's word.
std::string modeWord(std::string_view gameMode) {
  std::string_view size = gameMode;
  const bool firstPerson = size.ends_with(kFirstPerson);
  // The suffix is cut for the look-up alone: "squad-fpp" is found as "squad", while
  // "normal-squad-fpp" leaves "normal-squad", matches no entry and is returned whole below.
  if (firstPerson) size.remove_suffix(kFirstPerson.size());
  for (const ShownName& team : kTeamSizes) {
    if (team.apiName == size) {
      return std::string(team.shownName) + (firstPerson ? "第一人称" : "");
    }
  }
  return std::string(gameMode);
}

// What goes before the mode for a match type other than normal matchmaking.
std::string typePrefix(std::string_view matchType) {
  // The blank belongs to the prefix, so an official or missing type leaves no gap before the mode.
  if (matchType.empty() || matchType == "official") return {};
  if (matchType == "competitive") return "排位 ";
  return std::string(matchType) + " ";
}

}  // namespace

Text matchTimeText(const std::optional<std::int64_t>& playedAt) {
  // A missing time and a failed conversion both end as an empty clock.
  const std::optional<LocalClock> local = playedAt ? localClockAt(*playedAt) : std::nullopt;
  if (!local) return kNoFigure;
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d", local->month, local->day, local->hour,
                local->minute);
  return Text(text);
}

Text mapText(std::string_view apiName) {
  if (!isPlainApiWord(apiName)) return kNoFigure;
  for (const ShownName& map : kMapNames) {
    if (map.apiName == apiName) return utf8ToGbk(map.shownName);
  }
  // The name must be longer than the suffix, so "_Main" alone stays whole instead of becoming an
  // empty text.
  if (apiName.size() > kMapSuffix.size() && apiName.ends_with(kMapSuffix))
    apiName.remove_suffix(kMapSuffix.size());
  return Text(apiName);
}

Text modeText(std::string_view gameMode, std::string_view matchType) {
  if (!isPlainApiWord(gameMode)) return kNoFigure;
  // A type that is not plain counts as missing, so the mode is still shown, without a prefix.
  const std::string_view type = isPlainApiWord(matchType) ? matchType : std::string_view();
  return utf8ToGbk(typePrefix(type) + modeWord(gameMode));
}

Text placeText(const std::optional<double>& place, int teams) {
  // The range is written as a negated test so that NaN, which fails both comparisons, is refused.
  // It also keeps the cast below within an int.
  if (!place || !(*place >= 1 && *place <= kLastPlace) || *place != std::floor(*place) || teams < 1)
    return kNoFigure;
  return Text("#" + std::to_string(static_cast<int>(*place)) + "/" + std::to_string(teams));
}

Text survivedText(const std::optional<double>& seconds) {
  if (!seconds || !(*seconds >= 0 && *seconds <= kLongestSurvival)) return kNoFigure;
  // The cast cuts the fraction: 1421.9 becomes 1421, which is 23 minutes and 41 seconds, "23:41".
  const auto whole = static_cast<long>(*seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return Text(text);
}

MatchRow matchRow(const MatchSummary& match) {
  MatchRow row;
  row.time = matchTimeText(match.playedAt);
  row.map = mapText(match.mapName);
  row.mode = modeText(match.gameMode, match.matchType);
  row.place = placeText(match.place, match.teams);
  row.kills = showable(match.kills) ? realToText(*match.kills) : Text(kNoFigure);
  // Within kLargestFigure, so the rounded value fits a long long.
  row.damage =
      showable(match.damage) ? Text(std::to_string(std::llround(*match.damage))) : Text(kNoFigure);
  row.survived = survivedText(match.survived);
  // An empty place does not equal 1.0, so it is no win.
  row.win = match.place == 1.0;
  return row;
}

}  // namespace larkbox
