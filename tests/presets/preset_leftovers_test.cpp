// What a killed larkbox leaves behind is removed by the next install or restore: the
// temporary files ".larkbox-<number>.tmp" in the game's folder and the backup, and the
// archives fangan1.zip and fangan2.zip that earlier versions wrote into the game's
// folder, when they hold exactly one of our archives. Anything else stays, byte for
// byte: a name only like ours, an archive the player changed, a folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presets/preset_archives.h"
#include "presets/presets.h"
#include "test_files.h"

namespace larkbox {
namespace {

using testing::exactSnapshot;
using testing::TempFolder;
using testing::writeFile;
namespace fs = std::filesystem;

using Listing = std::map<std::string, std::string>;

std::string bytesOf(std::span<const unsigned char> archive) {
  return std::string(reinterpret_cast<const char*>(archive.data()), archive.size());
}

class PresetLeftoversTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(temp_.path() / "Roaming");
    fs::create_directories(config());
    writeFile(config() / "GameUserSettings.ini", "[ScalabilityGroups]\r\nsg.ShadowQuality=3\r\n");
    writeFile(config() / "Engine.ini", "[Core.System]\r\nPaths=mine\r\n");
  }

  fs::path config() const {
    return temp_.path() / "Local" / "TslGame" / "Saved" / "Config" / "WindowsNoEditor";
  }
  fs::path backup() const { return temp_.path() / "share" / "larkbox" / "preset-backup"; }
  Text appData() const { return Text((temp_.path() / "Roaming").string() + "\\"); }
  Text dataFolder() const { return Text((temp_.path() / "share").string() + "\\"); }

  // What a killed larkbox of this or an earlier version may have left: every one of
  // these is ours and goes.
  void plantOurLeftovers() const {
    writeFile(config() / ".larkbox-4242-7.tmp", "half of a merged file");
    writeFile(config() / ".larkbox-99.tmp", "");
    writeFile(config() / "fangan1.zip", bytesOf(presetArchive1));
    writeFile(config() / "fangan2.zip", bytesOf(presetArchive2));
    fs::create_directories(backup() / "files");
    writeFile(backup() / ".larkbox-4242-8.tmp", "half of a list");
    writeFile(backup() / "files" / ".larkbox-4242-9.tmp", "half of a copy");
  }

  // Names like ours that are not: each stays as it is.
  void plantThePlayersLookAlikes() const {
    std::string changed = bytesOf(presetArchive1);
    changed.back() ^= 1;
    writeFile(config() / "fangan1.zip", changed);
    writeFile(config() / "fangan2.zip", bytesOf(presetArchive2) + "more");
    writeFile(config() / "fangan3.zip", bytesOf(presetArchive1));
    writeFile(config() / ".larkbox-x.tmp", "not a number");
    writeFile(config() / ".larkbox-.tmp", "no number");
    writeFile(config() / ".larkbox-12.tmp.bak", "another ending");
    writeFile(config() / "larkbox-12.tmp", "no leading dot");
    fs::create_directories(config() / ".larkbox-5.tmp");
  }

  TempFolder temp_;
};

TEST_F(PresetLeftoversTest, InstallAndRestoreRemoveOurLeftoversOnly) {
  struct Row {
    const char* label;
    bool beforeRestore;  // planted after an install, found by the restore
  };
  const Row rows[] = {{"found by an install", false}, {"found by a restore", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    testing::removeAll(temp_.path() / "share");
    const Listing players = exactSnapshot(config());
    if (row.beforeRestore) {
      ASSERT_EQ(installPreset(2, appData(), dataFolder()).outcome, InstallOutcome::Installed);
    }
    plantOurLeftovers();
    if (row.beforeRestore) {
      EXPECT_EQ(restorePresetBackup(appData(), dataFolder()).outcome, RestoreOutcome::Restored);
      EXPECT_EQ(exactSnapshot(config()), players);
    } else {
      ASSERT_EQ(installPreset(2, appData(), dataFolder()).outcome, InstallOutcome::Installed);
      const Listing installed = exactSnapshot(config());
      for (const char* name :
           {".larkbox-4242-7.tmp", ".larkbox-99.tmp", "fangan1.zip", "fangan2.zip"})
        EXPECT_EQ(installed.count(name), 0u) << name;
      EXPECT_EQ(restorePresetBackup(appData(), dataFolder()).outcome, RestoreOutcome::Restored);
      EXPECT_EQ(exactSnapshot(config()), players);
    }
    EXPECT_FALSE(fs::exists(backup() / ".larkbox-4242-8.tmp"));
    EXPECT_FALSE(fs::exists(backup() / "files" / ".larkbox-4242-9.tmp"));
  }
}

TEST_F(PresetLeftoversTest, NamesOnlyLikeOursStay) {
  plantThePlayersLookAlikes();
  const Listing before = exactSnapshot(config());
  ASSERT_EQ(installPreset(1, appData(), dataFolder()).outcome, InstallOutcome::Installed);
  ASSERT_EQ(restorePresetBackup(appData(), dataFolder()).outcome, RestoreOutcome::Restored);
  EXPECT_EQ(exactSnapshot(config()), before);
}

}  // namespace
}  // namespace larkbox
