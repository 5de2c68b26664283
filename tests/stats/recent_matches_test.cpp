// The overview's recent matches and current rank on the official API, as every front
// end runs them, against the API standing in the test's process: the rows, the order
// in which the requests go out and how many wait on each other, the match cache, a
// newer look-up replacing an older list, and the key's per-minute budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "stats/match_band.h"
#include "stats/match_cache.h"
#include "stats/match_list.h"
#include "stats/recent_matches.h"
#include "tests/stats/api_lookup_fixture.h"

namespace larkbox {
namespace {

using testing::kNow;
using testing::StandInProgram;
using testing::Strings;
using RecentMatchesTest = testing::ApiLookUpFixture;

constexpr char kLarkHunterAccount[] = "account.3b7f8d46d541e7a78a3320f5d0c77cdd";

bool isMatch(const std::string& target) { return tools::isMatchPath(target); }

// The cells of a row, UTF-8; the time (the first) aside, which follows the machine's
// time zone and has tests of its own.
Strings cellsAfterTheTime(const StandInProgram& program, ControlId row) {
  std::string caption = program.window.captionUtf8(row);
  Strings cells;
  for (std::size_t start = 0;;) {
    const std::size_t end = caption.find('\t', start);
    cells.push_back(caption.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  cells.erase(cells.begin());
  return cells;
}

// The ids the match requests asked for, in the order they came.
Strings matchIdsAsked(const testing::Requests& requests) {
  Strings ids;
  for (const tools::ApiRequest& request : requests) {
    if (isMatch(request.path)) ids.push_back(request.path.substr(request.path.rfind('/') + 1));
  }
  return ids;
}

// Both rounds go out side by side, and the figures show before the list: the overview
// waits on two answers in a row, then the matches come four at a time.
TEST_F(RecentMatchesTest, TheFiguresComeAfterTwoAnswersInARowAndTheListAfter) {
  ASSERT_TRUE(storePubgApiKey(settingsFolder(), testing::kKey));
  StandInProgram program(constants());
  useTestClock(program);
  api_.gate.close();
  program.window.setContent(ControlId::NameBox, "LarkHunter");
  program.window.click(ControlId::Avatar);

  Strings first = api_.gate.waitForWaiting(2);
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (Strings{"/shards/steam/players?filter[playerNames]=LarkHunter",
                            "/shards/steam/seasons"}));
  api_.gate.letWaitingThrough();
  Strings second = api_.gate.waitForWaiting(2);
  std::sort(second.begin(), second.end());
  EXPECT_EQ(second, (Strings{"/shards/steam/players/" + std::string(kLarkHunterAccount) +
                                 "/seasons/division.bro.official.pc-2018-36/ranked",
                             "/shards/steam/players/" + std::string(kLarkHunterAccount) +
                                 "/seasons/lifetime"}));
  api_.gate.letWaitingThrough();

  // The figures, before any match is asked for; then four matches at once.
  ASSERT_TRUE(program.window.runUntil(
      [&] { return program.window.captionUtf8(ControlId::Rounds) == "192"; }));
  EXPECT_EQ(program.window.captionUtf8(ControlId::CurrentRank), "铂金 5 (2634)");
  EXPECT_EQ(program.window.captionUtf8(ControlId::MatchRow1), "");
  const Strings matches = api_.gate.waitForWaiting(kMatchRequestsAtOnce);
  EXPECT_EQ(matches.size(), kMatchRequestsAtOnce);
  for (const std::string& target : matches) EXPECT_TRUE(isMatch(target)) << target;
  // No fifth while four are out.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(api_.gate.waiting(), kMatchRequestsAtOnce);
  api_.gate.letWaitingThrough();
  EXPECT_EQ(api_.gate.waitForWaiting(kMatchRequestsAtOnce).size(), kMatchRequestsAtOnce);
  api_.gate.open();
  ASSERT_TRUE(program.settle());

  EXPECT_EQ(program.window.captionUtf8(ControlId::MatchHeader),
            "时间\t地图\t模式\t名次\t击杀\t伤害\t存活");
  EXPECT_EQ(cellsAfterTheTime(program, ControlId::MatchRow1),
            (Strings{"艾伦格", "四排第一人称", "#1/25", "6", "643", "31:13"}));
  EXPECT_TRUE(program.window.emphasised(ControlId::MatchRow1));
  EXPECT_EQ(cellsAfterTheTime(program, ControlId::MatchRow2),
            (Strings{"米拉玛", "排位 四排第一人称", "#4/16", "3", "388", "25:02"}));
  EXPECT_FALSE(program.window.emphasised(ControlId::MatchRow2));
  EXPECT_EQ(cellsAfterTheTime(program, ControlId::MatchRow8),
            (Strings{"帕拉莫", "排位 四排第一人称", "#6/16", "2", "276", "21:28"}));
  // The newest eight of twelve, each asked once; the key goes only with the requests
  // that need it.
  EXPECT_EQ(matchIdsAsked(api_.requests()).size(), kListedMatches);
  for (const tools::ApiRequest& request : api_.requests()) {
    EXPECT_EQ(request.header("Authorization").empty(), isMatch(request.target)) << request.target;
  }
  EXPECT_TRUE(program.window.seen.empty());
}

TEST_F(RecentMatchesTest, WhatTheListShowsForEachPlayer) {
  const struct {
    const char* name;
    std::size_t rows;  // shown
    std::string firstRow;
  } rows[] = {
      // Three listed, one of which answers 404: its row is left out.
      {"quiet_fox", 2, ""},
      {"雪夜狼", 8, ""},
      // No match in 14 days: one line, no header.
      {"no-matches", 0, "最近14天没有比赛"},
  };
  ASSERT_TRUE(storePubgApiKey(settingsFolder(), testing::kKey));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    StandInProgram program(constants());
    ASSERT_TRUE(program.lookUp(row.name));
    std::size_t shown = 0;
    for (const ControlId label : kMatchRowLabels) {
      if (program.window.captionUtf8(label).find('\t') != std::string::npos) ++shown;
    }
    EXPECT_EQ(shown, row.rows);
    EXPECT_EQ(program.window.captionUtf8(ControlId::MatchHeader).empty(), row.rows == 0);
    if (!row.firstRow.empty()) {
      EXPECT_EQ(program.window.captionUtf8(ControlId::MatchRow1), row.firstRow);
    }
    EXPECT_TRUE(program.window.seen.empty());
  }
}

// Matches never change: a look-up asks only for those the cache does not hold.
TEST_F(RecentMatchesTest, ARepeatLookUpAsksOnlyForNewMatches) {
  ASSERT_TRUE(storePubgApiKey(settingsFolder(), testing::kKey));
  {
    StandInProgram program(constants());
    ASSERT_TRUE(program.lookUp("LarkHunter"));
  }
  const Strings ids = matchIdsAsked(api_.requests());
  ASSERT_EQ(ids.size(), kListedMatches);
  // Another run, whose cache knows the older five: the three newest are new to it.
  const Text data = *constants().dataFolder;
  const MatchCache full = MatchCache::read(data);
  MatchCache older;
  for (std::size_t i = 3; i < ids.size(); ++i) {
    std::optional<MatchSummary> summary = full.find(ids[i], kLarkHunterAccount);
    ASSERT_TRUE(summary) << ids[i];
    older.add(ids[i], kLarkHunterAccount, *summary);
  }
  ASSERT_TRUE(older.write(data));
  api_.clearRequests();
  StandInProgram program(constants());
  ASSERT_TRUE(program.lookUp("LarkHunter"));
  Strings asked = matchIdsAsked(api_.requests());
  std::sort(asked.begin(), asked.end());
  Strings newest(ids.begin(), ids.begin() + 3);
  std::sort(newest.begin(), newest.end());
  EXPECT_EQ(asked, newest);
  EXPECT_EQ(cellsAfterTheTime(program, ControlId::MatchRow8).at(0), "帕拉莫");

  // And once all are kept, none.
  api_.clearRequests();
  StandInProgram again(constants());
  ASSERT_TRUE(again.lookUp("LarkHunter"));
  EXPECT_TRUE(matchIdsAsked(api_.requests()).empty());
  EXPECT_EQ(cellsAfterTheTime(again, ControlId::MatchRow1).at(0), "艾伦格");
}

// A newer look-up cancels the older list: what was not sent is never sent, and its
// late answers change nothing.
TEST_F(RecentMatchesTest, ANewerLookUpCancelsTheOlderList) {
  ASSERT_TRUE(storePubgApiKey(settingsFolder(), testing::kKey));
  StandInProgram program(constants());
  api_.gate.close();
  program.window.setContent(ControlId::NameBox, "LarkHunter");
  program.window.click(ControlId::Avatar);
  api_.gate.waitForWaiting(2);
  api_.gate.letWaitingThrough();
  api_.gate.waitForWaiting(2);
  api_.gate.letWaitingThrough();
  ASSERT_TRUE(program.window.runUntil(
      [&] { return program.window.captionUtf8(ControlId::Rounds) == "192"; }));
  ASSERT_EQ(api_.gate.waitForWaiting(kMatchRequestsAtOnce).size(), kMatchRequestsAtOnce);

  // The newer look-up starts while the older list's answers are held, then all go.
  program.window.setContent(ControlId::NameBox, "quiet_fox");
  program.window.click(ControlId::Avatar);
  api_.gate.open();
  ASSERT_TRUE(program.settle());
  EXPECT_EQ(program.window.captionUtf8(ControlId::Rounds), "31");
  EXPECT_EQ(cellsAfterTheTime(program, ControlId::MatchRow1).size(), 6U);
  EXPECT_EQ(program.window.captionUtf8(ControlId::MatchRow3), "");
  // LarkHunter's four that were out, and quiet_fox's three.
  EXPECT_EQ(matchIdsAsked(api_.requests()).size(), kMatchRequestsAtOnce + 3);
}

// The budget the last answers named is spent: the player is told how long to wait, and
// nothing is sent that the API would refuse.
TEST_F(RecentMatchesTest, ASpentBudgetIsToldBeforeAnyRequest) {
  ASSERT_TRUE(storePubgApiKey(settingsFolder(), testing::kKey));
  StandInProgram program(constants());
  useTestClock(program);
  api_.setRequestBudget(5);
  api_.setRateLimitReset(kNow + 40);
  ASSERT_TRUE(program.lookUp("LarkHunter"));
  ASSERT_EQ(paths().size(), 4U);  // one left this minute

  // Another player costs three.
  ASSERT_TRUE(program.lookUp("雪夜狼"));
  EXPECT_EQ(program.window.seen, Strings{"查询太频繁，请40秒后再试"});
  EXPECT_EQ(paths().size(), 4U);
  EXPECT_EQ(program.window.captionUtf8(ControlId::Rounds), "192");
  // What the session holds costs no request.
  ASSERT_TRUE(program.lookUp("LarkHunter", ControlId::SquadButton));
  EXPECT_EQ(program.window.captionUtf8(ControlId::SquadRounds), "85");
  EXPECT_EQ(program.window.seen.size(), 1U);
  // Once the minute is over, the look-up goes out again.
  now_ += 41;
  api_.setRequestBudget(0);
  ASSERT_TRUE(program.lookUp("雪夜狼"));
  EXPECT_EQ(program.window.captionUtf8(ControlId::Rounds), "1208");
  EXPECT_EQ(program.window.seen.size(), 1U);
}

}  // namespace
}  // namespace larkbox
