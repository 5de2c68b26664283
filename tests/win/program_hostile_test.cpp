// Hostile answers in the Windows window as the program runs it, under Wine: the
// official API's answers of tests/stats/hostile_api_answers.h over HTTPS through the
// tests' TLS front (the window's transfer goes through its loopback relay and WinINet),
// and a statistics answer of the old kind far larger than any real one. Each look-up
// ends in its message or its figures, and no request follows a redirect.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "stats/lookup_session.h"
#include "settings/user_settings.h"
#include "tests/stats/hostile_api_answers.h"
#include "tests/win/local_service.h"
#include "tests/win/window_test_support.h"
#include "text/gbk.h"
#include "web/tls_trust.h"
#include "win/program_window.h"
#include "win/wide_text.h"

namespace larkbox::win {
namespace {

using testing::BoxAnswer;
using testing::BoxWatcher;
using testing::clickAt;
using testing::pumpUntil;
namespace fs = std::filesystem;

const ControlId kOverviewLabels[] = {ControlId::Rounds, ControlId::Wins,     ControlId::Top10s,
                                     ControlId::Kills,  ControlId::BestRank, ControlId::BestRating};

class HostileAnswersWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::optional<ProgramConstants> constants = testing::localServiceConstants();
    ASSERT_TRUE(constants) << "the local statistics service is not running";
    constants_ = *constants;
    settings_ = fs::temp_directory_path() /
                ("larkbox-hostile-settings-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(settings_);
    fs::create_directories(settings_);
    setTrustedCaFile(constants_.caFile);
  }
  void TearDown() override {
    program_.reset();
    session_.reset();
    fs::remove_all(settings_);
  }

  // A fresh session and window for these constants.
  void open(const ProgramConstants& constants) {
    program_.reset();
    session_ = std::make_unique<LookUpSession>();
    program_ = std::make_unique<ProgramWindow>(constants, *session_);
    program_->show();
  }
  MainWindow& window() { return program_->window(); }
  bool settled() {
    return pumpUntil([this] { return program_->backgroundIdle(); }, std::chrono::seconds(60));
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

  ProgramConstants constants_;
  fs::path settings_;
  std::unique_ptr<LookUpSession> session_;
  std::unique_ptr<ProgramWindow> program_;
};

TEST_F(HostileAnswersWindowTest, ApiAnswersEndInTheirMessageOrFigures) {
  ASSERT_TRUE(storePubgApiKey(settings_.string() + "\\", "larkbox-test-key-7f3a"));
  for (const larkbox::testing::HostileApiCase& hostile : larkbox::testing::hostileApiCases()) {
    SCOPED_TRACE(hostile.name);
    larkbox::testing::RawTestServer server(larkbox::testing::byPath(hostile.routes));
    const larkbox::testing::TlsFront tls(server.port());
    ASSERT_TRUE(tls.ready()) << larkbox::testing::kNoTlsFront;
    ProgramConstants constants = constants_;
    constants.statsServiceHost = "stats-service.invalid";
    constants.pubgApiHost = "127.0.0.1:" + std::to_string(tls.port());
    constants.settingsFolder = settings_.string() + "\\";
    open(constants);
    window().setContent(ControlId::NameBox, larkbox::testing::kHostileName);
    if (hostile.message.empty()) {
      click(ControlId::Avatar);
      ASSERT_TRUE(settled());
      EXPECT_EQ(captions(kOverviewLabels), hostile.overview);
    } else {
      BoxWatcher watcher(window().handle(), BoxAnswer::Ok);
      click(ControlId::Avatar);
      ASSERT_TRUE(pumpUntil([&] { return watcher.done(); }, std::chrono::seconds(60)));
      const std::optional<testing::SeenBox> seen = watcher.seen();
      ASSERT_TRUE(seen);
      EXPECT_EQ(utf8FromWide(seen->text), hostile.message);
      ASSERT_TRUE(settled());
    }
    for (const std::string& request : server.requests()) {
      EXPECT_NE(larkbox::testing::requestTarget(request).rfind("/internal", 0), 0U)
          << "a redirect was followed";
    }
  }
}

// The answer is cut at the service's cap, so its figures at the end are never read
// (the whole of it parsed on the window's thread held the window for seconds).
TEST_F(HostileAnswersWindowTest, AHugeServiceAnswerShowsNoFigures) {
  larkbox::testing::RawTestServer server(larkbox::testing::byPath(
      {{"/pubgx/ajax2", larkbox::testing::respond(larkbox::testing::httpResponse(
                            200, "OK", {}, larkbox::testing::hugeServiceAnswer()))}}));
  ProgramConstants constants = constants_;
  constants.statsServiceHost = "127.0.0.1:" + std::to_string(server.port());
  open(constants);
  window().setContent(ControlId::NameBox, larkbox::testing::kHostileName);
  click(ControlId::Avatar);
  ASSERT_TRUE(settled());
  EXPECT_EQ(gbkToUtf8(window().caption(ControlId::Rounds)), "");
  EXPECT_EQ(gbkToUtf8(window().caption(ControlId::Wins)), "");
  EXPECT_EQ(server.requests().size(), 1U);
}

}  // namespace
}  // namespace larkbox::win
