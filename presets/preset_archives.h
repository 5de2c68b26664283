// The two settings presets as ZIP archives, packed at build time from presets/data
// (the folder's preset1 and preset2) and compiled into the program.
#pragma once

#include <span>

namespace larkbox {

// Preset 1 (low-end machines): eleven settings files.
extern const std::span<const unsigned char> presetArchive1;
// Preset 2 (mid-range machines): Engine.ini, GameUserSettings.ini, Scalability.ini.
extern const std::span<const unsigned char> presetArchive2;

}  // namespace larkbox
