// The one binding table every front end uses, over the stand-in window: which control
// does what when clicked (the page buttons, the name box's hint, the link labels, the
// exit question on the power switch and the close request), and that every other
// control does nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "layout/layout.h"
#include "tests/opened_urls.h"
#include "tests/stand_in_program.h"
#include "tests/stats/lookup_test_support.h"

namespace larkbox {
namespace {

using testing::StandInProgram;
using Strings = std::vector<std::string>;

constexpr char kHint[] = "请输入游戏ID点击头像查询...";

class BindingsTest : public ::testing::Test {
 protected:
  ProgramConstants constants() const {
    ProgramConstants constants = testing::linkConstants();
    // Closed ports and no settings: nothing a click starts can leave the machine.
    constants.statsServiceHost = "127.0.0.1:1";
    constants.imageNetworkHost = "127.0.0.1:1";
    constants.settingsFolder = std::string();
    constants.urlOpener = opened_.opener();
    return constants;
  }

  testing::OpenedUrls opened_;
};

TEST_F(BindingsTest, ThePageButtonsShowTheirPages) {
  const struct {
    ControlId button;
    int page;
  } rows[] = {
      {ControlId::OverviewButton, 1},
      {ControlId::ToolsButton, 2},
      {ControlId::AboutButton, 3},
      {ControlId::SquadPlate, 3},  // the plate's rim: the squad button lies over it
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(layoutRow(row.button).name));
    StandInProgram program(constants());
    program.window.setCurrentPage(ControlId::Pages, 3);
    ASSERT_TRUE(program.click(row.button));
    EXPECT_EQ(program.window.currentPage(ControlId::Pages), row.page);
    EXPECT_EQ(program.window.captionUtf8(ControlId::Rounds), "0");
  }
}

TEST_F(BindingsTest, AClickIntoTheNameBoxDropsOnlyTheExactHint) {
  const struct {
    const char* what;
    std::string before;
    std::string after;
  } rows[] = {
      {"the hint", kHint, ""},
      {"hint and a blank", std::string(kHint) + " ", std::string(kHint) + " "},
      {"one full stop fewer", "请输入游戏ID点击头像查询..", "请输入游戏ID点击头像查询.."},
      {"letter case", "请输入游戏id点击头像查询...", "请输入游戏id点击头像查询..."},
      {"a typed name", "LarkHunter", "LarkHunter"},
      {"already empty", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    StandInProgram program(constants());
    program.window.setContent(ControlId::NameBox, utf8ToGbk(row.before));
    for (int click = 0; click < 2; ++click) {
      ASSERT_TRUE(program.click(ControlId::NameBox));
      EXPECT_EQ(gbkToUtf8(program.window.content(ControlId::NameBox)), row.after);
    }
  }
  // At start the box holds the hint: the first click empties it.
  StandInProgram program(constants());
  EXPECT_EQ(gbkToUtf8(program.window.content(ControlId::NameBox)), kHint);
  ASSERT_TRUE(program.click(ControlId::NameBox));
  EXPECT_TRUE(program.window.content(ControlId::NameBox).empty());
}

TEST_F(BindingsTest, TheLinkLabelsHandTheirTargetsToTheOpener) {
  ASSERT_TRUE(opened_.usable()) << "LARKBOX_OPENED_URLS_LOG is set by ctest";
  const struct {
    ControlId label;
    std::string opened;
  } rows[] = {
      {ControlId::TutorialLink, "1|https://video.example.test/video/av170001/"},
      {ControlId::FeedbackLink, "1|http://chat.example.test/msgrd?v=3&uin=10001&site=qq&menu=yes"},
      {ControlId::ProfileLink, "1|http://community.example.test/id/qelbrunix/"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(layoutRow(row.label).name));
    opened_.clear();
    StandInProgram program(constants());
    ASSERT_TRUE(program.click(row.label));
    EXPECT_EQ(opened_.waitFor(1), Strings{row.opened});
    EXPECT_EQ(program.window.currentPage(ControlId::Pages), 3);
  }
}

// Only the controls of the binding table react to a click; every other label (the
// microblog line included), picture box and group box does nothing.
TEST_F(BindingsTest, EveryOtherControlDoesNothing) {
  const std::set<ControlId> bound{
      ControlId::PowerSwitch,    ControlId::NameBox,      ControlId::Avatar,
      ControlId::AvatarLink,     ControlId::SquadButton,  ControlId::OverviewButton,
      ControlId::ToolsButton,    ControlId::AboutButton,  ControlId::TutorialLink,
      ControlId::FeedbackLink,   ControlId::ProfileLink,  ControlId::Preset1Install,
      ControlId::Preset2Install, ControlId::PresetRestore};
  StandInProgram program(constants());
  program.window.setContent(ControlId::NameBox, "LarkHunter");
  for (const ControlRow& row : layoutTable()) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_EQ(program.window.clickable(row.id), bound.count(row.id) == 1);
    if (bound.count(row.id) == 1) continue;
    const int page = program.window.currentPage(ControlId::Pages);
    ASSERT_TRUE(program.click(row.id));
    EXPECT_EQ(program.window.currentPage(ControlId::Pages), page);
    EXPECT_EQ(program.window.content(ControlId::NameBox), Text("LarkHunter"));
    EXPECT_FALSE(program.window.visible(ControlId::AvatarLink));
    EXPECT_TRUE(program.window.seen.empty());
  }
}

// The power switch and a close request ask "是否退出本工具！"; only 确定 ends the window.
TEST_F(BindingsTest, TheExitQuestionComesBeforeTheWindowGoes) {
  for (const bool closeRequest : {false, true}) {
    SCOPED_TRACE(closeRequest ? "close request" : "power switch");
    StandInProgram program(constants());
    const auto ask = [&] {
      if (closeRequest) {
        program.window.requestClose();
      } else {
        program.window.click(ControlId::PowerSwitch);
      }
    };
    program.window.answerBoxes({MessageAnswer::Cancel});
    ask();
    EXPECT_FALSE(program.window.destroyed());
    program.window.answerBoxes({MessageAnswer::Ok});
    ask();
    EXPECT_TRUE(program.window.destroyed());
    EXPECT_EQ(program.window.seen, (Strings{"是否退出本工具！", "是否退出本工具！"}));
    EXPECT_EQ(program.window.kinds,
              (std::vector<MessageKind>{MessageKind::ExitQuestion, MessageKind::ExitQuestion}));
  }
}

// The created event fetches the default avatar; without an image host the box gets
// nothing and the window does not wait for it.
TEST_F(BindingsTest, TheCreatedEventFetchesTheDefaultAvatar) {
  StandInProgram program(constants());
  program.window.raiseCreated();
  EXPECT_FALSE(program.busy());
  ASSERT_TRUE(program.settle());
  EXPECT_EQ(program.window.picture(ControlId::Avatar), Bytes());
}

}  // namespace
}  // namespace larkbox
