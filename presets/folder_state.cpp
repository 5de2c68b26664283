/*
 * Records what a folder holds at given names and later restores it. Reading sorts the names into
 * files kept in memory and names with nothing there, and stops at the first it can't handle.
 * Putting back clears the absent names, rewrites the files that differ, then flushes the folder.
 * Both directions use readSavedFile.
 */
#include "presets/folder_state.h"

#include <algorithm>
#include <optional>

#include "presets/program_path.h"

namespace larkbox {
namespace {

bool isOnePiece(const Text& name) {
  const std::vector<std::string> pieces = splitProgramPath(name.str());
  return pieces.size() == 1 && !name.empty() && name.str() != "." && name.str() != "..";
}

bool holdsExactly(const FolderHandle& folder, const SavedFile& saved) {
  if (folder.entryKind(saved.name) != EntryKind::File) return false;
  // The saved size is the cap, so a longer file is turned down unread; a shorter one is read and
  // fails the comparison.
  const std::optional<SavedFile> current = readSavedFile(folder, saved.name, saved.bytes.size());
  return current && *current == saved;
}

bool putBackFile(const FolderHandle& folder, const SavedFile& saved) {
  if (holdsExactly(folder, saved)) return true;
  NewFile file(folder);
  file.keepAttributes(saved.stamp.attributes);
  // The times go before commit, which closes the handle they are set through. If an earlier step
  // fails, commit is skipped and NewFile's destructor removes the temporary file.
  return file.isOpen() && file.write(saved.bytes.data(), saved.bytes.size()) &&
         file.setTimes(saved.stamp) && file.commit(saved.name);
}

bool putBackAbsence(const FolderHandle& folder, const Text& name) {
  switch (folder.entryKind(name)) {
    case EntryKind::Missing:
    case EntryKind::Folder:  // not a file that was made here: left alone
      return true;
    case EntryKind::File:
    case EntryKind::Link:
    case EntryKind::Other:
      return folder.removeFile(name);
    case EntryKind::Unknown:
      return false;
  }
  return false;
}

}  // namespace

std::optional<SavedFile> readSavedFile(const FolderHandle& folder, const Text& name,
                                       std::uint64_t mostBytes) {
  const InputFile file(folder, name);
  if (!file.isOpen() || file.size() > mostBytes) return std::nullopt;
  SavedFile saved{name, std::string(static_cast<std::size_t>(file.size()), '\0'), file.stamp()};
  // A file that shrank since it was opened fails here instead of coming back padded with zeros.
  if (!file.readAt(0, saved.bytes.data(), saved.bytes.size())) return std::nullopt;
  return saved;
}

FolderStateReading readFolderState(const FolderHandle& folder, const std::vector<Text>& names) {
  FolderStateReading reading;
  std::vector<Text> seen;
  std::uint64_t room = kMaxSavedBytes;
  for (const Text& name : names) {
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
    seen.push_back(name);
    const EntryKind kind = isOnePiece(name) ? folder.entryKind(name) : EntryKind::Unknown;
    if (kind == EntryKind::Missing) {
      reading.state.absent.push_back(name);
      continue;
    }
    if (kind == EntryKind::Folder) continue;
    std::optional<SavedFile> saved;
    // Each file is capped by what earlier ones left: after 10 MiB, 6 MiB remain and a 7 MiB file
    // fails the reading. So the subtraction below can't wrap.
    if (kind == EntryKind::File) saved = readSavedFile(folder, name, room);
    if (!saved) {
      reading.failedName = name;
      return reading;
    }
    room -= saved->bytes.size();
    reading.state.saved.push_back(std::move(*saved));
  }
  reading.complete = true;
  return reading;
}

PutBackResult putBackFolderState(const FolderHandle& folder, const FolderState& state) {
  PutBackResult result{true, {}};
  // Keeps the first failure only; later ones, a failed flush included, don't replace its name.
  const auto note = [&result](bool done, const Text& name) {
    if (!done && result.complete) result = {false, name};
  };
  // Removals first: on a full disk they free the room the files put back need.
  for (const Text& name : state.absent) note(putBackAbsence(folder, name), name);
  for (const SavedFile& saved : state.saved) note(putBackFile(folder, saved), saved.name);
  // The names as put back reach the disk before the caller goes on (and drops the
  // backup they came from). When they cannot, the last name stands for them all.
  if (!folder.flush()) {
    const Text last = state.saved.empty() ? (state.absent.empty() ? Text() : state.absent.back())
                                          : state.saved.back().name;
    note(false, last);
  }
  return result;
}

}  // namespace larkbox
