// The look-ups on the statistics service of the old kind, and the avatars, as every
// front end runs them (the stand-in window and the program's own bindings), against
// the service and image network standing in the test's process: the figures of both
// pages, what the requests carry, the avatar and its link, failures, the checks on an
// answer's avatar text and redirects, and a look-up that hangs or is replaced.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "stats/figure_rows.h"
#include "tests/opened_urls.h"
#include "tests/stand_in_program.h"
#include "tests/stats/lookup_test_support.h"
#include "tests/stats/stand_in_services.h"
#include "tools/stand_in_answers/service_answers.h"
#include "web/exchange_limits.h"

namespace larkbox {
namespace {

using testing::figureCaptions;
using testing::kDefaultAvatar;
using testing::kNoFigures;
using testing::ServiceStandIn;
using testing::StandInProgram;
using Strings = std::vector<std::string>;

const Strings kLarkHunterOverview = {
    "152", "9", "47", "312", "37", "1834.52", "2017-12-03 21:14:08"};
const Strings kQuietFoxOverview = {"31", "0", "6", "14", "412", "1203.75", "2017-12-02 09:41:55"};
const Strings kLarkHunterSquad = {"64", "23", "5", "9", "2.5"};
const Strings kQuietFoxSquad = {"12", "2", "0", "2", "0.3333333333333"};
constexpr char kAvatarFolder[] = "/steamcommunity/public/images/avatars/";

class ServiceLookUpsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service_.ready()) << testing::kNoTlsFront; }

  ProgramConstants constants() const {
    ProgramConstants constants = testing::linkConstants();
    constants.statsServiceHost = service_.statsHost();
    constants.imageNetworkHost = service_.imageHost();
    constants.urlOpener = opened_.opener();
    // No settings at all: no API key, so the look-ups stay on the service.
    constants.settingsFolder = std::string();
    return constants;
  }

  std::string avatarOf(const std::string& hash) const {
    return ServiceStandIn::avatarBytes(hash.substr(3));
  }

  ServiceStandIn service_;
  testing::OpenedUrls opened_;
  const testing::TrustedCaFileGuard trust_{LARKBOX_WEB_TEST_CERT};
  // Short limits: a silent host ends its exchange quickly.
  const ScopedLimitsForTest limits_{testing::shortLimits()};
};

TEST_F(ServiceLookUpsTest, AnOverviewFillsTheSevenFiguresAndTheAvatar) {
  const struct {
    std::string name;
    Strings figures;
    std::string hash;
  } rows[] = {
      {"LarkHunter", kLarkHunterOverview, "3b/3b7f8d46d541e7a78a3320f5d0c77cdd247659d5"},
      {"quiet_fox", kQuietFoxOverview, "23/237e86cfe659fa9e481f3708eb5a217c4260a7c6"},
      {"雪夜狼",
       {"1208", "143", "512", "4876", "3", "2461.08", "2017-12-03 23:58:30"},
       "ff/ff07651246d590939e5835737fbb61af627b1ddc"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    StandInProgram program(constants());
    const std::size_t asked = service_.statisticsRequests().size();
    ASSERT_TRUE(program.lookUp(row.name));
    EXPECT_EQ(figureCaptions(program.window, kOverviewFigures), row.figures);
    EXPECT_TRUE(program.window.visible(ControlId::AvatarLink));
    EXPECT_EQ(program.window.picture(ControlId::Avatar), Bytes(avatarOf(row.hash)));
    // The look-up shows the page it fills; the old service has no match list and no
    // current rank.
    EXPECT_EQ(program.window.currentPage(ControlId::Pages), 1);
    EXPECT_EQ(program.window.captionUtf8(ControlId::CurrentRank), "-");
    EXPECT_EQ(program.window.captionUtf8(ControlId::MatchHeader), "");
    EXPECT_EQ(program.window.captionUtf8(ControlId::MatchRow1), "");
    EXPECT_EQ(figureCaptions(program.window, kSquadFigures), Strings(5, "0"));
    std::string escaped = row.hash;
    escaped.replace(2, 1, "\\/");
    EXPECT_EQ(program.session.avatarHash, Text(escaped));

    const std::vector<testing::SeenRequest> requests = service_.statisticsRequests();
    ASSERT_EQ(requests.size(), asked + 1);
    EXPECT_EQ(requests.back().path, "/pubgx/ajax2");
    EXPECT_EQ(
        requests.back().query,
        (tools::QueryItems{
            {"callback", ""}, {"nickname", utf8ToGbk(row.name).str()}, {"list", "2"}, {"_", ""}}));
    EXPECT_EQ(service_.avatarRequests().back().path, kAvatarFolder + row.hash + "_full.jpg");
  }
}

TEST_F(ServiceLookUpsTest, AnotherNameReplacesEverything) {
  StandInProgram program(constants());
  ASSERT_TRUE(program.lookUp("LarkHunter"));
  ASSERT_TRUE(program.lookUp("no-such-player"));
  EXPECT_EQ(figureCaptions(program.window, kOverviewFigures), kNoFigures);
  // No avatar in the answer: "_full.jpg" right behind the folder is asked for all the
  // same, and its error page is what the box gets.
  EXPECT_EQ(service_.avatarRequests().back().path, std::string(kAvatarFolder) + "_full.jpg");
  EXPECT_EQ(program.window.picture(ControlId::Avatar), Bytes(tools::notFoundAnswer().body));
  EXPECT_TRUE(program.session.avatarHash.empty());
  EXPECT_TRUE(program.window.visible(ControlId::AvatarLink));
}

TEST_F(ServiceLookUpsTest, AFailedLookUpEmptiesTheFigures) {
  const struct {
    const char* what;
    std::string name;
    bool stopped;
  } rows[] = {
      {"unknown name", "nobody-by-this-name", false},
      {"empty name", "", false},
      {"an answer that is not JSON", "bad-gateway", false},
      {"a stopped service", "LarkHunter", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ProgramConstants broken = constants();
    if (row.stopped) broken.statsServiceHost = testing::stoppedHost();
    StandInProgram program(broken);
    ASSERT_TRUE(program.lookUp(row.name));
    EXPECT_EQ(figureCaptions(program.window, kOverviewFigures), kNoFigures);
    EXPECT_TRUE(program.window.visible(ControlId::AvatarLink));
    ASSERT_TRUE(program.lookUp(row.name, ControlId::SquadButton));
    EXPECT_EQ(program.window.currentPage(ControlId::Pages), 4);
    EXPECT_EQ(figureCaptions(program.window, kSquadFigures), Strings(5, ""));
  }
}

// The squad look-up touches neither the avatar, its download, "标签EX22", nor the
// overview's raw answer and cut hash: before any overview and after one.
TEST_F(ServiceLookUpsTest, TheSquadLookUpKeepsTheOverviewAndTheAvatar) {
  StandInProgram program(constants());
  ASSERT_TRUE(program.lookUp("LarkHunter", ControlId::SquadButton));
  EXPECT_EQ(figureCaptions(program.window, kSquadFigures), kLarkHunterSquad);
  EXPECT_EQ(program.window.currentPage(ControlId::Pages), 4);
  EXPECT_TRUE(service_.avatarRequests().empty());
  EXPECT_FALSE(program.window.picture(ControlId::Avatar));
  EXPECT_FALSE(program.window.visible(ControlId::AvatarLink));
  EXPECT_TRUE(program.session.overviewResponse.empty());
  EXPECT_FALSE(program.session.squadResponse.empty());

  ASSERT_TRUE(program.lookUp("LarkHunter"));
  const Text overview = program.session.overviewResponse;
  const Strings overviewFigures = figureCaptions(program.window, kOverviewFigures);
  ASSERT_TRUE(program.lookUp("quiet_fox", ControlId::SquadButton));
  EXPECT_EQ(figureCaptions(program.window, kSquadFigures), kQuietFoxSquad);
  EXPECT_EQ(figureCaptions(program.window, kOverviewFigures), overviewFigures);
  EXPECT_EQ(program.session.overviewResponse, overview);
  EXPECT_EQ(service_.avatarRequests().size(), 1U);
  EXPECT_EQ(service_.statisticsRequests().back().query,
            (tools::QueryItems{{"callback", ""},
                               {"nickname", "quiet_fox"},
                               {"region", "as"},
                               {"type", "squad"},
                               {"season", "2017-pre5"},
                               {"_", ""}}));

  // The full-size avatar is still the overview's player, read from the raw answer.
  ASSERT_TRUE(opened_.usable());
  program.window.click(ControlId::AvatarLink);
  EXPECT_EQ(opened_.waitFor(1), Strings{"1|https://" + service_.imageHost() + kAvatarFolder +
                                        "3b/3b7f8d46d541e7a78a3320f5d0c77cdd247659d5_full.jpg"});
}

// The name goes in exactly as typed: "&" starts a further key, a blank stays a blank,
// and a Chinese character arrives in GBK. The hint is sent as it stands.
TEST_F(ServiceLookUpsTest, TheNameGoesIntoTheQueryUnchanged) {
  StandInProgram program(constants());
  ASSERT_TRUE(program.lookUp("a b&c中"));
  EXPECT_EQ(
      service_.statisticsRequests().back().query,
      (tools::QueryItems{
          {"callback", ""}, {"nickname", "a b"}, {"c\xD6\xD0", ""}, {"list", "2"}, {"_", ""}}));
  EXPECT_EQ(figureCaptions(program.window, kOverviewFigures), kNoFigures);

  StandInProgram atStart(constants());
  ASSERT_TRUE(atStart.click(ControlId::Avatar));
  EXPECT_EQ(
      gbkToUtf8(Text(*tools::queryValue(service_.statisticsRequests().back().query, "nickname"))),
      "请输入游戏ID点击头像查询...");
}

TEST_F(ServiceLookUpsTest, TheDefaultAvatarAtStart) {
  StandInProgram program(constants());
  program.window.raiseCreated();
  ASSERT_TRUE(program.settle());
  EXPECT_EQ(program.window.picture(ControlId::Avatar), Bytes(avatarOf(kDefaultAvatar)));
  EXPECT_EQ(service_.avatarRequests().back().path,
            kAvatarFolder + std::string(kDefaultAvatar) + "_full.jpg");

  // Without an image host the box gets nothing, and everything else still works.
  const testing::SilentHost silent;
  std::vector<std::string> hosts = {testing::stoppedHost(), "avatars.invalid"};
#if !defined(_WIN32)
  // A host that never finishes the TLS handshake: under Wine 8, WinINet aborts the
  // process when the connect limit ends such a handshake (an assertion in its
  // netconnection.c), so the Windows run leaves this row out.
  hosts.push_back(silent.host());
#endif
  for (const std::string& host : hosts) {
    SCOPED_TRACE(host);
    ProgramConstants unreachable = constants();
    unreachable.imageNetworkHost = host;
    StandInProgram offline(unreachable);
    offline.window.raiseCreated();
    ASSERT_TRUE(offline.settle());
    EXPECT_EQ(offline.window.picture(ControlId::Avatar), Bytes());
    ASSERT_TRUE(offline.lookUp("LarkHunter"));
    EXPECT_EQ(offline.window.captionUtf8(ControlId::Rounds), "152");
  }
}

// The answer arrives over plain HTTP, so its avatar text is distrusted: only the image
// network's own form is downloaded and opened; anything else counts as no avatar.
TEST_F(ServiceLookUpsTest, TheAvatarTextIsCheckedBeforeItIsUsed) {
  const std::string hex40 = "3b7f8d46d541e7a78a3320f5d0c77cdd247659d5";
  const struct {
    const char* what;
    std::string avatarText;
    std::string asked;  // what the image host is asked for, and the browser shown
  } rows[] = {
      {"real form, escaped slash", "3b\\/" + hex40, "3b/" + hex40 + "_full.jpg"},
      {"real form, plain slash", "3b/" + hex40, "3b/" + hex40 + "_full.jpg"},
      {"path climbing", "..\\/..\\/..\\/..\\/evil?x=", "_full.jpg"},
      {"query", "3b\\/" + hex40.substr(0, 38) + "?x", "_full.jpg"},
      {"wrong length", "3b\\/" + hex40.substr(0, 39), "_full.jpg"},
      {"not hex", "3b\\/" + std::string(40, 'g'), "_full.jpg"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string body =
        "({\"data\":{\"detail\":{\"baseInfo\":{\"RoundsPlayed\":7},"
        "\"avatar\":\"https:\\/\\/" +
        service_.imageHost() + "\\/steamcommunity\\/public\\/images\\/avatars\\/" + row.avatarText +
        ".jpg\"}}})";
    testing::RawTestServer crafted(testing::byPath(
        {{"/pubgx/ajax2", testing::respond(testing::httpResponse(200, "OK", {}, body))}}));
    ProgramConstants craftedConstants = constants();
    craftedConstants.statsServiceHost = "127.0.0.1:" + std::to_string(crafted.port());
    StandInProgram program(craftedConstants);
    opened_.clear();
    ASSERT_TRUE(program.lookUp("LarkHunter"));
    EXPECT_EQ(program.window.captionUtf8(ControlId::Rounds), "7");
    EXPECT_EQ(service_.avatarRequests().back().target, kAvatarFolder + row.asked);
    program.window.click(ControlId::AvatarLink);
    EXPECT_EQ(opened_.waitFor(1),
              Strings{"1|https://" + service_.imageHost() + kAvatarFolder + row.asked});
  }
}

// The service may move a look-up only within its own host and port: a redirect to
// another port (a local admin page, say) is not followed.
TEST_F(ServiceLookUpsTest, NoRedirectToAnotherPortIsFollowed) {
  testing::RawTestServer admin(testing::byPath(
      {{"/admin",
        testing::respond(testing::httpResponse(
            200, "OK", {}, "({\"data\":{\"detail\":{\"baseInfo\":{\"RoundsPlayed\":99}}}})"))}}));
  testing::RawTestServer moving(testing::byPath(
      {{"/pubgx/ajax2", testing::respond(testing::httpResponse(
                            302, "Found", {"Location: " + admin.url("/admin")}, ""))}}));
  ProgramConstants moved = constants();
  moved.statsServiceHost = "127.0.0.1:" + std::to_string(moving.port());
  StandInProgram program(moved);
  ASSERT_TRUE(program.lookUp("LarkHunter"));
  EXPECT_EQ(figureCaptions(program.window, kOverviewFigures), kNoFigures);
  ASSERT_TRUE(program.lookUp("LarkHunter", ControlId::SquadButton));
  EXPECT_EQ(figureCaptions(program.window, kSquadFigures), Strings(5, ""));
  EXPECT_TRUE(admin.requests().empty());
}

// While a look-up waits for a silent service the window answers: pages switch, links
// open, the busy cursor shows; the figures come when the answer does.
TEST_F(ServiceLookUpsTest, TheWindowAnswersWhileALookUpHangs) {
  service_.holdStatisticsFor("LarkHunter");
  StandInProgram program(constants());
  program.window.setContent(ControlId::NameBox, "LarkHunter");
  program.window.click(ControlId::Avatar);
  ASSERT_TRUE(program.window.runUntil([&] { return service_.statisticsRequests().size() == 1; }));
  EXPECT_TRUE(program.busy());
  EXPECT_TRUE(program.window.busy());

  program.window.click(ControlId::OverviewButton);
  EXPECT_EQ(program.window.currentPage(ControlId::Pages), 1);
  program.window.click(ControlId::TutorialLink);
  EXPECT_EQ(opened_.waitFor(1), Strings{"1|https://video.example.test/video/av170001/"});
  program.window.runPosted();
  EXPECT_TRUE(program.window.busy());
  EXPECT_EQ(program.window.captionUtf8(ControlId::Rounds), "0");

  service_.releaseHeld();
  ASSERT_TRUE(program.settle());
  EXPECT_FALSE(program.window.busy());
  EXPECT_EQ(program.window.captionUtf8(ControlId::Rounds), "152");
}

// A look-up started while another runs replaces it: the older one's answer, when it
// finally comes, changes nothing.
TEST_F(ServiceLookUpsTest, ANewerLookUpReplacesAHangingOne) {
  for (const ControlId second : {ControlId::Avatar, ControlId::SquadButton}) {
    SCOPED_TRACE(second == ControlId::Avatar ? "overview after overview" : "squad after overview");
    service_.holdStatisticsFor("LarkHunter");
    StandInProgram program(constants());
    const std::size_t asked = service_.statisticsRequests().size();
    program.window.setContent(ControlId::NameBox, "LarkHunter");
    program.window.click(ControlId::Avatar);
    ASSERT_TRUE(
        program.window.runUntil([&] { return service_.statisticsRequests().size() == asked + 1; }));

    ASSERT_TRUE(program.lookUp("quiet_fox", second));
    const Strings overview = figureCaptions(program.window, kOverviewFigures);
    const Strings squad = figureCaptions(program.window, kSquadFigures);
    const Text answer = program.session.overviewResponse;
    const std::optional<Bytes> avatar = program.window.picture(ControlId::Avatar);
    EXPECT_EQ(overview, second == ControlId::Avatar ? kQuietFoxOverview : Strings(7, "0"));
    if (second == ControlId::SquadButton) {
      EXPECT_EQ(squad, kQuietFoxSquad);
    }

    service_.releaseHeld();
    ASSERT_TRUE(program.settle());
    EXPECT_EQ(figureCaptions(program.window, kOverviewFigures), overview);
    EXPECT_EQ(figureCaptions(program.window, kSquadFigures), squad);
    EXPECT_EQ(program.session.overviewResponse, answer);
    EXPECT_EQ(program.window.picture(ControlId::Avatar), avatar);
  }
}

}  // namespace
}  // namespace larkbox
