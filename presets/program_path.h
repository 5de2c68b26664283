// Program paths taken apart: the folder names of a path in the program's own notation
// (GBK bytes, "\" or "/" between folders), and the check that keeps an archive entry's
// name inside its target folder. Plain text work; nothing here touches a file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace larkbox {

// Splits at "\" and "/", stepping over GBK double-byte characters so that a trail byte
// of 0x5C is not taken for a separator. Empty pieces are kept: "a\\b\" gives
// {"a", "", "b", ""}, "" gives {""}, "\x" gives {"", "x"}.
std::vector<std::string> splitProgramPath(const std::string& path);

// True when the path's last byte is a separator outside a double-byte character.
bool endsWithSeparator(const std::string& path);

// The folder names of an archive entry's name relative to its target folder, with
// empty pieces and "." dropped and ".." resolved against the names before it. Nothing
// when the name is absolute (a leading "\" or "/", which covers "\\host\share") or has
// a drive letter ("C:x", "C:\x"), or when a ".." climbs above the target. A name that
// resolves to the target itself ("", ".", "a\..") gives an empty list.
std::optional<std::vector<std::string>> safeRelativePieces(const std::string& name);

// A path cut before its last piece: `folder` keeps everything up to and including the
// last separator ("" when there is none, meaning the current folder), `name` is what
// follows it ("" when the path ends in a separator).
struct FolderAndName {
  std::string folder;
  std::string name;
};
FolderAndName splitFolderAndName(const std::string& path);

}  // namespace larkbox
