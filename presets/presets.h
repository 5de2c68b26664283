// Installing one of the two graphics presets into the game's per-user configuration
// folder, and putting the player's own configuration back.
//
// A preset changes graphics and engine tuning only: its files are unpacked from the
// archive into memory and merged into the player's files there (preset_plan.h says
// how each file is treated), and each file that changes is written under a temporary
// name and renamed into place, never through a link. Around that the installer keeps
// the player's files safe: before anything is written the files about to change are
// saved (in memory for this install, and in larkbox's backup, preset_backup.h, when
// the backup does not hold them yet), and a preset that fails half-way is rolled back,
// so the folder is exactly as before. The result is a value the window turns into a
// message; nothing is reported here.
#pragma once

#include <span>

#include "presets/preset_plan.h"
#include "text/text.h"

namespace larkbox {

// The game's configuration folder below an application-data folder:
// appDataFolder + "..\Local\TslGame\Saved\Config\WindowsNoEditor\". The ".." is kept
// as written; it climbs from the roaming folder to its parent, beside which "Local"
// lies. An empty appDataFolder gives the same path relative to the current folder.
Text presetFolder(const Text& appDataFolder);

enum class InstallOutcome {
  Installed,               // every file the preset changes is written
  Unchanged,               // the preset changes nothing here: nothing was written
  NoSuchPreset,            // a number other than 1 or 2: nothing was done
  NoConfigFolder,          // presetFolder is not a folder: nothing was done
  Busy,                    // another larkbox kept the backup's lock: nothing was done
  BackupFailed,            // the backup could not be completed: the folder was not touched
  Failed,                  // a file could not be written; the folder is as it was before
  FailedAndNotRolledBack,  // a file could not be written, nor could every file be put back
};

struct InstallResult final {
  InstallOutcome outcome = InstallOutcome::NoSuchPreset;
  // failed, failedAndNotRolledBack: the first file that could not be read or written,
  // as the archive names it ("Engine.ini"), or the archive's own name when the archive
  // could not be read. backupFailed: the backup folder (presetBackupFolder).
  Text file;
};

// What installing preset n would do, worked out without writing anything: steps 1, 3
// and 4 of installPreset, without the lock. `ready` with the plan (which may write
// nothing); otherwise the outcome the install would stop with in `stop`
// (noSuchPreset, noConfigFolder, or failed with the file).
struct PresetPreview final {
  bool ready = false;
  InstallResult stop;
  PresetPlan plan;
};
PresetPreview previewPreset(int n, const Text& appDataFolder);

// Installs preset n (1 or 2) below the application-data folder, backing up into the
// data folder (system_state.h's userDataFolder, or a test's own). In this order:
//  1. presetFolder must be a folder, else noConfigFolder.
//  2. The backup's lock is taken for all that follows (preset_backup.h's
//     lockPresetBackup, which makes the data folder where missing): busy when another
//     larkbox keeps it past the wait, backupFailed when it cannot be taken. What a
//     larkbox ended half-way left in the folder and the backup goes (leftovers.h).
//  3. The preset's files are unpacked from the archive in memory, and the state of
//     their names in the folder is read (folder_state.h); a name that cannot be read
//     or saved (a link there, an unreadable file) gives `failed` with that name, and
//     nothing has been written anywhere.
//  4. The plan is worked out (preset_plan.h); when it writes nothing, `unchanged`.
//  5. The backup is extended by the files the plan writes (preset_backup.h), and is
//     on the disk before the next step; when it cannot be, backupFailed, and nothing
//     has been written in the configuration folder.
//  6. Each file the plan writes is written, in the archive's order, under a temporary
//     name renamed over its own (file_ops.h's NewFile, which flushes its bytes first);
//     a created file takes the archive's time for it. Then the folder is flushed.
//  7. When a file cannot be written (or the folder flushed: the last file written
//     stands for it), the state read in step 3 is put back: the files this install
//     changed get their bytes, times and attributes back, the files it created are
//     removed; and what step 5 added to the backup is taken back. `failed`, or
//     failedAndNotRolledBack when putting back failed somewhere.
InstallResult installPreset(int n, const Text& appDataFolder, const Text& dataFolder);

// installPreset's steps for any archive: `archiveName` names the archive when it
// cannot be read. For tests of archives the program does not carry (a corrupt entry).
InstallResult installArchive(std::span<const unsigned char> archive, const Text& archiveName,
                             const Text& configFolder, const Text& dataFolder);

enum class RestoreOutcome {
  Restored,            // the folder is as before the first preset; the backup is gone
  NoBackup,            // there was nothing to restore: nothing was done
  Busy,                // another larkbox kept the backup's lock: nothing was done
  NoConfigFolder,      // presetFolder is not a folder: nothing was done, the backup stays
  Failed,              // a file could not be put back; the backup stays, and the
                       // folder is put back as it was just before (as far as it can be)
  RestoredBackupKept,  // the folder is restored, but the backup could not be removed
};

struct RestoreResult final {
  RestoreOutcome outcome = RestoreOutcome::NoBackup;
  // failed: the file that could not be put back, or the piece of the backup that
  // could not be read ("list.txt", "files\Engine.ini"), or the backup's lock file
  // (presetBackupLockFile) when it cannot be opened. restoredBackupKept: the backup
  // folder.
  Text file;
};

// Puts the configuration folder back to its state before the first preset: the files
// the presets replaced get their bytes, times and attributes from the backup, the
// files they created are removed, nothing else is touched; the folder is flushed to
// the disk, and then the backup is dropped. A restore that fails part-way is rolled
// back to the state just before it, like a failed install, and the backup stays.
// All of it holds the backup's lock (busy as for an install; noBackup, creating
// nothing, when larkbox has no folder in the data folder), and first removes what a
// larkbox ended half-way left in the folder and the backup (leftovers.h).
RestoreResult restorePresetBackup(const Text& appDataFolder, const Text& dataFolder);

}  // namespace larkbox
