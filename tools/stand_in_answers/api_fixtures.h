// The made-up players of the local stand-in of the official statistics API, and its
// answers as JSON:API documents in the shapes the API documents: a player list,
// lifetime statistics with all six game modes, a season list with one current
// season, and ranked statistics of that season.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkbox::tools {

// One game mode's lifetime record: the figures the look-ups read, and enough of the
// rest that an answer looks like the real thing.
struct ModeRecord {
  int roundsPlayed = 0;
  int wins = 0;
  int top10s = 0;
  int kills = 0;
  int assists = 0;
  int losses = 0;
  int roundMostKills = 0;
  double damageDealt = 0;
};

// One mode's best ranked tier in the current season.
struct RankedRecord {
  std::string_view mode;     // "squad", "squad-fpp"
  std::string_view tier;     // "Platinum"
  std::string_view subTier;  // "5"
  int bestRankPoint = 0;
  int roundsPlayed = 0;
};

struct ApiPlayer {
  std::string_view name;       // UTF-8, as the API spells it
  std::string_view accountId;  // "account.<32 hex>"
  // solo, solo-fpp, duo, duo-fpp, squad, squad-fpp
  std::array<ModeRecord, 6> lifetime;
  // Empty: no ranked record in the current season.
  std::vector<RankedRecord> ranked;
};

// Only the "steam" platform has players.
inline constexpr std::string_view kPlayersPlatform = "steam";
inline constexpr std::string_view kCurrentSeasonId = "division.bro.official.pc-2018-36";

// Names that make the stand-in answer in a particular way at the player search.
inline constexpr std::string_view kRateLimitedName = "rate-limited";  // 429
inline constexpr std::string_view kEmptyListName = "empty-list";      // 200, "data": []

const std::vector<ApiPlayer>& apiPlayers();
const ApiPlayer* findApiPlayerByName(std::string_view utf8Name);
const ApiPlayer* findApiPlayerById(std::string_view accountId);

std::string playerListBody(const std::vector<const ApiPlayer*>& players, std::string_view platform);
std::string lifetimeBody(const ApiPlayer& player, std::string_view platform);
std::string seasonListBody(std::string_view platform);
std::string rankedBody(const ApiPlayer& player, std::string_view platform,
                       std::string_view seasonId);
// {"errors":[{"title": title, "detail": detail}]}
std::string errorBody(std::string_view title, std::string_view detail);

}  // namespace larkbox::tools
