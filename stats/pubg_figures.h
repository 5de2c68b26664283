// What the look-ups read from the official API's JSON:API documents: the account id
// of a name, the current season, and the figures of the overview and squad pages.
//
// Each function parses the answers it is given into a JsonDocument of its own (the
// body reaches the script engine only as a string value) on the calling thread, so
// the worker of a look-up can call them without sharing an engine. Bodies are UTF-8
// as they arrived. A figure that the answer does not hold as a number shows as
// kNoFigure, never as a made-up 0; so does a number a label cannot show as it is (not
// finite, or beyond kLargestFigure either way), in the answer or in a sum.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "stats/figure_rows.h"
#include "text/text.h"
#include "web/cancel_token.h"

namespace larkbox {

class ApiDocument;

inline constexpr char kNoFigure[] = "-";
// The largest magnitude a figure label shows digit for digit (realToText writes 13
// significant digits); anything larger in an answer is no count or rating of a player.
inline constexpr double kLargestFigure = 9999999999999.0;
// How many entries of a season list are looked at for the current season. The API
// lists a few dozen seasons; a longer list is not its, and reads as one without a
// current season.
inline constexpr int kMaxSeasonEntries = 1000;

// The six game modes whose lifetime figures the overview adds up.
inline constexpr std::array<std::string_view, 6> kAllGameModes{"solo",    "solo-fpp", "duo",
                                                               "duo-fpp", "squad",    "squad-fpp"};
// The two the squad page takes together.
inline constexpr std::array<std::string_view, 2> kSquadGameModes{"squad", "squad-fpp"};

// The id of the first player in a player list ("data": [{"type": "player", "id": ...}]);
// empty when the list is empty, the body is not such a document, or the id is not a
// plain id (isPlainApiId).
std::string firstPlayerId(const std::string& playersBody);

// The id of the season whose attributes.isCurrentSeason is true in a season list;
// empty when none is among the first kMaxSeasonEntries (or the id is not a plain id),
// and when cancel fires while the list is read.
std::string currentSeasonId(const std::string& seasonsBody, const CancelToken* cancel = nullptr);

// The overview's figures but the last (the update time, which the look-up writes),
// in the order of kOverviewFigures (figure_rows.h): Rounds, Wins, Top10s, Kills,
// BestRank, BestRating.
using ApiOverviewFigures = Figures<kOverviewFigures.size() - 1>;

// The overview's figures:
//   - the sums of roundsPlayed, wins, top10s and kills over the six game modes of the
//     lifetime answer (data.attributes.gameModeStats), each written like any number
//     (realToText); a mode without the member adds nothing, and kNoFigure when no mode
//     holds it;
//   - the best tier of the ranked answer (data.attributes.rankedGameModeStats, every
//     mode in it): bestTier.tier in Chinese (Bronze 青铜, Silver 白银, Gold 黄金,
//     Platinum 铂金, Diamond 钻石, Master 大师), a blank and bestTier.subTier when that
//     is a number ("铂金 5"). A higher tier is better; within a tier a smaller sub-tier
//     is. Tiers of other names are not counted. kNoFigure without any;
//   - the highest bestRankPoint of those modes, kNoFigure without any.
// An empty rankedBody (no current season, or no ranked record) gives kNoFigure for
// the two ranked figures. Texts are GBK.
ApiOverviewFigures overviewFigures(const std::string& lifetimeBody, const std::string& rankedBody);
// The same with the ranked answer already read, for a caller that reads it for more.
ApiOverviewFigures overviewFigures(const std::string& lifetimeBody, ApiDocument& ranked);

// The squad page's five figures from the lifetime answer, squad and squad-fpp
// together, in the order of kSquadFigures: SquadRounds, SquadTop10s, SquadWins,
// SquadMostKills, SquadKda: the sums of roundsPlayed, top10s and wins, the larger
// roundMostKills, and (kills + assists) / losses with two decimals ("2.57"); kNoFigure
// for what the answer does not hold, and for the ratio when losses add up to 0.
Figures<kSquadFigures.size()> squadFigures(const std::string& lifetimeBody);

// "%.2f" of value, with a point whatever the process's locale; kNoFigure when value is
// not finite or beyond kLargestFigure.
Text twoDecimals(double value);

}  // namespace larkbox
