// ZIP archives built byte by byte for the extractor tests: ordinary ones, and ones
// that lie in exactly the field a test is about (a size, a CRC, entries sharing data).
// Built on zlib only, so the tests need nothing the extractor does not.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "test_files.h"

namespace larkbox::testing {

struct DosTime {
  int year = 2017;
  int month = 10;
  int day = 30;
  int hour = 22;
  int minute = 49;
  int second = 8;
};

inline constexpr std::uint16_t kStoredMethod = 0;
inline constexpr std::uint16_t kDeflatedMethod = 8;

struct BuiltEntry {
  std::string name{};
  std::string data{};                      // the unpacked bytes
  std::uint16_t method = kDeflatedMethod;  // other methods store `data` as it is
  DosTime time{};
  std::uint16_t flags = 0;
  // Lies written into both the local and the central header instead of the truth.
  std::optional<std::uint32_t> crc{};
  std::optional<std::uint32_t> uncompressedSize{};
  // Written as the entry's data instead of `data` deflated or stored.
  std::optional<std::string> storedBytes{};
  // The central entry points at an earlier entry's local header and data (and takes
  // its sizes and CRC) instead of having its own.
  std::optional<std::size_t> sharesDataOf{};
};

// The raw deflate stream of data (no zlib or gzip wrapper), as ZIP stores it.
inline std::string deflateRaw(const std::string& data) {
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

inline std::uint32_t crcOf(const std::string& data) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

namespace zip_detail {

inline void put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

inline void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

struct Written {
  std::uint32_t offset, crc, compressedSize, uncompressedSize;
};

}  // namespace zip_detail

// Local headers and data in order, then the central directory, then the end record
// (with the given comment). Version 2.0, no extra fields, no data descriptors.
inline std::string buildZip(const std::vector<BuiltEntry>& entries,
                            const std::string& comment = "") {
  using namespace zip_detail;
  std::string out;
  std::vector<Written> written;
  for (const BuiltEntry& entry : entries) {
    if (entry.sharesDataOf) {
      written.push_back(written.at(*entry.sharesDataOf));
      continue;
    }
    const std::string stored = entry.storedBytes                 ? *entry.storedBytes
                               : entry.method == kDeflatedMethod ? deflateRaw(entry.data)
                                                                 : entry.data;
    Written w{static_cast<std::uint32_t>(out.size()), entry.crc.value_or(crcOf(entry.data)),
              static_cast<std::uint32_t>(stored.size()),
              entry.uncompressedSize.value_or(static_cast<std::uint32_t>(entry.data.size()))};
    const auto& t = entry.time;
    out += std::string("PK\3\4", 4);
    put16(out, 20);
    put16(out, entry.flags);
    put16(out, entry.method);
    put16(out, static_cast<std::uint32_t>(t.hour << 11 | t.minute << 5 | t.second / 2));
    put16(out, static_cast<std::uint32_t>((t.year - 1980) << 9 | t.month << 5 | t.day));
    put32(out, w.crc);
    put32(out, w.compressedSize);
    put32(out, w.uncompressedSize);
    put16(out, static_cast<std::uint32_t>(entry.name.size()));
    put16(out, 0);
    out += entry.name;
    out += stored;
    written.push_back(w);
  }
  const auto centralOffset = static_cast<std::uint32_t>(out.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const BuiltEntry& entry = entries[i];
    const BuiltEntry& owner = entry.sharesDataOf ? entries[*entry.sharesDataOf] : entry;
    const Written& w = written[i];
    const auto& t = entry.time;
    out += std::string("PK\1\2", 4);
    put16(out, 20);
    put16(out, 20);
    put16(out, entry.flags);
    put16(out, owner.method);
    put16(out, static_cast<std::uint32_t>(t.hour << 11 | t.minute << 5 | t.second / 2));
    put16(out, static_cast<std::uint32_t>((t.year - 1980) << 9 | t.month << 5 | t.day));
    put32(out, w.crc);
    put32(out, w.compressedSize);
    put32(out, w.uncompressedSize);
    put16(out, static_cast<std::uint32_t>(entry.name.size()));
    put32(out, 0);  // extra field and comment lengths
    put32(out, 0);  // disk, internal attributes
    put32(out, 0);  // external attributes
    put32(out, w.offset);
    out += entry.name;
  }
  const auto centralSize = static_cast<std::uint32_t>(out.size() - centralOffset);
  out += std::string("PK\5\6", 4);
  put32(out, 0);  // this disk, the central directory's disk
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, centralSize);
  put32(out, centralOffset);
  put16(out, static_cast<std::uint32_t>(comment.size()));
  out += comment;
  return out;
}

inline void writeZip(const std::filesystem::path& path, const std::vector<BuiltEntry>& entries) {
  writeFile(path, buildZip(entries));
}

}  // namespace larkbox::testing
