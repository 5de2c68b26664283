// The official API's rules without a window: request paths and the name's encoding,
// ids from answers, the rate-limit header, the placeholder host, the two-minute
// cache, and the figures read from JSON:API answers (the stand-in's fixtures and
// hand-made edge cases).
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "stats/answer_cache.h"
#include "stats/pubg_api.h"
#include "stats/pubg_figures.h"
#include "stats/pubg_lookups.h"
#include "text/gbk.h"
#include "tools/stand_in_answers/api_fixtures.h"

namespace larkbox {
namespace {

// The account name is the one part that gets escaped: the brackets of the filter stay as they are.
// The escapes stand for UTF-8 bytes, not characters, so each of the three Chinese characters below
// becomes three of them.
TEST(PubgApiRules, RequestPaths) {
  EXPECT_EQ(playerSearchPath("steam", "LarkHunter"),
            "/shards/steam/players?filter[playerNames]=LarkHunter");
  // GBK in the box, UTF-8 on the wire, every byte but the unreserved ones escaped.
  EXPECT_EQ(playerSearchPath("steam", utf8ToGbk("雪夜狼")),
            "/shards/steam/players?filter[playerNames]=%E9%9B%AA%E5%A4%9C%E7%8B%BC");
  // These characters would end or split the query if they went out raw. The typed % becomes %25 as
  // well, so a name such as "%2F" can't pass for an escape already made, and a space becomes %20
  // rather than a plus sign.
  EXPECT_EQ(playerSearchPath("kakao", "a b&c=d,e/f?g#h%"),
            "/shards/kakao/players?filter[playerNames]=a%20b%26c%3Dd%2Ce%2Ff%3Fg%23h%25");
  EXPECT_EQ(playerSearchPath("steam", "quiet_fox-1.~"),
            "/shards/steam/players?filter[playerNames]=quiet_fox-1.~");
  // The ids hold nothing but letters, digits, dots and hyphens here, so they stand unchanged in
  // the path.
  EXPECT_EQ(lifetimePath("steam", "account.abc"),
            "/shards/steam/players/account.abc/seasons/lifetime");
  EXPECT_EQ(seasonsPath("psn"), "/shards/psn/seasons");
  EXPECT_EQ(rankedPath("steam", "account.abc", "division.bro.official.pc-2018-36"),
            "/shards/steam/players/account.abc/seasons/division.bro.official.pc-2018-36/ranked");
}

// An id taken from one answer becomes a path segment of the next request, which carries the key.
// So the rule is narrower than the escaping of names: slashes, question marks, percent signs,
// blanks and even the unreserved ~ are refused, and the length ends at 128.
TEST(PubgApiRules, IdsFromAnswersMustBePlain) {
  const struct {
    std::string id;
    bool plain;
  } rows[] = {
      {"account.3b7f8d46d541e7a78a3320f5d0c77cdd", true},
      {"division.bro.official.pc-2018-36", true},
      {"", false},
      {"../../admin", false},
      {"a/b", false},
      {"a?b", false},
      {"a b", false},
      {"a%2Fb", false},
      {"a~b", false},
      // Dot segments would make "/players/<id>/seasons/lifetime" climb; other dots are plain.
      {".", false},
      {"..", false},
      {"...", true},
      {".a", true},
      {std::string(128, 'a'), true},
      {std::string(129, 'a'), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(isPlainApiId(row.id), row.plain);
  }
}

// The match is exact: 201 is no answer although it is a success, and 403 isn't taken for a refused
// key, which would bring up the key dialog. What has no outcome of its own falls to Unreachable.
TEST(PubgApiRules, StatusesAndTheRateLimitHeader) {
  EXPECT_EQ(outcomeOfStatus(200), ApiOutcome::Answered);
  EXPECT_EQ(outcomeOfStatus(401), ApiOutcome::KeyRefused);
  EXPECT_EQ(outcomeOfStatus(404), ApiOutcome::NotFound);
  EXPECT_EQ(outcomeOfStatus(429), ApiOutcome::RateLimited);
  for (const int other : {0, 201, 301, 400, 403, 415, 500, 503}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(outcomeOfStatus(other), ApiOutcome::Unreachable);
  }

  // The second header is in lower case, with two blanks before its value and one after it.
  const std::string block =
      "HTTP/1.1 429 Too Many Requests\r\nX-RateLimit-Limit: 10\r\nx-ratelimit-reset:  1765891200 "
      "\r\n\r\n";
  // Found although the case differs, and read although blanks surround the digits.
  EXPECT_EQ(headerInteger(block, "X-RateLimit-Reset"), 1765891200);
  EXPECT_EQ(headerInteger(block, "X-RateLimit-Limit"), 10);
  // A missing header gives no value, which the caller can tell from a header that says 0.
  EXPECT_EQ(headerInteger(block, "X-RateLimit-Remaining"), std::nullopt);
  EXPECT_EQ(headerInteger("X-RateLimit-Reset: soon\r\n", "X-RateLimit-Reset"), std::nullopt);
  // The whole value has to be a number; the leading 12 is not taken on its own.
  EXPECT_EQ(headerInteger("X-RateLimit-Reset: 12abc\r\n", "X-RateLimit-Reset"), std::nullopt);
  // Twenty digits exceed the largest signed 64-bit value, 9223372036854775807. The result is no
  // value, not a wrapped or clamped one.
  EXPECT_EQ(headerInteger("X-RateLimit-Reset: 99999999999999999999\r\n", "X-RateLimit-Reset"),
            std::nullopt);
  EXPECT_EQ(headerInteger("", "X-RateLimit-Reset"), std::nullopt);
}

// What decides is the last label of the host, compared whole and without regard to case, after a
// port and a closing dot are set aside. So "notinvalid" and "invalid.example.org" are real hosts,
// while an empty host counts as a placeholder.
TEST(PubgApiRules, PlaceholderHosts) {
  const struct {
    const char* host;
    bool placeholder;
  } rows[] = {
      {"stats-service.invalid", true},
      {"STATS.INVALID:8080", true},
      {"invalid", true},
      {"a.invalid.", true},
      {"", true},
      {"127.0.0.1:18080", false},
      {"stats.example.org", false},
      {"invalid.example.org", false},
      {"notinvalid", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.host);
    EXPECT_EQ(isPlaceholderHost(row.host), row.placeholder);
  }
}

TEST(AnswerCacheTest, KeepsAnswersForTwoMinutes) {
  using namespace std::chrono_literals;
  // The cache is handed its time with every call, so the test moves through minutes without
  // waiting.
  const AnswerCache::Clock::time_point start{std::chrono::seconds(1'800'000'000)};
  AnswerCache cache;
  cache.store("a", "first", start);
  EXPECT_EQ(cache.find("a", start)->value, "first");
  // The entry carries the time it was stored, not the time it was asked for; the window shows that
  // time beside the figures.
  EXPECT_EQ(cache.find("a", start + 119s)->stored, start);
  // The limit is exclusive: an entry aged 119 seconds is found, one aged 120 is not.
  EXPECT_FALSE(cache.find("a", start + 120s));
  EXPECT_FALSE(cache.find("a", start - 1s));  // a clock set back does not keep it young
  EXPECT_FALSE(cache.find("b", start));

  // Storing drops what is stale by then.
  cache.store("b", "second", start + 100s);
  // "a" is 100 seconds old at this point and stays beside "b".
  EXPECT_EQ(cache.size(), 2u);
  cache.store("c", "third", start + 150s);
  // Now "a" is 150 seconds old and goes, "b" is 50 and stays, "c" is new: two entries. Without the
  // dropping there would be three.
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_FALSE(cache.find("a", start + 150s));
  EXPECT_EQ(cache.find("b", start + 150s)->value, "second");
}

// The figures are GBK text, so an expected tier written in UTF-8 has to be converted before the
// bytes can be compared.
std::string gbkOf(const char* utf8) { return utf8ToGbk(utf8).str(); }

TEST(PubgFigures, FromTheStandInsAnswers) {
  using tools::apiPlayers;
  // The overview runs rounds, wins, top tens, kills, best tier, best points. The squad figures put
  // top tens before wins, then most kills and the ratio. A zero in a record shows as "0"; the dash
  // is kept for what the record lacks.
  const struct {
    std::string_view name;
    std::array<std::string, 6> overview;
    std::array<std::string, 5> squad;
  } rows[] = {
      {"LarkHunter",
       {"192", "13", "60", "325", gbkOf("铂金 5"), "2781"},
       {"85", "31", "8", "11", "3.12"}},
      {"quiet_fox", {"31", "0", "6", "14", "-", "-"}, {"12", "2", "0", "2", "0.58"}},
      {"雪夜狼",
       {"1208", "143", "522", "4876", gbkOf("钻石 1"), "3498"},
       {"500", "208", "55", "21", "6.39"}},
  };
  const std::string platform(tools::kPlayersPlatform);
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name));
    const tools::ApiPlayer* player = tools::findApiPlayerByName(row.name);
    // The row's pointer is dereferenced from here on, so a missing fixture has to end the test.
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(firstPlayerId(tools::playerListBody({player}, platform)), player->accountId);
    const std::string lifetime = tools::lifetimeBody(*player, platform);
    const std::string ranked = tools::rankedBody(*player, platform, tools::kCurrentSeasonId);
    // The best tier and points come from the ranked answer, the rest from the lifetime one.
    const std::array<Text, 6> overview = overviewFigures(lifetime, ranked);
    const std::array<Text, 5> squad = squadFigures(lifetime);
    for (std::size_t i = 0; i < overview.size(); ++i)
      EXPECT_EQ(overview[i].str(), row.overview[i]) << i;
    for (std::size_t i = 0; i < squad.size(); ++i) EXPECT_EQ(squad[i].str(), row.squad[i]) << i;
  }
  EXPECT_EQ(currentSeasonId(tools::seasonListBody("steam")), tools::kCurrentSeasonId);
  // An empty list is a valid answer without a player, and yields an empty id.
  EXPECT_EQ(firstPlayerId(tools::playerListBody({}, "steam")), "");
}

// Answers the fixtures do not cover: missing modes and members, other kinds of values,
// tiers the window has no name for, hostile ids.
TEST(PubgFigures, WhatTheAnswerDoesNotHoldShowsADash) {
  // A well-formed answer whose table of modes is empty: nothing was played, so dashes and not
  // zeros.
  const std::string noModes = R"({"data":{"attributes":{"gameModeStats":{}}}})";
  EXPECT_EQ(overviewFigures(noModes, ""), (std::array<Text, 6>{"-", "-", "-", "-", "-", "-"}));
  EXPECT_EQ(squadFigures(noModes), (std::array<Text, 5>{"-", "-", "-", "-", "-"}));
  EXPECT_EQ(overviewFigures("not json", "not json")[0], Text("-"));
  EXPECT_EQ(squadFigures("")[4], Text("-"));

  // One mode with numbers, one with a string where a number belongs, one with null.
  const std::string partial =
      R"({"data":{"attributes":{"gameModeStats":{)"
      R"("solo":{"roundsPlayed":3,"wins":1,"top10s":2,"kills":2.5},)"
      R"("duo":{"roundsPlayed":"7","wins":null},)"
      R"("squad-fpp":{"roundsPlayed":4,"kills":6,"assists":1,"losses":0,"roundMostKills":3}}}}})";
  // Rounds are 3 + 4 = 7: the string "7" of duo is passed over, not converted. Wins are the 1 of
  // solo, since null adds nothing, and kills 2.5 + 6 = 8.5 keep their fraction.
  EXPECT_EQ(overviewFigures(partial, ""), (std::array<Text, 6>{"7", "1", "2", "8.5", "-", "-"}));
  // No top10s or wins in the squad modes; losses add up to 0, so no ratio.
  EXPECT_EQ(squadFigures(partial), (std::array<Text, 5>{"4", "-", "-", "3", "-"}));
}

TEST(PubgFigures, BestRankedTier) {
  const auto ranked = [](const std::string& modes) {
    return R"({"data":{"attributes":{"rankedGameModeStats":{)" + modes + "}}}}";
  };
  // The sub-tier is pasted in as raw JSON, so a row brings its own quotes for a string and leaves
  // them out for a number.
  const auto mode = [](const char* name, const char* tier, const char* subTier, int points) {
    return std::string("\"") + name + R"(":{"bestTier":{"tier":")" + tier + R"(","subTier":)" +
           subTier + R"(},"bestRankPoint":)" + std::to_string(points) + "}";
  };
  // The tier outweighs the sub-tier, so Platinum 5 beats Gold 1; within a tier the lower number is
  // better, so Diamond 1 beats Diamond 3. A sub-tier that is no number is left off. The points are
  // the highest of the modes, found apart from the tier.
  const struct {
    std::string body;
    std::string tier;
    std::string points;
  } rows[] = {
      {ranked(mode("squad", "Gold", "\"1\"", 2400) + "," +
              mode("squad-fpp", "Platinum", "\"5\"", 2700)),
       gbkOf("铂金 5"), "2700"},
      {ranked(mode("squad", "Diamond", "\"3\"", 3300) + "," +
              mode("squad-fpp", "Diamond", "\"1\"", 3500)),
       gbkOf("钻石 1"), "3500"},
      {ranked(mode("solo", "Bronze", "\"2\"", 1300)), gbkOf("青铜 2"), "1300"},
      {ranked(mode("duo", "Silver", "3", 1800)), gbkOf("白银 3"), "1800"},  // a number as sub-tier
      {ranked(mode("squad", "Master", "\"\"", 4100)), gbkOf("大师"), "4100"},
      {ranked(mode("squad", "Gold", "\"x\"", 2300)), gbkOf("黄金"), "2300"},
      // A tier the window has no name for is not counted; its points still are.
      {ranked(mode("squad", "Crystal", "\"2\"", 3100) + "," +
              mode("squad-fpp", "Gold", "\"4\"", 2250)),
       gbkOf("黄金 4"), "3100"},
      {ranked(mode("squad", "Unranked", "\"\"", 0)), "-", "0"},
      {ranked(""), "-", "-"},
      {"", "-", "-"},
  };
  // With no modes here, the tier and points can come from the ranked body alone.
  const std::string lifetime = R"({"data":{"attributes":{"gameModeStats":{}}}})";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.body);
    const std::array<Text, 6> figures = overviewFigures(lifetime, row.body);
    EXPECT_EQ(figures[4].str(), row.tier);
    EXPECT_EQ(figures[5].str(), row.points);
  }
}

TEST(PubgFigures, PlayerAndSeasonIds) {
  // The first entry decides, however many follow.
  EXPECT_EQ(firstPlayerId(R"({"data":[{"type":"player","id":"account.1"},{"id":"account.2"}]})"),
            "account.1");
  EXPECT_EQ(firstPlayerId(R"({"data":[{"type":"player","id":"../../x"}]})"), "");
  // A single object under "data" is not a list, so its id is not taken, plain as it is.
  EXPECT_EQ(firstPlayerId(R"({"data":{"id":"account.1"}})"), "");
  EXPECT_EQ(firstPlayerId(R"({"errors":[{"title":"Not Found"}]})"), "");
  EXPECT_EQ(firstPlayerId("<html>502</html>"), "");

  // The flag picks the season, not its place in the list.
  EXPECT_EQ(currentSeasonId(R"({"data":[{"id":"s1","attributes":{"isCurrentSeason":false}},)"
                            R"({"id":"s2","attributes":{"isCurrentSeason":true}}]})"),
            "s2");
  // Only the boolean true counts.
  EXPECT_EQ(currentSeasonId(R"({"data":[{"id":"s1","attributes":{"isCurrentSeason":"true"}}]})"),
            "");
  // The flag is right but the id has a blank, and a season id must pass the same rule as an
  // account id.
  EXPECT_EQ(currentSeasonId(R"({"data":[{"id":"s 1","attributes":{"isCurrentSeason":true}}]})"),
            "");
  EXPECT_EQ(currentSeasonId(R"({"data":[]})"), "");
}

TEST(PubgFigures, TwoDecimals) {
  // The quotient behind LarkHunter's squad ratio: 240 / 77 = 3.1168..., rounded up.
  EXPECT_EQ(twoDecimals(240.0 / 77.0), Text("3.12"));
  EXPECT_EQ(twoDecimals(7.0 / 12.0), Text("0.58"));
  EXPECT_EQ(twoDecimals(2.005), Text("2.00"));  // the double just below 2.005
  EXPECT_EQ(twoDecimals(4), Text("4.00"));
  EXPECT_EQ(twoDecimals(0.125), Text("0.12"));  // ties to even, as printf does
}

}  // namespace
}  // namespace larkbox
