/*
 * Works out in memory what a preset would do to each file, without touching the disk. Each archive
 * entry is matched by name with the player's files: a match has the preset's settings merged into
 * it, a miss is planned as a new file. Both paths fill the same PlannedFile, whose change stays
 * Unchanged when they return early.
 */
#include "presets/preset_plan.h"

#include <algorithm>
#include <optional>

#include "presets/graphics_settings.h"
#include "presets/ini_text.h"

namespace larkbox {
namespace {

// The result points into player.saved, so it is good only while that vector is left unchanged;
// null means the player has no such file.
const SavedFile* playersFile(const FolderState& player, const Text& name) {
  const auto found = std::find_if(player.saved.begin(), player.saved.end(),
                                  [&name](const SavedFile& saved) { return saved.name == name; });
  return found == player.saved.end() ? nullptr : &*found;
}

// The player has no such file: the preset's file as it is, or for the personal file
// the allow-listed settings alone.
void planCreated(PlannedFile& planned, const ArchiveFile& file,
                 const std::optional<IniText>& preset, const IniSettingFilter& applies) {
  // Has to come before *preset is used: presetHasSettings is true only when the preset's file
  // could be read as text, so past this point the optional holds a value.
  if (!planned.presetHasSettings) {
    planned.change = PlannedChange::Created;
    planned.bytes = file.bytes;
    return;
  }
  IniMerge merge = mergeIniSettings(IniText{}, *preset, applies);
  if (merge.changes.empty()) return;  // nothing the player's file may take
  planned.change = PlannedChange::Created;
  // With a filter the merged text is written, since file.bytes may also hold settings the filter
  // kept out. Without one the archive's bytes are used untouched.
  planned.bytes = applies ? writeIniText(merge.merged) : file.bytes;
  planned.settings = std::move(merge.changes);
}

void planMerged(PlannedFile& planned, const SavedFile& mine, const std::optional<IniText>& preset,
                const IniSettingFilter& applies) {
  if (!planned.presetHasSettings) return;  // the player's own file stays
  // Reached only when the preset's file sets something; otherwise a player's file that is not text
  // stays Unchanged, not Unreadable.
  std::optional<IniText> player = readIniText(mine.bytes);
  if (!player) {
    planned.change = PlannedChange::Unreadable;
    return;
  }
  IniMerge merge = mergeIniSettings(std::move(*player), *preset, applies);
  if (merge.changes.empty()) return;
  planned.change = PlannedChange::Merged;
  planned.bytes = writeIniText(merge.merged);
  planned.settings = std::move(merge.changes);
}

}  // namespace

bool PresetPlan::writesAnything() const {
  return std::any_of(files.begin(), files.end(), [](const PlannedFile& file) {
    return file.change == PlannedChange::Created || file.change == PlannedChange::Merged;
  });
}

PresetPlan planPresetFiles(const std::vector<ArchiveFile>& preset, const FolderState& player) {
  PresetPlan plan;
  for (const ArchiveFile& file : preset) {
    // The reference is good for this round only, since the next emplace_back may move the
    // elements.
    PlannedFile& planned = plan.files.emplace_back();
    planned.name = Text(file.name);
    planned.storedTime = file.storedTime;
    const std::optional<IniText> presetText = readIniText(file.bytes);
    planned.presetHasSettings = presetText && hasIniSettings(*presetText);
    const IniSettingFilter applies =
        isPersonalSettingsFile(planned.name) ? IniSettingFilter(isAllowListedSetting) : nullptr;
    if (const SavedFile* mine = playersFile(player, planned.name)) {
      planMerged(planned, *mine, presetText, applies);
    } else {
      planCreated(planned, file, presetText, applies);
    }
  }
  return plan;
}

}  // namespace larkbox
