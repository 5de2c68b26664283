// Unpacking a ZIP archive over the files of a folder, the way the game's settings
// presets are installed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "presets/byte_source.h"
#include "text/text.h"

namespace larkbox {

enum class UnpackOutcome {
  Unpacked,   // every entry is unpacked
  Failed,     // refused, or ended at an entry (below)
  NoArchive,  // no archive to unpack: nothing was changed
};

// Caps on what one archive may unpack: the presets hold 11 entries and about 17 KB,
// a game's configuration folder a few dozen files of kilobytes. An archive past a cap
// is refused before anything is written.
inline constexpr std::size_t kMaxArchiveEntries = 1024;
inline constexpr std::uint64_t kMaxUnpackedBytes = 16 * 1024 * 1024;

// Unpacks every entry of the archive at archivePath into folderPath, in the order of
// the archive's central directory. Paths are program paths (see file_ops.h).
//
// - NoArchive when either path is empty or no file exists at archivePath;
//   nothing is changed then, not even the folder created.
// - The folder gets a trailing "\" if it has none; when it is missing, every missing
//   folder along its path is created, outermost first (Failed when one cannot
//   be). The folder's own path is resolved once, as the system resolves it.
// - Failed when the file does not begin with "PK\3\4" or is not a ZIP
//   archive this reader takes (see zip_reader.h: no zip64, no split archives), and
//   before anything is written when any entry's name is absolute (leading "/" or "\",
//   or a drive letter) or climbs out of the folder with "..", when the archive has
//   more than kMaxArchiveEntries entries or its stored unpacked sizes add up to more
//   than kMaxUnpackedBytes, or when entries overlap: an archive never writes outside
//   its target folder nor more than the caps. "." and ".." that stay inside are
//   resolved, and "/" and "\" both separate folders.
// - Below the folder nothing is written through a link: every folder is entered
//   without following one (a link where a folder is needed fails the entry), and a
//   file entry is unpacked into a new temporary file beside its place, checked
//   (exactly the stored size, matching CRC-32), stamped with the entry's stored date
//   and time read as UTC (creation where the platform keeps one, access and write
//   times) and only then renamed over the old name, replacing a file or a link itself;
//   the result is a normal (writable) file.
// - A directory entry creates its folders; a file entry creates missing parent
//   folders.
// - The first entry that cannot be unpacked (encrypted, a method other than stored or
//   deflated, corrupt data, a wrong size or CRC, a folder in the way, a file that
//   cannot be created or replaced) ends the run with Failed: that entry's old
//   file is left exactly as it was and no temporary file stays, the entries before it
//   stay unpacked and the ones after it are not touched.
// - Unpacked after the last entry.
UnpackOutcome extractArchive(const Text& archivePath, const Text& folderPath);

// extractArchive's result with the entry that ended the run: `failedEntry` is the name
// of the first entry that could not be unpacked, as the archive names it (GBK), when
// the run ended at an entry; empty otherwise (success, no archive, or a refusal before any
// entry was tried).
struct UnpackResult final {
  UnpackOutcome outcome = UnpackOutcome::NoArchive;
  Text failedEntry;
};
UnpackResult unpackArchive(const Text& archivePath, const Text& folderPath);

// The files the archive would write, in unpacking order, each as its path below the
// target folder with "\" between folders and "." and ".." resolved ("Engine.ini",
// "sub\x.ini"); directory entries are left out. Nothing when extractArchive would
// refuse the archive before writing anything (not a ZIP this reader takes, a hostile
// name, past a cap, overlapping entries). Reads only the directory.
std::optional<std::vector<std::string>> archiveFileNames(const ByteSource& archive);

// One file of an archive, unpacked into memory.
struct ArchiveFile final {
  std::string name;  // as archiveFileNames gives it
  std::string bytes;
  std::int64_t storedTime = 0;  // the stored date and time read as UTC, seconds since 1970
};

// Every file of the archive unpacked into memory, in unpacking order, or where that
// stopped. Refused as a whole (not complete, no entry named) for whatever makes
// archiveFileNames give nothing; an entry that extractArchive could not unpack
// (encrypted, another method, corrupt data, a wrong size or CRC) stops the reading,
// and `failedEntry` names it as the archive does (GBK). The caps hold as they do for
// extractArchive: at most kMaxUnpackedBytes are held.
struct ArchiveReading final {
  bool complete = false;
  std::vector<ArchiveFile> files;
  Text failedEntry;
};
ArchiveReading readArchiveFiles(const ByteSource& archive);

}  // namespace larkbox
