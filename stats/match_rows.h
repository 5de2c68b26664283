// The texts of the overview's recent-matches list: a header row and one row per match,
// seven columns each, in GBK like every caption.
//
//   时间  the local time the match began, "MM-DD HH:MM" ("01-03 05:14")
//   地图  the map's Chinese name as the game writes it (Baltic_Main and Erangel_Main
//         艾伦格, Desert_Main 米拉玛, Savage_Main 萨诺, DihorOtok_Main 维寒迪,
//         Summerland_Main 卡拉金, Chimera_Main 帕拉莫, Tiger_Main 泰戈, Kiki_Main 帝斯顿,
//         Heaven_Main 褐湾, Neon_Main 荣都, Range_Main 训练场); an unknown map its API
//         name without a trailing "_Main" ("Fantasy_Main" gives "Fantasy")
//   模式  the team size, 单排 (solo), 双排 (duo) or 四排 (squad), with "第一人称" after it
//         for a first-person mode (the "-fpp" ones): "四排第一人称". Another game mode
//         shows the API's own word ("tdm", "normal-squad-fpp"). A match type other
//         than "official" (normal matchmaking) goes first, with a blank:
//         "排位" for "competitive" ("排位 四排第一人称"), the API's own word for any
//         other ("custom 双排", "event tdm")
//   名次  "#place/teams" ("#3/25"), teams being the match's rosters
//   击杀  kills, as any figure is written ("4")
//   伤害  damage dealt to the nearest whole number, halves away from zero ("312")
//   存活  time survived, minutes and seconds, the seconds cut to whole ones
//         ("23:41", "0:07", "61:05")
//
// A column the match summary cannot fill shows kNoFigure ("-"): no time or one the
// platform cannot convert, no map or mode word, a place that is not a whole number
// from 1 to 999 or a match without rosters, kills or damage missing, a time survived
// that is not between 0 and a day.
#pragma once

#include <array>
#include <string_view>

#include "stats/match_summary.h"
#include "text/text.h"

namespace larkbox {

// The header row, left to right (UTF-8).
inline constexpr std::array<std::string_view, 7> kMatchColumnCaptions{
    "时间", "地图", "模式", "名次", "击杀", "伤害", "存活"};

// The one line the list shows when the player has played no match in 14 days (UTF-8).
inline constexpr std::string_view kNoRecentMatchesText = "最近14天没有比赛";

struct MatchRow final {
  Text time;
  Text map;
  Text mode;
  Text place;
  Text kills;
  Text damage;
  Text survived;
  // Place 1: the row is drawn in the figure colour.
  bool win = false;
  friend bool operator==(const MatchRow&, const MatchRow&) = default;
};

MatchRow matchRow(const MatchSummary& match);

// The columns one at a time, as matchRow writes them.
Text matchTimeText(const std::optional<std::int64_t>& playedAt);
Text mapText(std::string_view apiName);
Text modeText(std::string_view gameMode, std::string_view matchType);
Text placeText(const std::optional<double>& place, int teams);
Text survivedText(const std::optional<double>& seconds);

}  // namespace larkbox
