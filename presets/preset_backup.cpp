#include "presets/preset_backup.h"

#include <optional>
#include <string>
#include <vector>

#include "presets/backup_list.h"
#include "presets/file_ops.h"
#include "presets/program_path.h"

namespace larkbox {
namespace {

constexpr const char* kProgramFolder = "larkbox";
constexpr const char* kBackupFolder = "preset-backup";
constexpr const char* kCopiesFolder = "files";
constexpr const char* kListName = "list.txt";

// list.txt is a few lines per configuration file; anything this large is not ours.
constexpr std::uint64_t kLongestList = 1024 * 1024;

struct BackupFolders {
  FolderHandle program;
  FolderHandle backup;
};

// The program's folder and the backup folder below the data folder, entered without
// following links; created where missing with MissingFolder::Create.
std::optional<BackupFolders> openBackupFolders(const Text& dataFolder, MissingFolder missing) {
  if (dataFolder.empty()) return std::nullopt;
  if (missing == MissingFolder::Create && !isFolder(dataFolder) && !createFolderPath(dataFolder))
    return std::nullopt;
  const FolderHandle data = FolderHandle::open(dataFolder);
  BackupFolders folders{data.openChild(kProgramFolder, missing), {}};
  folders.backup = folders.program.openChild(kBackupFolder, missing);
  if (!folders.backup.isOpen()) return std::nullopt;
  return folders;
}

enum class ListState { Missing, Read, Unreadable };

struct ListReading {
  ListState state = ListState::Missing;
  BackupList list;
};

ListReading readList(const FolderHandle& backup) {
  switch (backup.entryKind(kListName)) {
    case EntryKind::Missing:
      return {ListState::Missing, {}};
    case EntryKind::File:
      break;
    default:
      return {ListState::Unreadable, {}};
  }
  const std::optional<SavedFile> file = readSavedFile(backup, kListName, kLongestList);
  if (!file) return {ListState::Unreadable, {}};
  std::optional<BackupList> list = parseBackupList(file->bytes);
  if (!list) return {ListState::Unreadable, {}};
  return {ListState::Read, std::move(*list)};
}

bool writeCopy(const FolderHandle& copies, const SavedFile& saved) {
  NewFile copy(copies);
  return copy.isOpen() && copy.write(saved.bytes.data(), saved.bytes.size()) &&
         copy.setTimes(saved.stamp) && copy.commit(saved.name);
}

bool writeList(const FolderHandle& backup, const BackupList& list) {
  const std::optional<std::string> text = formatBackupList(list);
  NewFile file(backup);
  return text && file.isOpen() && file.write(text->data(), text->size()) && file.commit(kListName);
}

}  // namespace

Text presetBackupFolder(const Text& dataFolder) {
  if (dataFolder.empty()) return {};
  const Text separator = endsWithSeparator(dataFolder.str()) ? Text() : Text("\\");
  return concatText({dataFolder, separator, kProgramFolder, "\\", kBackupFolder, "\\"});
}

BackupAddition addToPresetBackup(const Text& dataFolder, const FolderState& before) {
  BackupAddition addition;
  const std::optional<BackupFolders> folders = openBackupFolders(dataFolder, MissingFolder::Create);
  if (!folders) return addition;
  const ListReading reading = readList(folders->backup);
  if (reading.state == ListState::Unreadable) return addition;
  if (reading.state == ListState::Read) addition.previousList = reading.list;
  BackupList list = reading.list;

  const FolderHandle copies = folders->backup.openChild(kCopiesFolder, MissingFolder::Create);
  bool ok = copies.isOpen();
  for (const SavedFile& saved : before.saved) {
    if (!ok) break;
    if (list.covers(saved.name)) continue;
    ok = writeCopy(copies, saved);
    if (ok) {
      addition.copied.push_back(saved.name);
      list.replaced.push_back({saved.name, saved.stamp});
    }
  }
  for (const Text& name : before.absent) {
    if (!list.covers(name)) list.created.push_back(name);
  }
  const bool changed = list != addition.previousList.value_or(BackupList{});
  if (ok && changed) {
    ok = writeList(folders->backup, list);
    addition.listWritten = ok;
  }
  if (!ok) {
    for (const Text& name : addition.copied) copies.removeFile(name);
    addition.copied.clear();
  }
  addition.complete = ok;
  return addition;
}

bool takeBackBackupAddition(const Text& dataFolder, const BackupAddition& addition) {
  if (!addition.complete) return true;
  const std::optional<BackupFolders> folders = openBackupFolders(dataFolder, MissingFolder::Fail);
  if (!folders) return false;
  bool ok = true;
  if (addition.listWritten) {
    ok = addition.previousList ? writeList(folders->backup, *addition.previousList)
                               : folders->backup.removeFile(kListName);
  }
  const FolderHandle copies = folders->backup.openChild(kCopiesFolder, MissingFolder::Fail);
  for (const Text& name : addition.copied) copies.removeFile(name);
  return ok;
}

bool hasPresetBackup(const Text& dataFolder) {
  const std::optional<BackupFolders> folders = openBackupFolders(dataFolder, MissingFolder::Fail);
  return folders && folders->backup.entryKind(kListName) != EntryKind::Missing;
}

BackupReading readPresetBackup(const Text& dataFolder) {
  BackupReading result;
  const std::optional<BackupFolders> folders = openBackupFolders(dataFolder, MissingFolder::Fail);
  if (!folders) return result;
  const ListReading reading = readList(folders->backup);
  if (reading.state == ListState::Missing) return result;
  result.status = BackupReading::Status::Unreadable;
  if (reading.state == ListState::Unreadable) {
    result.failedName = kListName;
    return result;
  }

  const FolderHandle copies = folders->backup.openChild(kCopiesFolder, MissingFolder::Fail);
  std::uint64_t room = kMaxSavedBytes;
  for (const BackupList::Replaced& replaced : reading.list.replaced) {
    std::optional<SavedFile> copy = readSavedFile(copies, replaced.name, room);
    if (!copy) {
      result.failedName = concatText({kCopiesFolder, "\\", replaced.name});
      return result;
    }
    room -= copy->bytes.size();
    // The copy carries only the times; the list has the attributes, and the times
    // too, which reading the copy cannot have changed there.
    copy->stamp = replaced.stamp;
    result.state.saved.push_back(std::move(*copy));
  }
  result.state.absent = reading.list.created;
  result.status = BackupReading::Status::Read;
  return result;
}

bool dropPresetBackup(const Text& dataFolder) {
  std::optional<BackupFolders> folders = openBackupFolders(dataFolder, MissingFolder::Fail);
  if (!folders) return true;  // no backup folder, so no backup
  const ListReading reading = readList(folders->backup);
  if (!folders->backup.removeFile(kListName)) return false;
  // From here on there is no backup; the rest only tidies up. Each folder is closed
  // before it is removed: Windows keeps a folder that is held open.
  {
    const FolderHandle copies = folders->backup.openChild(kCopiesFolder, MissingFolder::Fail);
    for (const BackupList::Replaced& replaced : reading.list.replaced)
      copies.removeFile(replaced.name);
  }
  folders->backup.removeFolder(kCopiesFolder);
  folders->backup = FolderHandle();
  folders->program.removeFolder(kBackupFolder);
  return true;
}

}  // namespace larkbox
