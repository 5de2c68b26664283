/*
 * Reads a ZIP archive from a ByteSource: the directory first, then the data of one entry at a
 * time. readZipDirectory walks the central headers and gives each entry the stretch of the file it
 * may fill, zipEntryDataOffset checks the entry's local header against both, and unpackZipEntry
 * hands the data to the sink block by block. The calls need this order, since each relies on what
 * the one before worked out. ZIP64, multi-disk and encrypted input is refused, and a failed check
 * gives nothing or false.
 */
#include "presets/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <string_view>

namespace larkbox {
namespace {

constexpr std::string_view kLocalSignature("PK\3\4", 4);
constexpr std::string_view kCentralSignature("PK\1\2", 4);
constexpr std::string_view kEndSignature("PK\5\6", 4);
constexpr std::string_view kZip64LocatorSignature("PK\6\7", 4);

constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kLongestComment = 0xFFFF;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kBlockSize = 64 * 1024;

constexpr std::uint16_t kEncryptedFlag = 1u << 0;
constexpr std::uint16_t kDataDescriptorFlag = 1u << 3;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kZip64Count = 0xFFFF;
constexpr std::uint32_t kZip64Value = 0xFFFFFFFF;

// The casts keep a byte such as 0xFF from being sign-extended where char is signed; the bytes 34
// 12 give 0x1234. The caller makes sure that at + 1 lies inside the view.
std::uint16_t read16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t read32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(read16(bytes, at)) |
         static_cast<std::uint32_t>(read16(bytes, at + 2)) << 16;
}

struct EndRecord {
  std::uint64_t position = 0;
  std::uint16_t disk = 0;
  std::uint16_t centralDisk = 0;
  std::uint16_t entriesOnDisk = 0;
  std::uint16_t entries = 0;
  std::uint32_t centralSize = 0;
  std::uint32_t centralOffset = 0;
};

// The last end record whose comment fits inside the file.
std::optional<EndRecord> findEndRecord(const ByteSource& archive) {
  const std::uint64_t size = archive.size();
  if (size < kEndRecordSize) return std::nullopt;
  // The comment's length is a 16-bit field, so the record starts at most 22 + 65535 = 65557 bytes
  // before the end and this much of the tail is enough.
  const std::size_t window =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndRecordSize + kLongestComment));
  std::string tail(window, '\0');
  if (!archive.readAt(size - window, tail.data(), window)) return std::nullopt;
  // Starts at the last place where a whole record fits, as at-- takes the + 1 off again before the
  // body runs. A window of 22 bytes leaves position 0 alone to try.
  for (std::size_t at = window - kEndRecordSize + 1; at-- > 0;) {
    const std::string_view record(tail.data() + at, kEndRecordSize);
    if (record.substr(0, 4) != kEndSignature) continue;
    // With 10 bytes left after the record, a comment length of 11 sends the search on, while 10 or
    // less is accepted, so a few stray bytes behind the archive do not hide the record.
    if (read16(record, 20) > window - at - kEndRecordSize) continue;
    EndRecord end;
    end.position = size - window + at;
    end.disk = read16(record, 4);
    end.centralDisk = read16(record, 6);
    end.entriesOnDisk = read16(record, 8);
    end.entries = read16(record, 10);
    end.centralSize = read32(record, 12);
    end.centralOffset = read32(record, 16);
    return end;
  }
  return std::nullopt;
}

bool hasZip64Locator(const ByteSource& archive, const EndRecord& end) {
  if (end.position < kZip64LocatorSize) return false;
  std::array<char, 4> signature{};
  return archive.readAt(end.position - kZip64LocatorSize, signature.data(), signature.size()) &&
         std::string_view(signature.data(), signature.size()) == kZip64LocatorSignature;
}

// One central header at `at`, which must end by `limit`; moves `at` past it.
std::optional<ZipEntry> readCentralHeader(const ByteSource& archive, std::uint64_t& at,
                                          std::uint64_t limit) {
  std::array<char, kCentralHeaderSize> fixed{};
  // limit - at cannot wrap: the walk starts no later than limit, and at moves on only by lengths
  // already checked against it.
  if (limit - at < fixed.size() || !archive.readAt(at, fixed.data(), fixed.size()))
    return std::nullopt;
  const std::string_view header(fixed.data(), fixed.size());
  if (header.substr(0, 4) != kCentralSignature) return std::nullopt;
  ZipEntry entry;
  entry.flags = read16(header, 8);
  entry.method = read16(header, 10);
  // The date goes in the high half and the time in the low, so the combined numbers sort by time.
  entry.dosDateTime = static_cast<std::uint32_t>(read16(header, 14)) << 16 | read16(header, 12);
  entry.crc = read32(header, 16);
  entry.compressedSize = read32(header, 20);
  entry.uncompressedSize = read32(header, 24);
  entry.nameLength = read16(header, 28);
  const std::uint64_t variable =
      std::uint64_t{entry.nameLength} + read16(header, 30) + read16(header, 32);
  entry.localHeaderOffset = read32(header, 42);
  // These marks say that the real value is in a ZIP64 extra field, which is not read here, so they
  // must not pass as sizes or offsets.
  if (entry.compressedSize == kZip64Value || entry.uncompressedSize == kZip64Value ||
      entry.localHeaderOffset == kZip64Value || read16(header, 34) == kZip64Count)
    return std::nullopt;
  if (limit - at - fixed.size() < variable) return std::nullopt;
  entry.name.resize(entry.nameLength);
  if (!archive.readAt(at + fixed.size(), entry.name.data(), entry.name.size())) return std::nullopt;
  // A zero byte ends a name, as it would for the operating system.
  entry.name.resize(std::min(entry.name.size(), entry.name.find('\0')));
  // Moves by the lengths in the header, not by the shortened name, or the next header would be
  // missed. nameLength keeps its stored value as well, because zipEntryDataOffset compares it with
  // the local header.
  at += fixed.size() + variable;
  return entry;
}

// Gives each entry the room up to the next local header in file order (or the central
// directory); false when one entry's local header and data cannot fit in its room, so
// that no two entries share bytes.
bool assignRooms(std::vector<ZipEntry>& entries, std::uint64_t centralOffset) {
  // Sorts indexes rather than the entries, which stay in the order of the central directory.
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return entries[a].localHeaderOffset < entries[b].localHeaderOffset;
  });
  for (std::size_t i = 0; i < order.size(); ++i) {
    ZipEntry& entry = entries[order[i]];
    // With local headers at 0 and 100, the first entry's room ends at 100, which leaves at most 70
    // bytes of data after its 30-byte header. Two entries at the same offset fail, as one of them
    // gets no room.
    entry.roomEnd = i + 1 < order.size() ? entries[order[i + 1]].localHeaderOffset : centralOffset;
    // A lower bound: the local header's name and extra field are not counted until
    // zipEntryDataOffset reads their lengths.
    const std::uint64_t smallest =
        std::uint64_t{entry.localHeaderOffset} + kLocalHeaderSize + entry.compressedSize;
    if (smallest > entry.roomEnd) return false;
  }
  return true;
}

struct InflateEnd {
  void operator()(z_stream* stream) const {
    inflateEnd(stream);
    delete stream;
  }
};
using InflateStream = std::unique_ptr<z_stream, InflateEnd>;

InflateStream startRawInflate() {
  auto* stream = new z_stream{};
  // Negative window bits select raw deflate, the form ZIP stores, with no zlib header or checksum;
  // checking the content is left to CheckedOutput. When this fails there is no inflate state to
  // end, so the stream is deleted without InflateEnd.
  if (inflateInit2(stream, -MAX_WBITS) != Z_OK) {
    delete stream;
    return nullptr;
  }
  return InflateStream(stream);
}

// Counts, checks and hands on one block of unpacked bytes.
class CheckedOutput final {
 public:
  CheckedOutput(const ZipEntry& entry, const ZipDataSink& sink) : entry_(entry), sink_(sink) {}

  bool take(const char* data, std::size_t size) {
    if (size == 0) return true;
    // total_ stays at or below the declared size, so the subtraction cannot wrap. With 10 bytes
    // declared and 8 taken, a block of 3 is refused before the sink sees any of it.
    if (size > entry_.uncompressedSize - total_) return false;
    total_ += size;
    crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size));
    return sink_(std::span<const char>(data, size));
  }

  bool complete() const { return total_ == entry_.uncompressedSize && crc_ == entry_.crc; }

 private:
  // Both are references, so the entry and the sink must outlive this object.
  const ZipEntry& entry_;
  const ZipDataSink& sink_;
  std::uint64_t total_ = 0;
  uLong crc_ = crc32(0, nullptr, 0);
};

// Small entries get small buffers; the presets' files are a few kilobytes.
std::size_t blockSizeFor(std::uint64_t bytes) {
  // The lower bound keeps the buffer from being empty for an entry of no bytes. An entry of 5000
  // bytes gets 5000, one of a million gets 65536.
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(bytes, 1, kBlockSize));
}

bool copyStored(const ByteSource& archive, const ZipEntry& entry, std::uint64_t at,
                CheckedOutput& output) {
  if (entry.compressedSize != entry.uncompressedSize) return false;
  std::vector<char> block(blockSizeFor(entry.compressedSize));
  for (std::uint64_t left = entry.compressedSize; left > 0;) {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
    if (!archive.readAt(at, block.data(), size) || !output.take(block.data(), size)) return false;
    at += size;
    left -= size;
  }
  return true;
}

bool inflateDeflated(const ByteSource& archive, const ZipEntry& entry, std::uint64_t at,
                     CheckedOutput& output) {
  const InflateStream stream = startRawInflate();
  if (!stream) return false;
  std::vector<char> in(blockSizeFor(entry.compressedSize));
  // One byte more than the entry holds is enough to see it run over.
  std::vector<char> out(blockSizeFor(std::uint64_t{entry.uncompressedSize} + 1));
  std::uint64_t left = entry.compressedSize;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (stream->avail_in == 0) {
      if (left == 0) return false;  // the data ends before the deflate stream does
      const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(left, in.size()));
      if (!archive.readAt(at, in.data(), size)) return false;
      at += size;
      left -= size;
      stream->next_in = reinterpret_cast<Bytef*>(in.data());
      stream->avail_in = static_cast<uInt>(size);
    }
    stream->next_out = reinterpret_cast<Bytef*>(out.data());
    stream->avail_out = static_cast<uInt>(out.size());
    status = inflate(stream.get(), Z_NO_FLUSH);
    // With input left and a fresh output block, no progress means a broken stream.
    if (status == Z_BUF_ERROR && stream->avail_in != 0) return false;
    // Z_BUF_ERROR is not fatal in zlib: with the input used up, the loop goes on to fetch more.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return false;
    // The difference is what this call wrote. A refusal ends the loop as soon as the data passes
    // its declared size, however much input is left.
    if (!output.take(out.data(), out.size() - stream->avail_out)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<ZipEntry>> readZipDirectory(const ByteSource& archive,
                                                      const ZipLimits& limits) {
  const std::optional<EndRecord> end = findEndRecord(archive);
  if (!end || hasZip64Locator(archive, *end)) return std::nullopt;
  if (end->entries == kZip64Count || end->entriesOnDisk == kZip64Count ||
      end->centralSize == kZip64Value || end->centralOffset == kZip64Value)
    return std::nullopt;
  if (end->disk != 0 || end->centralDisk != 0 || end->entriesOnDisk != end->entries)
    return std::nullopt;
  // Comes before the reserve below, so a count from the file cannot claim memory beyond the limit.
  if (end->entries > limits.maxEntries) return std::nullopt;
  // Added in 64 bits, since two 32-bit fields can pass 4 GiB and would wrap to a small number.
  const std::uint64_t centralEnd = std::uint64_t{end->centralOffset} + end->centralSize;
  if (centralEnd > end->position) return std::nullopt;

  std::vector<ZipEntry> entries;
  entries.reserve(end->entries);
  std::uint64_t unpackedBytes = 0;
  std::uint64_t at = end->centralOffset;
  for (std::size_t i = 0; i < end->entries; ++i) {
    std::optional<ZipEntry> entry = readCentralHeader(archive, at, centralEnd);
    if (!entry) return std::nullopt;
    unpackedBytes += entry->uncompressedSize;
    // Counts declared sizes, before anything is unpacked. CheckedOutput holds each entry to its
    // declared size, so the limit covers the real output too.
    if (unpackedBytes > limits.maxUnpackedBytes) return std::nullopt;
    entries.push_back(std::move(*entry));
  }
  if (!assignRooms(entries, end->centralOffset)) return std::nullopt;
  return entries;
}

std::optional<std::uint64_t> zipEntryDataOffset(const ByteSource& archive, const ZipEntry& entry) {
  if ((entry.flags & kEncryptedFlag) != 0) return std::nullopt;
  if (entry.method != kStored && entry.method != kDeflated) return std::nullopt;
  std::array<char, kLocalHeaderSize> fixed{};
  if (!archive.readAt(entry.localHeaderOffset, fixed.data(), fixed.size())) return std::nullopt;
  const std::string_view header(fixed.data(), fixed.size());
  if (header.substr(0, 4) != kLocalSignature || read16(header, 8) != entry.method ||
      read16(header, 26) != entry.nameLength)
    return std::nullopt;
  // With the descriptor flag set, the CRC and sizes follow the data and the local fields may be
  // zero, so they are compared only without it. Unpacking uses the central header's values either
  // way.
  if ((read16(header, 6) & kDataDescriptorFlag) == 0 &&
      (read32(header, 14) != entry.crc || read32(header, 18) != entry.compressedSize ||
       read32(header, 22) != entry.uncompressedSize))
    return std::nullopt;
  // The extra field's length must come from the local header, as it may differ from the central
  // one. A header at 100 with a 10-byte name and 36 extra bytes puts the data at 100 + 30 + 10 +
  // 36 = 176.
  const std::uint64_t dataOffset = std::uint64_t{entry.localHeaderOffset} + fixed.size() +
                                   read16(header, 26) + read16(header, 28);
  if (dataOffset + entry.compressedSize > entry.roomEnd) return std::nullopt;
  return dataOffset;
}

// The sink receives blocks before the CRC can be judged, so after false it may hold partial or
// wrong data that the caller must discard. A sink that returns false stops the unpacking.
bool unpackZipEntry(const ByteSource& archive, const ZipEntry& entry, std::uint64_t dataOffset,
                    const ZipDataSink& sink) {
  CheckedOutput output(entry, sink);
  const bool unpacked =
      entry.method == kStored
          ? copyStored(archive, entry, dataOffset, output)
          : entry.method == kDeflated && inflateDeflated(archive, entry, dataOffset, output);
  return unpacked && output.complete();
}

}  // namespace larkbox
