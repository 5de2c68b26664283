// The settings of the player's GameUserSettings.ini that a preset may change: the
// graphics and the balance of sound volumes the preset stands for, and nothing
// personal (key bindings, sensitivities, resolution, window mode, language, field of
// view, crosshair, voice, the player's own benchmark results stay the player's). Each
// with the name the player knows it by and how its value reads, for the preview.
#pragma once

#include <span>
#include <string_view>

#include "text/text.h"

namespace larkbox {

// How a value is shown: a quality level (0 the lowest), on or off (True/False), a
// number, or as written.
enum class SettingValueKind { Level, OnOff, Number, AsWritten };

struct GraphicsSetting final {
  std::string_view section;
  std::string_view key;
  std::string_view label;  // UTF-8
  SettingValueKind kind;
};

// The allow-list, in the order the preview lists changes: every key of
// [ScalabilityGroups] (those the game has, with their names; any other key of the
// section is allowed too and shown by its own name), then the named keys of
// [/Script/TslGame.TslGameUserSettings].
std::span<const GraphicsSetting> graphicsSettings();

// The allow-list entry of a section and key (matched as the engine matches names);
// nullptr when there is none.
const GraphicsSetting* findGraphicsSetting(std::string_view section, std::string_view key);

// Whether a preset may set the key: [ScalabilityGroups] whole, and the named keys of
// [/Script/TslGame.TslGameUserSettings].
bool isAllowListedSetting(std::string_view section, std::string_view key);

// Whether the file is the one merged through the allow-list: "GameUserSettings.ini",
// ASCII case ignored (Windows ignores it in file names).
bool isPersonalSettingsFile(const Text& name);

}  // namespace larkbox
