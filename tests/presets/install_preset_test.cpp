// installPreset on real files: a throw-away "Roaming" folder with the game's "Local"
// configuration folder beside it, as on a user's machine, and a throw-away data folder
// for the backup. What the installed files hold; preset_restore_test.cpp covers the
// backup, the roll-back and the restore, player_folder_test.cpp a player's whole
// folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ini_settings.h"
#include "presets/presets.h"
#include "test_files.h"

namespace larkbox {
namespace {

using namespace testing;  // the tests' own files, servers and builders
namespace fs = std::filesystem;

struct ExpectedFile {
  const char* name;
  std::size_t size;
  std::int64_t time;
};

// The files preset 1 makes in an empty folder: its own, except GameUserSettings.ini.
const std::vector<ExpectedFile> kPreset1 = {
    {"Compat.ini", 2, utcSeconds(2017, 10, 30, 22, 49, 8)},
    {"DeviceProfiles.ini", 2, utcSeconds(2017, 10, 30, 22, 49, 12)},
    {"EditorPerProjectUserSettings.ini", 2, utcSeconds(2017, 10, 30, 22, 49, 34)},
    {"Engine.ini", 3997, utcSeconds(2017, 10, 31, 11, 57, 40)},
    {"Game.ini", 2, utcSeconds(2017, 10, 30, 22, 49, 8)},
    {"GameplayTags.ini", 2, utcSeconds(2017, 10, 30, 22, 49, 34)},
    {"Hardware.ini", 2, utcSeconds(2017, 10, 30, 22, 49, 8)},
    {"Input.ini", 2, utcSeconds(2017, 10, 30, 22, 49, 8)},
    {"Lightmass.ini", 2, utcSeconds(2017, 10, 30, 22, 49, 8)},
    {"Scalability.ini", 76, utcSeconds(2017, 10, 31, 11, 57, 40)},
};

// A player without GameUserSettings.ini gets the allow-listed settings alone (both
// presets set the same ones); the game fills in the rest.
const std::string kCreatedGameUserSettings =
    "[ScalabilityGroups]\r\n"
    "sg.ResolutionQuality=70.000000\r\nsg.ShadowQuality=0\r\nsg.PostProcessQuality=0\r\n"
    "sg.EffectsQuality=0\r\nsg.FoliageQuality=0\r\nsg.ViewDistanceQuality=0\r\n"
    "sg.AntiAliasingQuality=0\r\nsg.TextureQuality=0\r\n"
    "\r\n"
    "[/Script/TslGame.TslGameUserSettings]\r\n"
    "ScreenScale=100.000000\r\nGamma=100.000000\r\n"
    "bIsMasterSoundMute=False\r\nMasterSoundVolume=40.677963\r\n"
    "bIsEffectSoundMute=False\r\nEffectSoundVolume=83.898308\r\n"
    "bIsUISoundMute=False\r\nUISoundVolume=0.000000\r\n"
    "bIsBGMSoundMute=False\r\nBGMSoundVolume=0.000000\r\n"
    "bSavedGraphicOption=True\r\nbMotionBlur=False\r\nbUseVSync=False\r\n"
    "AudioQualityLevel=0\r\nFrameRateLimit=1000.000000\r\nbPreloadingMap=False\r\n"
    "bUseCharacterCapture=False\r\n";

// The source files the build packs, to compare written bytes with.
fs::path sourceFile(int preset, const std::string& name) {
  return fs::path(LARKBOX_PRESET_DATA_DIR) / ("preset" + std::to_string(preset)) / name;
}

// Whether every setting of the preset's file holds the preset's values in `bytes`.
void expectPresetsSettings(int preset, const std::string& name, const std::string& bytes) {
  SCOPED_TRACE(name);
  const auto settings = settingsOf(bytes);
  for (const auto& [key, values] : settingsOf(readFile(sourceFile(preset, name)))) {
    const auto found = settings.find(key);
    ASSERT_NE(found, settings.end()) << key;
    EXPECT_EQ(found->second, values) << key;
  }
}

class InstallPresetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(roaming());
    fs::create_directories(config());
  }

  fs::path roaming() const { return temp_.path() / "Roaming"; }
  fs::path config() const {
    return temp_.path() / "Local" / "TslGame" / "Saved" / "Config" / "WindowsNoEditor";
  }
  // The application-data folder as the program sees it: ending in a backslash.
  Text appData() const { return Text(roaming().string() + "\\"); }
  Text dataFolder() const { return Text((temp_.path() / "share").string() + "\\"); }

  InstallOutcome install(int preset, const Text& appDataFolder) const {
    return installPreset(preset, appDataFolder, dataFolder()).outcome;
  }
  InstallOutcome install(int preset) const { return install(preset, appData()); }

  // The preset's own files, with the archive's times.
  void expectPresetFiles(int preset, const std::vector<ExpectedFile>& files) const {
    for (const ExpectedFile& file : files) {
      SCOPED_TRACE(file.name);
      const fs::path path = config() / file.name;
      const std::string bytes = readFile(path);
      EXPECT_EQ(bytes.size(), file.size);
      EXPECT_EQ(bytes, readFile(sourceFile(preset, file.name)));
      if (file.size == 2) {
        EXPECT_EQ(bytes, "\r\n");
      }
      EXPECT_EQ(modificationTime(path), file.time);
    }
  }

  void expectPresetOneIntoAnEmptyFolder() const {
    expectPresetFiles(1, kPreset1);
    EXPECT_EQ(readFile(config() / "GameUserSettings.ini"), kCreatedGameUserSettings);
    EXPECT_EQ(modificationTime(config() / "GameUserSettings.ini"),
              utcSeconds(2017, 10, 31, 11, 57, 40));
    // Nothing else: no archive, no temporary file.
    EXPECT_EQ(snapshot(config()).size(), kPreset1.size() + 1);
  }

  TempFolder temp_;
};

TEST_F(InstallPresetTest, PresetOneIntoEmptyFolderGivesItsElevenFiles) {
  EXPECT_EQ(install(1), InstallOutcome::Installed);
  expectPresetOneIntoAnEmptyFolder();
}

// Preset 2's engine tuning is merged over preset 1's: its values win, preset 1's other
// lines stay; both set the same graphics, and the eight empty files are left alone.
TEST_F(InstallPresetTest, PresetTwoAfterPresetOneMergesItsEngineTuning) {
  EXPECT_EQ(install(1), InstallOutcome::Installed);
  const auto afterOne = exactSnapshot(config());
  EXPECT_EQ(install(2), InstallOutcome::Installed);
  const std::string engine = readFile(config() / "Engine.ini");
  expectPresetsSettings(2, "Engine.ini", engine);
  EXPECT_EQ(settingsOf(engine).count("/script/engine.engine/shadow.preshadow"), 1u);
  EXPECT_EQ(settingsOf(engine).at("/script/engine.renderersettings/r.viewdistancescale"),
            std::vector<std::string>{"0.4"});
  const auto afterTwo = exactSnapshot(config());
  ASSERT_EQ(afterTwo.size(), afterOne.size());
  for (const auto& [name, state] : afterOne) {
    SCOPED_TRACE(name);
    EXPECT_EQ(afterTwo.at(name) == state, name != "Engine.ini");
  }
}

TEST_F(InstallPresetTest, PresetTwoMergesIntoThePlayersFilesAndLeavesOthersAlone) {
  const std::string notSettings = std::string(20000, 'x') + "\r\n";  // ignored by the engine
  writeFile(config() / "GameUserSettings.ini", notSettings);
  writeFile(config() / "Compat.ini", "user's own\r\n");
  writeFile(config() / "Notes.txt", "not named by the archive");
  EXPECT_EQ(install(2), InstallOutcome::Installed);
  EXPECT_EQ(readFile(config() / "GameUserSettings.ini"),
            notSettings + "\r\n" + kCreatedGameUserSettings);
  EXPECT_EQ(readFile(config() / "Engine.ini"), readFile(sourceFile(2, "Engine.ini")));
  EXPECT_EQ(readFile(config() / "Compat.ini"), "user's own\r\n");
  EXPECT_EQ(readFile(config() / "Notes.txt"), "not named by the archive");
}

// A file with nothing to set is only made where the player has none, whatever the
// player's holds.
TEST_F(InstallPresetTest, EmptyFilesNeverReplaceThePlayers) {
  const std::string rows[] = {"", "\r\n",
                              "[/Script/Engine.InputSettings]\r\nbEnableMouseSmoothing=True\r\n"};
  for (const std::string& players : rows) {
    SCOPED_TRACE(players);
    testing::removeAll(config());
    fs::create_directories(config());
    writeFile(config() / "Input.ini", players);
    testing::setFileTimes(config() / "Input.ini", 1'500'000'000);
    ASSERT_EQ(install(1), InstallOutcome::Installed);
    EXPECT_EQ(readFile(config() / "Input.ini"), players);
    EXPECT_EQ(modificationTime(config() / "Input.ini"), 1'500'000'000);
    EXPECT_EQ(readFile(config() / "Compat.ini"), "\r\n");
  }
}

TEST_F(InstallPresetTest, InstallingTheSamePresetAgainChangesNothing) {
  for (int preset : {1, 2}) {
    SCOPED_TRACE(preset);
    testing::removeAll(config());
    fs::create_directories(config());
    writeFile(config() / "Engine.ini", "[Core.System]\r\nPaths=mine\r\n");
    ASSERT_EQ(install(preset), InstallOutcome::Installed);
    const auto installed = exactSnapshot(config());
    EXPECT_EQ(install(preset), InstallOutcome::Unchanged);
    EXPECT_EQ(exactSnapshot(config()), installed);
  }
}

TEST_F(InstallPresetTest, APlayersFileThatIsNotTextIsLeftAsItIs) {
  const std::string brokenUtf16("\xFF\xFE[\0A\0]\0\r\0\n\0\x3D\xD8", 14);
  writeFile(config() / "GameUserSettings.ini", brokenUtf16);
  writeFile(config() / "Engine.ini", std::string("\x89PNG\r\n\x1A\n\0\0", 10));
  EXPECT_EQ(install(2), InstallOutcome::Installed);
  EXPECT_EQ(readFile(config() / "GameUserSettings.ini"), brokenUtf16);
  EXPECT_EQ(readFile(config() / "Engine.ini"), std::string("\x89PNG\r\n\x1A\n\0\0", 10));
  EXPECT_EQ(readFile(config() / "Scalability.ini"), readFile(sourceFile(2, "Scalability.ini")));
}

TEST_F(InstallPresetTest, ReadOnlyFileIsMergedAndLeftWritable) {
  const fs::path engine = config() / "Engine.ini";
  writeFile(engine, "[Core.System]\r\nPaths=mine\r\n");
  testing::makeReadOnly(engine);
  EXPECT_EQ(install(1), InstallOutcome::Installed);
  EXPECT_EQ(readFile(engine).rfind("[Core.System]\r\nPaths=../../../Engine/Content\r\n", 0), 0u);
  EXPECT_FALSE(testing::isReadOnly(engine));
}

// The archive stays in memory: a link named like it in the folder is never used.
TEST_F(InstallPresetTest, NoArchiveIsWrittenSoALinkNamedLikeItStays) {
  const fs::path outside = temp_.path() / "outside";
  fs::create_directories(outside);
  writeFile(outside / "precious.zip", "not an archive, not ours");
  if (!testing::plantLink(config() / "fangan1.zip", outside / "precious.zip",
                          testing::LinkKind::File))
    GTEST_SKIP() << "this system cannot make a symbolic link";
  const auto outsideBefore = testing::detailedSnapshot(outside);
  EXPECT_EQ(install(1), InstallOutcome::Installed);
  EXPECT_TRUE(testing::isLink(config() / "fangan1.zip"));
  EXPECT_EQ(testing::detailedSnapshot(outside), outsideBefore);
}

TEST_F(InstallPresetTest, MissingConfigurationFolderChangesNothing) {
  fs::remove_all(temp_.path() / "Local");
  writeFile(roaming() / "keep.txt", "roaming file");
  const auto before = snapshot(temp_.path());
  for (int preset : {1, 2}) {
    SCOPED_TRACE(preset);
    EXPECT_EQ(install(preset), InstallOutcome::NoConfigFolder);
    // Not even the backup's folder is made.
    EXPECT_EQ(snapshot(temp_.path()), before);
  }
}

TEST_F(InstallPresetTest, EmptyApplicationDataFolderWorksFromTheCurrentFolder) {
  // With no application-data folder the paths start with "..\Local\...", relative to
  // the current folder; from inside Roaming that is the same configuration folder.
  const fs::path previous = fs::current_path();
  fs::current_path(roaming());
  const InstallOutcome outcome = install(1, Text());
  fs::current_path(previous);
  EXPECT_EQ(outcome, InstallOutcome::Installed);
  expectPresetOneIntoAnEmptyFolder();
}

TEST_F(InstallPresetTest, OtherPresetNumbersDoNothing) {
  const auto before = snapshot(temp_.path());
  for (int preset : {0, 3, -1}) {
    SCOPED_TRACE(preset);
    EXPECT_EQ(install(preset), InstallOutcome::NoSuchPreset);
    EXPECT_EQ(snapshot(temp_.path()), before);
  }
}

TEST(PresetPaths, AreBuiltWithBackslashesAndKeepTheClimb) {
  const std::pair<const char*, const char*> rows[] = {
      {"C:\\Users\\me\\AppData\\Roaming\\",
       "C:\\Users\\me\\AppData\\Roaming\\..\\Local\\TslGame\\Saved\\Config\\WindowsNoEditor\\"},
      {"/home/me/Roaming\\",
       "/home/me/Roaming\\..\\Local\\TslGame\\Saved\\Config\\WindowsNoEditor\\"},
      {"", "..\\Local\\TslGame\\Saved\\Config\\WindowsNoEditor\\"},
  };
  for (const auto& [appData, folder] : rows) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(presetFolder(appData), Text(folder));
  }
}

}  // namespace
}  // namespace larkbox
