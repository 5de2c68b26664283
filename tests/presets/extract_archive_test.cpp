// extractArchive on archives made here with minizip, including hostile ones.
#include "presets/extract_archive.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "test_files.h"

namespace larkbox {
namespace {

using testing::modificationTime;
using testing::readFile;
using testing::snapshot;
using testing::TempFolder;
using testing::utcSeconds;
using testing::writeFile;
namespace fs = std::filesystem;

struct ZipEntry {
  std::string name;
  std::string data;
  int method = Z_DEFLATED;
  tm_zip time{8, 49, 22, 30, 9, 2017};  // 2017-10-30 22:49:08
};

// Writes an archive; false if minizip refused something.
bool makeZip(const fs::path& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  bool ok = true;
  for (const ZipEntry& entry : entries) {
    zip_fileinfo info{};
    info.tmz_date = entry.time;
    ok = ok &&
         zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                               entry.method, entry.method == 0 ? 0 : Z_DEFAULT_COMPRESSION,
                               0) == ZIP_OK &&
         zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) ==
             ZIP_OK &&
         zipCloseFileInZip(zip) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

class ExtractArchiveTest : public ::testing::Test {
 protected:
  fs::path archive() const { return temp_.path() / "archive.zip"; }
  fs::path target() const { return temp_.path() / "target"; }
  Text text(const fs::path& path) const { return Text(path.string()); }
  // The target as the installer passes it: program notation, trailing backslash.
  Text targetText() const { return Text(target().string() + "\\"); }

  TempFolder temp_;
};

TEST_F(ExtractArchiveTest, NoArchiveGivesMinusOneAndCreatesNothing) {
  ASSERT_TRUE(makeZip(archive(), {{"a.txt", "a"}}));
  fs::create_directory(temp_.path() / "folder.zip");
  struct Row {
    const char* label;
    Text archive;
    Text folder;
  };
  const Row rows[] = {
      {"empty archive path", Text(), targetText()},
      {"empty folder path", text(archive()), Text()},
      {"missing archive", text(temp_.path() / "missing.zip"), targetText()},
      {"archive path is a folder", text(temp_.path() / "folder.zip"), targetText()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const auto before = snapshot(temp_.path());
    EXPECT_EQ(extractArchive(row.archive, row.folder), kNoArchive);
    EXPECT_EQ(snapshot(temp_.path()), before);
  }
}

TEST_F(ExtractArchiveTest, FilesThatAreNotZipArchivesGiveZero) {
  const std::string rows[] = {
      "", "hello", "PK", std::string("PK\5\6", 4) + std::string(18, '\0'),
      std::string("PK\3\4", 4) + std::string(100, '\x7f'),
  };
  for (const std::string& bytes : rows) {
    SCOPED_TRACE(bytes.size());
    writeFile(archive(), bytes);
    EXPECT_EQ(extractArchive(text(archive()), targetText()), kUnpackFailed);
    EXPECT_TRUE(snapshot(target()).empty());
  }
}

TEST_F(ExtractArchiveTest, CreatesTheMissingFolderChainAndUnpacks) {
  ASSERT_TRUE(makeZip(archive(), {{"a.txt", "alpha"}, {"b.txt", std::string(100000, 'b'), 0}}));
  const fs::path deep = target() / "one" / "two";
  // Without a trailing backslash, and with the program's separators.
  const Text folder(target().string() + "\\one\\two");
  EXPECT_EQ(extractArchive(text(archive()), folder), kArchiveUnpacked);
  EXPECT_EQ(readFile(deep / "a.txt"), "alpha");
  EXPECT_EQ(readFile(deep / "b.txt"), std::string(100000, 'b'));
}

TEST_F(ExtractArchiveTest, FolderThatCannotBeCreatedGivesZero) {
  ASSERT_TRUE(makeZip(archive(), {{"a.txt", "alpha"}}));
  writeFile(temp_.path() / "plain", "a file in the way");
  EXPECT_EQ(extractArchive(text(archive()), text(temp_.path() / "plain" / "sub")), kUnpackFailed);
  EXPECT_EQ(readFile(temp_.path() / "plain"), "a file in the way");
  // Climbing out of a folder that does not exist creates neither of them.
  const Text climb(temp_.path().string() + "\\missing\\..\\other");
  EXPECT_EQ(extractArchive(text(archive()), climb), kUnpackFailed);
  EXPECT_FALSE(fs::exists(temp_.path() / "missing"));
  // Through a folder that exists, ".." works as the operating system resolves it.
  fs::create_directory(temp_.path() / "present");
  const Text through(temp_.path().string() + "\\present\\..\\other");
  EXPECT_EQ(extractArchive(text(archive()), through), kArchiveUnpacked);
  EXPECT_EQ(readFile(temp_.path() / "other" / "a.txt"), "alpha");
}

TEST_F(ExtractArchiveTest, FollowsCentralDirectoryOrderAndStampsStoredTimeAsUtc) {
  ASSERT_TRUE(makeZip(archive(), {{"z.ini", "zz", Z_DEFLATED, {40, 57, 11, 31, 9, 2017}},
                                  {"a.ini", "aa", Z_DEFLATED, {2, 25, 12, 31, 9, 2017}}}));
  EXPECT_EQ(extractArchive(text(archive()), targetText()), kArchiveUnpacked);
  EXPECT_EQ(modificationTime(target() / "z.ini"), utcSeconds(2017, 10, 31, 11, 57, 40));
  EXPECT_EQ(modificationTime(target() / "a.ini"), utcSeconds(2017, 10, 31, 12, 25, 2));
  EXPECT_EQ(testing::accessTime(target() / "a.ini"), utcSeconds(2017, 10, 31, 12, 25, 2));
}

TEST_F(ExtractArchiveTest, DirectoryEntriesAndNestedNames) {
  ASSERT_TRUE(makeZip(archive(), {{"empty/", ""},
                                  {"deep/er/file.txt", "nested"},
                                  {"a/./b/../c.txt", "resolved inside"},
                                  {"win\\style.txt", "backslash separates"}}));
  EXPECT_EQ(extractArchive(text(archive()), targetText()), kArchiveUnpacked);
  EXPECT_TRUE(fs::is_directory(target() / "empty"));
  EXPECT_EQ(readFile(target() / "deep" / "er" / "file.txt"), "nested");
  EXPECT_EQ(readFile(target() / "a" / "c.txt"), "resolved inside");
  EXPECT_EQ(readFile(target() / "win" / "style.txt"), "backslash separates");
}

TEST_F(ExtractArchiveTest, HostileNamesAreRefusedBeforeAnythingIsWritten) {
  const char* names[] = {"..\\x",    "../x",        "/abs",     "\\abs", "a/../../x",
                         "a\\..\\..\\x", "C:\\x",   "C:x",      "..",    "\\\\host\\share\\x",
                         "./../x"};
  fs::create_directory(target());
  for (const char* name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(makeZip(archive(), {{"first.txt", "harmless"}, {name, "escaped"}}));
    const auto before = snapshot(temp_.path());
    EXPECT_EQ(extractArchive(text(archive()), targetText()), kUnpackFailed);
    EXPECT_EQ(snapshot(temp_.path()), before);
    EXPECT_FALSE(fs::exists("/abs"));
  }
}

TEST_F(ExtractArchiveTest, UnwritableEntryStopsTheRunAndKeepsEarlierOnes) {
  ASSERT_TRUE(makeZip(archive(), {{"1.txt", "new"}, {"2.txt", "new"}, {"3.txt", "new"}}));
  fs::create_directories(target() / "2.txt");  // cannot be opened as a file
  writeFile(target() / "3.txt", "old");
  EXPECT_EQ(extractArchive(text(archive()), targetText()), kUnpackFailed);
  EXPECT_EQ(readFile(target() / "1.txt"), "new");
  EXPECT_EQ(readFile(target() / "3.txt"), "old");
}

TEST_F(ExtractArchiveTest, CorruptDataGivesZero) {
  const std::string data(5000, 'q');
  ASSERT_TRUE(makeZip(archive(), {{"q.txt", data, 0}}));
  std::string bytes = readFile(archive());
  const std::size_t at = bytes.find(data);
  ASSERT_NE(at, std::string::npos);
  bytes[at + 10] = 'X';  // stored data no longer matches its CRC
  writeFile(archive(), bytes);
  EXPECT_EQ(extractArchive(text(archive()), targetText()), kUnpackFailed);
}

TEST_F(ExtractArchiveTest, ReadOnlyFileIsReplacedAndMadeWritable) {
  ASSERT_TRUE(makeZip(archive(), {{"ro.ini", "fresh"}}));
  fs::create_directory(target());
  writeFile(target() / "ro.ini", "stale");
  fs::permissions(target() / "ro.ini", fs::perms::owner_read);
  EXPECT_EQ(extractArchive(text(archive()), targetText()), kArchiveUnpacked);
  EXPECT_EQ(readFile(target() / "ro.ini"), "fresh");
  EXPECT_NE(fs::status(target() / "ro.ini").permissions() & fs::perms::owner_write,
            fs::perms::none);
}

}  // namespace
}  // namespace larkbox
