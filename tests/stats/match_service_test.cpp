// The recent matches against the official API's stand-in, over HTTPS through the
// program's own transfer: the ids its player search lists, the rows of its match
// answers, the current rank of its ranked answers, and how its match route answers
// (no key, no budget, gzip when asked, the slow player).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "match_rows_testing.h"
#include "stats/match_list.h"
#include "stats/match_rows.h"
#include "stats/ranked_tier.h"
#include "text/gbk.h"
#include "tools/pubg_api_service/pubg_api_service.h"
#include "tools/stand_in_answers/api_fixtures.h"
#include "web/tls_trust.h"
#include "web/transfer.h"

namespace larkbox {
namespace {

using tools::PubgApiService;
using tools::PubgApiServiceOptions;

class MatchService : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service_.start());
    setTrustedCaFile(options_.certFile);
  }
  void TearDown() override {
    setTrustedCaFile("");
    service_.stop();
  }

  TransferResult get(const std::string& path, const std::vector<std::string>& lines,
                     AcceptEncoding encoding = AcceptEncoding::Gzip) {
    TransferRequest request;
    request.url = "https://" + service_.host() + path;
    request.headerLines = lines;
    request.acceptEncoding = encoding;
    request.limits = withBodyCap(request.limits, kMaxMatchAnswerBytes);
    return runTransfer(request);
  }
  static std::vector<std::string> keyed() {
    return {"Authorization: Bearer larkbox-demo-key", "Accept: application/vnd.api+json"};
  }
  static std::vector<std::string> unkeyed() { return {"Accept: application/vnd.api+json"}; }

  std::vector<MatchRow> rowsOf(const char* name) {
    const TransferResult players =
        get("/shards/steam/players?filter[playerNames]=" + std::string(name), keyed());
    const tools::ApiPlayer* player = tools::findApiPlayerByName(name);
    std::vector<MatchRow> rows;
    for (const std::string& id : recentMatchIds(players.body)) {
      const TransferResult match = get(matchPath("steam", id), unkeyed());
      if (match.status != 200) continue;  // a match that cannot be fetched leaves its row out
      if (const auto summary = readMatchSummary(match.body, player->accountId)) {
        rows.push_back(matchRow(*summary));
      }
    }
    return rows;
  }

  PubgApiServiceOptions options_ = PubgApiServiceOptions::forBuild();
  PubgApiService service_{options_};
};

using testing::cells;
using testing::utf8;
using Cells = std::vector<std::string>;

TEST_F(MatchService, TheKnownPlayersRows) {
  const testing::ScopedTimeZone china("CST-8");
  const std::vector<MatchRow> lark = rowsOf("LarkHunter");
  ASSERT_EQ(lark.size(), kListedMatches);
  // Begun 16:41 UTC on the 9th: after midnight in China.
  EXPECT_EQ(cells(lark[0]),
            (Cells{"01-10 00:41", "艾伦格", "四排第一人称", "#1/25", "6", "643", "31:13", "win"}));
  EXPECT_EQ(cells(lark[1]),
            (Cells{"01-09 23:02", "米拉玛", "排位 四排第一人称", "#4/16", "3", "388", "25:02"}));
  EXPECT_EQ(utf8(lark[6].mode), "单排第一人称");
  EXPECT_EQ(utf8(lark[6].place), "#9/100");

  const std::vector<MatchRow> fox = rowsOf("quiet_fox");
  ASSERT_EQ(fox.size(), 2u);  // the second of three answers 404
  EXPECT_EQ(utf8(fox[0].map), "Boardwalk");
  EXPECT_EQ(utf8(fox[0].mode), "event tdm");
  EXPECT_EQ(utf8(fox[1].time), "01-06 04:03");

  EXPECT_EQ(rowsOf("雪夜狼").size(), kListedMatches);
  EXPECT_TRUE(rowsOf(tools::kNoMatchesName.data()).empty());
}

TEST_F(MatchService, CurrentRanksOfTheKnownPlayers) {
  const struct {
    const char* name;
    const char* shown;
  } rows[] = {{"LarkHunter", "铂金 5 (2634)"}, {"雪夜狼", "钻石 2 (3391)"}, {"quiet_fox", "-"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const tools::ApiPlayer* player = tools::findApiPlayerByName(row.name);
    EXPECT_EQ(utf8(currentRankText(
                  tools::rankedBody(*player, tools::kPlayersPlatform, tools::kCurrentSeasonId))),
              row.shown);
  }
}

TEST_F(MatchService, MatchesNeedNoKeyCostNoBudgetAndComeGzipped) {
  service_.setRequestBudget(1);
  const std::string path = matchPath("steam", "3f9a1c52-6b7e-4d21-9a0c-8e5f4b2d7c61");
  for (int i = 0; i < 3; ++i) {
    const TransferResult match = get(path, unkeyed());
    EXPECT_EQ(match.status, 200);
    EXPECT_NE(match.headerBlock.find("Content-Encoding: gzip"), std::string::npos);
    EXPECT_EQ(match.headerBlock.find("X-RateLimit"), std::string::npos);
  }
  const TransferResult plain = get(path, unkeyed(), AcceptEncoding::Identity);
  EXPECT_EQ(plain.headerBlock.find("Content-Encoding"), std::string::npos);
  const TransferResult coded = get(path, unkeyed());
  EXPECT_EQ(coded.body, plain.body);
  // The match answer of a hundred players is tens of kB, a few of them gzipped.
  EXPECT_GT(plain.body.size(), 50000u);
  EXPECT_LT(plain.body.size(), kMaxMatchAnswerBytes);

  // The one keyed request the budget allows, then 429, with the headers it reads.
  EXPECT_EQ(get("/shards/steam/seasons", keyed()).status, 200);
  const TransferResult refused = get("/shards/steam/seasons", keyed());
  EXPECT_EQ(refused.status, 429);
  EXPECT_NE(refused.headerBlock.find("X-RateLimit-Remaining: 0"), std::string::npos);
  EXPECT_NE(refused.headerBlock.find("X-RateLimit-Reset: "), std::string::npos);
  // Still the media type is checked, and unknown ids are 404.
  EXPECT_EQ(get(path, {}).status, 415);
  EXPECT_EQ(get(matchPath("steam", "no-such-match"), unkeyed()).status, 404);
  EXPECT_EQ(get(matchPath("kakao", "3f9a1c52-6b7e-4d21-9a0c-8e5f4b2d7c61"), unkeyed()).status, 404);
}

TEST_F(MatchService, TheSlowPlayersMatchesTakeTheirTime) {
  using Clock = std::chrono::steady_clock;
  service_.setSlowMatchDelay(std::chrono::milliseconds(300));
  const tools::ApiPlayer* slow = tools::findApiPlayerByName(tools::kSlowMatchesName);
  ASSERT_NE(slow, nullptr);
  ASSERT_EQ(slow->matches.size(), kListedMatches);
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(get(matchPath("steam", slow->matches[0].id), unkeyed()).status, 200);
  // A floor, not a speed: the answer cannot come before its delay.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
}

}  // namespace
}  // namespace larkbox
