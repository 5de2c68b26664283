// The look-ups on the official statistics API as every front end runs them (the stand-in
// window and the program's own bindings), against the API standing in the test's
// process (HTTPS through the tests' TLS front): the figures of both pages, what the
// requests carry, the two-minute cache, every failure's message, and the key dialog.
// Each test keeps its settings in a temporary folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "settings/user_settings.h"
#include "stats/match_list.h"
#include "tests/stand_in_program.h"
#include "tests/stats/api_lookup_fixture.h"
#include "web/transfer.h"

namespace larkbox {
namespace {

using testing::ApiStandIn;
using testing::figureCaptions;
using testing::kKey;
using testing::kNow;
using testing::Requests;
using testing::StandInProgram;
using testing::Strings;

constexpr char kPrompt[] = "secret: 请输入PUBG官方API密钥（可在 developer.pubg.com 免费申请）";
constexpr char kNotFound[] = "没有找到这个玩家（名字区分大小写）";
constexpr char kKeyRefused[] = "API密钥无效，请重新输入";
const Strings kLarkHunterSquad = {"85", "31", "8", "11", "3.12"};

std::string localTime(std::int64_t seconds) {
  const std::time_t time = seconds;
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&time));
  return text;
}

std::string seasonPath(const std::string& accountId) {
  return "/shards/steam/players/" + accountId + "/seasons/division.bro.official.pc-2018-36/ranked";
}

using ApiLookUpsTest = testing::ApiLookUpFixture;

TEST_F(ApiLookUpsTest, AnOverviewFillsTheSevenFigures) {
  const struct {
    std::string name;
    std::string encodedName;
    std::string accountId;
    Strings figures;
    std::string currentRank;
  } rows[] = {
      {"LarkHunter",
       "LarkHunter",
       "account.3b7f8d46d541e7a78a3320f5d0c77cdd",
       {"192", "13", "60", "325", "铂金 5", "2781"},
       "铂金 5 (2634)"},
      {"quiet_fox",
       "quiet_fox",
       "account.237e86cfe659fa9e481f3708eb5a217c",
       {"31", "0", "6", "14", "-", "-"},
       "-"},
      {"雪夜狼",
       "%E9%9B%AA%E5%A4%9C%E7%8B%BC",
       "account.ff07651246d590939e5835737fbb61af",
       {"1208", "143", "522", "4876", "钻石 1", "3498"},
       "钻石 2 (3391)"},
  };
  ASSERT_TRUE(storePubgApiKey(settingsFolder(), kKey));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    api_.clearRequests();
    // A data folder of its own: the season list is fetched for each.
    testing::TempFolder data;
    ProgramConstants fresh = constants();
    fresh.dataFolder = Text(data.path().string());
    StandInProgram program(fresh);
    useTestClock(program);
    ASSERT_TRUE(program.lookUp(row.name));
    EXPECT_EQ(program.window.captionUtf8(ControlId::CurrentRank), row.currentRank);
    Strings expected = row.figures;
    expected.push_back(localTime(kNow));
    EXPECT_EQ(figureCaptions(program.window, kOverviewFigures), expected);
    EXPECT_TRUE(program.window.seen.empty());
    // The API has no Steam avatar: nothing was downloaded and the link stays hidden.
    EXPECT_FALSE(program.window.visible(ControlId::AvatarLink));
    EXPECT_FALSE(program.window.picture(ControlId::Avatar));
    // The look-up shows the page it fills.
    EXPECT_EQ(program.window.currentPage(ControlId::Pages), 1);
    EXPECT_EQ(figureCaptions(program.window, kSquadFigures), Strings(5, "0"));

    Strings expectedPaths = {"/shards/steam/players/" + row.accountId + "/seasons/lifetime",
                             "/shards/steam/players?filter[playerNames]=" + row.encodedName,
                             "/shards/steam/seasons", seasonPath(row.accountId)};
    std::sort(expectedPaths.begin(), expectedPaths.end());
    EXPECT_EQ(paths(), expectedPaths);
    for (const tools::ApiRequest& request : api_.requests()) {
      // The match route needs no key: its requests go without it.
      EXPECT_EQ(request.header("Authorization"),
                tools::isMatchPath(request.path) ? "" : "Bearer " + std::string(kKey));
      EXPECT_EQ(request.header("Accept"), "application/vnd.api+json");
      EXPECT_EQ(request.header("Accept-Encoding"), "gzip");
      EXPECT_EQ(request.method, "GET");
    }
    const Requests requests = api_.requests();
    const auto search = std::find_if(requests.begin(), requests.end(), [](const auto& request) {
      return !request.playerNames.empty();
    });
    ASSERT_NE(search, requests.end());
    EXPECT_EQ(search->playerNames, row.name);
  }
}

// With the season list known, the search goes alone and the two records follow side by
// side. Without a second connection kept, the API's status (no key, nothing of the
// budget) goes beside the search, so that the second record need not wait for a new
// connection's set-up after it; once two are kept, nothing more is asked.
TEST_F(ApiLookUpsTest, ALoneSearchHasTheStatusBesideItUntilTwoConnectionsAreKept) {
  ASSERT_TRUE(storePubgApiKey(settingsFolder(), kKey));
  {
    StandInProgram learning(constants());
    useTestClock(learning);
    ASSERT_TRUE(learning.lookUp("quiet_fox"));  // keeps the season list on disk
  }
  closeKeptConnections();  // as at the program's next start
  api_.clearRequests();
  StandInProgram program(constants());
  useTestClock(program);
  ASSERT_TRUE(program.lookUp("LarkHunter"));
  EXPECT_TRUE(program.window.seen.empty());
  EXPECT_EQ(program.window.captionUtf8(ControlId::CurrentRank), "铂金 5 (2634)");
  const std::string account = "account.3b7f8d46d541e7a78a3320f5d0c77cdd";
  Strings expected = {"/shards/steam/players/" + account + "/seasons/lifetime",
                      "/shards/steam/players?filter[playerNames]=LarkHunter", "/status",
                      seasonPath(account)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(paths(), expected);
  for (const tools::ApiRequest& request : api_.requests()) {
    if (request.path == "/status") {
      EXPECT_EQ(request.header("Authorization"), "");
    }
  }

  api_.clearRequests();
  ASSERT_TRUE(program.lookUp("雪夜狼"));
  EXPECT_EQ(paths().size(), 3U);
  for (const tools::ApiRequest& request : api_.requests()) EXPECT_NE(request.path, "/status");
}

TEST_F(ApiLookUpsTest, TheSquadPageNeedsTheAccountAndTheLifetimeRecordOnly) {
  const struct {
    std::string name;
    Strings figures;
  } rows[] = {
      {"LarkHunter", kLarkHunterSquad},
      {"quiet_fox", {"12", "2", "0", "2", "0.58"}},  // squad-fpp never played
      {"雪夜狼", {"500", "208", "55", "21", "6.39"}},
  };
  ASSERT_TRUE(storePubgApiKey(settingsFolder(), kKey));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    api_.clearRequests();
    StandInProgram program(constants());
    ASSERT_TRUE(program.lookUp(row.name, ControlId::SquadButton));
    EXPECT_EQ(program.window.currentPage(ControlId::Pages), 4);
    EXPECT_EQ(figureCaptions(program.window, kSquadFigures), row.figures);
    EXPECT_EQ(figureCaptions(program.window, kOverviewFigures), Strings(7, "0"));
    EXPECT_TRUE(program.window.seen.empty());
    EXPECT_EQ(api_.requests().size(), 2U);
  }
}

// A personal key allows 10 requests a minute: what the session holds is not asked
// for again for two minutes, the season list once a day, and a match never again.
TEST_F(ApiLookUpsTest, RepeatedLookUpsSendNothingForTwoMinutes) {
  ASSERT_TRUE(storePubgApiKey(settingsFolder(), kKey));
  StandInProgram program(constants());
  useTestClock(program);
  ASSERT_TRUE(program.lookUp("LarkHunter"));
  ASSERT_EQ(paths().size(), 4U);
  ASSERT_EQ(api_.requests().size(), 4U + kListedMatches);
  const Strings overview = figureCaptions(program.window, kOverviewFigures);

  now_ += 60;
  ASSERT_TRUE(program.lookUp("LarkHunter"));
  ASSERT_TRUE(program.lookUp("LarkHunter", ControlId::SquadButton));
  EXPECT_EQ(api_.requests().size(), 4U + kListedMatches);
  // The figures and their time are those of the answer kept.
  EXPECT_EQ(figureCaptions(program.window, kOverviewFigures), overview);
  EXPECT_EQ(figureCaptions(program.window, kSquadFigures), kLarkHunterSquad);

  // Another name costs its own requests, but not the season again.
  ASSERT_TRUE(program.lookUp("quiet_fox"));
  EXPECT_EQ(paths().size(), 7U);

  now_ += 61;  // the first answers are now two minutes old
  api_.clearRequests();
  ASSERT_TRUE(program.lookUp("LarkHunter"));
  EXPECT_EQ(paths().size(), 3U);
  for (const std::string& path : paths()) EXPECT_NE(path, "/shards/steam/seasons");
  EXPECT_EQ(program.window.captionUtf8(ControlId::Updated), localTime(kNow + 121));
  EXPECT_TRUE(program.window.seen.empty());
}

TEST_F(ApiLookUpsTest, AFailureShowsItsMessageAndKeepsTheFigures) {
  const struct {
    const char* what;
    std::string name;
    int budget;            // requests the stand-in answers before 429; 0 none
    std::int64_t resetIn;  // X-RateLimit-Reset minus the session's now
    bool stopped;          // the API host refuses connections
    std::string message;
  } rows[] = {
      {"404, unknown name", "nobody-by-this-name", 0, 0, false, kNotFound},
      {"name differing in case", "larkhunter", 0, 0, false, kNotFound},
      {"empty player list", "empty-list", 0, 0, false, kNotFound},
      {"empty name box", "", 0, 0, false, kNotFound},
      {"429 at the player search", "rate-limited", 0, 37, false, "查询太频繁，请37秒后再试"},
      {"429 half-way through the look-up", "雪夜狼", 1, 59, false, "查询太频繁，请59秒后再试"},
      {"429 with a reset already past", "rate-limited", 0, -5, false, "查询太频繁，请1秒后再试"},
      {"429 with a reset years away", "rate-limited", 0, 315360000, false,
       "查询太频繁，请3600秒后再试"},
      {"no connection", "雪夜狼", 0, 0, true, "无法连接到数据服务"},
  };
  ASSERT_TRUE(storePubgApiKey(settingsFolder(), kKey));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    api_.setRequestBudget(0);
    api_.setRateLimitReset(std::nullopt);
    ProgramConstants failing = constants();
    if (row.stopped) failing.pubgApiHost = testing::stoppedHost();
    StandInProgram program(failing);
    useTestClock(program);
    // What an earlier look-up showed.
    for (const FigureRow& figure : kOverviewFigures) program.window.setCaption(figure.label, "7");
    for (const FigureRow& figure : kSquadFigures) program.window.setCaption(figure.label, "8");
    api_.setRequestBudget(row.budget);
    if (row.resetIn != 0) api_.setRateLimitReset(now_ + row.resetIn);

    ASSERT_TRUE(program.lookUp(row.name));
    ASSERT_TRUE(program.lookUp(row.name, ControlId::SquadButton));
    EXPECT_EQ(program.window.seen, (Strings{row.message, row.message}));
    EXPECT_EQ(figureCaptions(program.window, kOverviewFigures), Strings(7, "7"));
    EXPECT_EQ(figureCaptions(program.window, kSquadFigures), Strings(5, "8"));
    EXPECT_EQ(program.window.currentPage(ControlId::Pages), 4);
  }
}

// 401: the message, then the key dialog; the key entered there is stored and the
// look-up runs again with it. 取消 leaves everything as it was.
TEST_F(ApiLookUpsTest, ARefusedKeyAsksForANewOne) {
  for (const bool answered : {true, false}) {
    SCOPED_TRACE(answered ? "a new key entered" : "the dialog cancelled");
    api_.clearRequests();
    ASSERT_TRUE(storePubgApiKey(settingsFolder(), "expired-key"));
    StandInProgram program(constants());
    program.window.enterSecret(answered ? std::optional<std::string>(kKey) : std::nullopt);
    ASSERT_TRUE(program.lookUp("LarkHunter"));
    EXPECT_EQ(program.window.seen, (Strings{kKeyRefused, kPrompt}));
    EXPECT_EQ(api_.requests().front().header("Authorization"), "Bearer expired-key");
    if (answered) {
      EXPECT_EQ(program.window.captionUtf8(ControlId::Rounds), "192");
      const std::vector<tools::ApiRequest> requests = api_.requests();
      const auto keyed = std::find_if(requests.rbegin(), requests.rend(), [](const auto& request) {
        return !tools::isMatchPath(request.path);
      });
      ASSERT_NE(keyed, requests.rend());
      EXPECT_EQ(keyed->header("Authorization"), "Bearer " + std::string(kKey));
      EXPECT_EQ(storedKey(), Text(kKey));
      EXPECT_EQ(paths().size(), 6U);
    } else {
      EXPECT_EQ(figureCaptions(program.window, kOverviewFigures), Strings(7, "0"));
      EXPECT_EQ(storedKey(), Text("expired-key"));
      // The season list of the first pass is kept: only the player search was sent.
      EXPECT_EQ(paths().size(), 1U);
    }
  }
}

// No key and only the placeholder service: the first look-up asks for a key; one that
// is no key is said so, and the dialog comes again.
TEST_F(ApiLookUpsTest, TheFirstLookUpWithoutAKeyAsksForOne) {
  for (const ControlId button : {ControlId::Avatar, ControlId::SquadButton}) {
    SCOPED_TRACE(button == ControlId::Avatar ? "overview" : "squad");
    testing::TempFolder settings;
    ProgramConstants fresh = constants();
    fresh.settingsFolder = settings.path().string();
    api_.clearRequests();
    StandInProgram program(fresh);
    program.window.enterSecret("two words");
    program.window.enterSecret("  " + std::string(kKey) + "\t");
    ASSERT_TRUE(program.lookUp("LarkHunter", button));
    EXPECT_EQ(program.window.seen, (Strings{kPrompt, kKeyRefused, kPrompt}));
    if (button == ControlId::Avatar) {
      EXPECT_EQ(program.window.captionUtf8(ControlId::Rounds), "192");
    } else {
      EXPECT_EQ(program.window.currentPage(ControlId::Pages), 4);
      EXPECT_EQ(program.window.captionUtf8(ControlId::SquadRounds), "85");
    }
    // Stored trimmed and used; the next look-up uses it without asking.
    EXPECT_EQ(readPubgSettings(*fresh.settingsFolder).apiKey, Text(kKey));
    for (const tools::ApiRequest& request : api_.requests()) {
      EXPECT_EQ(request.header("Authorization"),
                tools::isMatchPath(request.path) ? "" : "Bearer " + std::string(kKey));
    }
    ASSERT_TRUE(program.lookUp("quiet_fox", button));
    EXPECT_EQ(program.window.seen.size(), 3U);
  }
}

TEST_F(ApiLookUpsTest, ACancelledKeyDialogLooksNothingUp) {
  StandInProgram program(constants());
  ASSERT_TRUE(program.lookUp("LarkHunter"));
  ASSERT_TRUE(program.lookUp("LarkHunter", ControlId::SquadButton));
  EXPECT_EQ(program.window.seen, (Strings{kPrompt, kPrompt}));
  EXPECT_TRUE(api_.requests().empty());
  EXPECT_TRUE(storedKey().empty());
  EXPECT_EQ(figureCaptions(program.window, kOverviewFigures), Strings(7, "0"));
  EXPECT_EQ(figureCaptions(program.window, kSquadFigures), Strings(5, "0"));
  // The squad page is shown all the same.
  EXPECT_EQ(program.window.currentPage(ControlId::Pages), 4);
}

// A build for a real statistics service keeps using it while no key is set; a key set
// takes the look-ups to the official API.
TEST_F(ApiLookUpsTest, ARealServiceIsUsedUntilAKeyIsSet) {
  testing::ServiceStandIn service;
  ProgramConstants withService = constants();
  withService.statsServiceHost = service.statsHost();
  withService.imageNetworkHost = service.imageHost();
  StandInProgram program(withService);
  ASSERT_TRUE(program.lookUp("LarkHunter"));
  EXPECT_EQ(program.window.captionUtf8(ControlId::Rounds), "152");
  EXPECT_TRUE(api_.requests().empty());

  ASSERT_TRUE(storePubgApiKey(settingsFolder(), kKey));
  const std::size_t serviceRequests = service.statisticsRequests().size();
  const std::size_t avatarRequests = service.avatarRequests().size();
  ASSERT_TRUE(program.lookUp("LarkHunter"));
  EXPECT_EQ(program.window.captionUtf8(ControlId::Rounds), "192");
  EXPECT_EQ(paths().size(), 4U);
  // The old service's requests (its avatar download included) stopped with the key.
  EXPECT_EQ(service.statisticsRequests().size(), serviceRequests);
  EXPECT_EQ(service.avatarRequests().size(), avatarRequests);
  EXPECT_TRUE(program.window.seen.empty());
}

}  // namespace
}  // namespace larkbox
