#include "presets/presets.h"

#include <string>
#include <vector>

#include "presets/extract_archive.h"
#include "presets/file_ops.h"
#include "presets/folder_state.h"
#include "presets/preset_archives.h"
#include "presets/preset_backup.h"
#include "presets/program_path.h"

namespace larkbox {
namespace {

constexpr const char* kConfigFolder = "..\\Local\\TslGame\\Saved\\Config\\WindowsNoEditor\\";

Text archiveName(int n) { return n == 1 ? "fangan1.zip" : "fangan2.zip"; }

Text withSeparator(const Text& folder) {
  return endsWithSeparator(folder.str()) ? folder : concatText({folder, "\\"});
}

// The configuration folder, opened; not open when there is no folder at the path.
FolderHandle openConfigFolder(const Text& configFolder) {
  if (configFolder.empty() || !isFolder(configFolder)) return {};
  return FolderHandle::open(configFolder);
}

}  // namespace

Text presetFolder(const Text& appDataFolder) { return concatText({appDataFolder, kConfigFolder}); }

Text presetArchivePath(int n, const Text& appDataFolder) {
  if (n != 1 && n != 2) return {};
  return concatText({presetFolder(appDataFolder), archiveName(n)});
}

InstallResult installArchive(std::span<const unsigned char> archive, const Text& archiveName,
                             const Text& configFolder, const Text& dataFolder) {
  const FolderHandle folder = openConfigFolder(configFolder);
  if (!folder.isOpen()) return {InstallOutcome::noConfigFolder, {}};

  const std::optional<std::vector<std::string>> names = archiveFileNames(MemoryBytes(archive));
  if (!names) return {InstallOutcome::failed, archiveName};
  const FolderStateReading before =
      readFolderState(folder, std::vector<Text>(names->begin(), names->end()));
  if (!before.complete) return {InstallOutcome::failed, before.failedName};

  const BackupAddition backup = addToPresetBackup(dataFolder, before.state);
  if (!backup.complete) return {InstallOutcome::backupFailed, presetBackupFolder(dataFolder)};

  const Text archivePath = concatText({withSeparator(configFolder), archiveName});
  UnpackResult unpacked{kUnpackFailed, {}};
  if (writeBytesToFile(archivePath, Bytes(archive.data(), archive.size()))) {
    unpacked = unpackArchive(archivePath, configFolder);
    deleteFile(archivePath);
  }
  if (unpacked.result == kArchiveUnpacked) return {InstallOutcome::installed, {}};

  // Back to the folder as it was before the click, and the backup as it was.
  const Text failedFile = unpacked.failedEntry.empty() ? archiveName : unpacked.failedEntry;
  const PutBackResult rolledBack = putBackFolderState(folder, before.state);
  if (!rolledBack.complete) return {InstallOutcome::failedAndNotRolledBack, failedFile};
  takeBackBackupAddition(dataFolder, backup);
  return {InstallOutcome::failed, failedFile};
}

InstallResult installPreset(int n, const Text& appDataFolder, const Text& dataFolder) {
  if (n != 1 && n != 2) return {InstallOutcome::noSuchPreset, {}};
  return installArchive(n == 1 ? presetArchive1 : presetArchive2, archiveName(n),
                        presetFolder(appDataFolder), dataFolder);
}

RestoreResult restorePresetBackup(const Text& appDataFolder, const Text& dataFolder) {
  const BackupReading backup = readPresetBackup(dataFolder);
  if (backup.status == BackupReading::Status::none) return {RestoreOutcome::noBackup, {}};
  const FolderHandle folder = openConfigFolder(presetFolder(appDataFolder));
  if (!folder.isOpen()) return {RestoreOutcome::noConfigFolder, {}};
  if (backup.status == BackupReading::Status::unreadable)
    return {RestoreOutcome::failed, backup.failedName};

  // The state just before the restore, to fall back on when it fails part-way.
  std::vector<Text> names = backup.state.absent;
  for (const SavedFile& saved : backup.state.saved) names.push_back(saved.name);
  const FolderStateReading current = readFolderState(folder, names);
  if (!current.complete) return {RestoreOutcome::failed, current.failedName};

  const PutBackResult restored = putBackFolderState(folder, backup.state);
  if (!restored.complete) {
    putBackFolderState(folder, current.state);
    return {RestoreOutcome::failed, restored.failedName};
  }
  if (!dropPresetBackup(dataFolder))
    return {RestoreOutcome::restoredBackupKept, presetBackupFolder(dataFolder)};
  return {RestoreOutcome::restored, {}};
}

}  // namespace larkbox
