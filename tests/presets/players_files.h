// A player's own configuration files for the tests (fixtures/player_folder: their key
// bindings and sensitivities, 2560 x 1440, English, their own Engine.ini line and
// Input.ini), put into a game's folder as a player's machine holds them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "test_files.h"

namespace larkbox::testing {

inline constexpr const char* kPlayersFiles[] = {"GameUserSettings.ini", "Engine.ini", "Input.ini",
                                                "Scalability.ini"};

inline std::filesystem::path playersFixture(const std::string& name) {
  return std::filesystem::path(LARKBOX_PRESET_FIXTURE_DIR) / "player_folder" / name;
}

// Writes the player's files into the folder, each with its own time, an hour apart.
inline void placePlayersFiles(const std::filesystem::path& config) {
  std::int64_t seconds = 1'600'000'000;
  for (const char* name : kPlayersFiles) {
    writeFile(config / name, readFile(playersFixture(name)));
    setFileTimes(config / name, seconds += 3600);
  }
}

}  // namespace larkbox::testing
