// Merging a preset's settings file into the player's, setting by setting: the preset's
// values take the place of the player's, and every other line of the player's file
// stays as it was, byte for byte, in its place.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "presets/ini_text.h"

namespace larkbox {

// One setting a merge changes: the key within its section, both as the preset writes
// them, with the player's values before (empty when the player has none) and the
// preset's after. A key that repeats within a section is a list, so a change holds
// every value of the key in that section.
struct IniSettingChange final {
  std::string section;
  std::string key;
  std::vector<std::string> before;
  std::vector<std::string> after;
  friend bool operator==(const IniSettingChange&, const IniSettingChange&) = default;
};

struct IniMerge final {
  IniText merged;
  // In the preset's order of sections and keys; empty when `merged` is the player's
  // text unchanged.
  std::vector<IniSettingChange> changes;
};

// Which of the preset's settings a merge applies: given the section and key as the
// preset writes them. An empty filter applies every setting.
using IniSettingFilter = std::function<bool(std::string_view section, std::string_view key)>;

// Merges the preset's settings that pass the filter into the player's text. Sections
// and keys are matched as the engine matches them (sameIniName); the key's prefix
// ("+", "-", "." or "!") is part of the key, so "+Paths" and "Paths" are two keys.
// For each of the preset's keys in a section:
// - its values equal the player's (the same values in the same order): nothing;
// - the player has the key in that section: the preset's lines for the key, as the
//   preset writes them, take the place of the player's first line for it, and the
//   player's other lines for it go (a list is replaced whole);
// - the player's section lacks the key: the preset's lines go at the end of the
//   section (after its last line that is not blank; after its last part when the
//   section's header appears more than once);
// - the player lacks the section: the section's header and its settings go at the end
//   of the file, after a blank line unless the file is empty or ends in one.
// Settings the preset has before its first section header are never applied (the
// engine ignores them). Lines keep their ends; added lines take the player's
// (IniText::newLineEnd), and a file without a last line end still has none after the
// merge. The merged text keeps the player's encoding. The player's text is taken by
// value: a caller done with it moves it in, and gets it back when nothing changes.
IniMerge mergeIniSettings(IniText player, const IniText& preset, const IniSettingFilter& applies);

// Whether the text holds a setting inside a section: a file with none (the presets'
// 2-byte files, a line end alone) sets nothing.
bool hasIniSettings(const IniText& text);

}  // namespace larkbox
