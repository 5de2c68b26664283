// The player's own configuration files as they were before the first preset, kept in
// larkbox's data folder so that "还原" can put them back.
//
// Where: <data folder>\larkbox\preset-backup\, the data folder being the user's
// (system_state.h: $XDG_DATA_HOME or ~/.local/share on Linux, the local
// application-data folder on Windows). Inside:
//   files\<name>  a copy of each configuration file a preset replaced, carrying the
//                 original's times; a normal file, so that larkbox can always read
//                 and remove it (the original's attributes are in the list)
//   list.txt      backup_list.h: the replaced files with their attributes and times,
//                 and the files the presets created
//
// The data folder's own path is the user's and is followed as the system resolves it
// (and created along its path when missing); "larkbox", "preset-backup", "files" and
// every file in them are reached with the no-link calls of file_ops.h, so a link
// planted there makes the backup fail rather than write somewhere else.
//
// The list is written last, under a fresh name renamed over list.txt: a backup is
// either the old one or the new one, never half of each. Everything a backup gains is
// flushed to the disk (file_ops.h) before the caller touches a player's file, and the
// list is gone from the disk before the copies it names go: after a power cut at any
// moment the list names only copies that are whole.
//
// Every larkbox of the user shares the backup, so an install or restore takes the
// backup's lock (lockPresetBackup) for all of its work: it reads the player's files and
// the list, and writes both, as one step.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "presets/backup_list.h"
#include "presets/folder_state.h"
#include "text/text.h"

namespace larkbox {

// dataFolder + "larkbox\preset-backup\"; a backslash is put between them when the
// data folder does not end in one. Empty for an empty data folder.
Text presetBackupFolder(const Text& dataFolder);

// How long a second larkbox waits for the first to finish an install or restore before
// it gives up. They take milliseconds (a few hundred on a slow disk); the wait runs on
// the window's thread, so it stays short.
inline constexpr std::chrono::milliseconds kPresetBackupLockWait{2000};

// The backup's lock, held until destroyed: `locked`, or why not. The lock is the file
// <data folder>\larkbox\preset-backup.lock (file_ops.h's FileLock), which stays there.
struct PresetBackupLock final {
  enum class Status {
    Locked,
    Busy,     // another larkbox held it for the whole wait
    Missing,  // MissingFolder::Fail and larkbox's folder cannot be entered (not there, a
              // file or a link in its place): there is no backup either
    Failed,   // the folders (MissingFolder::Create) or the lock file cannot be made or
              // opened
  };
  Status status = Status::Failed;
  FileLock lock;
};

// Takes the backup's lock, trying every 50 ms for up to `wait` while another larkbox
// holds it. MissingFolder::Create makes the data folder and larkbox's folder where
// missing (as an install does before it backs up); MissingFolder::Fail makes neither.
// larkbox's folder is entered without following a link.
PresetBackupLock lockPresetBackup(const Text& dataFolder, MissingFolder missing,
                                  std::chrono::milliseconds wait = kPresetBackupLockWait);

// The lock file's path, for messages: dataFolder + "larkbox\preset-backup.lock".
Text presetBackupLockFile(const Text& dataFolder);

// Removes what a larkbox ended half-way left in the backup (leftovers.h): temporary
// files in the backup folder and among the copies, and, when there is no list, the
// folders it would have removed once empty. A copy the list does not name stays: after
// a power cut under an earlier version it may be the only trace of a player's file, and
// the next backup of that name replaces it. Call with the lock held.
void removeBackupLeftovers(const Text& dataFolder);

// What one call of addToPresetBackup changed, so that a preset that fails and is
// rolled back can take its additions back: the backup then says nothing of a preset
// that was never installed.
struct BackupAddition final {
  bool complete = false;
  bool listWritten = false;                // list.txt was written by this call
  std::optional<BackupList> previousList;  // list.txt before, nothing when there was none
  std::vector<Text> copied;                // the copies this call wrote
};

// Adds to the backup what a preset is about to replace or create, given the state of
// the preset's names in the configuration folder just before it writes (`before`).
// Only names the backup does not cover yet are added: the backup taken before the
// first preset is the one kept, so a later preset never replaces the player's own
// files in it with an earlier preset's. A saved file is copied into files\ (bytes and
// times, attributes in the list); an absent name is listed as created. Nothing is
// written when every name is covered.
//
// When anything was added, the copies, the list and the folders holding them (larkbox's
// folder and the data folder too, which may be new) are flushed to the disk before the
// call returns.
//
// Not complete when the backup cannot be completed: an empty data folder, a folder
// that cannot be created or entered (a link or a file in the way), a write or a flush
// that fails (a full disk, no permission), or a list.txt that is there but cannot be
// read as a list (a damaged backup is never replaced, since it may hold the player's
// only copy). The backup is then as it was before the call: the list as it was and the
// copies this call wrote removed.
BackupAddition addToPresetBackup(const Text& dataFolder, const FolderState& before);

// Takes a complete addition back: list.txt as it was before (removed when there was
// none), flushed, then the copies the addition wrote removed. False when the list
// cannot be put back; the copies are tidied either way.
bool takeBackBackupAddition(const Text& dataFolder, const BackupAddition& addition);

// Whether there is a backup: a list.txt (readable or not) in the backup folder.
bool hasPresetBackup(const Text& dataFolder);

// The backup as a folder state to put back: each replaced file with the bytes of its
// copy and the attributes and times of the list, each created file as absent.
struct BackupReading final {
  enum class Status { None, Read, Unreadable };
  Status status = Status::None;
  FolderState state;
  // With `unreadable`: the piece that could not be read, "list.txt" or the name of a
  // copy, below presetBackupFolder.
  Text failedName;
};
BackupReading readPresetBackup(const Text& dataFolder);

// Removes the backup: list.txt first (from then on there is no backup), flushed, then
// the copies it lists and the folders "files" and "preset-backup" when they are empty.
// True when list.txt is gone; what follows is tidying and may leave an empty folder
// or a stray copy behind without harm (when the flush fails, the copies stay).
bool dropPresetBackup(const Text& dataFolder);

}  // namespace larkbox
