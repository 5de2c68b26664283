// Small files of larkbox's own in the user's data folder, beside the preset backup:
// <data folder>\larkbox\<name> (presets/system_state.h's userDataFolder; Linux
// ~/.local/share, Windows the local application-data folder). The look-ups keep their
// caches there: nothing in them is the player's, and losing one costs only requests.
//
// The files are lines of tab-separated fields under a first line that names the
// format and its version. They are written whole under a temporary name, flushed to
// the disk and renamed over the file (presets/file_ops.h's NewFile), so a reader sees
// the old file or the new one; and they are read tolerantly, since a crash of another
// program, a full disk or a hand edit can still leave anything there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace larkbox {

// The whole file <dataFolder>\larkbox\<name>, read without following a link at
// "larkbox" or at the name; nothing when the data folder is empty, no regular file is
// there, it cannot be read, or it holds more than mostBytes (then it is not one of
// ours).
std::optional<std::string> readProgramDataFile(const Text& dataFolder, const Text& name,
                                               std::uint64_t mostBytes);

// Puts bytes into <dataFolder>\larkbox\<name>: the data folder is created along its
// path when missing (it is the user's and is followed as the system resolves it),
// "larkbox" is created or entered without following a link, and the bytes go to a
// new file that is flushed and renamed over the name. False when any step fails;
// the file is then as it was.
bool writeProgramDataFile(const Text& dataFolder, const Text& name, std::string_view bytes);

using DataFileRecord = std::vector<std::string>;

// The records of a file's text: the lines after the first, which must be firstLine
// exactly (else there are none), each cut at its tabs. A line that does not end in
// "\n" (the last one of a torn file) is left out, as is every line that does not have
// exactly `fields` fields. A "\r" before the "\n" is dropped.
std::vector<DataFileRecord> readDataFileRecords(std::string_view text, std::string_view firstLine,
                                                std::size_t fields);

// The text of a file: firstLine, then each record's fields joined by tabs, every line
// ending in "\n". The caller keeps tabs and line breaks out of the fields.
std::string dataFileText(std::string_view firstLine, const std::vector<DataFileRecord>& records);

}  // namespace larkbox
