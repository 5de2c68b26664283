// The recent matches of the stand-in's players, as data, and the match answers made
// from them (api_fixtures.h declares matchBody).
#pragma once

#include <string_view>
#include <vector>

#include "tools/stand_in_answers/api_fixtures.h"

namespace larkbox::tools {

// The matches of the last 14 days of the player of that name, newest first: twelve for
// LarkHunter (every map the window names but one, a win, ranked games, one begun just
// before midnight UTC, so after midnight in China), nine for 雪夜狼, three for quiet_fox
// (an unknown map, an event mode, and one the player search lists but that answers
// 404), eight for kSlowMatchesName; none for anyone else.
std::vector<ApiMatch> recentMatchesOf(std::string_view playerName);

}  // namespace larkbox::tools
