// The temporary files the settings file is written through, and how a later store
// tells its own leftovers from another writer's file in progress.
//
// A store writes ".larkbox.ini.tmp-<process id>-<counter>" beside the settings file and
// renames it over the file. A process killed in between leaves that file, which holds
// the player's key, behind; the next store removes every such file whose writer is no
// longer running. A file of a running process (another larkbox storing at the same
// moment) is left alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace larkbox {

inline constexpr char kSettingsTemporaryPrefix[] = ".larkbox.ini.tmp-";

// ".larkbox.ini.tmp-<processId>-<counter>".
std::string settingsTemporaryName(std::uint64_t processId, unsigned counter);

// The process id a temporary file's name names; nothing for any other name (the
// prefix, then decimal digits, "-" and decimal digits, nothing else).
std::optional<std::uint64_t> settingsTemporaryWriter(std::string_view name);

}  // namespace larkbox
