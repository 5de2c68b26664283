// The list that goes with the preset backup (preset_backup.h): which configuration
// files the backup holds copies of, with the attributes and times each had, and which
// files the presets created. Plain text, one line per file, so that a player can read
// it:
//
//   larkbox preset backup 1
//   replaced<TAB>Engine.ini<TAB>644<TAB>1700000000.123456789<TAB>1690000000.5<TAB>0.0
//   created<TAB>Compat.ini
//
// Each line ends in LF. A "replaced" line gives the name, the attributes in octal
// (FileStamp::attributes: the permission bits on POSIX), and the access, modification
// and creation times as seconds since 1970 UTC, a ".", and nanoseconds (up to nine
// digits, a fraction: ".5" is half a second); a time before 1970 has a leading "-" on
// its seconds (the nanoseconds still count forwards). Names are UTF-8, one piece each
// (no "\" or "/", not "." or ".."), without control characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "presets/file_ops.h"
#include "text/text.h"

namespace larkbox {

struct BackupList final {
  struct Replaced final {
    Text name;  // GBK, as the program holds names
    FileStamp stamp;
    friend bool operator==(const Replaced&, const Replaced&) = default;
  };
  std::vector<Replaced> replaced;
  std::vector<Text> created;

  // Whether the list already says something about the name.
  bool covers(const Text& name) const;

  friend bool operator==(const BackupList&, const BackupList&) = default;
};

// The list as text; nothing when a name cannot be written in it (empty, not one
// piece, a control character) or appears twice.
std::optional<std::string> formatBackupList(const BackupList& list);

// The list read back; nothing unless the text is exactly what formatBackupList
// writes (the first line, well-formed lines, every name once, nanoseconds below
// 1,000,000,000), so that a damaged list is never taken for a backup.
std::optional<BackupList> parseBackupList(std::string_view text);

}  // namespace larkbox
