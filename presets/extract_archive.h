// Unpacking a ZIP archive over the files of a folder, the way the game's settings
// presets are installed.
#pragma once

#include "text/text.h"

namespace larkbox {

inline constexpr int kArchiveUnpacked = 1;
inline constexpr int kUnpackFailed = 0;
inline constexpr int kNoArchive = -1;

// Unpacks every entry of the archive at archivePath into folderPath, in the order of
// the archive's central directory. Paths are program paths (see file_ops.h).
//
// - kNoArchive (-1) when either path is empty or no file exists at archivePath;
//   nothing is changed then, not even the folder created.
// - The folder gets a trailing "\" if it has none; when it is missing, every missing
//   folder along its path is created, outermost first (kUnpackFailed when one cannot
//   be).
// - kUnpackFailed (0) when the file does not begin with "PK\3\4" or is not a readable
//   ZIP archive, and before anything is written when any entry's name is absolute
//   (leading "/" or "\", or a drive letter) or climbs out of the folder with "..":
//   an archive never writes outside its target folder. "." and ".." that stay inside
//   are resolved, and "/" and "\" both separate folders.
// - A directory entry creates its folder (with missing parents); a file entry creates
//   missing parent folders, makes an existing file normal (writable), creates or
//   truncates it, writes the unpacked data, stamps the creation, access and write times
//   with the entry's stored date and time read as UTC, and makes it normal again.
// - The first entry that cannot be unpacked (file not creatable or writable, entry
//   encrypted, data corrupt) ends the run with kUnpackFailed; the entries before it
//   stay unpacked and the ones after it are not touched.
// - kArchiveUnpacked (1) after the last entry.
int extractArchive(const Text& archivePath, const Text& folderPath);

}  // namespace larkbox
