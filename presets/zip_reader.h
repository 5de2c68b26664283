// A small reader for the ZIP archives the preset installer unpacks: the end record,
// the central directory in its order, each entry's local header, and stored or
// deflated data inflated with zlib and checked against its size and CRC-32. It reads
// the classic format only; zip64, split archives, encryption and every other method
// are refused. docs/notes/presets.md says why this is ours rather than minizip's.
//
// The reader never trusts a field further than it can check it: every offset is
// checked against the file's size, the entries' data may not overlap each other or the
// central directory, the entry count and the sum of the stored unpacked sizes are
// capped before any entry is read, and an entry's data is never unpacked past its
// stored size.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "presets/byte_source.h"

namespace larkbox {

// One entry as the central directory describes it.
struct ZipEntry {
  std::string name;              // the stored bytes up to the first zero byte
  std::uint16_t nameLength = 0;  // as stored, zero bytes included
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t dosDateTime = 0;  // MS-DOS date in the high 16 bits, time in the low
  std::uint32_t crc = 0;
  std::uint32_t compressedSize = 0;
  std::uint32_t uncompressedSize = 0;
  std::uint32_t localHeaderOffset = 0;
  // Where this entry's room ends: the next entry's local header in file order, or the
  // central directory. Its local header and data must fit below it.
  std::uint64_t roomEnd = 0;

  bool hasUtf8Name() const { return (flags & (1u << 11)) != 0; }
};

struct ZipLimits {
  std::size_t maxEntries = 0;
  std::uint64_t maxUnpackedBytes = 0;  // the sum of every entry's stored unpacked size
};

// The entries in central-directory order. Nothing when there is no end record (it is
// looked for in the last 65,557 bytes; the last one whose comment fits the file wins),
// when the archive spans disks or needs zip64 (a 0xFFFF count or a 0xFFFFFFFF size or
// offset, or a zip64 end locator), when the central directory does not lie between
// the entries and the end record, when a central header is malformed, when the entry
// count or the sum of unpacked sizes passes `limits`, or when two entries' local
// headers and data (as far as the central directory tells) overlap each other or the
// central directory. Entries whose method or encryption cannot be unpacked are listed:
// they fail in unpackZipEntry, when their turn comes.
std::optional<std::vector<ZipEntry>> readZipDirectory(const ByteSource& archive,
                                                      const ZipLimits& limits);

// Receives unpacked bytes in blocks; false stops the unpacking.
using ZipDataSink = std::function<bool(std::span<const char>)>;

// Where the entry's data begins, after its local header has been checked; nothing when
// the entry is encrypted, its method is neither stored (0) nor deflated (8), the local
// header is missing or disagrees with the central one (method, name length, and CRC
// and sizes unless bit 3 defers them to a data descriptor), or the data does not fit
// in the entry's room. Nothing has been unpacked yet when this fails.
std::optional<std::uint64_t> zipEntryDataOffset(const ByteSource& archive, const ZipEntry& entry);

// Unpacks the entry whose data begins at dataOffset into sink, in blocks of at most
// 64 KiB. True only when the data is complete (a deflate stream that ends; stored data
// whose compressed and unpacked sizes agree), comes to exactly the stored unpacked
// size and matches the stored CRC-32. Unpacking stops as soon as the data goes past
// the stored size, so sink never receives more than that.
bool unpackZipEntry(const ByteSource& archive, const ZipEntry& entry, std::uint64_t dataOffset,
                    const ZipDataSink& sink);

}  // namespace larkbox
