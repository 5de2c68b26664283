// The recent-matches list without a window or a server: the match ids of a player
// search, one player's summary read from a match answer, the seven texts of a row
// (times in set time zones, across midnight), and the current rank beside the best.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match_rows_testing.h"
#include "stats/match_list.h"
#include "stats/match_rows.h"
#include "stats/match_summary.h"
#include "stats/ranked_tier.h"
#include "text/gbk.h"

namespace larkbox {
namespace {

using testing::cells;
using testing::ScopedTimeZone;
using testing::utf8;
using Cells = std::vector<std::string>;

// Each row runs the two steps a row's time goes through: apiTimeSeconds turns the API's text into
// seconds since 1970 in UTC, whatever the zone, and matchTimeText writes them in the process's
// local zone. 16:30 UTC plus eight hours is 24:30, so the first row shows 00:30 on the next day.
TEST(MatchRows, TimesInTheLocalTimeZoneAcrossMidnight) {
  const struct {
    // A POSIX TZ value, whose sign is the reverse of the usual one: it says what to add to local
    // time to reach UTC, so "CST-8" is eight hours ahead of UTC and "EST5" five behind.
    const char* zone;
    // An offset in the text counts too: 00:30+08:00 on the 3rd and 11:30-05:00 on the 2nd are both
    // 16:30 UTC on the 2nd, hence the same shown time as the first row. A fraction of a second is
    // accepted but not shown, and a small "z" is read like "Z".
    const char* createdAt;
    const char* shown;
  } rows[] = {
      // China (UTC+8): the evening in UTC is the next morning.
      {"CST-8", "2026-01-02T16:30:00Z", "01-03 00:30"},
      {"CST-8", "2025-12-31T15:59:59Z", "12-31 23:59"},
      {"CST-8", "2025-12-31T16:00:00Z", "01-01 00:00"},
      {"CST-8", "2024-02-29T20:00:00Z", "03-01 04:00"},
      {"CST-8", "2026-01-02T08:30:00.123456Z", "01-02 16:30"},
      {"CST-8", "2026-01-03T00:30:00+08:00", "01-03 00:30"},
      {"CST-8", "2026-01-02T11:30:00-05:00", "01-03 00:30"},
      // Behind UTC: the small hours in UTC are the evening before, a month back.
      {"EST5", "2026-03-01T03:10:00Z", "02-28 22:10"},
#ifndef _WIN32
      // Daylight saving time in July: UTC-7. (Wine's C runtime applies no daylight
      // saving time to a TZ value, so the row is left out under Wine.)
      {"PST8PDT", "2026-07-04T06:00:00Z", "07-03 23:00"},
#endif
      {"UTC0", "2026-07-04T06:00:00z", "07-04 06:00"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.zone) + " " + row.createdAt);
    // Must stand before the conversion, which reads the zone, and lives for one pass only: its
    // destructor puts the former TZ back before the next row sets its own.
    const ScopedTimeZone zone(row.zone);
    EXPECT_EQ(utf8(matchTimeText(apiTimeSeconds(row.createdAt))), row.shown);
  }
  // A time that could not be read arrives here as an empty optional and becomes a dash, not the
  // date of second zero.
  EXPECT_EQ(utf8(matchTimeText(std::nullopt)), "-");
}

TEST(MatchRows, ApiTimes) {
  // The optional equals 0 only if it holds a value, so this also tells the earliest accepted time
  // from a refusal; one second earlier, in the list below, is refused.
  EXPECT_EQ(apiTimeSeconds("1970-01-01T00:00:00Z"), 0);
  // Worked out: 2026-01-02 begins at 1767312000, and 21:14:03 adds 75600 + 840 + 3 seconds.
  EXPECT_EQ(apiTimeSeconds("2026-01-02T21:14:03Z"), 1767388443);
  EXPECT_EQ(apiTimeSeconds("2000-03-01T00:00:00Z"), 951868800);  // after a leap day of a 400th year
  // Nearly every text here is one step from a valid one: a part missing, a digit short, a day its
  // month lacks (29 February in 2025), an hour, minute, second or offset past its range, a point
  // with no digits after it, a trailing blank, a leading sign. The parser has to match the whole
  // text, not just a valid beginning.
  for (const char* refused :
       {"", "2026-01-02", "2026-01-02T21:14:03", "2026-01-02 21:14:03Z", "2026-1-02T21:14:03Z",
        "2026-13-02T21:14:03Z", "2026-04-31T21:14:03Z", "2025-02-29T00:00:00Z",
        "2026-01-02T24:00:00Z", "2026-01-02T21:60:00Z", "2026-01-02T21:14:61Z",
        "1969-12-31T23:59:59Z", "2026-01-02T21:14:03.Z", "2026-01-02T21:14:03Z ",
        "2026-01-02T21:14:03+0800", "2026-01-02T21:14:03+24:00", "+2026-01-02T21:14:03Z"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(apiTimeSeconds(refused), std::nullopt);
  }
}

// Known names are matched exactly, case included, so "baltic_main" passes through as an unknown
// word. The ending is cut only where something remains: "_Main" alone stays whole, since cutting
// it would leave an empty label. A blank or a tab makes the name unfit to show, which gives a
// dash.
TEST(MatchRows, MapNames) {
  const struct {
    const char* api;
    const char* shown;  // UTF-8
  } rows[] = {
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
      // Unknown maps: the API's name without a trailing "_Main".
      {"Fantasy_Main", "Fantasy"},
      {"Main_Street", "Main_Street"},
      {"_Main", "_Main"},
      {"baltic_main", "baltic_main"},
      // What no label should show.
      {"", "-"},
      {"Baltic Main", "-"},
      {"a\tb", "-"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.api);
    EXPECT_EQ(utf8(mapText(row.api)), row.shown);
  }
}

// The match type goes before the mode with a blank between them. "official" and an empty type add
// nothing, "competitive" has a Chinese word, and another plain word is shown as it is. The mode
// decides whether there is a text at all: with an empty or unfit mode the result is a dash, even
// for a competitive match.
TEST(MatchRows, ModesAndMatchTypes) {
  const struct {
    const char* gameMode;
    const char* matchType;
    const char* shown;  // UTF-8
  } rows[] = {
      {"solo", "official", "单排"},
      {"solo-fpp", "official", "单排第一人称"},
      {"duo", "official", "双排"},
      {"duo-fpp", "", "双排第一人称"},
      {"squad", "official", "四排"},
      {"squad-fpp", "official", "四排第一人称"},
      {"squad-fpp", "competitive", "排位 四排第一人称"},
      {"squad", "competitive", "排位 四排"},
      {"duo", "custom", "custom 双排"},
      // Modes of other kinds keep the API's word.
      {"tdm", "event", "event tdm"},
      {"normal-squad-fpp", "airoyale", "airoyale normal-squad-fpp"},
      {"fpp", "official", "fpp"},
      {"squad-fpp", "a b", "四排第一人称"},  // a type that is no plain word is left off
      {"", "competitive", "-"},
      {"squad\nfpp", "official", "-"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.gameMode) + " / " + row.matchType);
    EXPECT_EQ(utf8(modeText(row.gameMode, row.matchType)), row.shown);
  }
}

TEST(MatchRows, PlacesKillsDamageAndTimeSurvived) {
  // Filled by position: time, map, mode, match type, place, teams, kills, damage, seconds
  // survived. Reordering the fields of MatchSummary could silently swap values of the same type
  // here.
  MatchSummary match{std::nullopt, "Desert_Main", "duo", "official", 3, 48, 4, 312.5, 1421.9};
  // 312.5 rounds up to 313, while 1421.9 seconds are cut to 1421, which is 23 minutes and 41
  // seconds. Third place adds no "win" cell.
  EXPECT_EQ(cells(matchRow(match)), (Cells{"-", "米拉玛", "双排", "#3/48", "4", "313", "23:41"}));

  const struct {
    std::optional<double> place;
    int teams;
    const char* shown;
  } places[] = {
      {1, 25, "#1/25"}, {100, 100, "#100/100"},  {999, 1000, "#999/1000"},
      {0, 25, "-"},     {1000, 1000, "-"},       {2.5, 25, "-"},
      {-1, 25, "-"},    {std::nullopt, 25, "-"}, {3, 0, "-"},
  };
  // A place is shown when it is a whole number from 1 to 999 and there is at least one team; 1000
  // is refused even among 1000 teams, which keeps the text short.
  for (const auto& row : places) {
    SCOPED_TRACE(row.shown);
    EXPECT_EQ(utf8(placeText(row.place, row.teams)), row.shown);
  }

  const struct {
    std::optional<double> seconds;
    const char* shown;
  } survived[] = {
      {0, "0:00"},        {7.99, "0:07"}, {59.5, "0:59"}, {60, "1:00"},        {3665, "61:05"},
      {86400, "1440:00"}, {86400.5, "-"}, {-0.5, "-"},    {std::nullopt, "-"},
  };
  // Seconds are cut, never rounded up, so 59.5 stays "0:59". Minutes run on past the hour: 3665
  // seconds are 61 minutes and 5 seconds. The limit of one day applies before the cut, so 86400 is
  // shown and 86400.5 is not.
  for (const auto& row : survived) {
    SCOPED_TRACE(row.shown);
    EXPECT_EQ(utf8(survivedText(row.seconds)), row.shown);
  }

  // Damage to the nearest whole number, halves away from zero; kills as figures are.
  const struct {
    std::optional<double> kills;
    std::optional<double> damage;
    const char* shownKills;
    const char* shownDamage;
  } numbers[] = {
      {0, 0.49, "0", "0"},
      {12, 99.5, "12", "100"},
      {2.5, 1e12, "2.5", "1000000000000"},
      {1e14, 1e14, "-", "-"},
      {std::nullopt, std::nullopt, "-", "-"},
  };
  for (const auto& row : numbers) {
    SCOPED_TRACE(row.shownDamage);
    // Only these two fields change from row to row; the rest of the summary stays as set at the
    // top of the test. An absent figure and one too large to show both end as a dash.
    match.kills = row.kills;
    match.damage = row.damage;
    const MatchRow shown = matchRow(match);
    EXPECT_EQ(utf8(shown.kills), row.shownKills);
    EXPECT_EQ(utf8(shown.damage), row.shownDamage);
  }
}

// The win flag comes from the place alone, compared exactly: 1.5 must not be cut to 1, and a
// missing place is no win.
TEST(MatchRows, OnlyAFirstPlaceIsAWin) {
  MatchSummary match;
  match.teams = 25;
  for (const auto& [place, win] : std::vector<std::pair<std::optional<double>, bool>>{
           {1, true}, {2, false}, {std::nullopt, false}, {1.5, false}}) {
    match.place = place;
    EXPECT_EQ(matchRow(match).win, win);
  }
}

// A match answer in the API's shape: the player's participant among others, rosters,
// the telemetry asset.
struct AnswerParts {
  // Members of a JSON object without its braces, so that a test can replace the whole set, wrong
  // types included.
  std::string attributes = R"("createdAt":"2026-01-02T16:30:00Z","mapName":"Baltic_Main",)"
                           R"("gameMode":"squad-fpp","matchType":"official","duration":1794)";
  // matchAnswer writes the name, the account id and a comma in front of this text, so it needs at
  // least one member; an empty text would leave a dangling comma and invalid JSON.
  std::string playerStats = R"("kills":3,"damageDealt":254.31,"timeSurvived":1512.4,"winPlace":1)";
  int otherParticipants = 3;
  // The reader counts the roster entries to get the number of teams, so this number is what the
  // summary's teams should be.
  int rosters = 2;
};

std::string matchAnswer(const AnswerParts& parts) {
  std::string included;
  const auto add = [&](const std::string& entry) {
    included += (included.empty() ? "" : ",") + entry;
  };
  for (int i = 0; i < parts.otherParticipants; ++i) {
    // The others have 9 kills and second place, unlike the player, so a summary taken from the
    // wrong participant fails the comparison. They also come first in the list, so taking the
    // first participant would not do.
    add(R"({"type":"participant","id":"p)" + std::to_string(i) +
        R"(","attributes":{"stats":{"name":"other","playerId":"account.other)" + std::to_string(i) +
        R"(","kills":9,"winPlace":2}}})");
  }
  add(R"({"type":"asset","id":"a1","attributes":{"URL":"https://example.invalid/t.json"}})");
  add(R"({"type":"participant","id":"me","attributes":{"stats":{"name":"LarkHunter",)"
      R"("playerId":"account.me",)" +
      parts.playerStats + "}}}");
  for (int i = 0; i < parts.rosters; ++i) {
    add(R"({"type":"roster","id":"r)" + std::to_string(i) + R"(","attributes":{"won":"false"}})");
  }
  return R"({"data":{"type":"match","id":"m1","attributes":{)" + parts.attributes +
         R"(}},"included":[)" + included + "]}";
}

TEST(MatchSummaries, ThePlayersOwnParticipant) {
  const std::optional<MatchSummary> summary =
      readMatchSummary(matchAnswer(AnswerParts{}), "account.me");
  // Stops the test here if there is no summary, since the next line dereferences the optional.
  ASSERT_TRUE(summary);
  EXPECT_EQ(*summary, (MatchSummary{1767371400, "Baltic_Main", "squad-fpp", "official", 1, 2, 3,
                                    254.31, 1512.4}));
  // Without a participant of that account there is no summary at all, and the same holds for an
  // empty account id or a body that is not JSON.
  EXPECT_EQ(readMatchSummary(matchAnswer(AnswerParts{}), "account.nobody"), std::nullopt);
  EXPECT_EQ(readMatchSummary(matchAnswer(AnswerParts{}), ""), std::nullopt);
  EXPECT_EQ(readMatchSummary("not json", "account.me"), std::nullopt);
  EXPECT_EQ(readMatchSummary("", "account.me"), std::nullopt);
}

// A bad value costs its own field, not the summary. The kills are a string, the damage is beyond
// any figure shown, the place is missing and the map holds a blank, yet the player is found and
// the readable mode, "7", survives.
TEST(MatchSummaries, WhatTheAnswerDoesNotHoldStaysEmpty) {
  AnswerParts parts;
  parts.attributes = R"("createdAt":"yesterday","mapName":"Baltic Main","gameMode":7,)"
                     R"("matchType":null)";
  parts.playerStats = R"("kills":"3","damageDealt":1e308,"timeSurvived":null)";
  parts.rosters = 0;
  const std::optional<MatchSummary> summary = readMatchSummary(matchAnswer(parts), "account.me");
  ASSERT_TRUE(summary);
  // A number where a word belongs is written out like any number the answer holds.
  EXPECT_EQ(*summary, (MatchSummary{std::nullopt, "", "7", "", std::nullopt, 0, std::nullopt,
                                    std::nullopt, std::nullopt}));
  EXPECT_EQ(cells(matchRow(*summary)), (Cells{"-", "-", "7", "-", "-", "-", "-"}));
}

TEST(MatchSummaries, LongListsAndCancellation) {
  AnswerParts parts;
  // The remaining five places go to one asset, the player and three rosters, which fills the list
  // exactly to its limit. The fourth roster below is one entry too many, and then the whole answer
  // is refused rather than read in part.
  parts.otherParticipants = kMaxIncludedEntries - 5;  // with the asset, the player and 3 rosters
  parts.rosters = 3;
  const std::optional<MatchSummary> longest = readMatchSummary(matchAnswer(parts), "account.me");
  ASSERT_TRUE(longest);
  EXPECT_EQ(longest->teams, 3);
  parts.rosters = 4;
  EXPECT_EQ(readMatchSummary(matchAnswer(parts), "account.me"), std::nullopt);

  CancelToken cancelled;
  cancelled.cancel();
  // The same answer gives a summary in an earlier test, so only the cancelled token can explain
  // the empty result.
  EXPECT_EQ(readMatchSummary(matchAnswer(AnswerParts{}), "account.me", &cancelled), std::nullopt);
}

// Wraps the references, given as comma-separated JSON objects, in a search answer with a single
// player; an empty text gives an empty list of matches.
std::string playerSearch(const std::string& references) {
  return R"({"data":[{"type":"player","id":"account.me","relationships":{"matches":{"data":[)" +
         references + "]}}}]}";
}

TEST(MatchLists, IdsOfTheRecentMatchesNewestFirst) {
  std::string references;
  for (int i = 0; i < 12; ++i) {
    // The inner brackets are needed: they make a std::string first, since two plain character
    // pointers cannot be added.
    references += (i > 0 ? "," : "") + (R"({"type":"match","id":"m)" + std::to_string(i) + "\"}");
  }
  // The ids keep the answer's order, and without a limit given the first eight of the twelve are
  // returned.
  EXPECT_EQ(recentMatchIds(playerSearch(references)),
            (std::vector<std::string>{"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7"}));
  EXPECT_EQ(recentMatchIds(playerSearch(references), 2), (std::vector<std::string>{"m0", "m1"}));
  EXPECT_TRUE(recentMatchIds(playerSearch(references), 0).empty());

  // Ids that must not reach a path, other kinds of reference, repeats.
  const std::string hostile =
      R"({"type":"match","id":".."},{"type":"match","id":"."},{"type":"match","id":"a/b"},)"
      R"({"type":"match","id":"../../players"},{"type":"asset","id":"x"},{"id":"y"},)"
      R"({"type":"match","id":"ok-1"},{"type":"match","id":"ok-1"},{"type":"match","id":7})";
  // The repeated id is listed once, and the unquoted 7 is read as the text "7", a plain id like
  // any other. The references of type "asset" or with no type are passed over.
  EXPECT_EQ(recentMatchIds(playerSearch(hostile)), (std::vector<std::string>{"ok-1", "7"}));

  EXPECT_TRUE(recentMatchIds(playerSearch("")).empty());
  EXPECT_TRUE(recentMatchIds(R"({"data":[]})").empty());
  EXPECT_TRUE(recentMatchIds("not json").empty());
  CancelToken cancelled;
  cancelled.cancel();
  EXPECT_TRUE(recentMatchIds(playerSearch(references), kListedMatches, &cancelled).empty());

  EXPECT_EQ(matchPath("steam", "5a1e7c1c-63a4-4b4e-9a4e-2f3d4c5b6a71"),
            "/shards/steam/matches/5a1e7c1c-63a4-4b4e-9a4e-2f3d4c5b6a71");
}

TEST(CurrentRank, TheBestCurrentTierWithItsPoints) {
  // The argument is the inside of the modes object, so an empty text stands for a player with no
  // ranked mode.
  const auto ranked = [](const std::string& modes) {
    return R"({"data":{"attributes":{"rankedGameModeStats":{)" + modes + "}}}}";
  };
  // The subtier and the points go in as raw JSON, so a caller passes quotes for a string, or a
  // bare number or null. The best tier is the same Master with 4800 points in each mode built
  // here, so reading it in place of the current one would show in the result.
  const auto mode = [](const char* name, const char* tier, const char* subTier,
                       const char* points) {
    return std::string("\"") + name + R"(":{"currentTier":{"tier":")" + tier + R"(","subTier":)" +
           subTier + R"(},"currentRankPoint":)" + points +
           R"(,"bestTier":{"tier":"Master","subTier":"1"},"bestRankPoint":4800})";
  };
  const struct {
    std::string body;
    // In both rows with two modes the better rank comes second, so the first mode cannot simply be
    // taken; within Diamond, 1 ranks above 3. An empty subtier drops its number, and points that
    // are null or too large drop the brackets while the tier stays.
    const char* shown;  // UTF-8
  } rows[] = {
      {ranked(mode("squad-fpp", "Platinum", "\"3\"", "2634")), "铂金 3 (2634)"},
      {ranked(mode("squad", "Gold", "\"1\"", "2390") + "," +
              mode("squad-fpp", "Platinum", "\"5\"", "2512")),
       "铂金 5 (2512)"},
      {ranked(mode("squad", "Diamond", "\"3\"", "3300") + "," +
              mode("squad-fpp", "Diamond", "\"1\"", "3450")),
       "钻石 1 (3450)"},
      {ranked(mode("duo", "Silver", "2", "1800.5")), "白银 2 (1800.5)"},
      {ranked(mode("solo", "Master", "\"\"", "4100")), "大师 (4100)"},
      {ranked(mode("squad", "Bronze", "\"4\"", "null")), "青铜 4"},
      {ranked(mode("squad", "Bronze", "\"4\"", "1e308")), "青铜 4"},
      // Tiers the window has no name for, and nothing current.
      {ranked(mode("squad", "Crystal", "\"1\"", "5000")), "-"},
      {ranked(mode("squad", "Unranked", "\"\"", "0")), "-"},
      {ranked(R"("squad":{"bestTier":{"tier":"Gold","subTier":"1"}})"), "-"},
      {ranked(""), "-"},
      {"", "-"},
      {"not json", "-"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.shown);
    EXPECT_EQ(utf8(currentRankText(row.body)), row.shown);
  }
}

}  // namespace
}  // namespace larkbox
