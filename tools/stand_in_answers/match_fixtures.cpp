/*
 * Builds a whole JSON:API match answer out of one short match record, and holds the lists of such
 * records by player name. For every place of a match a team is made up, the owner taking the first
 * seat of the team at the owner's place, and each player and team becomes an entry under
 * "included" that others refer to by id. Ids and invented figures are computed from the match id,
 * place and seat, with no randomness or clock, so the same record gives the same text each time.
 */
#include "tools/stand_in_answers/match_fixtures.h"

#include <cstdint>
#include <string>

#include "tools/stand_in_answers/json_text.h"

namespace larkbox::tools {
namespace {

// A UUID made from a seed, so that every id of an answer is stable from run to run.
std::string uuidFrom(std::string_view seed) {
  // Unsigned 64-bit arithmetic wraps around on overflow, so the products below are well defined
  // and equal on every platform.
  std::uint64_t a = 1469598103934665603u;  // FNV-1a, then a second pass for more bits
  // The cast keeps a byte above 127 from being sign-extended where char is signed, which would
  // make the id depend on the platform.
  for (const char c : seed) a = (a ^ static_cast<unsigned char>(c)) * 1099511628211u;
  std::uint64_t b = a * 6364136223846793005u + 1442695040888963407u;
  // The text has 36 characters, 32 hex digits and four hyphens, plus the terminating zero.
  char text[40];
  // The fixed "4" and "a" stand where a UUID has its version and variant, so the result has the
  // form of a random UUID. The masks hold every group to its width; a wider number would lengthen
  // the text and shift the offsets at which teamOf cuts it.
  std::snprintf(text, sizeof text, "%08x-%04x-4%03x-a%03x-%012llx", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>(a >> 16) & 0xffff, static_cast<unsigned>(a) & 0xfff,
                static_cast<unsigned>(b >> 52) & 0xfff,
                static_cast<unsigned long long>(b & 0xffffffffffffull));
  return text;
}

// Only the beginning counts, so "solo-fpp" gives 1 like "solo". Every other mode, "tdm" included,
// gets teams of four.
int teamSizeOf(std::string_view gameMode) {
  if (gameMode.starts_with("solo")) return 1;
  if (gameMode.starts_with("duo")) return 2;
  return 4;
}

// One seat of a team on its way from teamOf to participantEntry. The place is the team's, so
// teammates share it.
struct Participant {
  std::string id;
  std::string name;
  std::string accountId;
  int place = 0;
  int kills = 0;
  double damage = 0;
  double survived = 0;
};

// Only kills, place, damage and survival time are given; the other figures are derived from them
// so that they differ between players without more data.
std::string participantEntry(const Participant& p, std::string_view platform) {
  const auto n = [](double value) { return number(value); };
  // Kills and place are integers, so their divisions drop the remainder before the value becomes a
  // double. Place 1 with 6 kills and 1873.2 survived gives DBNOs 3, headshotKills 2, longestKill
  // 190.5, weaponsAcquired 10, rideDistance 2809.8 and swimDistance 18.73.
  const std::string stats = object({
      {"DBNOs", n(p.kills / 2)},
      {"assists", n(p.kills % 3)},
      {"boosts", n(p.place % 4)},
      {"damageDealt", n(p.damage)},
      {"deathType", quoted(p.place == 1 ? "alive" : "byplayer")},
      {"headshotKills", n(p.kills / 3)},
      {"heals", n(p.place % 5)},
      {"killPlace", n(p.place * 2)},
      {"killStreaks", n(p.kills > 0 ? 1 : 0)},
      {"kills", n(p.kills)},
      {"longestKill", n(p.kills * 31.75)},
      {"name", quoted(p.name)},
      {"playerId", quoted(p.accountId)},
      {"revives", n(p.place % 2)},
      {"rideDistance", n(p.survived * 1.5)},
      {"roadKills", n(0)},
      {"swimDistance", n(p.survived / 100)},
      {"teamKills", n(0)},
      {"timeSurvived", n(p.survived)},
      {"vehicleDestroys", n(0)},
      {"walkDistance", n(p.survived * 1.2)},
      {"weaponsAcquired", n(4 + p.kills)},
      {"winPlace", n(p.place)},
  });
  // The stats are an object already and go in without quotes.
  return object(
      {{"type", quoted("participant")},
       {"id", quoted(p.id)},
       {"attributes",
        object({{"actor", quoted("")}, {"shardId", quoted(platform)}, {"stats", stats}})}});
}

// The roster names its players only by type and id; their full entries stand beside it under
// "included". So the members must be the very ids given to participantEntry, or the references
// lead nowhere.
std::string rosterEntry(std::string_view id, int place, const std::vector<std::string>& members,
                        std::string_view platform) {
  std::vector<std::string> references;
  for (const std::string& member : members) references.push_back(resource("participant", member));
  // The team number is the place plus 100, so place 1 gives rank 1 and teamId 101 and the two
  // cannot be mixed up unnoticed. "won" is a string here, unlike the bare boolean of
  // isCustomMatch.
  return object({
      {"type", quoted("roster")},
      {"id", quoted(id)},
      {"attributes",
       object({{"shardId", quoted(platform)},
               {"stats", object({{"rank", number(place)}, {"teamId", number(place + 100)}})},
               {"won", quoted(place == 1 ? "true" : "false")}})},
      {"relationships", object({{"team", object({{"data", "null"}})},
                                {"participants", object({{"data", array(references)}})}})},
  });
}

// One team of the match: its players, the owner among them in the owner's team.
std::vector<Participant> teamOf(const ApiMatch& match, const ApiPlayer& owner, int place) {
  // Places run from 1 to match.teams. An owner's place outside that range would leave the owner
  // out of the match altogether.
  std::vector<Participant> team;
  const int size = teamSizeOf(match.gameMode);
  for (int seat = 0; seat < size; ++seat) {
    // Place and seat are both part of the seed, so each seat gets an id of its own.
    const std::string seed =
        std::string(match.id) + "/" + std::to_string(place) + "/" + std::to_string(seat);
    Participant p;
    p.id = uuidFrom(seed);
    p.place = place;
    if (place == match.place && seat == 0) {
      p.name = owner.name;
      p.accountId = owner.accountId;
      p.kills = match.kills;
      p.damage = match.damage;
      p.survived = match.survived;
    } else {
      // The added suffix gives the account an id different from the participant's. Its first eight
      // digits appear in the name as well, so name and account can be matched by eye.
      const std::string hex = uuidFrom(seed + "/account");
      p.name = "Player_" + hex.substr(0, 8);
      // The pieces leave out the hyphens at 8, 13, 18 and 23, which makes 32 hex digits after
      // "account.".
      p.accountId = "account." + hex.substr(0, 8) + hex.substr(9, 4) + hex.substr(14, 4) +
                    hex.substr(19, 4) + hex.substr(24, 12);
      // The remainder keeps invented kills between 0 and 8. Place 2, seat 1 gives (14 + 3) % 9 = 8
      // kills and 8 * 97.5 + 27 = 807 damage.
      p.kills = (place * 7 + seat * 3) % 9;
      p.damage = p.kills * 97.5 + (place * 13 + seat) % 90;
      // Better places survive longer, and the last place still has 100 seconds plus its seat's
      // share. With 25 teams, place 2 and seat 1 give 1900 - 2 * 72 + 4.5 = 1760.5. The division
      // is in doubles, so 16 teams give steps of 112.5 rather than 112.
      p.survived = 1900.0 - place * (1800.0 / match.teams) + seat * 4.5;
    }
    team.push_back(std::move(p));
  }
  return team;
}

}  // namespace

// Full entries collect in one list and roster references in another, because the match itself
// points at its rosters and asset only by id. A squad match of 25 teams includes 100 participants,
// 25 rosters and one asset, 126 entries.
std::string matchBody(const ApiMatch& match, const ApiPlayer& owner, std::string_view platform) {
  std::vector<std::string> included;
  std::vector<std::string> rosters;
  for (int place = 1; place <= match.teams; ++place) {
    std::vector<std::string> members;
    for (const Participant& p : teamOf(match, owner, place)) {
      included.push_back(participantEntry(p, platform));
      members.push_back(p.id);
    }
    // The word "roster" in the seed keeps this id apart from those of the players, whose seeds
    // have only numbers after the match id.
    const std::string rosterId =
        uuidFrom(std::string(match.id) + "/roster/" + std::to_string(place));
    included.push_back(rosterEntry(rosterId, place, members, platform));
    rosters.push_back(resource("roster", rosterId));
  }
  // Used twice, in the asset's entry and in the match's reference to it; both must agree for a
  // reader to find the telemetry URL.
  const std::string assetId = uuidFrom(std::string(match.id) + "/telemetry");
  included.push_back(object({
      {"type", quoted("asset")},
      {"id", quoted(assetId)},
      {"attributes", object({{"name", quoted("telemetry")},
                             {"description", quoted("")},
                             {"createdAt", quoted(match.createdAt)},
                             {"URL", quoted("https://telemetry-cdn.pubg.com/bluehole-pubg/" +
                                            std::string(platform) + "/" + std::string(match.id) +
                                            "-telemetry.json")}})},
  }));
  // The values are JSON already, so strings pass through quoted while numbers, booleans and nulls
  // stay bare. The duration depends only on the team count: 25 teams give 1825.
  const std::string attributes = object({
      {"createdAt", quoted(match.createdAt)},
      {"duration", number(1800 + match.teams)},
      {"gameMode", quoted(match.gameMode)},
      {"mapName", quoted(match.mapName)},
      {"isCustomMatch", match.matchType == "custom" ? "true" : "false"},
      {"matchType", quoted(match.matchType)},
      {"seasonState", quoted("progress")},
      {"shardId", quoted(platform)},
      {"stats", "null"},
      {"tags", "null"},
      {"titleId", quoted("bluehole-pubg")},
  });
  return object({
      {"data", object({{"type", quoted("match")},
                       {"id", quoted(match.id)},
                       {"attributes", attributes},
                       {"relationships",
                        object({{"assets", object({{"data", array({resource("asset", assetId)})}})},
                                {"rosters", object({{"data", array(rosters)}})}})},
                       {"links", link(platform, "/matches/" + std::string(match.id))}})},
      {"included", array(included)},
      {"links", object({{"self", quoted("https://api.pubg.com/shards/" + std::string(platform) +
                                        "/matches/" + std::string(match.id))}})},
      {"meta", "{}"},
  });
}

// The records are returned in the order written, as nothing sorts them, so a new one belongs at
// its place by time. Their values go by position, and team count, place and kills are neighbouring
// integers, so swapping two of them still compiles.
std::vector<ApiMatch> recentMatchesOf(std::string_view playerName) {
  if (playerName == "LarkHunter") {
    return {
        {"3f9a1c52-6b7e-4d21-9a0c-8e5f4b2d7c61", "2026-01-09T16:41:07Z", "Baltic_Main", "squad-fpp",
         "official", 25, 1, 6, 642.7, 1873.2},
        {"8c2e7b14-0d5a-4f3b-b6e9-1a7c9d3e5f20", "2026-01-09T15:02:55Z", "Desert_Main", "squad-fpp",
         "competitive", 16, 4, 3, 388.1, 1502.6},
        {"b71d4e08-2a9c-4e6f-8d13-5c0b7a9e2f44", "2026-01-09T13:20:10Z", "Tiger_Main", "squad",
         "official", 25, 12, 1, 143.9, 911.4},
        {"1e6b9f3a-7c2d-4a58-9e0b-3d4f6a8c1b72", "2026-01-08T12:55:31Z", "Neon_Main", "duo-fpp",
         "official", 50, 7, 2, 251, 1340},
        {"d4a7c2e9-5b1f-4c3a-a8e6-7f2d0b9c4e15", "2026-01-08T11:30:00Z", "Savage_Main", "squad-fpp",
         "official", 25, 2, 5, 590.4, 1655.9},
        {"62f0b8d3-9e4a-4b7c-8f21-0a5e3c7d9b86", "2026-01-07T14:12:44Z", "Kiki_Main", "squad",
         "official", 25, 18, 0, 37.5, 402.1},
        {"a95e3d71-4c8b-4f0a-b2d6-9e1c5a7f3b08", "2026-01-07T13:01:09Z", "DihorOtok_Main",
         "solo-fpp", "official", 100, 9, 4, 402.2, 1420.7},
        {"05c8f2a6-1d7e-4b9c-9a3f-6e0d8b2c5a49", "2026-01-06T10:45:20Z", "Chimera_Main",
         "squad-fpp", "competitive", 16, 6, 2, 275.8, 1288.3},
        {"e3b6a9d0-8f2c-4e5a-b1d7-4c9e0f6a3b27", "2026-01-05T15:33:02Z", "Summerland_Main",
         "squad-fpp", "official", 16, 3, 3, 310, 1190.2},
        {"7a1f5c9e-3b6d-4a2e-8c0f-2d5b9e7a1c63", "2026-01-04T09:08:47Z", "Heaven_Main", "squad",
         "official", 8, 5, 1, 120.6, 780.9},
        {"c0d9e4b2-6a3f-4d8c-a5e1-8b7f2c0d6e94", "2026-01-03T17:22:18Z", "Erangel_Main", "duo",
         "official", 50, 22, 0, 64.2, 533.3},
        {"4b8e2f6a-0c9d-4e3b-9f7a-1d6c4e8b2a05", "2026-01-02T16:30:00Z", "Baltic_Main", "squad-fpp",
         "official", 25, 9, 2, 201.4, 1204.8},
    };
  }
  // The name is spelled as in KnownPlayer's utf8Name, not as the GBK bytes that findPlayer
  // compares. The last record has a single team of one, so its answer includes just one
  // participant, one roster and the asset.
  if (playerName == "雪夜狼") {
    return {
        {"9d3c7e1a-5f2b-4c8d-b6a0-3e9f1d7c5b42", "2026-01-09T14:05:33Z", "Desert_Main", "squad-fpp",
         "competitive", 16, 1, 9, 1204.6, 1790.4},
        {"2f7b0d5e-8a4c-4e1f-9d3b-6c2a8e0f4d71", "2026-01-09T12:40:02Z", "Baltic_Main", "squad-fpp",
         "competitive", 16, 2, 7, 955.3, 1712},
        {"6e1a9c4f-2d8b-4f5e-a0c7-9b3d5f1e7a28", "2026-01-08T15:51:19Z", "Tiger_Main", "squad",
         "official", 25, 1, 11, 1389.9, 1855.1},
        {"b4d8f0a3-7e2c-4a6b-8f9d-0e5c1a3b7d96", "2026-01-08T14:10:45Z", "Neon_Main", "squad-fpp",
         "official", 25, 3, 6, 802.4, 1603.7},
        {"0a5c3e8b-9f1d-4b2a-a7e4-5d8f0c2b9e13", "2026-01-07T16:22:08Z", "Savage_Main", "duo-fpp",
         "official", 50, 4, 5, 711, 1450.2},
        {"f8e2b6d1-4a0c-4f9e-b3a5-7c1e9d4f0b58", "2026-01-06T13:35:57Z", "Kiki_Main", "squad-fpp",
         "competitive", 16, 5, 4, 640.8, 1377.6},
        {"3c7f1b9d-0e6a-4d2c-9b8e-1f4a7c3e5d09", "2026-01-05T12:18:30Z", "DihorOtok_Main", "solo",
         "official", 100, 6, 8, 903.2, 1520.9},
        {"d1b5e9a2-6c3f-4e7d-a2b0-8d6e3f9a1c74", "2026-01-04T15:44:12Z", "Chimera_Main", "squad",
         "official", 25, 2, 7, 866.5, 1688},
        {"58a2d6f0-3b9e-4c1a-8e5d-2f7b0a4c6e31", "2026-01-03T11:02:41Z", "Range_Main", "solo",
         "training", 1, 1, 0, 0, 600},
    };
  }
  // "tdm" is no solo or duo mode, so its two teams get four players each. The second record alone
  // sets the final flag.
  if (playerName == "quiet_fox") {
    return {
        {"a1c3e5f7-0b2d-4f6a-8c9e-1d3b5f7a9c02", "2026-01-08T10:12:00Z", "Boardwalk_Main", "tdm",
         "event", 2, 2, 3, 410, 600},
        {"c7e9a1b3-5d7f-4a2c-9e0b-6f8a2c4e6b13", "2026-01-06T09:47:26Z", "Desert_Main", "solo",
         "official", 100, 41, 0, 48.5, 512.3, false},
        {"e5a7c9d1-3f5b-4c8e-a2d4-0b6c8e0a2d24", "2026-01-05T20:03:11Z", "Baltic_Main", "solo",
         "official", 100, 57, 1, 96, 388.8},
    };
  }
  // These records are computed, since only their number and order in time matter much; ids and
  // times are paired by index.
  if (playerName == kSlowMatchesName) {
    std::vector<ApiMatch> matches;
    static constexpr std::string_view kIds[8] = {
        "11111111-2222-4333-8444-555555555501", "11111111-2222-4333-8444-555555555502",
        "11111111-2222-4333-8444-555555555503", "11111111-2222-4333-8444-555555555504",
        "11111111-2222-4333-8444-555555555505", "11111111-2222-4333-8444-555555555506",
        "11111111-2222-4333-8444-555555555507", "11111111-2222-4333-8444-555555555508"};
    static constexpr std::string_view kTimes[8] = {"2026-01-09T13:00:00Z", "2026-01-09T12:00:00Z",
                                                   "2026-01-08T13:00:00Z", "2026-01-08T12:00:00Z",
                                                   "2026-01-07T13:00:00Z", "2026-01-07T12:00:00Z",
                                                   "2026-01-06T13:00:00Z", "2026-01-06T12:00:00Z"};
    // The bound must equal the length of both arrays. The first record has place 3, no kills,
    // 150.5 damage and 1500 survived; the last, with i = 7, has place 10, 3 kills, 430.5 and 1080.
    for (int i = 0; i < 8; ++i) {
      matches.push_back({kIds[i], kTimes[i], i % 2 == 0 ? "Baltic_Main" : "Desert_Main",
                         "squad-fpp", "official", 25, 3 + i, i % 4, 150.5 + i * 40,
                         1500.0 - i * 60});
    }
    return matches;
  }
  // An unknown name is no error here, only a player without matches.
  return {};
}

}  // namespace larkbox::tools
