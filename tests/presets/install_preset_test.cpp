// installPreset on real files: a throw-away "Roaming" folder with the game's "Local"
// configuration folder beside it, as on a user's machine, and a throw-away data folder
// for the backup. What the installed files hold; preset_restore_test.cpp covers the
// backup, the roll-back and the restore.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presets/presets.h"
#include "test_files.h"

namespace larkbox {
namespace {

using testing::modificationTime;
using testing::readFile;
using testing::snapshot;
using testing::TempFolder;
using testing::utcSeconds;
using testing::writeFile;
namespace fs = std::filesystem;

struct ExpectedFile {
  const char* name;
  std::size_t size;
  std::int64_t time;
};

const std::vector<ExpectedFile> kPreset1 = {
    {"Compat.ini", 2, utcSeconds(2017, 10, 30, 22, 49, 8)},
    {"DeviceProfiles.ini", 2, utcSeconds(2017, 10, 30, 22, 49, 12)},
    {"EditorPerProjectUserSettings.ini", 2, utcSeconds(2017, 10, 30, 22, 49, 34)},
    {"Engine.ini", 3997, utcSeconds(2017, 10, 31, 11, 57, 40)},
    {"Game.ini", 2, utcSeconds(2017, 10, 30, 22, 49, 8)},
    {"GameplayTags.ini", 2, utcSeconds(2017, 10, 30, 22, 49, 34)},
    {"GameUserSettings.ini", 12216, utcSeconds(2017, 10, 31, 11, 57, 40)},
    {"Hardware.ini", 2, utcSeconds(2017, 10, 30, 22, 49, 8)},
    {"Input.ini", 2, utcSeconds(2017, 10, 30, 22, 49, 8)},
    {"Lightmass.ini", 2, utcSeconds(2017, 10, 30, 22, 49, 8)},
    {"Scalability.ini", 76, utcSeconds(2017, 10, 31, 11, 57, 40)},
};
const std::vector<ExpectedFile> kPreset2 = {
    {"Engine.ini", 3476, utcSeconds(2017, 10, 31, 12, 25, 2)},
    {"GameUserSettings.ini", 12220, utcSeconds(2017, 10, 31, 12, 25, 2)},
    {"Scalability.ini", 76, utcSeconds(2017, 10, 31, 12, 25, 2)},
};

// The source files the build packs, to compare unpacked bytes with.
fs::path sourceFile(int preset, const std::string& name) {
  return fs::path(LARKBOX_PRESET_DATA_DIR) / ("preset" + std::to_string(preset)) / name;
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

  void expectNoArchiveLeft() const {
    EXPECT_FALSE(fs::exists(config() / "fangan1.zip"));
    EXPECT_FALSE(fs::exists(config() / "fangan2.zip"));
  }

  TempFolder temp_;
};

TEST_F(InstallPresetTest, PresetOneIntoEmptyFolderGivesItsElevenFiles) {
  EXPECT_EQ(install(1), InstallOutcome::installed);
  expectPresetFiles(1, kPreset1);
  EXPECT_EQ(snapshot(config()).size(), kPreset1.size());
  expectNoArchiveLeft();
}

TEST_F(InstallPresetTest, PresetTwoAfterPresetOneReplacesThreeAndKeepsTheEight) {
  EXPECT_EQ(install(1), InstallOutcome::installed);
  EXPECT_EQ(install(2), InstallOutcome::installed);
  expectPresetFiles(2, kPreset2);
  std::vector<ExpectedFile> untouched;
  for (const ExpectedFile& file : kPreset1) {
    if (file.size == 2) untouched.push_back(file);
  }
  ASSERT_EQ(untouched.size(), 8u);
  expectPresetFiles(1, untouched);
  EXPECT_EQ(snapshot(config()).size(), kPreset1.size());
  expectNoArchiveLeft();
}

TEST_F(InstallPresetTest, PresetTwoReplacesWholeFilesAndLeavesOthersAlone) {
  writeFile(config() / "GameUserSettings.ini", std::string(20000, 'x'));  // longer than new
  writeFile(config() / "Compat.ini", "user's own\r\n");
  writeFile(config() / "Notes.txt", "not named by the archive");
  EXPECT_EQ(install(2), InstallOutcome::installed);
  expectPresetFiles(2, kPreset2);
  EXPECT_EQ(readFile(config() / "Compat.ini"), "user's own\r\n");
  EXPECT_EQ(readFile(config() / "Notes.txt"), "not named by the archive");
}

TEST_F(InstallPresetTest, BothGameUserSettingsAreEqualWithoutTrailingEmptyLines) {
  auto withoutTrailingEmptyLines = [](std::string text) {
    while (text.size() >= 4 && text.compare(text.size() - 4, 4, "\r\n\r\n") == 0) {
      text.erase(text.size() - 2);
    }
    return text;
  };
  install(1);
  const std::string first = readFile(config() / "GameUserSettings.ini");
  install(2);
  const std::string second = readFile(config() / "GameUserSettings.ini");
  EXPECT_NE(first, second);
  EXPECT_EQ(withoutTrailingEmptyLines(first), withoutTrailingEmptyLines(second));
}

TEST_F(InstallPresetTest, InstallingTwiceGivesTheSameBytesAndTimes) {
  for (int preset : {1, 2}) {
    SCOPED_TRACE(preset);
    install(preset);
    const auto firstFiles = snapshot(config());
    std::map<std::string, std::int64_t> firstTimes;
    for (const auto& [name, bytes] : firstFiles)
      firstTimes[name] = modificationTime(config() / name);
    writeFile(config() / "Engine.ini", "changed by the user");
    EXPECT_EQ(install(preset), InstallOutcome::installed);
    EXPECT_EQ(snapshot(config()), firstFiles);
    for (const auto& [name, time] : firstTimes) {
      SCOPED_TRACE(name);
      EXPECT_EQ(modificationTime(config() / name), time);
    }
    expectNoArchiveLeft();
  }
}

TEST_F(InstallPresetTest, ReadOnlyFileIsReplacedAndLeftWritable) {
  const fs::path engine = config() / "Engine.ini";
  writeFile(engine, "old");
  testing::makeReadOnly(engine);
  EXPECT_EQ(install(1), InstallOutcome::installed);
  EXPECT_EQ(readFile(engine).size(), 3997u);
  EXPECT_FALSE(testing::isReadOnly(engine));
}

TEST_F(InstallPresetTest, PlantedLinkNamedLikeTheArchiveIsReplacedNeverFollowed) {
  // The archive is written under a temporary name and renamed over fangan1.zip, then
  // deleted: a link of that name goes, whatever it points at stays as it was.
  const fs::path outside = temp_.path() / "outside";
  // Windows cannot rename a file over a link to a folder, and the link is not removed
  // to make room: the archive cannot be written, and the install says so.
#ifdef _WIN32
  constexpr bool kFolderLinkIsReplaced = false;
#else
  constexpr bool kFolderLinkIsReplaced = true;
#endif
  const fs::path archive = config() / "fangan1.zip";
  struct Row {
    const char* label;
    fs::path linkTarget;
    testing::LinkKind kind;
    bool replaced;
  };
  const Row rows[] = {
      {"link to a file", outside / "precious.zip", testing::LinkKind::file, true},
      {"dangling link", outside / "created.zip", testing::LinkKind::file, true},
      {"link to a folder", outside / "folder", testing::LinkKind::folder, kFolderLinkIsReplaced},
  };
  std::string notPlanted;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    fs::remove_all(outside);
    fs::create_directories(outside / "folder");
    writeFile(outside / "precious.zip", "not an archive, not ours");
    const auto outsideBefore = testing::detailedSnapshot(outside);
    if (!testing::plantLink(archive, row.linkTarget, row.kind)) {
      notPlanted += std::string("\n  ") + row.label;
      continue;
    }
    const auto configBefore = testing::exactSnapshot(config());

    const InstallResult result = installPreset(1, appData(), dataFolder());
    if (row.replaced) {
      EXPECT_EQ(result.outcome, InstallOutcome::installed);
      expectPresetFiles(1, kPreset1);
      EXPECT_FALSE(testing::isLink(archive) || fs::exists(archive));
    } else {
      EXPECT_EQ(result.outcome, InstallOutcome::failed);
      EXPECT_EQ(result.file, Text("fangan1.zip"));
      EXPECT_EQ(testing::exactSnapshot(config()), configBefore);
    }
    EXPECT_EQ(testing::detailedSnapshot(outside), outsideBefore);
  }
  if (!notPlanted.empty()) GTEST_SKIP() << "this system cannot make these links:" << notPlanted;
}

TEST_F(InstallPresetTest, MissingConfigurationFolderChangesNothing) {
  fs::remove_all(temp_.path() / "Local");
  writeFile(roaming() / "keep.txt", "roaming file");
  const auto before = snapshot(temp_.path());
  for (int preset : {1, 2}) {
    SCOPED_TRACE(preset);
    EXPECT_EQ(install(preset), InstallOutcome::noConfigFolder);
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
  EXPECT_EQ(outcome, InstallOutcome::installed);
  expectPresetFiles(1, kPreset1);
  expectNoArchiveLeft();
}

TEST_F(InstallPresetTest, OtherPresetNumbersDoNothing) {
  const auto before = snapshot(temp_.path());
  for (int preset : {0, 3, -1}) {
    SCOPED_TRACE(preset);
    EXPECT_EQ(install(preset), InstallOutcome::noSuchPreset);
    EXPECT_EQ(snapshot(temp_.path()), before);
  }
}

TEST(PresetPaths, AreBuiltWithBackslashesAndKeepTheClimb) {
  struct Row {
    int preset;
    const char* appData;
    const char* archive;
  };
  const Row rows[] = {
      {1, "C:\\Users\\me\\AppData\\Roaming\\",
       "C:\\Users\\me\\AppData\\Roaming\\.."
       "\\Local\\TslGame\\Saved\\Config\\WindowsNoEditor\\fangan1.zip"},
      {2, "/home/me/Roaming\\",
       "/home/me/Roaming\\..\\Local\\TslGame\\Saved\\Config\\WindowsNoEditor\\fangan2.zip"},
      {1, "", "..\\Local\\TslGame\\Saved\\Config\\WindowsNoEditor\\fangan1.zip"},
      {3, "C:\\", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.archive);
    EXPECT_EQ(presetArchivePath(row.preset, row.appData), Text(row.archive));
  }
  EXPECT_EQ(presetFolder("C:\\R\\"),
            Text("C:\\R\\..\\Local\\TslGame\\Saved\\Config\\WindowsNoEditor\\"));
}

}  // namespace
}  // namespace larkbox
