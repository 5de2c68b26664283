#include "presets/presets.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "presets/extract_archive.h"
#include "presets/file_ops.h"
#include "presets/folder_state.h"
#include "presets/leftovers.h"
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

// Everything an install needs before it writes: the state of the preset's names in
// the folder and the plan. `stop` is `installed` when all of it was read.
struct PresetReading {
  InstallResult stop{InstallOutcome::Installed, {}};
  FolderState before;
  PresetPlan plan;
};

PresetReading readForPreset(std::span<const unsigned char> archive, const Text& archiveName,
                            const FolderHandle& folder) {
  PresetReading reading;
  const ArchiveReading files = readArchiveFiles(MemoryBytes(archive));
  if (!files.complete) {
    reading.stop = {InstallOutcome::Failed,
                    files.failedEntry.empty() ? archiveName : files.failedEntry};
    return reading;
  }
  std::vector<Text> names;
  for (const ArchiveFile& file : files.files) names.emplace_back(file.name);
  FolderStateReading before = readFolderState(folder, names);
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

// Writes every file the plan writes, then flushes the folder; the first file that
// could not be written (the last one written when the flush fails), or nothing.
std::optional<Text> writePlan(const FolderHandle& folder, const PresetPlan& plan) {
  const PlannedFile* last = nullptr;
  for (const PlannedFile& file : plan.files) {
    if (!isWritten(file)) continue;
    if (!writePlannedFile(folder, file)) return file.name;
    last = &file;
  }
  if (last != nullptr && !folder.flush()) return last->name;
  return std::nullopt;
}

// What a larkbox ended half-way left in the configuration folder and the backup;
// with the backup's lock held.
void removeLeftovers(const FolderHandle& configFolder, const Text& dataFolder) {
  if (configFolder.isOpen()) removeOwnLeftovers(configFolder, Leftovers::TemporariesAndArchives);
  removeBackupLeftovers(dataFolder);
}

}  // namespace

Text presetFolder(const Text& appDataFolder) { return concatText({appDataFolder, kConfigFolder}); }

PresetPreview previewPreset(int n, const Text& appDataFolder) {
  if (n != 1 && n != 2) return {false, {InstallOutcome::NoSuchPreset, {}}, {}};
  const FolderHandle folder = openConfigFolder(presetFolder(appDataFolder));
  if (!folder.isOpen()) return {false, {InstallOutcome::NoConfigFolder, {}}, {}};
  PresetReading reading = readForPreset(presetArchive(n), archiveName(n), folder);
  if (reading.stop.outcome != InstallOutcome::Installed) return {false, reading.stop, {}};
  return {true, {}, std::move(reading.plan)};
}

InstallResult installArchive(std::span<const unsigned char> archive, const Text& archiveName,
                             const Text& configFolder, const Text& dataFolder) {
  const FolderHandle folder = openConfigFolder(configFolder);
  if (!folder.isOpen()) return {InstallOutcome::NoConfigFolder, {}};
  // From here to the end no other larkbox reads or writes the folder or the backup.
  const PresetBackupLock lock = lockPresetBackup(dataFolder, MissingFolder::Create);
  if (lock.status == PresetBackupLock::Status::Busy) return {InstallOutcome::Busy, {}};
  if (lock.status != PresetBackupLock::Status::Locked)
    return {InstallOutcome::BackupFailed, presetBackupFolder(dataFolder)};
  removeLeftovers(folder, dataFolder);

  const PresetReading reading = readForPreset(archive, archiveName, folder);
  if (reading.stop.outcome != InstallOutcome::Installed) return reading.stop;
  if (!reading.plan.writesAnything()) return {InstallOutcome::Unchanged, {}};

  const FolderState before = writtenPart(reading.before, reading.plan);
  const BackupAddition backup = addToPresetBackup(dataFolder, before);
  if (!backup.complete) return {InstallOutcome::BackupFailed, presetBackupFolder(dataFolder)};

  const std::optional<Text> failedFile = writePlan(folder, reading.plan);
  if (!failedFile) return {InstallOutcome::Installed, {}};
  // Back to the folder as it was before the click, and the backup as it was.
  const PutBackResult rolledBack = putBackFolderState(folder, before);
  if (!rolledBack.complete) return {InstallOutcome::FailedAndNotRolledBack, *failedFile};
  takeBackBackupAddition(dataFolder, backup);
  return {InstallOutcome::Failed, *failedFile};
}

InstallResult installPreset(int n, const Text& appDataFolder, const Text& dataFolder) {
  if (n != 1 && n != 2) return {InstallOutcome::NoSuchPreset, {}};
  return installArchive(presetArchive(n), archiveName(n), presetFolder(appDataFolder), dataFolder);
}

RestoreResult restorePresetBackup(const Text& appDataFolder, const Text& dataFolder) {
  // From here to the end no other larkbox reads or writes the folder or the backup.
  const PresetBackupLock lock = lockPresetBackup(dataFolder, MissingFolder::Fail);
  switch (lock.status) {
    case PresetBackupLock::Status::Locked:
      break;
    case PresetBackupLock::Status::Busy:
      return {RestoreOutcome::Busy, {}};
    case PresetBackupLock::Status::Missing:
      return {RestoreOutcome::NoBackup, {}};
    case PresetBackupLock::Status::Failed:
      return {RestoreOutcome::Failed, presetBackupLockFile(dataFolder)};
  }
  const FolderHandle folder = openConfigFolder(presetFolder(appDataFolder));
  removeLeftovers(folder, dataFolder);

  const BackupReading backup = readPresetBackup(dataFolder);
  if (backup.status == BackupReading::Status::None) return {RestoreOutcome::NoBackup, {}};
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
