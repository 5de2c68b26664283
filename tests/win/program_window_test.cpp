// The Windows window as the program runs it, under Wine on the test run's display, for
// what only the real window shows (what the handlers do is tests/stats' and
// tests/shell's, over the stand-in window): against the local statistics service and
// image server on the build machine, the avatar decoded into its box, look-ups clicked
// and typed as a player does it, the real boxes of preset 1 and of 还原 over the Wine
// prefix's own game folder, and the exit box on the power switch.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "presets/preset_backup.h"
#include "presets/system_state.h"
#include "stats/lookup_session.h"
#include "tests/win/local_service.h"
#include "tests/win/window_test_support.h"
#include "text/gbk.h"
#include "web/tls_trust.h"
#include "win/gdiplus_session.h"
#include "win/program_window.h"
#include "win/wide_text.h"

namespace larkbox::win {
namespace {

using namespace testing;  // the window tests' own helpers
namespace fs = std::filesystem;

const ControlId kOverviewLabels[] = {ControlId::Rounds, ControlId::Wins,     ControlId::Top10s,
                                     ControlId::Kills,  ControlId::BestRank, ControlId::BestRating,
                                     ControlId::Updated};
const ControlId kSquadLabels[] = {ControlId::SquadRounds, ControlId::SquadTop10s,
                                  ControlId::SquadWins, ControlId::SquadMostKills,
                                  ControlId::SquadKda};

fs::path knownFolder(int folder) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return path;
}

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

class ProgramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::optional<ProgramConstants> constants = testing::localServiceConstants();
    ASSERT_TRUE(constants) << "the local statistics service is not running";
    constants_ = *constants;
    setTrustedCaFile(constants_.caFile);
    program_ = std::make_unique<ProgramWindow>(constants_, session_);
    // As start-up does it: the created event, then the window shown.
    program_->raiseCreated();
    program_->show();
    ASSERT_TRUE(settled());
  }

  MainWindow& window() { return program_->window(); }
  HWND handle() { return window().handle(); }
  bool settled() {
    return pumpUntil([this] { return program_->backgroundIdle(); });
  }
  void click(ControlId id) { clickAt(handle(), centreOf(window().view(id).area)); }
  static POINT centreOf(const RECT& rect) {
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }

  // Clicks the control and answers the boxes the click opens, in turn; the boxes seen.
  // Each next box is looked for once the one before is gone.
  std::vector<testing::SeenBox> clickAndAnswer(ControlId id, std::vector<BoxAnswer> answers) {
    std::vector<testing::SeenBox> seen;
    std::atomic<bool> finished = false;
    std::thread boxes([&] {
      for (const BoxAnswer answer : answers) {
        std::optional<testing::SeenBox> box;
        {
          BoxWatcher watcher(handle(), answer);
          box = watcher.seen();
        }
        if (!box) break;
        seen.push_back(*box);
        while (IsWindow(box->handle)) Sleep(10);
      }
      finished = true;
    });
    click(id);
    const bool answered = pumpUntil([&] { return finished.load(); });
    boxes.join();
    EXPECT_TRUE(answered);
    pumpPending();
    return seen;
  }

  // The prefix's game folder, emptied, as a game that has run once leaves it.
  static fs::path freshConfigFolder() {
    const fs::path roaming = knownFolder(CSIDL_APPDATA);
    const fs::path local = roaming.parent_path() / "Local";
    const fs::path config = local / "TslGame" / "Saved" / "Config" / "WindowsNoEditor";
    fs::remove_all(config);
    fs::remove_all(local / "larkbox");
    fs::create_directories(config);
    return config;
  }

  void showToolsPage() {
    click(ControlId::ToolsButton);
    ASSERT_TRUE(pumpUntil([this] { return window().currentPage(ControlId::Pages) == 2; }));
    pumpPending();
  }

  std::vector<std::string> captions(std::span<const ControlId> labels) {
    std::vector<std::string> found;
    for (const ControlId label : labels) found.push_back(gbkToUtf8(window().caption(label)));
    return found;
  }

  ProgramConstants constants_;
  LookUpSession session_;
  std::unique_ptr<ProgramWindow> program_;
};

TEST_F(ProgramWindowTest, TheDefaultAvatarArrivesAfterStart) {
  EXPECT_EQ(window().view(ControlId::Avatar).pictureSize, (Size{184, 184}));
  EXPECT_FALSE(window().visible(ControlId::AvatarLink));
}

// The look-up starts from a click on the avatar, or from Enter in the name box.
TEST_F(ProgramWindowTest, AnOverviewLookUpFillsTheSevenFiguresAndShowsTheAvatar) {
  struct Row {
    std::string name;
    bool enter;
    std::vector<std::string> figures;
  };
  const Row rows[] = {
      {"LarkHunter", false, {"152", "9", "47", "312", "37", "1834.52", "2017-12-03 21:14:08"}},
      {"雪夜狼", false, {"1208", "143", "512", "4876", "3", "2461.08", "2017-12-03 23:58:30"}},
      {"LarkHunter", true, {"152", "9", "47", "312", "37", "1834.52", "2017-12-03 21:14:08"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name + (row.enter ? ", Enter" : ", a click"));
    window().setContent(ControlId::NameBox, utf8ToGbk(row.name));
    if (row.enter) {
      testing::focusOn(handle(), window().view(ControlId::NameBox).handle);
      testing::pressKeys({VK_RETURN});
    } else {
      click(ControlId::Avatar);
    }
    ASSERT_TRUE(settled());
    EXPECT_EQ(captions(kOverviewLabels), row.figures);
    EXPECT_EQ(window().view(ControlId::Avatar).pictureSize, (Size{184, 184}));
    EXPECT_TRUE(window().visible(ControlId::AvatarLink));
    // The look-up shows the page it fills.
    EXPECT_EQ(window().currentPage(ControlId::Pages), 1);
  }
}

TEST_F(ProgramWindowTest, TheSquadButtonShowsPageFourWithFiveFigures) {
  window().setContent(ControlId::NameBox, "LarkHunter");
  click(ControlId::SquadButton);
  EXPECT_EQ(window().currentPage(ControlId::Pages), 4);
  ASSERT_TRUE(settled());
  EXPECT_EQ(captions(kSquadLabels), (std::vector<std::string>{"64", "23", "5", "9", "2.5"}));
}

TEST_F(ProgramWindowTest, TheFirstClickIntoTheNameBoxDropsTheHint) {
  EXPECT_EQ(window().content(ControlId::NameBox), utf8ToGbk("请输入游戏ID点击头像查询..."));
  click(ControlId::NameBox);
  EXPECT_TRUE(pumpUntil([this] { return window().content(ControlId::NameBox).empty(); }));
}

// ---- Preset 1 into the prefix's own game folder -----------------------------------

struct ExpectedFile {
  const char* name;
  std::int64_t time;  // the stored time, as seconds since 1970 (UTC)
};

// Seconds since 1970 of a UTC date and time.
std::int64_t utcSeconds(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME date{};
  date.wYear = static_cast<WORD>(year);
  date.wMonth = static_cast<WORD>(month);
  date.wDay = static_cast<WORD>(day);
  date.wHour = static_cast<WORD>(hour);
  date.wMinute = static_cast<WORD>(minute);
  date.wSecond = static_cast<WORD>(second);
  FILETIME time{};
  SystemTimeToFileTime(&date, &time);
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<std::int64_t>(ticks / 10000000ULL) - 11644473600LL;
}

std::int64_t modificationTime(const fs::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.wstring().c_str(), GetFileExInfoStandard, &data)) return -1;
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
      data.ftLastWriteTime.dwLowDateTime;
  return static_cast<std::int64_t>(ticks / 10000000ULL) - 11644473600LL;
}

// What the preview of preset 1 says first, and what it says stays.
constexpr const char* kPreviewOpening = "安装方案1将修改以下设置（当前 → 安装后）：\n";
constexpr const char* kStays = "你的按键、灵敏度、分辨率、语言和其他个人设置保持不变。";

void expectPreview(const testing::SeenBox& box, HWND window) {
  EXPECT_EQ(box.title, L"信息：");
  EXPECT_EQ(box.buttons, (std::vector<std::wstring>{L"取消", L"确定"}));
  EXPECT_EQ(box.defaultButton, std::optional<int>(IDCANCEL));
  EXPECT_EQ(box.icon, LoadIconW(nullptr, IDI_QUESTION));
  EXPECT_EQ(box.owner, window);
  const std::string text = utf8FromWide(box.text);
  EXPECT_EQ(text.rfind(kPreviewOpening, 0), 0u) << text;
  EXPECT_NE(text.find(kStays), std::string::npos) << text;
}

// The player's own settings: the preview lists the graphics that change, 取消 and Esc
// write nothing, 确定 installs.
TEST_F(ProgramWindowTest, ThePresetPreviewComesFirstAndOnlyOkInstalls) {
  struct Row {
    const char* what;
    BoxAnswer answer;
    bool installs;
  };
  const Row rows[] = {{"取消", BoxAnswer::Cancel, false},
                      {"Esc", BoxAnswer::EscapeKey, false},
                      {"确定", BoxAnswer::Ok, true}};
  const std::string players =
      "[ScalabilityGroups]\r\nsg.ShadowQuality=3\r\n\r\n"
      "[/Script/TslGame.TslGameUserSettings]\r\nResolutionSizeX=2560\r\nCultureName=en\r\n";
  showToolsPage();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path config = freshConfigFolder();
    { std::ofstream(config / "GameUserSettings.ini", std::ios::binary) << players; }

    // An answer for each box the click should open: after 取消 or Esc there is none.
    const std::vector<testing::SeenBox> boxes = clickAndAnswer(
        ControlId::Preset1Install,
        row.installs ? std::vector{row.answer, BoxAnswer::Ok} : std::vector{row.answer});
    ASSERT_EQ(boxes.size(), row.installs ? 2u : 1u);
    expectPreview(boxes[0], handle());
    const std::string preview = utf8FromWide(boxes[0].text);
    EXPECT_NE(preview.find("\n阴影质量：3 → 0（最低）\n"), std::string::npos) << preview;
    EXPECT_NE(preview.find("\nEngine.ini：新建，含 145 项引擎设置\n"), std::string::npos);

    const std::string now = readFile(config / "GameUserSettings.ini");
    if (!row.installs) {
      EXPECT_EQ(now, players);
      std::size_t files = 0;
      for ([[maybe_unused]] const auto& entry : fs::directory_iterator(config)) ++files;
      EXPECT_EQ(files, 1u);
      continue;
    }
    EXPECT_EQ(utf8FromWide(boxes[1].text), "方案1已安装，原来的配置已备份，可点击“还原”恢复。");
    EXPECT_EQ(boxes[1].owner, handle());
    EXPECT_NE(now.find("sg.ShadowQuality=0\r\n"), std::string::npos);
    EXPECT_NE(now.find("ResolutionSizeX=2560\r\nCultureName=en\r\n"), std::string::npos);
  }
}

TEST_F(ProgramWindowTest, PresetOneInstallsIntoThePrefixsGameFolderAndSaysSo) {
  const std::vector<ExpectedFile> preset1 = {
      {"Compat.ini", utcSeconds(2017, 10, 30, 22, 49, 8)},
      {"DeviceProfiles.ini", utcSeconds(2017, 10, 30, 22, 49, 12)},
      {"EditorPerProjectUserSettings.ini", utcSeconds(2017, 10, 30, 22, 49, 34)},
      {"Engine.ini", utcSeconds(2017, 10, 31, 11, 57, 40)},
      {"Game.ini", utcSeconds(2017, 10, 30, 22, 49, 8)},
      {"GameplayTags.ini", utcSeconds(2017, 10, 30, 22, 49, 34)},
      {"GameUserSettings.ini", utcSeconds(2017, 10, 31, 11, 57, 40)},
      {"Hardware.ini", utcSeconds(2017, 10, 30, 22, 49, 8)},
      {"Input.ini", utcSeconds(2017, 10, 30, 22, 49, 8)},
      {"Lightmass.ini", utcSeconds(2017, 10, 30, 22, 49, 8)},
      {"Scalability.ini", utcSeconds(2017, 10, 31, 11, 57, 40)},
  };
  // The game's folder as a game that has run once leaves it, beside the roaming folder.
  ASSERT_FALSE(knownFolder(CSIDL_APPDATA).empty());
  const fs::path config = freshConfigFolder();

  showToolsPage();
  const std::vector<testing::SeenBox> boxes =
      clickAndAnswer(ControlId::Preset1Install, {BoxAnswer::Ok, BoxAnswer::ReturnKey});
  ASSERT_EQ(boxes.size(), 2u);
  expectPreview(boxes[0], handle());
  EXPECT_EQ(boxes[1].title, L"信息：");
  EXPECT_EQ(utf8FromWide(boxes[1].text), "方案1已安装，原来的配置已备份，可点击“还原”恢复。");
  EXPECT_EQ(boxes[1].buttons, (std::vector<std::wstring>{L"确定"}));

  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(config)) ++files;
  EXPECT_EQ(files, preset1.size());  // the eleven files, and nothing else
  for (const ExpectedFile& file : preset1) {
    SCOPED_TRACE(file.name);
    const std::string bytes = readFile(config / file.name);
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(modificationTime(config / file.name), file.time);
    const std::string presets = readFile(fs::path(LARKBOX_PRESET_DATA_DIR) / "preset1" / file.name);
    if (std::string(file.name) != "GameUserSettings.ini") {
      EXPECT_EQ(bytes, presets);
      continue;
    }
    // Without a file of their own the player gets the graphics alone.
    EXPECT_EQ(bytes.rfind("[ScalabilityGroups]\r\nsg.ResolutionQuality=70.000000\r\n", 0), 0u);
    EXPECT_EQ(bytes.find("CustomInputSettins"), std::string::npos);
    EXPECT_EQ(bytes.find("ResolutionSizeX"), std::string::npos);
  }
}

// Restore, as a player uses it after a preset: the question, then the answer, and the
// folder as it was before the first preset (the player's own file back with its bytes,
// the files the preset created gone). The backup lives in the local application-data
// folder, which the test starts without.
TEST_F(ProgramWindowTest, RestorePutsThePlayersOwnConfigurationBack) {
  ASSERT_FALSE(knownFolder(CSIDL_APPDATA).empty());
  const fs::path config = freshConfigFolder();
  { std::ofstream(config / "Engine.ini", std::ios::binary) << "[the player's own]\r\n"; }

  showToolsPage();
  ASSERT_EQ(clickAndAnswer(ControlId::Preset1Install, {BoxAnswer::Ok, BoxAnswer::Ok}).size(), 2u);
  ASSERT_NE(readFile(config / "Engine.ini"), "[the player's own]\r\n");

  // The question answered with 确定, then the answer.
  const std::vector<testing::SeenBox> boxes =
      clickAndAnswer(ControlId::PresetRestore, {BoxAnswer::Ok, BoxAnswer::Ok});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(utf8FromWide(boxes[0].text), "恢复安装方案前的配置？");
  EXPECT_EQ(boxes[0].defaultButton, std::optional<int>(IDCANCEL));
  EXPECT_EQ(boxes[0].owner, handle());
  EXPECT_EQ(utf8FromWide(boxes[1].text), "已恢复安装方案前的配置。");

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(config))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"Engine.ini"});
  EXPECT_EQ(readFile(config / "Engine.ini"), "[the player's own]\r\n");

  // The backup is dropped with the restore: a second one has nothing to restore.
  {
    BoxWatcher watcher(handle(), BoxAnswer::Ok);
    click(ControlId::PresetRestore);
    const std::optional<testing::SeenBox> seen = watcher.seen();
    ASSERT_TRUE(seen);
    EXPECT_EQ(utf8FromWide(seen->text), "没有可恢复的备份。");
  }
}

// Another larkbox at work on the backup: after the short wait the click says so, and
// the game's folder is as it was.
TEST_F(ProgramWindowTest, AnotherLarkboxAtWorkIsAnswered) {
  const fs::path config = freshConfigFolder();
  { std::ofstream(config / "Engine.ini", std::ios::binary) << "[the player's own]\r\n"; }
  const PresetBackupLock other = lockPresetBackup(userDataFolder(), MissingFolder::Create);
  ASSERT_EQ(other.status, PresetBackupLock::Status::Locked);

  showToolsPage();
  const std::vector<testing::SeenBox> boxes =
      clickAndAnswer(ControlId::Preset1Install, {BoxAnswer::Ok, BoxAnswer::Ok});
  ASSERT_EQ(boxes.size(), 2u);
  expectPreview(boxes[0], handle());
  EXPECT_EQ(utf8FromWide(boxes[1].text), "另一个云雀盒正在修改配置，请稍后再试");
  EXPECT_EQ(boxes[1].owner, handle());
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(config))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"Engine.ini"});
  EXPECT_EQ(readFile(config / "Engine.ini"), "[the player's own]\r\n");
}

// ---- The exit box -----------------------------------------------------------------

TEST_F(ProgramWindowTest, ThePowerSwitchAsksAndOnlyOkEndsTheWindow) {
  {
    BoxWatcher watcher(handle(), BoxAnswer::EscapeKey);
    click(ControlId::PowerSwitch);
    const std::optional<testing::SeenBox> seen = watcher.seen();
    ASSERT_TRUE(seen);
    EXPECT_EQ(utf8FromWide(seen->text), "是否退出本工具！");
    EXPECT_EQ(seen->defaultButton, std::optional<int>(IDCANCEL));
    EXPECT_EQ(seen->owner, nullptr);  // a box of its own, task-modal
  }
  pumpPending();
  EXPECT_FALSE(window().destroyed());
  {
    // A close request (Alt+F4, the task bar) asks too.
    BoxWatcher watcher(handle(), BoxAnswer::Cancel);
    PostMessageW(handle(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return watcher.done(); }));
    ASSERT_TRUE(watcher.seen());
  }
  pumpPending();
  EXPECT_FALSE(window().destroyed());
  {
    BoxWatcher watcher(handle(), BoxAnswer::Ok);
    click(ControlId::PowerSwitch);
    ASSERT_TRUE(watcher.seen());
  }
  EXPECT_TRUE(pumpUntil([this] { return window().destroyed(); }));
}

}  // namespace
}  // namespace larkbox::win

int main(int argc, char** argv) {
  const larkbox::win::GdiplusSession gdiplus;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
