// The player's own configuration is never lost: the backup before the first preset,
// the roll-back of a preset that fails half-way, and the restore, all on real files in
// a throw-away "Roaming"/"Local" pair and a throw-away data folder. Folders are
// compared by exactSnapshot: names, modes (attributes on Windows), access and
// modification times (and creation times on Windows) as exactly as the file system
// keeps them, and bytes.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ini_settings.h"
#include "presets/backup_list.h"
#include "presets/extract_archive.h"
#include "presets/preset_archives.h"
#include "presets/preset_backup.h"
#include "presets/presets.h"
#include "test_files.h"
#include "zip_builder.h"

namespace larkbox {
namespace {

using namespace testing;  // the tests' own files, servers and builders
namespace fs = std::filesystem;

using Listing = std::map<std::string, std::string>;

// The player's files carry attributes of each platform's own kind: permission bits on
// POSIX, FILE_ATTRIBUTE_* bits on Windows (which keeps times in 100-nanosecond steps).
#ifdef _WIN32
constexpr std::uint32_t kReadOnly = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
constexpr std::uint32_t kHidden = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
constexpr std::uint32_t kPlain = FILE_ATTRIBUTE_ARCHIVE;
constexpr std::uint32_t kPrivate = FILE_ATTRIBUTE_ARCHIVE;
constexpr std::uint32_t kTimeStep = 100;
#else
constexpr std::uint32_t kReadOnly = 0444;
constexpr std::uint32_t kHidden = 0640;
constexpr std::uint32_t kPlain = 0644;
constexpr std::uint32_t kPrivate = 0600;
constexpr std::uint32_t kTimeStep = 1;
#endif

// A time as exact as the platform keeps it.
FileTime exactTime(std::int64_t seconds, std::uint32_t nanoseconds) {
  return {seconds, nanoseconds - nanoseconds % kTimeStep};
}

const std::vector<std::string> kPreset1Names = {
    "Compat.ini",           "DeviceProfiles.ini", "EditorPerProjectUserSettings.ini",
    "Engine.ini",           "Game.ini",           "GameplayTags.ini",
    "GameUserSettings.ini", "Hardware.ini",       "Input.ini",
    "Lightmass.ini",        "Scalability.ini"};

class PresetRestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(roaming());
    fs::create_directories(config());
  }

  fs::path roaming() const { return temp_.path() / "Roaming"; }
  fs::path config() const {
    return temp_.path() / "Local" / "TslGame" / "Saved" / "Config" / "WindowsNoEditor";
  }
  fs::path data() const { return temp_.path() / "share"; }
  fs::path backup() const { return data() / "larkbox" / "preset-backup"; }
  Text appData() const { return Text(roaming().string() + "\\"); }
  Text dataFolder() const { return Text(data().string() + "\\"); }

  InstallResult install(int preset) const { return installPreset(preset, appData(), dataFolder()); }
  RestoreResult restore() const { return restorePresetBackup(appData(), dataFolder()); }

  // The player's own files: three the presets replace, one they never name, each with
  // its own mode and times to the nanosecond (one read-only, one with an access time
  // after its modification time).
  void writePlayersFiles() const {
    struct Row {
      const char* name;
      const char* bytes;
      std::uint32_t attributes;
      FileTime access;
      FileTime modification;
    };
    const Row rows[] = {
        {"GameUserSettings.ini", "[ScalabilityGroups]\r\nsg.ShadowQuality=3\r\nMouse=0.7\r\n",
         kHidden, exactTime(1'600'000'000, 123'456'789), exactTime(1'500'000'000, 987'654'321)},
        {"Engine.ini", "[Core.System]\r\nPaths=mine\r\n", kReadOnly, exactTime(1'400'000'000, 100),
         exactTime(1'400'000'000, 0)},
        {"Scalability.ini", "", kPrivate, exactTime(1'300'000'000, 500'000'000),
         exactTime(1'200'000'000, 999'999'999)},
        {"Notes.txt", "not a preset's", kPlain, exactTime(1'100'000'000, 0),
         exactTime(1'100'000'000, 0)},
    };
    for (const Row& row : rows) {
      const fs::path path = config() / row.name;
      writeFile(path, row.bytes);
      // Windows also keeps a creation time (Wine does not: it shows the modification
      // time there).
      const FileTime creation{row.modification.seconds - 1000, row.modification.nanoseconds};
      setExactTimes(path, {0, row.access, row.modification, creation});
      testing::setAttributes(path, row.attributes);
    }
  }

  // The backup's list as it is on disk; an empty list when there is none.
  BackupList backupList() const {
    return parseBackupList(readFile(backup() / "list.txt")).value_or(BackupList{});
  }

  static std::vector<std::string> names(const BackupList& list) {
    std::vector<std::string> all;
    for (const BackupList::Replaced& file : list.replaced)
      all.push_back("replaced " + file.name.str());
    for (const Text& name : list.created) all.push_back("created " + name.str());
    return all;
  }

  TempFolder temp_;
};

TEST_F(PresetRestoreTest, InstallThenRestoreGivesBackEveryByteTimeAndMode) {
  writePlayersFiles();
  const Listing before = exactSnapshot(config());

  const InstallResult installed = install(1);
  EXPECT_EQ(installed.outcome, InstallOutcome::Installed);
  EXPECT_NE(exactSnapshot(config()), before);
  EXPECT_EQ(testing::settingsOf(readFile(config() / "Engine.ini")).at("core.system/paths").front(),
            "../../../Engine/Content");

  const RestoreResult restored = restore();
  EXPECT_EQ(restored.outcome, RestoreOutcome::Restored);
  // Replaced files have their bytes, times and modes back (Engine.ini read-only
  // again), the eight files preset 1 created are gone, Notes.txt was never touched.
  EXPECT_EQ(exactSnapshot(config()), before);
  // The backup is dropped with its folder; larkbox's own folder stays.
  EXPECT_FALSE(fs::exists(backup()));
  EXPECT_TRUE(fs::is_directory(data() / "larkbox"));
  EXPECT_FALSE(hasPresetBackup(dataFolder()));
}

TEST_F(PresetRestoreTest, BackupHoldsThePlayersFilesAndListsTheCreatedOnes) {
  writePlayersFiles();
  const Listing before = exactSnapshot(config());
  ASSERT_EQ(install(1).outcome, InstallOutcome::Installed);

  const BackupList list = backupList();
  ASSERT_EQ(list.replaced.size(), 3u);
  ASSERT_EQ(list.created.size(), 8u);
  for (const BackupList::Replaced& file : list.replaced) {
    SCOPED_TRACE(file.name.str());
    // The copy holds the original's bytes and times; the list its mode and times.
    const fs::path copy = backup() / "files" / file.name.str();
    const std::string original = before.at(file.name.str());
    EXPECT_EQ(
        "file:" + testing::stampText(file.stamp) + ":" + testing::readFileKeepingAccessTime(copy),
        original);
    EXPECT_EQ(testing::stampOf(copy).modification, file.stamp.modification);
  }
  for (const Text& created : list.created)
    EXPECT_FALSE(before.count(created.str())) << created.str();
}

// The backup taken before the first preset is the one kept: a later preset only adds
// names the backup does not cover, so a restore gives the player's files back, never an
// earlier preset's.
TEST_F(PresetRestoreTest, LaterPresetsNeverOverwriteTheFirstBackup) {
  struct Row {
    const char* label;
    std::vector<int> presets;
    std::vector<InstallOutcome> outcomes;
    std::vector<std::string> listed;  // the list after the last preset
  };
  using enum InstallOutcome;
  const Row rows[] = {
      {"1 then 2",
       {1, 2},
       {Installed, Installed},
       {"replaced Engine.ini", "replaced GameUserSettings.ini", "replaced Scalability.ini",
        "created Compat.ini", "created DeviceProfiles.ini",
        "created EditorPerProjectUserSettings.ini", "created Game.ini", "created GameplayTags.ini",
        "created Hardware.ini", "created Input.ini", "created Lightmass.ini"}},
      {"2 then 1",
       {2, 1},
       {Installed, Installed},
       {"replaced Engine.ini", "replaced GameUserSettings.ini", "replaced Scalability.ini",
        "created Compat.ini", "created DeviceProfiles.ini",
        "created EditorPerProjectUserSettings.ini", "created Game.ini", "created GameplayTags.ini",
        "created Hardware.ini", "created Input.ini", "created Lightmass.ini"}},
      {"2 twice: the second changes nothing, not even the backup",
       {2, 2},
       {Installed, Unchanged},
       {"replaced Engine.ini", "replaced GameUserSettings.ini", "replaced Scalability.ini"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    testing::removeAll(config());
    fs::create_directories(config());
    writePlayersFiles();
    const Listing before = exactSnapshot(config());
    std::string firstList;
    for (std::size_t i = 0; i < row.presets.size(); ++i) {
      ASSERT_EQ(install(row.presets[i]).outcome, row.outcomes[i]);
      if (firstList.empty()) firstList = readFile(backup() / "list.txt");
    }
    EXPECT_EQ(names(backupList()), row.listed);
    // What the first backup said of its names stays exactly as it was.
    const BackupList first = parseBackupList(firstList).value();
    for (const BackupList::Replaced& file : first.replaced) {
      const BackupList now = backupList();
      EXPECT_NE(std::find(now.replaced.begin(), now.replaced.end(), file), now.replaced.end());
    }
    EXPECT_EQ(restore().outcome, RestoreOutcome::Restored);
    EXPECT_EQ(exactSnapshot(config()), before);
  }
}

// A preset that stops half-way is rolled back: the folder is exactly as before the
// click, and the backup says nothing of a preset that was never installed.
TEST_F(PresetRestoreTest, FailureHalfWayLeavesTheFolderExactlyAsBefore) {
  struct Row {
    const char* label;
    // Makes one of preset 1's later entries fail; undone by the returned function.
    std::function<std::function<void()>(const fs::path& config)> breakIt;
    const char* failedFile;
  };
  const Row rows[] = {
      {"a folder where a file belongs (cannot be replaced, even by root)",
       [](const fs::path& folder) {
         testing::removeAll(folder / "GameUserSettings.ini");
         fs::create_directory(folder / "GameUserSettings.ini");
         return std::function<void()>([] {});
       },
       "GameUserSettings.ini"},
#ifdef _WIN32
      {"a file held open by another program, which does not share its deletion",
       [](const fs::path& folder) {
         // As the game or an editor may hold it: readable, but not to be replaced.
         const HANDLE held =
             ::CreateFileW((folder / "GameUserSettings.ini").c_str(), GENERIC_READ, FILE_SHARE_READ,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
         EXPECT_NE(held, INVALID_HANDLE_VALUE);
         return std::function<void()>([held] { ::CloseHandle(held); });
       },
       "GameUserSettings.ini"},
#else
      {"a full disk: files may not grow past 2000 bytes",
       [](const fs::path&) {
         // The backup and the first files fit; Engine.ini (4 KB, merged) does not. The
         // write fails with EFBIG as on a full disk.
         ::signal(SIGXFSZ, SIG_IGN);
         rlimit previous{};
         ::getrlimit(RLIMIT_FSIZE, &previous);
         rlimit small = previous;
         small.rlim_cur = 2000;
         ::setrlimit(RLIMIT_FSIZE, &small);
         return std::function<void()>([previous] {
           ::setrlimit(RLIMIT_FSIZE, &previous);
           ::signal(SIGXFSZ, SIG_DFL);
         });
       },
       "Engine.ini"},
#endif
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    testing::removeAll(config());
    fs::create_directories(config());
    writePlayersFiles();
    const std::function<void()> undo = row.breakIt(config());
    const Listing before = exactSnapshot(config());

    const InstallResult result = install(1);
    undo();
    EXPECT_EQ(result.outcome, InstallOutcome::Failed);
    EXPECT_EQ(result.file, Text(row.failedFile));
    EXPECT_EQ(exactSnapshot(config()), before);
    EXPECT_FALSE(hasPresetBackup(dataFolder()));
    EXPECT_EQ(exactSnapshot(backup() / "files"), Listing());
  }
}

// The archive is unpacked in memory first: an entry that does not unpack stops the
// install before anything is written.
TEST_F(PresetRestoreTest, CorruptEntryStopsTheInstallBeforeAnythingIsWritten) {
  writePlayersFiles();
  using testing::BuiltEntry;
  testing::BuiltEntry broken{"Scalability.ini", "[ScalabilitySettings]\r\n"};
  broken.crc = 0x12345678;  // the data does not match: found only once it is unpacked
  const std::string archive = testing::buildZip(
      {{"Engine.ini", "new engine\r\n"}, {"Compat.ini", "\r\n"}, broken, {"Input.ini", "\r\n"}});
  const Listing before = exactSnapshot(config());
  const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(archive.data()),
                                             archive.size());

  const InstallResult result =
      installArchive(bytes, "test.zip", Text(config().string()), dataFolder());
  EXPECT_EQ(result.outcome, InstallOutcome::Failed);
  EXPECT_EQ(result.file, Text("Scalability.ini"));
  EXPECT_EQ(exactSnapshot(config()), before);
  EXPECT_FALSE(hasPresetBackup(dataFolder()));
}

// A failure after an earlier preset puts back that preset's files (the state before
// this click), and leaves the first backup saying what it said.
TEST_F(PresetRestoreTest, FailureAfterAnEarlierPresetPutsBackThatPresetsFiles) {
  struct Row {
    int earlier;
    int failing;
    const char* blocked;  // made a folder after the earlier preset
  };
  // 1 then 2: preset 2's names are all in the backup already. 2 then 1: preset 1 adds
  // eight names to the backup before it fails, and takes them back.
  const Row rows[] = {{1, 2, "Scalability.ini"}, {2, 1, "GameUserSettings.ini"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.blocked);
    testing::removeAll(config());
    testing::removeAll(data());
    fs::create_directories(config());
    writePlayersFiles();
    const Listing players = exactSnapshot(config());
    ASSERT_EQ(install(row.earlier).outcome, InstallOutcome::Installed);
    testing::removeAll(config() / row.blocked);
    fs::create_directory(config() / row.blocked);
    const Listing beforeClick = exactSnapshot(config());
    const BackupList listBefore = backupList();
    const Listing copiesBefore = exactSnapshot(backup() / "files");

    const InstallResult result = install(row.failing);
    EXPECT_EQ(result.outcome, InstallOutcome::Failed);
    EXPECT_EQ(result.file, Text(row.blocked));
    EXPECT_EQ(exactSnapshot(config()), beforeClick);
    EXPECT_EQ(backupList(), listBefore);
    EXPECT_EQ(exactSnapshot(backup() / "files"), copiesBefore);

    // The restore still gives the player's own files back once the folder is out of
    // the way.
    testing::removeAll(config() / row.blocked);
    EXPECT_EQ(restore().outcome, RestoreOutcome::Restored);
    EXPECT_EQ(exactSnapshot(config()), players);
  }
}

// A backup that cannot be completed stops the install before the configuration
// folder is touched, and never writes through a link.
TEST_F(PresetRestoreTest, BackupThatCannotBeMadeStopsTheInstallBeforeAnythingChanges) {
  const fs::path outside = temp_.path() / "outside";
  struct Row {
    const char* label;
    // False when this system cannot make the row's link.
    std::function<bool()> prepare;
  };
  const Row rows[] = {
      {"larkbox's folder is taken by a file",
       [&] {
         fs::create_directories(data());
         writeFile(data() / "larkbox", "a file");
         return true;
       }},
      {"the backup folder is a link to a folder outside",
       [&] {
         fs::create_directories(data() / "larkbox");
         return plantLink(data() / "larkbox" / "preset-backup", outside, LinkKind::Folder);
       }},
      {"the copies' folder is a link",
       [&] {
         fs::create_directories(backup());
         return plantLink(backup() / "files", outside, LinkKind::Folder);
       }},
      {"a damaged list is never replaced",
       [&] {
         fs::create_directories(backup());
         writeFile(backup() / "list.txt", "larkbox preset backup 1\nreplaced\tEngine.ini\n");
         return true;
       }},
      {"the data folder's path runs through a file",
       [&] {
         writeFile(data(), "a file where the data folder should be");
         return true;
       }},
  };
  std::string notPlanted;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    testing::removeAll(config());
    testing::removeAll(data());
    testing::removeAll(outside);
    fs::create_directories(config());
    fs::create_directories(outside);
    writePlayersFiles();
    if (!row.prepare()) {
      notPlanted += std::string("\n  ") + row.label;
      continue;
    }
    const Listing configBefore = exactSnapshot(config());
    const Listing backupBefore = exactSnapshot(backup());
    const Listing outsideBefore = exactSnapshot(outside);

    const InstallResult result = install(1);
    EXPECT_EQ(result.outcome, InstallOutcome::BackupFailed);
    EXPECT_EQ(result.file, presetBackupFolder(dataFolder()));
    EXPECT_EQ(exactSnapshot(config()), configBefore);
    EXPECT_EQ(exactSnapshot(outside), outsideBefore);
    if (fs::is_directory(backup() / "files") && !isLink(backup() / "files")) {
      EXPECT_EQ(exactSnapshot(backup() / "files"), Listing());
    }
    if (std::string(row.label) == "a damaged list is never replaced") {
      EXPECT_EQ(exactSnapshot(backup()), backupBefore);
    }
  }
  // With no data folder at all there is nowhere to keep a backup.
  EXPECT_EQ(installPreset(1, appData(), Text()).outcome, InstallOutcome::BackupFailed);
  if (!notPlanted.empty()) GTEST_SKIP() << "this system cannot make these links:" << notPlanted;
}

#ifdef _WIN32
// The backup folder a link made on Wine's Linux side, which Wine shows as a reparse
// point (tests/wine/plant_unix_links.sh plants it for the Windows test run).
TEST(PresetBackupLinks, BackupFolderLinkOfWinesLinuxSideIsNeverEntered) {
  const char* planted = std::getenv("LARKBOX_UNIX_LINKS");
  if (planted == nullptr) GTEST_SKIP() << "only the test run under Wine plants these";
  const fs::path root = fs::path(planted) / "backup";
  const fs::path config = root / "Local" / "TslGame" / "Saved" / "Config" / "WindowsNoEditor";
  const Listing configBefore = exactSnapshot(config);
  const Text dataFolder((root / "share").string() + "\\");

  const InstallResult result =
      installPreset(1, Text((root / "Roaming").string() + "\\"), dataFolder);
  EXPECT_EQ(result.outcome, InstallOutcome::BackupFailed);
  EXPECT_EQ(exactSnapshot(config), configBefore);
  EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
}
#endif

#ifndef _WIN32
// Runs `body` in a child process in which `mountPoint` holds a fresh tmpfs of
// `bytes`, in mount (and, where needed, user) namespaces of its own, so nothing of it
// is seen outside. The child's exit code; 77 when no tmpfs could be mounted there.
int runOnTinyTmpfs(const fs::path& mountPoint, std::size_t bytes,
                   const std::function<int()>& body) {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0) {
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(77);
      writeFile("/proc/self/setgroups", "deny");
      writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
      writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    // Private, so the mount below stays in this namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(77);
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, options.c_str()) != 0) ::_exit(77);
    ::_exit(body());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(PresetRestoreTest, FullBackupDiskStopsTheInstallBeforeAnythingChanges) {
  writePlayersFiles();
  fs::create_directories(data());
  const Listing before = exactSnapshot(config());
  // In the child, each failed check gives its own exit code.
  const int code = runOnTinyTmpfs(data(), 64 * 1024, [&] {
    // Fill the tmpfs to the last byte.
    {
      std::ofstream filler(data() / "filler", std::ios::binary);
      const std::string block(4096, 'x');
      while (filler.write(block.data(), block.size())) {
      }
    }
    const InstallResult result = install(1);
    if (result.outcome != InstallOutcome::BackupFailed) return 1;
    if (exactSnapshot(config()) != before) return 2;
    if (hasPresetBackup(dataFolder())) return 3;
    // With room again, the same install goes through and is backed up.
    testing::removeAll(data() / "filler");
    if (install(1).outcome != InstallOutcome::Installed) return 4;
    if (restore().outcome != RestoreOutcome::Restored) return 5;
    if (exactSnapshot(config()) != before) return 6;
    return 0;
  });
  if (code == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(code, 0);
}
#endif

TEST_F(PresetRestoreTest, LinkAtAPresetsNameStopsTheInstallUntouched) {
  writePlayersFiles();
  const fs::path outside = temp_.path() / "outside.ini";
  writeFile(outside, "the player's real Engine.ini, kept elsewhere");
  testing::removeAll(config() / "Engine.ini");
  if (!plantLink(config() / "Engine.ini", outside, LinkKind::File))
    GTEST_SKIP() << "this system cannot make a symbolic link";
  const Listing before = exactSnapshot(config());
  // Everything but larkbox's own folder, where the install takes its lock.
  const auto outsideTheData = [this] {
    Listing listing = exactSnapshot(temp_.path());
    std::erase_if(listing, [](const auto& entry) { return entry.first.starts_with("share"); });
    return listing;
  };
  const Listing outsideBefore = outsideTheData();

  const InstallResult result = install(2);
  EXPECT_EQ(result.outcome, InstallOutcome::Failed);
  EXPECT_EQ(result.file, Text("Engine.ini"));
  EXPECT_EQ(outsideTheData(), outsideBefore);
  EXPECT_EQ(exactSnapshot(config()), before);
  EXPECT_FALSE(hasPresetBackup(dataFolder()));
}

TEST_F(PresetRestoreTest, RestoreWithoutBackupChangesNothing) {
  writePlayersFiles();
  const Listing before = exactSnapshot(temp_.path());
  EXPECT_EQ(restore().outcome, RestoreOutcome::NoBackup);
  EXPECT_EQ(exactSnapshot(temp_.path()), before);
}

// A restore that cannot put everything back says which file, keeps the backup and
// leaves the folder as it was before the restore.
TEST_F(PresetRestoreTest, RestoreThatFailsKeepsTheBackupAndTheFolder) {
  struct Row {
    const char* label;
    std::function<void(const fs::path& config, const fs::path& backup)> breakIt;
    const char* failedFile;
  };
  const Row rows[] = {
      {"a folder where a replaced file goes back",
       [](const fs::path& config, const fs::path&) {
         testing::removeAll(config / "Engine.ini");
         fs::create_directory(config / "Engine.ini");
       },
       "Engine.ini"},
      {"a copy missing from the backup",
       [](const fs::path&, const fs::path& backup) {
         testing::removeAll(backup / "files" / "Engine.ini");
       },
       "files\\Engine.ini"},
      {"a damaged list",
       [](const fs::path&, const fs::path& backup) { writeFile(backup / "list.txt", "damaged"); },
       "list.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    testing::removeAll(config());
    testing::removeAll(data());
    fs::create_directories(config());
    writePlayersFiles();
    ASSERT_EQ(install(1).outcome, InstallOutcome::Installed);
    row.breakIt(config(), backup());
    const Listing configBefore = exactSnapshot(config());
    const Listing backupBefore = exactSnapshot(backup());

    const RestoreResult result = restore();
    EXPECT_EQ(result.outcome, RestoreOutcome::Failed);
    EXPECT_EQ(result.file, Text(row.failedFile));
    EXPECT_EQ(exactSnapshot(config()), configBefore);
    EXPECT_EQ(exactSnapshot(backup()), backupBefore);
    EXPECT_TRUE(hasPresetBackup(dataFolder()));
  }
}

TEST_F(PresetRestoreTest, RestoreWithoutTheGamesFolderKeepsTheBackup) {
  writePlayersFiles();
  ASSERT_EQ(install(2).outcome, InstallOutcome::Installed);
  const Listing backupBefore = exactSnapshot(backup());
  testing::removeAll(temp_.path() / "Local");
  EXPECT_EQ(restore().outcome, RestoreOutcome::NoConfigFolder);
  EXPECT_EQ(exactSnapshot(backup()), backupBefore);
  EXPECT_FALSE(fs::exists(temp_.path() / "Local"));
}

TEST(PresetArchiveNames, AreReadFromTheArchiveInUnpackingOrder) {
  EXPECT_EQ(archiveFileNames(MemoryBytes(presetArchive1)), kPreset1Names);
  EXPECT_EQ(archiveFileNames(MemoryBytes(presetArchive2)),
            (std::vector<std::string>{"Engine.ini", "GameUserSettings.ini", "Scalability.ini"}));
  const std::string nested =
      testing::buildZip({{"dir/", ""}, {"dir/./a.ini", "a"}, {"b/../c.ini", "c"}});
  const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(nested.data()),
                                             nested.size());
  EXPECT_EQ(archiveFileNames(MemoryBytes(bytes)),
            (std::vector<std::string>{"dir\\a.ini", "c.ini"}));
  const std::string hostile = testing::buildZip({{"../x.ini", "x"}});
  EXPECT_EQ(archiveFileNames(MemoryBytes(std::span<const unsigned char>(
                reinterpret_cast<const unsigned char*>(hostile.data()), hostile.size()))),
            std::nullopt);
}

}  // namespace
}  // namespace larkbox
