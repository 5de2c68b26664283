// The player's files survive other larkbox processes: two programs installing and
// restoring at once, and programs killed at random moments half-way through their work.
// The programs are the preset runner (preset_runner.cpp) on the same folders as this
// test; after each round a restore here must give back the player's own files exactly
// (bytes, times, modes), and nothing of ours may be left in the configuration folder or
// the backup.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "players_files.h"
#include "presets/preset_backup.h"
#include "presets/presets.h"
#include "test_files.h"
#include "test_programs.h"

namespace larkbox {
namespace {

using testing::exactSnapshot;
using testing::StartedProgram;
using testing::TempFolder;
namespace fs = std::filesystem;

using Listing = std::map<std::string, std::string>;

// Whether a name is one of the temporary files larkbox writes under (file_ops.h).
bool isTemporaryName(const std::string& name) {
  return name.rfind(".larkbox-", 0) == 0 && name.size() > 4 &&
         name.compare(name.size() - 4, 4, ".tmp") == 0;
}

// Every temporary file of ours below a folder, as paths relative to it.
std::vector<std::string> temporaryFilesBelow(const fs::path& root) {
  std::vector<std::string> found;
  for (const auto& [path, contents] : exactSnapshot(root)) {
    if (isTemporaryName(fs::path(path).filename().string())) found.push_back(path);
  }
  return found;
}

#if defined(_WIN32)
// A listing's entries ("file:<mode>@<access>/<modification>/<creation>:<bytes>") with
// the access time left out.
Listing withoutAccessTimes(Listing listing) {
  for (auto& [path, entry] : listing) {
    const std::size_t at = entry.find('@');
    const std::size_t slash = entry.find('/', at);
    if (at != std::string::npos && slash != std::string::npos) entry.erase(at + 1, slash - at);
  }
  return listing;
}
#endif

class PresetProcessesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(temp_.path() / "Roaming");
    fs::create_directories(config());
    testing::placePlayersFiles(config());
    players_ = exactSnapshot(config());
  }

  fs::path config() const {
    return temp_.path() / "Local" / "TslGame" / "Saved" / "Config" / "WindowsNoEditor";
  }
  fs::path data() const { return temp_.path() / "share"; }
  Text appData() const { return Text((temp_.path() / "Roaming").string() + "\\"); }
  Text dataFolder() const { return Text(data().string() + "\\"); }

  // The runner's arguments: the two folders, then `more`.
  std::vector<std::string> arguments(const std::vector<std::string>& more) const {
    std::vector<std::string> all = {appData().str(), dataFolder().str()};
    all.insert(all.end(), more.begin(), more.end());
    return all;
  }

  // A restore in this process, after the others have ended: the player's own files
  // come back, and nothing of ours is left beside them or in the backup.
  //
  // killedWhileReading: under Wine a reader killed before it closed a player's file
  // leaves that file's access time moved (Wine does not honour the handle's request to
  // keep it, and the reader never gets to put it back), so the access times are not
  // compared then; everything else is, byte for byte.
  void expectPlayersFilesBack(bool killedWhileReading = false) {
    const RestoreOutcome outcome = restorePresetBackup(appData(), dataFolder()).outcome;
    EXPECT_TRUE(outcome == RestoreOutcome::Restored || outcome == RestoreOutcome::NoBackup)
        << static_cast<int>(outcome);
#if defined(_WIN32)
    if (killedWhileReading) {
      EXPECT_EQ(withoutAccessTimes(exactSnapshot(config())), withoutAccessTimes(players_));
      EXPECT_EQ(temporaryFilesBelow(data()), std::vector<std::string>());
      return;
    }
#else
    (void)killedWhileReading;
#endif
    EXPECT_EQ(exactSnapshot(config()), players_);
    EXPECT_EQ(temporaryFilesBelow(data()), std::vector<std::string>());
  }

  TempFolder temp_;
  Listing players_;
};

// Two programs at once, each going through its steps several times, in rounds; after
// each round the player's files must come back. Without one lock around each install
// and restore, one program's backup takes the other's preset for the player's files.
TEST_F(PresetProcessesTest, TwoProgramsAtOnceNeverLoseThePlayersFiles) {
  struct Row {
    const char* label;
    std::vector<std::string> first;
    std::vector<std::string> second;
  };
  const Row rows[] = {
      {"two installs", {"1", "2"}, {"2", "1"}},
      {"installs against restores", {"1", "restore"}, {"2", "restore"}},
      {"an install and a restore", {"1", "2", "restore"}, {"restore", "1"}},
  };
  constexpr int kRounds = 6;
  for (const Row& row : rows) {
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(std::string(row.label) + ", round " + std::to_string(round));
      std::vector<std::string> first = {"--repeat", "4"};
      first.insert(first.end(), row.first.begin(), row.first.end());
      std::vector<std::string> second = {"--repeat", "4"};
      second.insert(second.end(), row.second.begin(), row.second.end());
      StartedProgram one(LARKBOX_PRESET_RUNNER, arguments(first));
      StartedProgram other(LARKBOX_PRESET_RUNNER, arguments(second));
      ASSERT_TRUE(one.started() && other.started());
      EXPECT_EQ(one.wait(), 0);
      EXPECT_EQ(other.wait(), 0);
      expectPlayersFilesBack();
      if (HasFailure()) return;
    }
  }
}

// Another larkbox holds the backup's lock: an install or restore waits briefly, then
// says so and changes nothing; when the other lets go within the wait, it goes ahead.
TEST_F(PresetProcessesTest, ASecondLarkboxWaitsBrieflyForTheFirst) {
  {
    const PresetBackupLock other = lockPresetBackup(dataFolder(), MissingFolder::Create);
    ASSERT_EQ(other.status, PresetBackupLock::Status::Locked);
    EXPECT_EQ(installPreset(1, appData(), dataFolder()).outcome, InstallOutcome::Busy);
    EXPECT_EQ(restorePresetBackup(appData(), dataFolder()).outcome, RestoreOutcome::Busy);
    EXPECT_EQ(exactSnapshot(config()), players_);
    EXPECT_FALSE(hasPresetBackup(dataFolder()));
  }
  std::optional<PresetBackupLock> other = lockPresetBackup(dataFolder(), MissingFolder::Create);
  std::thread lettingGo([&other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.reset();
  });
  EXPECT_EQ(installPreset(1, appData(), dataFolder()).outcome, InstallOutcome::Installed);
  lettingGo.join();
  expectPlayersFilesBack();
}

// The lock file is entered as the backup is, never through a link.
TEST_F(PresetProcessesTest, ALinkAtTheLocksNameStopsTheInstall) {
  const fs::path outside = temp_.path() / "outside";
  fs::create_directories(data() / "larkbox");
  if (!testing::plantLink(data() / "larkbox" / "preset-backup.lock", outside,
                          testing::LinkKind::File))
    GTEST_SKIP() << "this system cannot make a symbolic link";
  EXPECT_EQ(installPreset(1, appData(), dataFolder()).outcome, InstallOutcome::BackupFailed);
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_EQ(exactSnapshot(config()), players_);
}

// A program that installs and restores over and over, killed at a random moment once
// it has begun: afterwards a restore gives the player's files back, and no temporary
// file or archive of ours is left. The seed is printed, to replay a failing run.
TEST_F(PresetProcessesTest, KilledAtRandomMomentsNothingOfOursIsLeft) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMillis(0, 150);
  constexpr int kKills = 30;
  for (int kill = 0; kill < kKills; ++kill) {
    const int delay = delayMillis(random);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", kill " + std::to_string(kill) + " after " +
                 std::to_string(delay) + " ms");
    const fs::path ready = temp_.path() / ("ready-" + std::to_string(kill));
    StartedProgram runner(LARKBOX_PRESET_RUNNER,
                          arguments({"--loop", "--ready", ready.string(), "1", "2", "restore"}));
    ASSERT_TRUE(runner.started());
    for (int waited = 0; waited < 600 && !fs::exists(ready); ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(fs::exists(ready));
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    runner.kill();
    expectPlayersFilesBack(/*killedWhileReading=*/true);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace larkbox
