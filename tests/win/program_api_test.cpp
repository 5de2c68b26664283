// The Windows window as the program runs it, looking players up on the official
// statistics API: the local stand-in (tools/pubg_api_service, on the build machine,
// with the tests' certificate) instead of the real API, and a settings folder of the
// test's own in place of the roaming one. With no key and the placeholder statistics
// host the first look-up asks for the key; the key entered is stored and the figures
// come from the API, through WinINet with the key's header lines.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "settings/user_settings.h"
#include "stats/lookup_session.h"
#include "tests/win/local_service.h"
#include "tests/win/window_test_support.h"
#include "text/gbk.h"
#include "web/tls_trust.h"
#include "win/message_boxes.h"
#include "win/program_window.h"
#include "win/wide_text.h"

namespace larkbox::win {
namespace {

using namespace testing;  // the window tests' own helpers
namespace fs = std::filesystem;

constexpr char kDemoKey[] = "larkbox-demo-key";

const ControlId kOverviewLabels[] = {ControlId::Rounds, ControlId::Wins,     ControlId::Top10s,
                                     ControlId::Kills,  ControlId::BestRank, ControlId::BestRating};
const ControlId kSquadLabels[] = {ControlId::SquadRounds, ControlId::SquadTop10s,
                                  ControlId::SquadWins, ControlId::SquadMostKills,
                                  ControlId::SquadKda};

// The stand-in's port, from the file its start-up step wrote; 0 when it is not running.
int apiPort() {
  const char* portFile = std::getenv("LARKBOX_PUBG_API_PORT_FILE");
  if (portFile == nullptr) return 0;
  std::ifstream in(portFile);
  int port = 0;
  in >> port;
  return port;
}

class ApiProgramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::optional<ProgramConstants> constants = testing::localServiceConstants();
    ASSERT_TRUE(constants) << "the local statistics service is not running";
    const int port = apiPort();
    ASSERT_NE(port, 0) << "the official API's stand-in is not running";
    // No service of the old kind and no key yet: the first look-up asks for one.
    constants->statsServiceHost = "stats-service.invalid";
    constants->pubgApiHost = "127.0.0.1:" + std::to_string(port);
    settings_ = fs::temp_directory_path() /
                ("larkbox-api-settings-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(settings_);
    fs::create_directories(settings_);
    constants->settingsFolder = settings_.string() + "\\";
    constants->dataFolder = Text((settings_ / "data").string() + "\\");
    setTrustedCaFile(constants->caFile);
    program_ = std::make_unique<ProgramWindow>(*constants, session_);
    program_->raiseCreated();
    program_->show();
    ASSERT_TRUE(settled());
  }
  void TearDown() override {
    program_.reset();
    fs::remove_all(settings_);
  }

  MainWindow& window() { return program_->window(); }
  bool settled() {
    return pumpUntil([this] { return program_->backgroundIdle(); });
  }
  void click(ControlId id) {
    const RECT& area = window().view(id).area;
    clickAt(window().handle(), {(area.left + area.right) / 2, (area.top + area.bottom) / 2});
  }
  std::vector<std::string> captions(std::span<const ControlId> labels) {
    std::vector<std::string> found;
    for (const ControlId label : labels) found.push_back(gbkToUtf8(window().caption(label)));
    return found;
  }

  fs::path settings_;
  LookUpSession session_;
  std::unique_ptr<ProgramWindow> program_;
};

TEST_F(ApiProgramWindowTest, TheKeyIsAskedForStoredAndUsedForTheFigures) {
  window().setContent(ControlId::NameBox, "LarkHunter");
  {
    BoxWatcher watcher(window().handle(), BoxAnswer::Ok, [](HWND box) {
      HWND field = GetDlgItem(box, kSecretFieldId);
      for (const char c : std::string(kDemoKey)) SendMessageW(field, WM_CHAR, c, 1);
    });
    click(ControlId::Avatar);
    const std::optional<testing::SeenBox> seen = watcher.seen();
    ASSERT_TRUE(seen);
  }
  ASSERT_TRUE(settled());
  EXPECT_EQ(readPubgSettings(settings_.string() + "\\").apiKey, Text(kDemoKey));
  EXPECT_EQ(captions(kOverviewLabels),
            (std::vector<std::string>{"192", "13", "60", "325", "铂金 5", "2781"}));
  EXPECT_TRUE(std::regex_match(gbkToUtf8(window().caption(ControlId::Updated)),
                               std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
  // The API has no Steam avatar: the link under the avatar stays hidden.
  EXPECT_FALSE(window().visible(ControlId::AvatarLink));
  // The page the look-up filled, the current rank and the recent matches, a win in the
  // figures' orange.
  EXPECT_EQ(window().currentPage(ControlId::Pages), 1);
  EXPECT_EQ(gbkToUtf8(window().caption(ControlId::CurrentRank)), "铂金 5 (2634)");
  EXPECT_EQ(gbkToUtf8(window().caption(ControlId::MatchHeader)),
            "时间\t地图\t模式\t名次\t击杀\t伤害\t存活");
  const std::string first = gbkToUtf8(window().caption(ControlId::MatchRow1));
  EXPECT_NE(first.find("\t艾伦格\t四排第一人称\t#1/25\t6\t643\t31:13"), std::string::npos) << first;
  EXPECT_NE(gbkToUtf8(window().caption(ControlId::MatchRow8)), "");
  EXPECT_TRUE(window().emphasised(ControlId::MatchRow1));
  EXPECT_EQ(window().view(ControlId::MatchRow1).colour, RGB(0xFF, 0x80, 0x00));
  EXPECT_EQ(window().view(ControlId::MatchRow2).colour, RGB(0, 0, 0));

  click(ControlId::SquadButton);
  ASSERT_TRUE(settled());
  EXPECT_EQ(window().currentPage(ControlId::Pages), 4);
  EXPECT_EQ(captions(kSquadLabels), (std::vector<std::string>{"85", "31", "8", "11", "3.12"}));
}

}  // namespace
}  // namespace larkbox::win
