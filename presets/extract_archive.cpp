#include "presets/extract_archive.h"

#include <minizip/unzip.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "presets/file_ops.h"
#include "text/gbk.h"

namespace larkbox {
namespace {

constexpr unsigned long kEncryptedFlag = 1u << 0;
constexpr unsigned long kUtf8NameFlag = 1u << 11;

struct UnzCloser {
  void operator()(void* archive) const { unzClose(archive); }
};
using ArchiveHandle = std::unique_ptr<void, UnzCloser>;

bool isSeparator(unsigned char c) { return c == '\\' || c == '/'; }

// Splits at "\" and "/", stepping over GBK double-byte characters so that a trail byte
// of 0x5C is not taken for a separator. Empty pieces are kept.
std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c >= 0x80 && i + 1 < path.size()) {
      pieces.back() += path.substr(i, 2);
      ++i;
    } else if (isSeparator(c)) {
      pieces.emplace_back();
    } else {
      pieces.back() += path[i];
    }
  }
  return pieces;
}

bool endsWithSeparator(const std::string& path) {
  const std::vector<std::string> pieces = splitPath(path);
  return pieces.size() > 1 && pieces.back().empty();
}

bool hasDriveLetter(const std::string& piece) {
  return piece.size() >= 2 && piece[1] == ':' &&
         ((piece[0] >= 'A' && piece[0] <= 'Z') || (piece[0] >= 'a' && piece[0] <= 'z'));
}

// The folders of an entry name relative to the target, with "." dropped and ".."
// resolved; nothing when the name is absolute or climbs out of the target.
std::optional<std::vector<std::string>> safeRelativePieces(const std::string& name) {
  const std::vector<std::string> pieces = splitPath(name);
  if (pieces.front().empty() && pieces.size() > 1) return std::nullopt;  // "/x", "\x", "\\host"
  if (hasDriveLetter(pieces.front())) return std::nullopt;               // "C:x", "C:\x"
  std::vector<std::string> kept;
  for (const std::string& piece : pieces) {
    if (piece.empty() || piece == ".") continue;
    if (piece == "..") {
      if (kept.empty()) return std::nullopt;
      kept.pop_back();
      continue;
    }
    kept.push_back(piece);
  }
  return kept;
}

// Creates the folders of `pieces` below `base` (which ends in a separator), those that
// are missing, outermost first.
bool createFolders(const std::string& base, const std::vector<std::string>& pieces,
                   std::size_t count) {
  std::string path = base;
  for (std::size_t i = 0; i < count; ++i) {
    path += pieces[i];
    if (!isFolder(Text(path)) && !createFolder(Text(path))) return false;
    path += '\\';
  }
  return true;
}

// Creates every missing folder along a folder path (ending in a separator).
bool createFolderPath(const std::string& folder) {
  std::vector<std::string> pieces = splitPath(folder);
  pieces.pop_back();  // the empty piece after the trailing separator
  std::string path;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    path += pieces[i];
    // The empty piece before a leading "/" and prefixes that exist need nothing. A
    // folder that the path only enters to leave again with ".." is not created: the
    // result would be a stray folder beside the target.
    const bool leftAgain = i + 1 < pieces.size() && pieces[i + 1] == "..";
    if (!pieces[i].empty() && !leftAgain && !isFolder(Text(path)) && !createFolder(Text(path)))
      return false;
    path += '\\';
  }
  return isFolder(Text(folder));
}

bool beginsWithLocalHeader(const Text& archivePath) {
  std::ifstream in(nativePath(archivePath), std::ios::binary);
  std::array<char, 4> signature{};
  return in.read(signature.data(), signature.size()) &&
         std::string_view(signature.data(), signature.size()) == std::string_view("PK\3\4", 4);
}

struct EntryInfo {
  std::string name;  // GBK
  unsigned long flags = 0;
  unsigned long dosDate = 0;
};

std::optional<EntryInfo> currentEntry(void* archive) {
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return std::nullopt;
  std::string raw(info.size_filename, '\0');
  if (unzGetCurrentFileInfo64(archive, &info, raw.data(), static_cast<uLong>(raw.size()), nullptr,
                              0, nullptr, 0) != UNZ_OK)
    return std::nullopt;
  EntryInfo entry;
  // A zero byte ends a name, as it would for the operating system.
  raw = raw.substr(0, raw.find('\0'));
  entry.name = (info.flag & kUtf8NameFlag) != 0 ? utf8ToGbk(raw).str() : raw;
  entry.flags = info.flag;
  entry.dosDate = info.dosDate;
  return entry;
}

// The stored MS-DOS local date and time, read as UTC.
std::int64_t dosDateToUnixSeconds(unsigned long dosDate) {
  const unsigned long date = dosDate >> 16;
  const unsigned long time = dosDate & 0xFFFF;
  std::tm utc{};
  utc.tm_year = static_cast<int>(1980 + (date >> 9)) - 1900;
  utc.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
  utc.tm_mday = static_cast<int>(date & 0x1F);
  utc.tm_hour = static_cast<int>(time >> 11);
  utc.tm_min = static_cast<int>((time >> 5) & 0x3F);
  utc.tm_sec = static_cast<int>((time & 0x1F) * 2);
  return static_cast<std::int64_t>(timegm(&utc));
}

// Every entry name must stay inside the target; checked before anything is written.
bool allNamesSafe(void* archive) {
  for (int status = unzGoToFirstFile(archive); status != UNZ_END_OF_LIST_OF_FILE;
       status = unzGoToNextFile(archive)) {
    if (status != UNZ_OK) return false;
    const std::optional<EntryInfo> entry = currentEntry(archive);
    if (!entry || !safeRelativePieces(entry->name)) return false;
  }
  return true;
}

bool unpackFile(void* archive, const EntryInfo& entry, const Text& outputPath) {
  if ((entry.flags & kEncryptedFlag) != 0) return false;
  // The entry's data is opened before the file is touched, so that an entry of an
  // unknown method leaves the existing file as it was.
  if (unzOpenCurrentFile(archive) != UNZ_OK) return false;
  makeFileNormal(outputPath);
  bool ok = false;
  {
    OutputFile file(outputPath);
    if (file.isOpen()) {
      std::vector<char> buffer(64 * 1024);
      int read = 0;
      ok = true;
      while (ok && (read = unzReadCurrentFile(archive, buffer.data(),
                                              static_cast<unsigned>(buffer.size()))) > 0) {
        ok = file.write(buffer.data(), static_cast<std::size_t>(read));
      }
      ok = ok && read == 0;
      ok = ok && file.setTimes(dosDateToUnixSeconds(entry.dosDate));
      ok = file.close() && ok;
    }
  }
  // Also checks the CRC when the whole entry was read.
  ok = unzCloseCurrentFile(archive) == UNZ_OK && ok;
  makeFileNormal(outputPath);
  return ok;
}

}  // namespace

int extractArchive(const Text& archivePath, const Text& folderPath) {
  if (archivePath.empty() || folderPath.empty() || !isFile(archivePath)) return kNoArchive;

  std::string folder = folderPath.str();
  if (!endsWithSeparator(folder)) folder += '\\';
  if (!isFolder(Text(folder)) && !createFolderPath(folder)) return kUnpackFailed;

  if (!beginsWithLocalHeader(archivePath)) return kUnpackFailed;
  ArchiveHandle archive(unzOpen64(nativePath(archivePath).c_str()));
  if (!archive || !allNamesSafe(archive.get())) return kUnpackFailed;

  for (int status = unzGoToFirstFile(archive.get()); status != UNZ_END_OF_LIST_OF_FILE;
       status = unzGoToNextFile(archive.get())) {
    if (status != UNZ_OK) return kUnpackFailed;
    const std::optional<EntryInfo> entry = currentEntry(archive.get());
    if (!entry) return kUnpackFailed;
    const std::optional<std::vector<std::string>> pieces = safeRelativePieces(entry->name);
    if (!pieces) return kUnpackFailed;
    if (endsWithSeparator(entry->name)) {
      if (!createFolders(folder, *pieces, pieces->size())) return kUnpackFailed;
      continue;
    }
    if (pieces->empty() || !createFolders(folder, *pieces, pieces->size() - 1))
      return kUnpackFailed;
    std::string outputPath = folder;
    for (std::size_t i = 0; i < pieces->size(); ++i) {
      if (i > 0) outputPath += '\\';
      outputPath += (*pieces)[i];
    }
    if (!unpackFile(archive.get(), *entry, Text(outputPath))) return kUnpackFailed;
  }
  return kArchiveUnpacked;
}

}  // namespace larkbox
