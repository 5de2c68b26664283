// A player's real configuration folder (fixtures/player_folder: their own key bindings
// and sensitivities, 2560 x 1440, English, their own Engine.ini line and Input.ini)
// through preset 1 and back: the preview says what changes, the install changes the
// allow-listed settings and the engine tuning and no other byte, and 还原 gives every
// file back byte for byte, with its times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ini_settings.h"
#include "players_files.h"
#include "presets/graphics_settings.h"
#include "presets/preset_preview.h"
#include "presets/presets.h"
#include "test_files.h"
#include "text/gbk.h"

namespace larkbox {
namespace {

using testing::exactSnapshot;
using testing::linesOtherThan;
using testing::readFile;
using testing::settingsOf;
using testing::TempFolder;
namespace fs = std::filesystem;

fs::path fixture(const std::string& name) { return testing::playersFixture(name); }

// The preset as the build packs it, read from the source folder, so the expected values do not
// come from the code under test. It serves preset 1 only.
fs::path presetFile(const std::string& name) {
  return fs::path(LARKBOX_PRESET_DATA_DIR) / "preset1" / name;
}

// Whether a "section/key" (ini_settings.h) is one the allow-list lets a preset set.
bool allowListed(const std::string& name) {
  // Section names hold slashes themselves, so only the last one parts section from key:
  // "/script/tslgame.tslgameusersettings/gamma" gives "/script/tslgame.tslgameusersettings" and
  // "gamma". The names arrive in lower case from settingName, so the allow-list has to match
  // whatever the case.
  const std::size_t slash = name.rfind('/');
  return isAllowListedSetting(std::string_view(name).substr(0, slash),
                              std::string_view(name).substr(slash + 1));
}

class PlayerFolderTest : public ::testing::Test {
 protected:
  // Roaming has to exist although no test puts a file there: the configuration folder is reached
  // as "Roaming\..\Local\...", and a system that resolves ".." on disk fails when the folder
  // before it is missing.
  void SetUp() override {
    fs::create_directories(temp_.path() / "Roaming");
    fs::create_directories(config());
    testing::placePlayersFiles(config());
  }

  fs::path config() const {
    return temp_.path() / "Local" / "TslGame" / "Saved" / "Config" / "WindowsNoEditor";
  }
  // The closing backslash is needed because "..\Local\..." is appended to this text as it stands.
  Text appData() const { return Text((temp_.path() / "Roaming").string() + "\\"); }
  // SetUp leaves "share" unmade on purpose, so a test can tell from its absence that no backup was
  // written.
  Text dataFolder() const { return Text((temp_.path() / "share").string() + "\\"); }

  TempFolder temp_;
};

TEST_F(PlayerFolderTest, PresetOneChangesTheAllowedSettingsOnlyAndRestoreGivesAllBack) {
  const auto before = exactSnapshot(config());
  ASSERT_EQ(installPreset(1, appData(), dataFolder()).outcome, InstallOutcome::Installed);

  // GameUserSettings.ini: the preset's graphics and volumes, the player's everything else.
  const std::string players = readFile(fixture("GameUserSettings.ini"));
  const std::string merged = readFile(config() / "GameUserSettings.ini");
  // Both lists keep file order and line ends, and section, blank and other non-setting lines are
  // never left out. A moved line, a changed line end or an added section would therefore fail
  // here.
  EXPECT_EQ(linesOtherThan(merged, allowListed), linesOtherThan(players, allowListed));
  const auto settings = settingsOf(merged);
  // The preset's file may also set things outside the allow-list; those are skipped here, as the
  // merge must not bring them in.
  for (const auto& [name, values] : settingsOf(readFile(presetFile("GameUserSettings.ini")))) {
    if (allowListed(name)) {
      EXPECT_EQ(settings.at(name), values) << name;
    }
  }
  const auto mine = settingsOf(players);
  // Checked by name because the comparison above drops whatever the allow-list holds: if one of
  // these were added to the list, both sides would lose it and still agree. The at() calls throw
  // when a name is missing, so an absent setting cannot pass unnoticed.
  for (const char* personal :
       {"customInputSettins", "resolutionsizex", "resolutionsizey", "culturename", "fpscamearfov",
        "crosshaircolorstring", "inputmodecrouch", "lastgpubenchmarksteps"}) {
    const std::string name = testing::settingName("/Script/TslGame.TslGameUserSettings", personal);
    EXPECT_EQ(settings.at(name), mine.at(name)) << name;
  }
  EXPECT_EQ(settings.at("/script/tslgame.tslgameusersettings/resolutionsizex"),
            std::vector<std::string>{"2560"});

  // Engine.ini: the preset's tuning over the player's, the player's own line kept.
  const auto presetEngine = settingsOf(readFile(presetFile("Engine.ini")));
  const auto setByPreset = [&presetEngine](const std::string& name) {
    return presetEngine.count(name) == 1;
  };
  const std::string engine = readFile(config() / "Engine.ini");
  // Past the player's own lines come only the sections the player lacked.
  const std::vector<std::string> kept = linesOtherThan(engine, setByPreset);
  const std::vector<std::string> own = linesOtherThan(readFile(fixture("Engine.ini")), setByPreset);
  // Guards the iterator arithmetic below: with fewer kept lines than own lines, begin() +
  // own.size() would run past the end.
  ASSERT_GE(kept.size(), own.size());
  EXPECT_EQ(std::vector<std::string>(kept.begin(), kept.begin() + own.size()), own);
  for (auto line = kept.begin() + own.size(); line != kept.end(); ++line) {
    // linesOtherThan leaves the line end on, while parseIniLine is given lines without one, so it
    // is cut first. A last line with no end gives npos and is taken whole.
    const IniLineKind kind = parseIniLine(line->substr(0, line->find_first_of("\r\n"))).kind;
    EXPECT_TRUE(kind == IniLineKind::Blank || kind == IniLineKind::Section) << *line;
  }
  for (const auto& [name, values] : presetEngine) EXPECT_EQ(settingsOf(engine).at(name), values);
  // settingsOf loses the order of different keys, so the raw text is searched to show that these
  // two settings directly follow their section header, with CRLF ends.
  EXPECT_NE(engine.find("[/Script/Engine.RendererSettings]\r\nr.DefaultFeature.MotionBlur=False\r\n"
                        "r.PostProcessAAQuality=0\r\n"),
            std::string::npos);

  // Input.ini is the player's: the preset's has nothing to set.
  const auto after = exactSnapshot(config());
  EXPECT_EQ(after.at("Input.ini"), before.at("Input.ini"));
  EXPECT_EQ(readFile(config() / "Compat.ini"), "\r\n");

  ASSERT_EQ(restorePresetBackup(appData(), dataFolder()).outcome, RestoreOutcome::Restored);
  // Equality covers the set of files too, so the restore must also remove those the install
  // created, such as Compat.ini.
  EXPECT_EQ(exactSnapshot(config()), before);
}

TEST_F(PlayerFolderTest, ThePreviewListsWhatChangesUnderThePlayersNames) {
  const PresetPreview preview = previewPreset(1, appData());
  ASSERT_TRUE(preview.ready);
  // The text is built in GBK and converted to compare with these UTF-8 literals. The 7 blank files
  // are the preset's eight two-byte ones less Input.ini, which the player already has.
  EXPECT_EQ(gbkToUtf8(presetPreviewText(1, preview.plan)),
            "安装方案1将修改以下设置（当前 → 安装后）：\n"
            "阴影质量：2 → 0（最低）\n"
            "抗锯齿：3 → 0（最低）\n"
            "纹理质量：3 → 0（最低）\n"
            "可视距离：3 → 0（最低）\n"
            "后期处理：2 → 0（最低）\n"
            "特效质量：2 → 0（最低）\n"
            "植被质量：1 → 0（最低）\n"
            "渲染比例：100 → 70\n"
            "帧率上限：144 → 1000\n"
            "动态模糊：开 → 关\n"
            "总音量：85 → 40.68\n"
            "音效音量：100 → 83.9\n"
            "界面音量：35 → 0\n"
            "背景音乐音量：20 → 0\n"
            "背景音乐静音：开 → 关\n"
            "亮度：60 → 100\n"
            "音频质量：1 → 0（最低）\n"
            "角色预览：默认 → 关\n"
            "预加载地图：开 → 关\n"
            "Engine.ini：修改 145 项引擎设置\n"
            "Scalability.ini：修改 1 项引擎设置\n"
            "新建你原来没有的 7 个空白配置文件\n"
            "\n"
            "你的按键、灵敏度、分辨率、语言和其他个人设置保持不变。\n"
            "点击“确定”安装（原来的配置会先备份），点击“取消”不做任何修改。");
  // Nothing was written, not even the backup.
  EXPECT_FALSE(fs::exists(temp_.path() / "share"));
  EXPECT_EQ(fs::file_size(config() / "GameUserSettings.ini"),
            fs::file_size(fixture("GameUserSettings.ini")));
}

TEST_F(PlayerFolderTest, APresetThatChangesNothingSaysSoAndWritesNothing) {
  ASSERT_EQ(installPreset(1, appData(), dataFolder()).outcome, InstallOutcome::Installed);
  // Taken over the whole temporary folder, so a second install that touched the backup in "share"
  // would show as well, not just one that touched the configuration.
  const auto installed = exactSnapshot(temp_.path());
  const PresetPreview preview = previewPreset(1, appData());
  ASSERT_TRUE(preview.ready);
  EXPECT_FALSE(preview.plan.writesAnything());
  EXPECT_EQ(gbkToUtf8(presetUnchangedText(1, preview.plan)),
            "方案1不会改变你的任何设置，没有写入任何文件。");
  EXPECT_EQ(installPreset(1, appData(), dataFolder()).outcome, InstallOutcome::Unchanged);
  EXPECT_EQ(exactSnapshot(temp_.path()), installed);
}

TEST_F(PlayerFolderTest, AFileThatIsNotTextIsNamedAndLeftAlone) {
  // A UTF-16LE mark, then "[", "A", the high surrogate D83D and "]" where its low half should be.
  // The length 10 is passed because the literal holds zero bytes and would otherwise end at the
  // first.
  const std::string broken("\xFF\xFE[\0A\0\x3D\xD8]\0", 10);  // a lone surrogate
  testing::writeFile(config() / "Engine.ini", broken);
  const PresetPreview preview = previewPreset(1, appData());
  ASSERT_TRUE(preview.ready);
  const std::string text = gbkToUtf8(presetPreviewText(1, preview.plan));
  // The line breaks on both sides require the notice to be a line of its own. The next check uses
  // the full-width colon that opens a change line, so the file must not also be listed as
  // modified.
  EXPECT_NE(text.find("\nEngine.ini 不是可读取的文本，保持不变\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Engine.ini："), std::string::npos) << text;
  ASSERT_EQ(installPreset(1, appData(), dataFolder()).outcome, InstallOutcome::Installed);
  EXPECT_EQ(readFile(config() / "Engine.ini"), broken);

  // Once everything else is in place, only that file is left to say.
  const PresetPreview again = previewPreset(1, appData());
  EXPECT_EQ(gbkToUtf8(presetUnchangedText(1, again.plan)),
            "方案1不会改变你的任何设置，没有写入任何文件。\n"
            "Engine.ini 不是可读取的文本，保持不变");
}

TEST(PresetPreviewValues, ReadAsThePlayerKnowsThem) {
  struct Row {
    SettingValueKind kind;
    const char* value;
    const char* shown;
  };
  using enum SettingValueKind;
  // Numbers are rounded to two decimals and lose trailing zeros: 83.898308 becomes 83.90, then
  // 83.9. A result of zero drops its minus sign, as -0.001 shows. Text that does not fit its kind,
  // such as "70%" or an OnOff "1", is shown unchanged, and an empty Level or Number reads as the
  // default.
  const Row rows[] = {
      {Level, "0", "0（最低）"},
      {Level, "3", "3"},
      {Level, "", "默认"},
      {OnOff, "True", "开"},
      {OnOff, "false", "关"},
      {OnOff, "1", "1"},
      {Number, "40.677963", "40.68"},
      {Number, "83.898308", "83.9"},
      {Number, "100.000000", "100"},
      {Number, "0.000000", "0"},
      {Number, "-1.000000", "-1"},
      {Number, "-0.001", "0"},
      {Number, "1e3", "1000"},
      {Number, "70%", "70%"},
      {Number, "", "默认"},
      {AsWritten, "Level_1-1", "Level_1-1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(shownSettingValue(row.kind, row.value), row.shown);
  }
}

}  // namespace
}  // namespace larkbox
