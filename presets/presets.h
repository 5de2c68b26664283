// Installing one of the two graphics presets into the game's per-user configuration
// folder, and putting the player's own configuration back.
//
// An install writes the preset's archive into the configuration folder, unpacks it
// over the game's files and deletes it again, as the game's presets always have been
// installed. Around that it keeps the player's files safe: before anything is written
// the files the preset replaces are saved (in memory for this install, and in
// larkbox's backup, preset_backup.h, when the backup does not hold them yet), and a
// preset that fails half-way is rolled back, so the folder is exactly as before. The
// result is a value the window turns into a message; nothing is reported here.
#pragma once

#include <span>

#include "text/text.h"

namespace larkbox {

// The game's configuration folder below an application-data folder:
// appDataFolder + "..\Local\TslGame\Saved\Config\WindowsNoEditor\". The ".." is kept
// as written; it climbs from the roaming folder to its parent, beside which "Local"
// lies. An empty appDataFolder gives the same path relative to the current folder.
Text presetFolder(const Text& appDataFolder);

// Where preset n's archive is written: presetFolder + "fangan1.zip" or "fangan2.zip".
// Empty for any n other than 1 or 2.
Text presetArchivePath(int n, const Text& appDataFolder);

enum class InstallOutcome {
  installed,               // every file of the preset is in place
  noSuchPreset,            // a number other than 1 or 2: nothing was done
  noConfigFolder,          // presetFolder is not a folder: nothing was done
  backupFailed,            // the backup could not be completed: the folder was not touched
  failed,                  // a file could not be written; the folder is as it was before
  failedAndNotRolledBack,  // a file could not be written, nor could every file be put back
};

struct InstallResult final {
  InstallOutcome outcome = InstallOutcome::noSuchPreset;
  // failed, failedAndNotRolledBack: the first file that could not be written, as the
  // archive names it ("Engine.ini"), or the archive's own name when the archive could
  // not be written. backupFailed: the backup folder (presetBackupFolder).
  Text file;
};

// Installs preset n (1 or 2) below the application-data folder, backing up into the
// data folder (system_state.h's userDataFolder, or a test's own). In this order:
//  1. presetFolder must be a folder, else noConfigFolder.
//  2. The archive's file names are read from the archive in memory, and the state of
//     those names in the folder is read (folder_state.h); a name that cannot be read
//     or saved (a link there, an unreadable file) gives `failed` with that name, and
//     nothing has been written anywhere.
//  3. The backup is extended (preset_backup.h); when it cannot be, backupFailed, and
//     nothing has been written in the configuration folder.
//  4. The archive is written into the folder, unpacked there (extract_archive.h) and
//     deleted, whatever the unpacking gave.
//  5. When the unpacking stopped at an entry (or the archive could not be written),
//     the state read in step 2 is put back: the files this install replaced get their
//     bytes, times and attributes back, the files it created are removed; and what
//     step 3 added to the backup is taken back. `failed`, or failedAndNotRolledBack
//     when putting back failed somewhere.
// The bytes an installed preset leaves are exactly those of its archive.
InstallResult installPreset(int n, const Text& appDataFolder, const Text& dataFolder);

// installPreset's steps 1 to 5 for any archive: `archiveName` is the file name the
// archive is written under in configFolder. For tests of archives the program does
// not carry (a corrupt entry).
InstallResult installArchive(std::span<const unsigned char> archive, const Text& archiveName,
                             const Text& configFolder, const Text& dataFolder);

enum class RestoreOutcome {
  restored,            // the folder is as before the first preset; the backup is gone
  noBackup,            // there was nothing to restore: nothing was done
  noConfigFolder,      // presetFolder is not a folder: nothing was done, the backup stays
  failed,              // a file could not be put back; the backup stays, and the
                       // folder is put back as it was just before (as far as it can be)
  restoredBackupKept,  // the folder is restored, but the backup could not be removed
};

struct RestoreResult final {
  RestoreOutcome outcome = RestoreOutcome::noBackup;
  // failed: the file that could not be put back, or the piece of the backup that
  // could not be read ("list.txt", "files\Engine.ini"). restoredBackupKept: the
  // backup folder.
  Text file;
};

// Puts the configuration folder back to its state before the first preset: the files
// the presets replaced get their bytes, times and attributes from the backup, the
// files they created are removed, nothing else is touched; then the backup is
// dropped. A restore that fails part-way is rolled back to the state just before it,
// like a failed install, and the backup stays.
RestoreResult restorePresetBackup(const Text& appDataFolder, const Text& dataFolder);

}  // namespace larkbox
