// Installing one of the two graphics presets into the game's per-user configuration
// folder: the preset's archive is written there, unpacked over the game's files and
// deleted again. Nothing is reported; the files on disk are the only result.
#pragma once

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

// Installs preset n (1 or 2; any other number does nothing) below the given
// application-data folder: writes the archive, unpacks it into presetFolder and
// deletes it, each step run whatever the one before gave. When presetFolder does not
// exist nothing on disk changes.
void installPreset(int n, const Text& appDataFolder);

// The same below the user's own application-data folder (appDataFolder()).
void installPreset(int n);

}  // namespace larkbox
