// The made-up players of the local stand-in of the official statistics API, and its
// answers as JSON:API documents in the shapes the API documents: a player list (with
// the ids of the player's recent matches), lifetime statistics with all six game
// modes, a season list with one current season, ranked statistics of that season,
// and matches.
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

// One mode's best and current ranked tier in the current season.
struct RankedRecord {
  std::string_view mode;     // "squad", "squad-fpp"
  std::string_view tier;     // best: "Platinum"
  std::string_view subTier;  // best: "5"
  int bestRankPoint = 0;
  int roundsPlayed = 0;
  std::string_view currentTier;
  std::string_view currentSubTier;
  int currentRankPoint = 0;
};

// One of a player's recent matches: the match's own facts and what the player did.
struct ApiMatch {
  std::string_view id;         // a UUID, as the API names matches
  std::string_view createdAt;  // UTC, "2026-01-09T16:41:07Z"
  std::string_view mapName;    // "Baltic_Main"
  std::string_view gameMode;   // "squad-fpp"
  std::string_view matchType;  // "official", "competitive", ...
  int teams = 0;               // rosters; each holds one, two or four players by the mode
  int place = 0;               // the player's winPlace
  int kills = 0;
  double damage = 0;
  double survived = 0;  // seconds
  // False: the player search lists it, but the match itself answers 404.
  bool served = true;
};

struct ApiPlayer {
  std::string_view name;       // UTF-8, as the API spells it
  std::string_view accountId;  // "account.<32 hex>"
  // solo, solo-fpp, duo, duo-fpp, squad, squad-fpp
  std::array<ModeRecord, 6> lifetime;
  // Empty: no ranked record in the current season.
  std::vector<RankedRecord> ranked;
  // The last 14 days' matches, newest first.
  std::vector<ApiMatch> matches;
  // Each of its match answers waits the service's slow-match delay first.
  bool slowMatches = false;
};

// Only the "steam" platform has players.
inline constexpr std::string_view kPlayersPlatform = "steam";
inline constexpr std::string_view kCurrentSeasonId = "division.bro.official.pc-2018-36";

// Names that make the stand-in answer in a particular way at the player search.
inline constexpr std::string_view kRateLimitedName = "rate-limited";  // 429
inline constexpr std::string_view kEmptyListName = "empty-list";      // 200, "data": []
// Known players whose matches are special: answered only after a delay, and none.
inline constexpr std::string_view kSlowMatchesName = "slow-matches";
inline constexpr std::string_view kNoMatchesName = "no-matches";

const std::vector<ApiPlayer>& apiPlayers();
const ApiPlayer* findApiPlayerByName(std::string_view utf8Name);
const ApiPlayer* findApiPlayerById(std::string_view accountId);

// A match some player's list names, and that player; nothing for any other id.
struct ApiMatchOf {
  const ApiMatch* match = nullptr;
  const ApiPlayer* player = nullptr;
};
ApiMatchOf findApiMatch(std::string_view matchId);

std::string playerListBody(const std::vector<const ApiPlayer*>& players, std::string_view platform);
std::string lifetimeBody(const ApiPlayer& player, std::string_view platform);
std::string seasonListBody(std::string_view platform);
std::string rankedBody(const ApiPlayer& player, std::string_view platform,
                       std::string_view seasonId);
// The match as GET /shards/<platform>/matches/<id> answers: its attributes, one
// participant per player (the owner's with the match's figures, the others made up),
// one roster per team and the telemetry asset, as included entries.
std::string matchBody(const ApiMatch& match, const ApiPlayer& owner, std::string_view platform);
// {"errors":[{"title": title, "detail": detail}]}
std::string errorBody(std::string_view title, std::string_view detail);

}  // namespace larkbox::tools
