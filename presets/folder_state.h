// What a folder held at a few names, and putting that back: the installer reads the
// configuration files a preset is about to replace, and puts them back when the
// preset fails half-way or the player asks for the state before the first preset.
//
// Only names directly inside the folder are handled (one piece each; the presets'
// archives hold nothing else). Everything goes through the no-link calls of
// file_ops.h: a file is read without following a link, written back under a fresh
// temporary name and renamed into place, and a removal removes a name itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "presets/file_ops.h"
#include "text/text.h"

namespace larkbox {

// A regular file as it was: its bytes, times and attributes.
struct SavedFile final {
  Text name;
  std::string bytes;
  FileStamp stamp;
  friend bool operator==(const SavedFile&, const SavedFile&) = default;
};

// The state of some names of a folder: each held a regular file (saved) or nothing
// (absent). A name that held a folder is in neither list: it is left alone.
struct FolderState final {
  std::vector<SavedFile> saved;
  std::vector<Text> absent;
  friend bool operator==(const FolderState&, const FolderState&) = default;
};

// The most a state may hold in file bytes. A game's configuration files come to a few
// dozen kilobytes; the cap keeps a huge file planted at a preset's name from being
// read into memory whole. It equals what one archive may unpack.
inline constexpr std::uint64_t kMaxSavedBytes = 16 * 1024 * 1024;

// The regular file `name` in the folder, read whole without following a link, with
// its stamp as it was opened; nothing when no regular file is there, it cannot be
// read, or it holds more than `mostBytes`.
std::optional<SavedFile> readSavedFile(const FolderHandle& folder, const Text& name,
                                       std::uint64_t mostBytes);

// The state or, when it could not be read, the first name that stopped it.
struct FolderStateReading final {
  bool complete = false;
  FolderState state;
  Text failedName;
};

// Reads the state of the names in the folder, in the order given; duplicate names
// count once. A name fails the reading when it is not one piece, when a link or
// anything but a file, a folder or nothing is there (a link is never followed, and
// putting one back is not something this layer does), when the file cannot be read,
// or when the files together pass kMaxSavedBytes. A file's stamp is taken when it is
// opened, before it is read, and reading does not change its access time where the
// system allows (file_ops.h).
FolderStateReading readFolderState(const FolderHandle& folder, const std::vector<Text>& names);

// Puts the folder's names back into the state: each saved file gets its bytes, then
// its times and attributes exactly (a read-only file comes back read-only), by a new
// file renamed over the name, so that a name holds either its old or its new content;
// each absent name loses the file or link now there. A name that already holds
// exactly what the state says (bytes and stamp) is not touched, nor is an absent name
// with nothing or a folder there. Absent names come first, since on a full disk their
// removal frees the room the others need. Every name is tried even after one fails;
// then the folder is flushed to the disk (file_ops.h), so that what was put back
// survives a power cut. The result names the first name that could not be put back (a
// flush that fails counts against the state's last name), or is complete.
struct PutBackResult final {
  bool complete = false;
  Text failedName;
};
PutBackResult putBackFolderState(const FolderHandle& folder, const FolderState& state);

}  // namespace larkbox
