#include "presets/presets.h"

#include <algorithm>
#include <string>
#include <vector>

#include "presets/extract_archive.h"
#include "presets/file_ops.h"
#include "presets/folder_state.h"
#include "presets/preset_archives.h"
#include "presets/preset_backup.h"

namespace larkbox {
namespace {

constexpr const char* kConfigFolder = "..\\Local\\TslGame\\Saved\\Config\\WindowsNoEditor\\";

Text archiveName(int n) { return n == 1 ? "fangan1.zip" : "fangan2.zip"; }

std::span<const unsigned char> presetArchive(int n) {
  return n == 1 ? presetArchive1 : presetArchive2;
}

// The configuration folder, opened; not open when there is no folder at the path.
FolderHandle openConfigFolder(const Text& configFolder) {
  if (configFolder.empty() || !isFolder(configFolder)) return {};
  return FolderHandle::open(configFolder);
}

// Everything an install needs before it writes: the folder, the state of the preset's
// names in it and the plan. `stop` is `installed` when all of it was read.
struct PresetReading {
  InstallResult stop{InstallOutcome::Installed, {}};
  FolderHandle folder;
  FolderState before;
  PresetPlan plan;
};

PresetReading readForPreset(std::span<const unsigned char> archive, const Text& archiveName,
                            const Text& configFolder) {
  PresetReading reading;
  reading.folder = openConfigFolder(configFolder);
  if (!reading.folder.isOpen()) {
    reading.stop = {InstallOutcome::NoConfigFolder, {}};
    return reading;
  }
  const ArchiveReading files = readArchiveFiles(MemoryBytes(archive));
  if (!files.complete) {
    reading.stop = {InstallOutcome::Failed,
                    files.failedEntry.empty() ? archiveName : files.failedEntry};
    return reading;
  }
  std::vector<Text> names;
  for (const ArchiveFile& file : files.files) names.emplace_back(file.name);
  FolderStateReading before = readFolderState(reading.folder, names);
  if (!before.complete) {
    reading.stop = {InstallOutcome::Failed, before.failedName};
    return reading;
  }
  reading.before = std::move(before.state);
  reading.plan = planPresetFiles(files.files, reading.before);
  return reading;
}

bool isWritten(const PlannedFile& file) {
  return file.change == PlannedChange::Created || file.change == PlannedChange::Merged;
}

// The part of the state the plan writes over: what the backup keeps and a roll-back
// puts back.
FolderState writtenPart(const FolderState& before, const PresetPlan& plan) {
  const auto written = [&plan](const Text& name) {
    return std::any_of(plan.files.begin(), plan.files.end(), [&name](const PlannedFile& file) {
      return file.name == name && isWritten(file);
    });
  };
  FolderState part;
  for (const SavedFile& saved : before.saved) {
    if (written(saved.name)) part.saved.push_back(saved);
  }
  for (const Text& name : before.absent) {
    if (written(name)) part.absent.push_back(name);
  }
  return part;
}

bool writePlannedFile(const FolderHandle& folder, const PlannedFile& planned) {
  NewFile file(folder);
  return file.isOpen() && file.write(planned.bytes.data(), planned.bytes.size()) &&
         (planned.change != PlannedChange::Created || file.setTimes(planned.storedTime)) &&
         file.commit(planned.name);
}

}  // namespace

Text presetFolder(const Text& appDataFolder) { return concatText({appDataFolder, kConfigFolder}); }

PresetPreview previewPreset(int n, const Text& appDataFolder) {
  if (n != 1 && n != 2) return {false, {InstallOutcome::NoSuchPreset, {}}, {}};
  PresetReading reading =
      readForPreset(presetArchive(n), archiveName(n), presetFolder(appDataFolder));
  if (reading.stop.outcome != InstallOutcome::Installed) return {false, reading.stop, {}};
  return {true, {}, std::move(reading.plan)};
}

InstallResult installArchive(std::span<const unsigned char> archive, const Text& archiveName,
                             const Text& configFolder, const Text& dataFolder) {
  const PresetReading reading = readForPreset(archive, archiveName, configFolder);
  if (reading.stop.outcome != InstallOutcome::Installed) return reading.stop;
  if (!reading.plan.writesAnything()) return {InstallOutcome::Unchanged, {}};

  const FolderState before = writtenPart(reading.before, reading.plan);
  const BackupAddition backup = addToPresetBackup(dataFolder, before);
  if (!backup.complete) return {InstallOutcome::BackupFailed, presetBackupFolder(dataFolder)};

  for (const PlannedFile& file : reading.plan.files) {
    if (!isWritten(file) || writePlannedFile(reading.folder, file)) continue;
    // Back to the folder as it was before the click, and the backup as it was.
    const PutBackResult rolledBack = putBackFolderState(reading.folder, before);
    if (!rolledBack.complete) return {InstallOutcome::FailedAndNotRolledBack, file.name};
    takeBackBackupAddition(dataFolder, backup);
    return {InstallOutcome::Failed, file.name};
  }
  return {InstallOutcome::Installed, {}};
}

InstallResult installPreset(int n, const Text& appDataFolder, const Text& dataFolder) {
  if (n != 1 && n != 2) return {InstallOutcome::NoSuchPreset, {}};
  return installArchive(presetArchive(n), archiveName(n), presetFolder(appDataFolder), dataFolder);
}

RestoreResult restorePresetBackup(const Text& appDataFolder, const Text& dataFolder) {
  const BackupReading backup = readPresetBackup(dataFolder);
  if (backup.status == BackupReading::Status::None) return {RestoreOutcome::NoBackup, {}};
  const FolderHandle folder = openConfigFolder(presetFolder(appDataFolder));
  if (!folder.isOpen()) return {RestoreOutcome::NoConfigFolder, {}};
  if (backup.status == BackupReading::Status::Unreadable)
    return {RestoreOutcome::Failed, backup.failedName};

  // The state just before the restore, to fall back on when it fails part-way.
  std::vector<Text> names = backup.state.absent;
  for (const SavedFile& saved : backup.state.saved) names.push_back(saved.name);
  const FolderStateReading current = readFolderState(folder, names);
  if (!current.complete) return {RestoreOutcome::Failed, current.failedName};

  const PutBackResult restored = putBackFolderState(folder, backup.state);
  if (!restored.complete) {
    putBackFolderState(folder, current.state);
    return {RestoreOutcome::Failed, restored.failedName};
  }
  if (!dropPresetBackup(dataFolder))
    return {RestoreOutcome::RestoredBackupKept, presetBackupFolder(dataFolder)};
  return {RestoreOutcome::Restored, {}};
}

}  // namespace larkbox
