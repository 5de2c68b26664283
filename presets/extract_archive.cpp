#include "presets/extract_archive.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "presets/file_ops.h"
#include "presets/program_path.h"
#include "presets/zip_reader.h"
#include "text/gbk.h"

namespace larkbox {
namespace {

// An entry as it will be unpacked: where it goes below the target and what it is.
struct PlannedEntry {
  const ZipEntry* entry = nullptr;
  std::string name;                 // as the archive names it, GBK
  std::vector<std::string> pieces;  // folder names below the target, GBK
  bool isDirectory = false;
};

bool beginsWithLocalHeader(const ByteSource& archive) {
  std::array<char, 4> signature{};
  return archive.readAt(0, signature.data(), signature.size()) &&
         std::string_view(signature.data(), signature.size()) == std::string_view("PK\3\4", 4);
}

// The archive's directory, within the caps; nothing when it is not an archive we take.
std::optional<std::vector<ZipEntry>> readEntries(const ByteSource& archive) {
  if (!beginsWithLocalHeader(archive)) return std::nullopt;
  return readZipDirectory(archive, {kMaxArchiveEntries, kMaxUnpackedBytes});
}

// Every entry's place below the target; nothing when any name is absolute or climbs
// out, so that a hostile archive is refused before anything is written.
std::optional<std::vector<PlannedEntry>> planEntries(const std::vector<ZipEntry>& entries) {
  std::vector<PlannedEntry> plan;
  plan.reserve(entries.size());
  for (const ZipEntry& entry : entries) {
    const std::string name = entry.hasUtf8Name() ? utf8ToGbk(entry.name).str() : entry.name;
    std::optional<std::vector<std::string>> pieces = safeRelativePieces(name);
    if (!pieces) return std::nullopt;
    plan.push_back({&entry, name, std::move(*pieces), endsWithSeparator(name)});
  }
  return plan;
}

// Enters (and creates where missing) the first `count` folders of `pieces` below the
// target, never through a link; count is at least 1. Not open when one cannot be
// entered.
FolderHandle enterFolders(const FolderHandle& target, const std::vector<std::string>& pieces,
                          std::size_t count) {
  FolderHandle reached = target.openChild(Text(pieces[0]), MissingFolder::Create);
  for (std::size_t i = 1; i < count && reached.isOpen(); ++i)
    reached = reached.openChild(Text(pieces[i]), MissingFolder::Create);
  return reached;
}

// The stored MS-DOS local date and time, read as UTC. Out-of-range fields carry over
// into the next larger unit (month 0 is December of the year before), as timegm does.
std::int64_t dosDateTimeToUnixSeconds(std::uint32_t dosDateTime) {
  using namespace std::chrono;
  const std::uint32_t date = dosDateTime >> 16;
  const std::uint32_t time = dosDateTime & 0xFFFF;
  const int monthsFromYear = static_cast<int>((date >> 5) & 0x0F) - 1;
  const int yearCarry = monthsFromYear < 0 ? -1 : monthsFromYear / 12;
  const auto month = static_cast<unsigned>(monthsFromYear - yearCarry * 12 + 1);
  const sys_days firstOfMonth =
      year(static_cast<int>(1980 + (date >> 9)) + yearCarry) / std::chrono::month(month) / 1;
  const auto dayOfMonth = static_cast<int>(date & 0x1F);
  const seconds since = firstOfMonth.time_since_epoch() + days(dayOfMonth - 1) + hours(time >> 11) +
                        minutes((time >> 5) & 0x3F) + seconds((time & 0x1F) * 2);
  return since.count();
}

// Unpacks a file entry into a new file beside its place and puts it there only when
// it is complete and checked; on any failure the old file stays exactly as it was.
bool unpackFile(const InputFile& archive, const ZipEntry& entry, const FolderHandle& folder,
                const std::string& name) {
  // The entry's data is located first, so that an entry of an unknown method or an
  // encrypted one does not even create a temporary file.
  const std::optional<std::uint64_t> dataOffset = zipEntryDataOffset(archive, entry);
  if (!dataOffset) return false;
  NewFile file(folder);
  return file.isOpen() &&
         unpackZipEntry(archive, entry, *dataOffset,
                        [&file](std::span<const char> block) {
                          return file.write(block.data(), block.size());
                        }) &&
         file.setTimes(dosDateTimeToUnixSeconds(entry.dosDateTime)) && file.commit(Text(name));
}

// A file entry's path below the target, "\\" between its folders.
std::string pathBelowTarget(const PlannedEntry& planned) {
  std::string path;
  for (const std::string& piece : planned.pieces) {
    if (!path.empty()) path += '\\';
    path += piece;
  }
  return path;
}

bool unpackEntry(const InputFile& archive, const FolderHandle& target,
                 const PlannedEntry& planned) {
  if (planned.isDirectory) {
    return planned.pieces.empty() ||
           enterFolders(target, planned.pieces, planned.pieces.size()).isOpen();
  }
  if (planned.pieces.empty()) return false;
  const std::size_t parents = planned.pieces.size() - 1;
  if (parents == 0) return unpackFile(archive, *planned.entry, target, planned.pieces.back());
  const FolderHandle folder = enterFolders(target, planned.pieces, parents);
  return folder.isOpen() && unpackFile(archive, *planned.entry, folder, planned.pieces.back());
}

}  // namespace

std::optional<std::vector<std::string>> archiveFileNames(const ByteSource& archive) {
  const std::optional<std::vector<ZipEntry>> entries = readEntries(archive);
  if (!entries) return std::nullopt;
  const std::optional<std::vector<PlannedEntry>> plan = planEntries(*entries);
  if (!plan) return std::nullopt;
  std::vector<std::string> names;
  for (const PlannedEntry& planned : *plan) {
    if (!planned.isDirectory) names.push_back(pathBelowTarget(planned));
  }
  return names;
}

ArchiveReading readArchiveFiles(const ByteSource& archive) {
  ArchiveReading reading;
  const std::optional<std::vector<ZipEntry>> entries = readEntries(archive);
  if (!entries) return reading;
  const std::optional<std::vector<PlannedEntry>> plan = planEntries(*entries);
  if (!plan) return reading;
  for (const PlannedEntry& planned : *plan) {
    if (planned.isDirectory) continue;
    ArchiveFile file{
        pathBelowTarget(planned), {}, dosDateTimeToUnixSeconds(planned.entry->dosDateTime)};
    const std::optional<std::uint64_t> dataOffset = zipEntryDataOffset(archive, *planned.entry);
    if (!dataOffset ||
        !unpackZipEntry(archive, *planned.entry, *dataOffset, [&file](std::span<const char> block) {
          file.bytes.append(block.data(), block.size());
          return true;
        })) {
      reading.failedEntry = Text(planned.name);
      return reading;
    }
    reading.files.push_back(std::move(file));
  }
  reading.complete = true;
  return reading;
}

UnpackResult unpackArchive(const Text& archivePath, const Text& folderPath) {
  if (archivePath.empty() || folderPath.empty() || !isFile(archivePath))
    return {UnpackOutcome::NoArchive, {}};

  std::string folder = folderPath.str();
  if (!endsWithSeparator(folder)) folder += '\\';
  if (!isFolder(Text(folder)) && !createFolderPath(Text(folder)))
    return {UnpackOutcome::Failed, {}};
  // Resolved once; everything below is reached from this handle without links.
  const FolderHandle target = FolderHandle::open(Text(folder));
  if (!target.isOpen()) return {UnpackOutcome::Failed, {}};

  const InputFile archive(archivePath);
  if (!archive.isOpen()) return {UnpackOutcome::Failed, {}};
  const std::optional<std::vector<ZipEntry>> entries = readEntries(archive);
  if (!entries) return {UnpackOutcome::Failed, {}};
  const std::optional<std::vector<PlannedEntry>> plan = planEntries(*entries);
  if (!plan) return {UnpackOutcome::Failed, {}};

  for (const PlannedEntry& planned : *plan) {
    if (!unpackEntry(archive, target, planned)) return {UnpackOutcome::Failed, Text(planned.name)};
  }
  return {UnpackOutcome::Unpacked, {}};
}

UnpackOutcome extractArchive(const Text& archivePath, const Text& folderPath) {
  return unpackArchive(archivePath, folderPath).outcome;
}

}  // namespace larkbox
