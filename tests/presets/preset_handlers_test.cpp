// The tools page's buttons as every front end runs them, over the stand-in window: the
// two presets show what they change and install into a throw-away game folder, "还原"
// restores from a throw-away data folder, and every click ends in the answers of its
// case, given through the window's boxes. How the boxes look is each real window's
// own test.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ini_settings.h"
#include "presets/preset_backup.h"
#include "presets/preset_handlers.h"
#include "presets/presets.h"
#include "test_files.h"
#include "tests/stand_in_window.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace larkbox {
namespace {

namespace fs = std::filesystem;
using testing::exactSnapshot;
using testing::readFile;
using testing::snapshot;
using testing::StandInWindow;
using testing::TempFolder;
using testing::writeFile;
using Strings = std::vector<std::string>;

const Strings kPreset1Files = {"Compat.ini",
                               "DeviceProfiles.ini",
                               "EditorPerProjectUserSettings.ini",
                               "Engine.ini",
                               "Game.ini",
                               "GameplayTags.ini",
                               "Hardware.ini",
                               "GameUserSettings.ini",
                               "Input.ini",
                               "Lightmass.ini",
                               "Scalability.ini"};
const Strings kPreset2Files = {"Engine.ini", "GameUserSettings.ini", "Scalability.ini"};
constexpr char kPreset1Installed[] = "方案1已安装，原来的配置已备份，可点击“还原”恢复。";
constexpr char kPreset2Installed[] = "方案2已安装，原来的配置已备份，可点击“还原”恢复。";
constexpr char kGameRunning[] = "游戏正在运行，退出游戏时会覆盖新的配置。仍然安装？";
constexpr char kRestoreQuestion[] = "恢复安装方案前的配置？";
constexpr char kStays[] = "你的按键、灵敏度、分辨率、语言和其他个人设置保持不变。";

// The game's name for a test: one that nothing else on the machine runs, so that only
// the test's own stand-in counts.
std::string gameProgramForTest() {
#if defined(_WIN32)
  return "LbGame" + std::to_string(::GetCurrentProcessId()) + ".exe";
#else
  return "LbGame" + std::to_string(::getpid()) + ".exe";
#endif
}

// A throw-away machine: the game's folders with the player's own files in its
// configuration folder, and a data folder for the backup.
class Machine final {
 public:
  Machine() {
    fs::create_directories(roaming());
    fs::create_directories(config());
    writeFile(config() / "GameUserSettings.ini", "player's key bindings\r\n");
    writeFile(config() / "Engine.ini", "player's engine\r\n");
  }

  fs::path roaming() const { return temp_.path() / "Roaming"; }
  fs::path config() const { return temp_.path() / "Local/TslGame/Saved/Config/WindowsNoEditor"; }
  fs::path data() const { return temp_.path() / "share"; }
  fs::path backup() const { return data() / "larkbox" / "preset-backup"; }
  const fs::path& root() const { return temp_.path(); }
  Text appData() const { return Text(roaming().string() + "\\"); }
  Text dataFolder() const { return Text(data().string() + "\\"); }
  PresetPlaces places() const { return {appData(), dataFolder(), gameProgramForTest()}; }

 private:
  TempFolder temp_;
};

// Clicks the buttons in turn, the boxes answered as given (确定 once they run out);
// what the boxes said.
Strings click(const Machine& machine, const std::vector<ControlId>& buttons,
              std::vector<MessageAnswer> answers = {}) {
  StandInWindow window;
  window.answerBoxes(std::move(answers));
  for (const ControlId button : buttons) {
    if (button == ControlId::PresetRestore) {
      restorePresetsClicked(window, machine.places());
    } else {
      installPresetClicked(window, button == ControlId::Preset1Install ? 1 : 2, machine.places());
    }
  }
  return window.seen;
}

// The preview of preset n: it lists the changes and says what stays.
void expectPreview(const std::string& text, int preset) {
  EXPECT_EQ(
      text.rfind("安装方案" + std::to_string(preset) + "将修改以下设置（当前 → 安装后）：\n", 0),
      0U)
      << text;
  EXPECT_NE(text.find(kStays), std::string::npos) << text;
}

TEST(PresetHandlers, TheButtonsInstallIntoTheGivenFolder) {
  const struct {
    const char* what;
    std::vector<ControlId> buttons;
    Strings files;
  } rows[] = {
      {"按钮EX1", {ControlId::Preset1Install}, kPreset1Files},
      {"按钮EX2", {ControlId::Preset2Install}, kPreset2Files},
      {"按钮EX1 then 按钮EX2",
       {ControlId::Preset1Install, ControlId::Preset2Install},
       kPreset1Files},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Machine machine;
    const Strings boxes = click(machine, row.buttons);
    // Each click: the preview, answered 确定, then the answer.
    ASSERT_EQ(boxes.size(), 2 * row.buttons.size());
    for (std::size_t i = 0; i < row.buttons.size(); ++i) {
      const int preset = row.buttons[i] == ControlId::Preset1Install ? 1 : 2;
      expectPreview(boxes[2 * i], preset);
      EXPECT_EQ(boxes[2 * i + 1], preset == 1 ? kPreset1Installed : kPreset2Installed);
    }
    const auto files = snapshot(machine.config());
    EXPECT_EQ(files.size(), row.files.size());
    for (const std::string& name : row.files) EXPECT_EQ(files.count(name), 1U) << name;
    // The player's own line stays, the preset's graphics are merged in.
    const std::string settings = files.at("GameUserSettings.ini");
    EXPECT_EQ(settings.rfind("player's key bindings\r\n", 0), 0U);
    EXPECT_EQ(testing::settingsOf(settings).at("scalabilitygroups/sg.shadowquality"), Strings{"0"});
    // The player's own files are in the backup.
    EXPECT_EQ(readFile(machine.backup() / "files" / "GameUserSettings.ini"),
              "player's key bindings\r\n");
  }
}

TEST(PresetHandlers, ThePreviewComesFirstAndOnlyOkInstalls) {
  for (const MessageAnswer answer : {MessageAnswer::Cancel, MessageAnswer::Ok}) {
    SCOPED_TRACE(answer == MessageAnswer::Ok ? "确定 installs" : "取消 writes nothing");
    Machine machine;
    const auto before = exactSnapshot(machine.root());
    const Strings boxes = click(machine, {ControlId::Preset2Install}, {answer});
    ASSERT_FALSE(boxes.empty());
    expectPreview(boxes[0], 2);
    // The player's file has none of the graphics yet: each is listed from the default.
    for (const char* line :
         {"\n阴影质量：默认 → 0（最低）\n", "\n总音量：默认 → 40.68\n",
          "\nEngine.ini：修改 125 项引擎设置\n", "\nScalability.ini：新建，含 1 项引擎设置\n"}) {
      EXPECT_NE(boxes[0].find(line), std::string::npos) << line;
    }
    EXPECT_EQ(boxes[0].find("分辨率："), std::string::npos);
    if (answer == MessageAnswer::Cancel) {
      EXPECT_EQ(boxes.size(), 1U);
      EXPECT_EQ(exactSnapshot(machine.root()), before);
    } else {
      ASSERT_EQ(boxes.size(), 2U);
      EXPECT_EQ(boxes[1], kPreset2Installed);
      EXPECT_EQ(readFile(machine.config() / "Scalability.ini").size(), 76U);
    }
  }
}

TEST(PresetHandlers, APresetThatChangesNothingSaysSo) {
  Machine machine;
  ASSERT_EQ(installPreset(1, machine.appData(), machine.dataFolder()).outcome,
            InstallOutcome::Installed);
  const auto before = exactSnapshot(machine.root());
  EXPECT_EQ(click(machine, {ControlId::Preset1Install}),
            Strings{"方案1不会改变你的任何设置，没有写入任何文件。"});
  EXPECT_EQ(exactSnapshot(machine.root()), before);
}

TEST(PresetHandlers, EachInstallCaseHasItsMessage) {
  using Setup = std::function<bool(const Machine&)>;  // false: the case cannot be set up here
  const Setup nothing = [](const Machine&) { return true; };
  const struct {
    const char* what;
    ControlId button;
    Setup setup;
    bool previewFirst;
    std::string message;  // "{data}" stands for the data folder
    bool changesFolder;
  } rows[] = {
      {"方案1 installed", ControlId::Preset1Install, nothing, true, kPreset1Installed, true},
      {"方案2 installed", ControlId::Preset2Install, nothing, true, kPreset2Installed, true},
      {"no configuration folder", ControlId::Preset1Install,
       [](const Machine& machine) { return fs::remove_all(machine.root() / "Local") > 0; }, false,
       "没有找到游戏的配置文件夹，请先运行一次游戏。", false},
      {"a file that cannot be read", ControlId::Preset2Install,
       [](const Machine& machine) {
         fs::remove(machine.config() / "Engine.ini");
         return testing::plantLink(machine.config() / "Engine.ini",
                                   machine.root() / "elsewhere.ini", testing::LinkKind::File);
       },
       false, "安装失败，已恢复原来的配置：Engine.ini", false},
      {"a file that cannot be written", ControlId::Preset2Install,
       [](const Machine& machine) {
         fs::remove(machine.config() / "GameUserSettings.ini");
         return fs::create_directory(machine.config() / "GameUserSettings.ini");
       },
       true, "安装失败，已恢复原来的配置：GameUserSettings.ini", false},
      {"no room for the backup", ControlId::Preset1Install,
       [](const Machine& machine) {
         fs::create_directories(machine.data());
         writeFile(machine.data() / "larkbox", "a file where larkbox's folder belongs");
         return true;
       },
       true, "无法备份原来的配置，没有安装。备份文件夹：{data}", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Machine machine;
    if (!row.setup(machine)) continue;  // no links on this system (Wine)
    std::string message = row.message;
    const std::size_t data = message.find("{data}");
    if (data != std::string::npos) {
      // As the system writes the folder, for the player to find it.
      message.replace(data, 6, machine.backup().string() + char(fs::path::preferred_separator));
    }
    const auto before = exactSnapshot(machine.root() / "Local");
    const Strings boxes = click(machine, {row.button});
    ASSERT_EQ(boxes.size(), row.previewFirst ? 2U : 1U);
    if (row.previewFirst) expectPreview(boxes[0], row.button == ControlId::Preset1Install ? 1 : 2);
    EXPECT_EQ(boxes.back(), message);
    EXPECT_EQ(exactSnapshot(machine.root() / "Local") != before, row.changesFolder);
  }
}

TEST(PresetHandlers, ARunningGameIsAskedAboutAfterThePreview) {
  for (const MessageAnswer answer : {MessageAnswer::Cancel, MessageAnswer::Ok}) {
    SCOPED_TRACE(answer == MessageAnswer::Ok ? "确定 installs" : "取消 changes nothing");
    Machine machine;
    const TempFolder programs;
    const testing::RunningProgram game(programs.path(), gameProgramForTest());
    ASSERT_TRUE(game.started());
    const auto before = exactSnapshot(machine.root());
    StandInWindow window;
    window.answerBoxes({MessageAnswer::Ok, answer});
    installPresetClicked(window, 1, machine.places());
    ASSERT_GE(window.seen.size(), 2U);
    expectPreview(window.seen[0], 1);
    EXPECT_EQ(window.seen[1], kGameRunning);
    EXPECT_EQ(window.kinds[1], MessageKind::Question);
    if (answer == MessageAnswer::Cancel) {
      EXPECT_EQ(window.seen.size(), 2U);
      EXPECT_EQ(exactSnapshot(machine.root()), before);
      EXPECT_FALSE(fs::exists(machine.data()));
    } else {
      ASSERT_EQ(window.seen.size(), 3U);
      EXPECT_EQ(window.seen[2], kPreset1Installed);
      EXPECT_EQ(readFile(machine.config() / "Compat.ini"), "\r\n");
    }
  }
}

TEST(PresetHandlers, RestoreAsksAndAnswers) {
  const struct {
    const char* what;
    bool installFirst;
    std::function<void(const Machine&)> setup;
    MessageAnswer answer;
    Strings messages;  // the question (when asked) and the answer
    bool restores;
  } rows[] = {
      {"no backup", false, [](const Machine&) {}, MessageAnswer::Ok, {"没有可恢复的备份。"}, false},
      {"取消 changes nothing",
       true,
       [](const Machine&) {},
       MessageAnswer::Cancel,
       {kRestoreQuestion},
       false},
      {"确定 restores",
       true,
       [](const Machine&) {},
       MessageAnswer::Ok,
       {kRestoreQuestion, "已恢复安装方案前的配置。"},
       true},
      {"a damaged backup",
       true,
       [](const Machine& machine) { writeFile(machine.backup() / "list.txt", "damaged"); },
       MessageAnswer::Ok,
       {kRestoreQuestion, "还原失败，备份仍然保留：list.txt"},
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Machine machine;
    const auto players = exactSnapshot(machine.config());
    if (row.installFirst) {
      ASSERT_EQ(installPreset(1, machine.appData(), machine.dataFolder()).outcome,
                InstallOutcome::Installed);
    }
    row.setup(machine);
    const auto before = exactSnapshot(machine.root());
    EXPECT_EQ(click(machine, {ControlId::PresetRestore}, {row.answer}), row.messages);
    if (row.restores) {
      EXPECT_EQ(exactSnapshot(machine.config()), players);
      EXPECT_FALSE(hasPresetBackup(machine.dataFolder()));
    } else {
      EXPECT_EQ(exactSnapshot(machine.root()), before);
    }
  }
}

// Another larkbox holds the backup's lock for the whole click: after the short wait the
// click says so, and nothing is written.
TEST(PresetHandlers, AnotherLarkboxAtWorkIsAnswered) {
  for (const ControlId button : {ControlId::Preset1Install, ControlId::PresetRestore}) {
    SCOPED_TRACE(static_cast<int>(button));
    Machine machine;
    if (button == ControlId::PresetRestore) {
      ASSERT_EQ(installPreset(1, machine.appData(), machine.dataFolder()).outcome,
                InstallOutcome::Installed);
    }
    const PresetBackupLock other = lockPresetBackup(machine.dataFolder(), MissingFolder::Create);
    ASSERT_EQ(other.status, PresetBackupLock::Status::Locked);
    const auto before = exactSnapshot(machine.root());

    const Strings seen = click(machine, {button});
    ASSERT_EQ(seen.size(), 2U);
    if (button == ControlId::PresetRestore) {
      EXPECT_EQ(seen[0], kRestoreQuestion);
    } else {
      expectPreview(seen[0], 1);
    }
    EXPECT_EQ(seen[1], "另一个云雀盒正在修改配置，请稍后再试");
    EXPECT_EQ(exactSnapshot(machine.root()), before);
  }
}

}  // namespace
}  // namespace larkbox
