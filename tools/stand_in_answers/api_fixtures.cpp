/*
 * Keeps a fixed table of made-up players and writes the API's JSON documents from it. The find
 * functions return pointers into the one table apiPlayers builds, and the body functions turn such
 * a record into text, deriving the figures it does not hold. Documents are put together from the
 * inside out: the values given to object are already JSON text, so strings pass through quoted and
 * numbers through number first, while literals such as "null" and "[]" go in as they are.
 */
#include "tools/stand_in_answers/api_fixtures.h"

#include "tools/stand_in_answers/json_text.h"
#include "tools/stand_in_answers/match_fixtures.h"

namespace larkbox::tools {
namespace {

// The order is that of ApiPlayer::lifetime, which lifetimeBody reads with the same index; moving
// an entry here would put one mode's figures under another's name.
constexpr std::array<std::string_view, 6> kModes{"solo",    "solo-fpp", "duo",
                                                 "duo-fpp", "squad",    "squad-fpp"};
// Runs parallel to kModes: entry i is the match list of mode i, and the loop over both is bounded
// by kModes alone.
constexpr std::array<std::string_view, 6> kMatchLists{"matchesSolo",  "matchesSoloFPP",
                                                      "matchesDuo",   "matchesDuoFPP",
                                                      "matchesSquad", "matchesSquadFPP"};

// Fills in a mode's full set of statistics, deriving from the record what it does not hold.
// Integer divisions drop the remainder before n widens the result: 61 kills give 61 * 4 / 5 = 48
// dBNOs and 61 / 4 = 15 headshotKills. With roundMostKills 7, longestKill is 7 * 20.5 + 100 =
// 243.5. The tests on roundsPlayed keep the constants out of a mode never played, so an empty
// record gives 0 for every number.
std::string modeStats(const ModeRecord& r) {
  const auto n = [](double value) { return number(value); };
  return object({
      {"assists", n(r.assists)},
      {"boosts", n(r.roundsPlayed * 2)},
      {"dBNOs", n(r.kills * 4 / 5)},
      {"dailyKills", n(0)},
      {"dailyWins", n(0)},
      {"damageDealt", n(r.damageDealt)},
      {"days", n(r.roundsPlayed / 3)},
      {"headshotKills", n(r.kills / 4)},
      {"heals", n(r.roundsPlayed * 3)},
      {"killPoints", n(0)},
      {"kills", n(r.kills)},
      {"longestKill", n(r.roundMostKills * 20.5 + (r.roundsPlayed > 0 ? 100 : 0))},
      {"longestTimeSurvived", n(r.roundsPlayed > 0 ? 1893.4 : 0)},
      {"losses", n(r.losses)},
      {"maxKillStreaks", n(r.roundMostKills / 2)},
      {"mostSurvivalTime", n(r.roundsPlayed > 0 ? 1893.4 : 0)},
      {"rankPoints", n(0)},
      {"rankPointsTitle", quoted("")},
      {"revives", n(r.assists / 3)},
      {"rideDistance", n(r.roundsPlayed * 812.25)},
      {"roadKills", n(0)},
      {"roundMostKills", n(r.roundMostKills)},
      {"roundsPlayed", n(r.roundsPlayed)},
      {"suicides", n(0)},
      {"swimDistance", n(r.roundsPlayed * 3.5)},
      {"teamKills", n(0)},
      {"timeSurvived", n(r.roundsPlayed * 900.5)},
      {"top10s", n(r.top10s)},
      {"vehicleDestroys", n(0)},
      {"walkDistance", n(r.roundsPlayed * 1504.75)},
      {"weaponsAcquired", n(r.roundsPlayed * 6)},
      {"weeklyKills", n(0)},
      {"weeklyWins", n(0)},
      {"winPoints", n(0)},
      {"wins", n(r.wins)},
  });
}

// subTier is a string in the document although it looks like a number, hence quoted.
std::string tier(std::string_view name, std::string_view subTier) {
  return object({{"tier", quoted(name)}, {"subTier", quoted(subTier)}});
}

// The record's plain tier and subTier are the best ones, so they go under bestTier. Counts come
// from roundsPlayed: 18 rounds give 18 / 12 = 1 win, 18 - 1 = 17 deaths and 36 kills. The average
// rank, the ratios, kda, kdr and roundMostKills are the same for every record and do not follow
// from those counts.
std::string rankedStats(const RankedRecord& r) {
  return object({
      {"currentRankPoint", number(r.currentRankPoint)},
      {"bestRankPoint", number(r.bestRankPoint)},
      {"currentTier", tier(r.currentTier, r.currentSubTier)},
      {"bestTier", tier(r.tier, r.subTier)},
      {"roundsPlayed", number(r.roundsPlayed)},
      {"avgRank", number(11.4)},
      {"top10Ratio", number(0.42)},
      {"winRatio", number(0.08)},
      {"assists", number(r.roundsPlayed / 2)},
      {"wins", number(r.roundsPlayed / 12)},
      {"kda", number(2.31)},
      {"kdr", number(1.87)},
      {"kills", number(r.roundsPlayed * 2)},
      {"deaths", number(r.roundsPlayed - r.roundsPlayed / 12)},
      {"roundMostKills", number(9)},
      {"damageDealt", number(r.roundsPlayed * 241.5)},
      {"dBNOs", number(r.roundsPlayed)},
  });
}

std::string reference(std::string_view type, std::string_view id) {
  return object({{"data", resource(type, id)}});
}

// Keeps the order of player.matches and includes matches whose served is false, so a client can be
// given an id that then answers 404.
std::string matchReferences(const ApiPlayer& player) {
  std::vector<std::string> references;
  for (const ApiMatch& match : player.matches) references.push_back(resource("match", match.id));
  return array(references);
}

// The records are filled by position, so a new or moved field in ApiPlayer, ModeRecord or
// RankedRecord shifts the meaning of these rows. The six lifetime rows follow kModes. In each row
// losses equals roundsPlayed minus wins, as in 40 - 2 = 38; keep that when changing figures.
std::vector<ApiPlayer> makePlayers() {
  std::vector<ApiPlayer> players;
  // A ranked row gives the best tier first and the current one last: here squad's best is Gold 1
  // with 2350 points, over 18 rounds, and it now stands at Gold 2 with 2262.
  players.push_back(ApiPlayer{
      "LarkHunter",
      "account.3b7f8d46d541e7a78a3320f5d0c77cdd",
      {{
          {40, 2, 11, 61, 3, 38, 7, 8120.5},
          {25, 1, 6, 30, 2, 24, 5, 4012.25},
          {30, 2, 9, 47, 15, 28, 8, 6233.75},
          {12, 0, 3, 14, 6, 12, 4, 1840},
          {64, 5, 23, 132, 48, 59, 9, 16264.3},
          {21, 3, 8, 41, 19, 18, 11, 5502.1},
      }},
      {{"squad", "Gold", "1", 2350, 18, "Gold", "2", 2262},
       {"squad-fpp", "Platinum", "5", 2781, 31, "Platinum", "5", 2634}},
      recentMatchesOf("LarkHunter"),
  });
  // An empty row is a mode never played; it still appears in the lifetime answer, with zeros.
  players.push_back(ApiPlayer{
      "quiet_fox",
      "account.237e86cfe659fa9e481f3708eb5a217c",
      {{
          {10, 0, 2, 4, 1, 10, 2, 912.5},
          {},
          {9, 0, 2, 6, 4, 9, 3, 1104},
          {},
          {12, 0, 2, 4, 3, 12, 2, 846},
          {},
      }},
      {},
      recentMatchesOf("quiet_fox"),
  });
  // Names are compared byte by byte, so this source must stay UTF-8 for the look-up to find this
  // one.
  players.push_back(ApiPlayer{
      "雪夜狼",
      "account.ff07651246d590939e5835737fbb61af",
      {{
          {210, 31, 98, 890, 40, 179, 15, 84605.5},
          {150, 18, 61, 602, 25, 132, 13, 60433},
          {260, 30, 120, 1050, 310, 230, 17, 104754.2},
          {88, 9, 35, 301, 102, 79, 12, 30455.75},
          {420, 47, 180, 1733, 690, 373, 21, 169218.4},
          {80, 8, 28, 300, 120, 72, 14, 32231},
      }},
      {{"squad", "Diamond", "3", 3260, 96, "Diamond", "4", 3105},
       {"squad-fpp", "Diamond", "1", 3498, 142, "Diamond", "2", 3391}},
      recentMatchesOf("雪夜狼"),
  });
  // The closing true is slowMatches, which route copies into ApiAnswer::slow for this player's
  // matches.
  players.push_back(ApiPlayer{
      kSlowMatchesName,
      "account.5e1d0c0a7f4b4e2d9c3a1b0f8e7d6c5b",
      {{
          {22, 1, 7, 25, 4, 21, 5, 3107.5},
          {},
          {18, 2, 6, 21, 9, 16, 6, 2890},
          {},
          {40, 3, 15, 66, 27, 37, 8, 8221.25},
          {15, 1, 5, 19, 8, 14, 6, 2480},
      }},
      {},
      recentMatchesOf(kSlowMatchesName),
      true,
  });
  // The last two empty braces are ranked and matches. The search finds this player and lists no
  // matches, whereas kEmptyListName gets a list without any player.
  players.push_back(ApiPlayer{
      kNoMatchesName,
      "account.0f9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c",
      {{
          {5, 0, 1, 2, 0, 5, 1, 340},
          {},
          {},
          {},
          {3, 0, 1, 1, 1, 3, 1, 190.5},
          {},
      }},
      {},
      {},
  });
  return players;
}

}  // namespace

// Built on the first call, which C++ makes safe between threads, and not changed afterwards.
// Pointers to its players and their matches therefore stay valid until the program ends.
const std::vector<ApiPlayer>& apiPlayers() {
  static const std::vector<ApiPlayer> players = makePlayers();
  return players;
}

// Null for an unknown name. The comparison is exact, so "larkhunter" does not find "LarkHunter".
const ApiPlayer* findApiPlayerByName(std::string_view utf8Name) {
  for (const ApiPlayer& player : apiPlayers()) {
    if (player.name == utf8Name) return &player;
  }
  return nullptr;
}

const ApiPlayer* findApiPlayerById(std::string_view accountId) {
  for (const ApiPlayer& player : apiPlayers()) {
    if (player.accountId == accountId) return &player;
  }
  return nullptr;
}

// Searches every player's list, since a match request names no player. The owner is returned too
// because matchBody needs it. Unserved matches are found as well; the caller must look at served.
ApiMatchOf findApiMatch(std::string_view matchId) {
  for (const ApiPlayer& player : apiPlayers()) {
    for (const ApiMatch& match : player.matches) {
      if (match.id == matchId) return {&match, &player};
    }
  }
  return {};
}

// The pointers must not be null. An empty vector gives "data": [], the answer for kEmptyListName.
std::string playerListBody(const std::vector<const ApiPlayer*>& players,
                           std::string_view platform) {
  std::string data = "[";
  for (const ApiPlayer* player : players) {
    // Longer than the opening bracket means an entry is already there, so a comma goes between
    // entries and none before the first.
    if (data.size() > 1) data += ",";
    data += object({
        {"type", quoted("player")},
        {"id", quoted(player->accountId)},
        {"attributes", object({{"banType", quoted("Innocent")},
                               {"clanId", quoted("")},
                               {"name", quoted(player->name)},
                               {"stats", "null"},
                               {"titleId", quoted("pubg")},
                               {"shardId", quoted(platform)},
                               {"patchVersion", quoted("")}})},
        {"relationships", object({{"assets", object({{"data", "[]"}})},
                                  {"matches", object({{"data", matchReferences(*player)}})}})},
        {"links", link(platform, "/players/" + std::string(player->accountId))},
    });
  }
  data += "]";
  return object({{"data", data}, {"links", link(platform, "/players")}, {"meta", "{}"}});
}

std::string lifetimeBody(const ApiPlayer& player, std::string_view platform) {
  std::vector<std::pair<std::string_view, std::string>> modes;
  std::vector<std::pair<std::string_view, std::string>> relationships;
  for (std::size_t i = 0; i < kModes.size(); ++i) {
    modes.emplace_back(kModes[i], modeStats(player.lifetime[i]));
    // Left empty for every mode, even for players with recent matches; only the player search
    // names match ids.
    relationships.emplace_back(kMatchLists[i], object({{"data", "[]"}}));
  }
  relationships.emplace_back("player", reference("player", player.accountId));
  relationships.emplace_back("season", reference("season", "lifetime"));
  return object({
      {"data",
       object({{"type", quoted("playerSeason")},
               {"attributes", object({{"gameModeStats", object(modes)}, {"bestRankPoint", "0"}})},
               {"relationships", object(relationships)}})},
      {"links", link(platform, "/players/" + std::string(player.accountId) + "/seasons/lifetime")},
      {"meta", "{}"},
  });
}

std::string seasonListBody(std::string_view platform) {
  const std::array<std::string_view, 3> seasons{
      "division.bro.official.pc-2018-34", "division.bro.official.pc-2018-35", kCurrentSeasonId};
  std::string data = "[";
  for (const std::string_view id : seasons) {
    if (data.size() > 1) data += ",";
    // Compared by id, so exactly one entry is current as long as kCurrentSeasonId differs from the
    // two literals above.
    const bool current = id == kCurrentSeasonId;
    data += object({{"type", quoted("season")},
                    {"id", quoted(id)},
                    {"attributes", object({{"isCurrentSeason", current ? "true" : "false"},
                                           {"isOffseason", "false"}})}});
  }
  data += "]";
  return object({{"data", data}, {"links", link(platform, "/seasons")}, {"meta", "{}"}});
}

// seasonId only goes into the reference and the link; the figures do not depend on it, so the
// caller must have checked that it is the current season.
std::string rankedBody(const ApiPlayer& player, std::string_view platform,
                       std::string_view seasonId) {
  std::vector<std::pair<std::string_view, std::string>> modes;
  for (const RankedRecord& record : player.ranked)
    modes.emplace_back(record.mode, rankedStats(record));
  return object({
      {"data", object({{"type", quoted("rankedplayerstats")},
                       {"attributes", object({{"rankedGameModeStats", object(modes)}})},
                       {"relationships", object({{"player", reference("player", player.accountId)},
                                                 {"season", reference("season", seasonId)}})}})},
      {"links", link(platform, "/players/" + std::string(player.accountId) + "/seasons/" +
                                   std::string(seasonId) + "/ranked")},
      {"meta", "{}"},
  });
}

std::string errorBody(std::string_view title, std::string_view detail) {
  return object(
      {{"errors", "[" + object({{"title", quoted(title)}, {"detail", quoted(detail)}}) + "]"}});
}

}  // namespace larkbox::tools
