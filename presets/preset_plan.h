// What installing a preset does to each of the player's configuration files, worked
// out in memory from the preset's files and the player's before anything is written:
// the preview shows it, and the installer writes exactly it.
//
// A preset changes graphics and engine tuning only:
// - GameUserSettings.ini holds the player's own settings (key bindings, sensitivities,
//   resolution, language, ...): only the allow-listed settings of
//   graphics_settings.h are merged into it. Without one, the player gets a file of the
//   allow-listed sections and settings alone: the game fills in the rest.
// - Any other file with settings (Engine.ini, Scalability.ini: engine tuning, nothing
//   personal) is merged whole, section by section (ini_merge.h). Without one, the
//   player gets the preset's file as it is.
// - A file that sets nothing (the presets' files holding a line end alone) is written
//   only where the player has no such file.
// A player's file that is not text (ini_text.h) is left as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "presets/extract_archive.h"
#include "presets/folder_state.h"
#include "presets/ini_merge.h"
#include "text/text.h"

namespace larkbox {

enum class PlannedChange {
  Unchanged,   // the player's file stays as it is: nothing to change
  Created,     // the player has no such file: one is made
  Merged,      // the player's file takes the preset's settings
  Unreadable,  // the player's file is not text: it stays as it is
};

struct PlannedFile final {
  Text name;  // as the archive names it
  PlannedChange change = PlannedChange::Unchanged;
  // created, merged: the bytes the file will hold.
  std::string bytes;
  // created: the time the file is stamped with, the archive's own for the entry (a
  // merged file is written now and takes the time of writing).
  std::int64_t storedTime = 0;
  // Whether the preset's file sets anything.
  bool presetHasSettings = false;
  // created, merged: the settings that change, in the preset's order.
  std::vector<IniSettingChange> settings;
};

struct PresetPlan final {
  std::vector<PlannedFile> files;  // in the archive's order

  // Whether installing writes any file.
  bool writesAnything() const;
};

// The plan for the preset's files over the player's: `player` holds the state of the
// preset's names in the configuration folder (a name with a folder at it counts as no
// file: writing it then fails, and the install is rolled back).
PresetPlan planPresetFiles(const std::vector<ArchiveFile>& preset, const FolderState& player);

}  // namespace larkbox
