// The header fields of the two embedded archives, read straight from their bytes.
#include "presets/preset_archives.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_files.h"

namespace larkbox {
namespace {

using testing::utcSeconds;

// Parses the bytes of two zip archives by hand, without a zip library, and compares each header
// with a table of expected rows. checkArchive drives the work: it checks the leading signature,
// has centralDirectory turn the directory near the end of the file into CentralEntry records, then
// walks records and rows side by side, so the order of the rows counts. For each pair it also
// follows the stored offset back to the local header. The little-endian readers check no bounds,
// so a caller must know that the bytes exist.
std::uint32_t le(std::span<const unsigned char> bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

// Joins two 32-bit reads. The upper half is widened before the shift, because shifting a 32-bit
// value by 32 is undefined.
std::uint64_t le64(std::span<const unsigned char> bytes, std::size_t at) {
  return (static_cast<std::uint64_t>(le(bytes, at + 4, 4)) << 32) | le(bytes, at, 4);
}

struct CentralEntry {
  std::string name;
  std::uint32_t madeBy, needed, flags, method, dosTime, dosDate, size, internal, external;
  std::uint32_t localOffset;
  std::vector<unsigned char> extra;
};

// Reads the end record and every central-directory entry; fails the test on a
// malformed archive.
std::vector<CentralEntry> centralDirectory(std::span<const unsigned char> zip,
                                           std::uint32_t* commentLength) {
  std::vector<CentralEntry> entries;
  // ASSERT_GE cannot stand in a function that returns a value, so this records the failure and the
  // next line leaves; otherwise size() - 22 would wrap around.
  EXPECT_GE(zip.size(), 22u);
  if (zip.size() < 22) return entries;
  const std::size_t end = zip.size() - 22;  // no comment, so the record ends the file
  EXPECT_EQ(le(zip, end, 4), 0x06054b50u);
  *commentLength = le(zip, end + 20, 2);
  const std::uint32_t count = le(zip, end + 10, 2);
  std::size_t at = le(zip, end + 16, 4);
  // Also stops when no complete 46-byte fixed part is left, so a count that is too high gives a
  // short list, which checkArchive then rejects by its size.
  for (std::uint32_t i = 0; i < count && at + 46 <= zip.size(); ++i) {
    EXPECT_EQ(le(zip, at, 4), 0x02014b50u);
    CentralEntry entry;
    entry.madeBy = le(zip, at + 4, 2);
    entry.needed = le(zip, at + 6, 2);
    entry.flags = le(zip, at + 8, 2);
    entry.method = le(zip, at + 10, 2);
    entry.dosTime = le(zip, at + 12, 2);
    entry.dosDate = le(zip, at + 14, 2);
    entry.size = le(zip, at + 24, 4);
    const std::uint32_t nameLength = le(zip, at + 28, 2);
    const std::uint32_t extraLength = le(zip, at + 30, 2);
    const std::uint32_t fileCommentLength = le(zip, at + 32, 2);
    entry.internal = le(zip, at + 36, 2);
    entry.external = le(zip, at + 38, 4);
    entry.localOffset = le(zip, at + 42, 4);
    // The name follows the 46 fixed bytes and has no terminating null, hence the explicit length.
    entry.name.assign(reinterpret_cast<const char*>(&zip[at + 46]), nameLength);
    entry.extra.assign(&zip[at + 46 + nameLength], &zip[at + 46 + nameLength + extraLength]);
    EXPECT_EQ(fileCommentLength, 0u);
    entries.push_back(entry);
    // Entries vary in length, so the next one is found only by adding this one's three variable
    // parts.
    at += 46 + nameLength + extraLength + fileCommentLength;
  }
  return entries;
}

// One expected entry. Its time is checked twice, as the DOS fields and as the NTFS times.
struct Row {
  const char* name;
  std::uint32_t size;
  int year, month, day, hour, minute, second;
};

void checkArchive(std::span<const unsigned char> zip, const std::vector<Row>& rows) {
  ASSERT_GE(zip.size(), 4u);
  EXPECT_EQ(le(zip, 0, 4), 0x04034b50u);  // begins "PK\3\4"
  // Starts at 1 so that the check for 0 fails if centralDirectory leaves early without setting it.
  std::uint32_t commentLength = 1;
  const std::vector<CentralEntry> entries = centralDirectory(zip, &commentLength);
  EXPECT_EQ(commentLength, 0u);
  // Must be an ASSERT, as the loop indexes both lists with the same i.
  ASSERT_EQ(entries.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const CentralEntry& entry = entries[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(entry.name, row.name);
    EXPECT_EQ(entry.size, row.size);
    EXPECT_EQ(entry.madeBy, 63u);  // 6.3, MS-DOS host
    EXPECT_EQ(entry.needed, 20u);
    EXPECT_EQ(entry.flags & 0x0800u, 0x0800u);  // UTF-8 name
    EXPECT_EQ(entry.flags & 0x0009u, 0u);       // not encrypted, no data descriptor
    EXPECT_EQ(entry.method, 8u);
    EXPECT_EQ(entry.external, 0x20u);
    // Years count from 1980: 2017-10-30 gives 37 << 9 | 10 << 5 | 30 = 0x4B5E.
    EXPECT_EQ(entry.dosDate,
              static_cast<std::uint32_t>(((row.year - 1980) << 9) | (row.month << 5) | row.day));
    // DOS time counts in steps of two seconds: 22:49:08 gives 22 << 11 | 49 << 5 | 4 = 0xB624.
    EXPECT_EQ(entry.dosTime,
              static_cast<std::uint32_t>((row.hour << 11) | (row.minute << 5) | (row.second / 2)));
    // NTFS extra field: tag 10, 32 bytes, attribute 1 of 24 bytes, three FILETIMEs that
    // hold the stored time read as UTC.
    ASSERT_EQ(entry.extra.size(), 36u);
    EXPECT_EQ(le(entry.extra, 0, 2), 0x000Au);
    EXPECT_EQ(le(entry.extra, 2, 2), 32u);
    EXPECT_EQ(le(entry.extra, 8, 2), 1u);
    EXPECT_EQ(le(entry.extra, 10, 2), 24u);
    // A FILETIME counts 100 ns units from 1601, so the seconds between 1601 and 1970 are added
    // before scaling by ten million.
    const std::uint64_t fileTime =
        static_cast<std::uint64_t>(
            utcSeconds(row.year, row.month, row.day, row.hour, row.minute, row.second) +
            11644473600LL) *
        10000000ULL;
    // The three times start at bytes 12, 20 and 28, and the last ends exactly at byte 36.
    for (std::size_t t = 0; t < 3; ++t) EXPECT_EQ(le64(entry.extra, 12 + 8 * t), fileTime);
    // The local header agrees on version, flags and method.
    ASSERT_LT(entry.localOffset + 30u, zip.size());
    EXPECT_EQ(le(zip, entry.localOffset, 4), 0x04034b50u);
    EXPECT_EQ(le(zip, entry.localOffset + 4, 2), 20u);
    EXPECT_EQ(le(zip, entry.localOffset + 6, 2), entry.flags);
    EXPECT_EQ(le(zip, entry.localOffset + 8, 2), 8u);
  }
}

TEST(PresetArchives, PresetOneHasItsElevenEntriesInOrder) {
  checkArchive(presetArchive1,
               {
                   {"Compat.ini", 2, 2017, 10, 30, 22, 49, 8},
                   {"DeviceProfiles.ini", 2, 2017, 10, 30, 22, 49, 12},
                   {"EditorPerProjectUserSettings.ini", 2, 2017, 10, 30, 22, 49, 34},
                   {"Engine.ini", 3997, 2017, 10, 31, 11, 57, 40},
                   {"Game.ini", 2, 2017, 10, 30, 22, 49, 8},
                   {"GameplayTags.ini", 2, 2017, 10, 30, 22, 49, 34},
                   {"GameUserSettings.ini", 12216, 2017, 10, 31, 11, 57, 40},
                   {"Hardware.ini", 2, 2017, 10, 30, 22, 49, 8},
                   {"Input.ini", 2, 2017, 10, 30, 22, 49, 8},
                   {"Lightmass.ini", 2, 2017, 10, 30, 22, 49, 8},
                   {"Scalability.ini", 76, 2017, 10, 31, 11, 57, 40},
               });
}

TEST(PresetArchives, PresetTwoHasItsThreeEntriesInOrder) {
  checkArchive(presetArchive2, {
                                   {"Engine.ini", 3476, 2017, 10, 31, 12, 25, 2},
                                   {"GameUserSettings.ini", 12220, 2017, 10, 31, 12, 25, 2},
                                   {"Scalability.ini", 76, 2017, 10, 31, 12, 25, 2},
                               });
}

}  // namespace
}  // namespace larkbox
