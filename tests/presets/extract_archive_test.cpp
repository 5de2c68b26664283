// extractArchive on archives built here, including hostile ones.
#include "presets/extract_archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "test_files.h"
#include "zip_builder.h"

namespace larkbox {
namespace {

using namespace testing;  // the tests' own files, servers and builders
namespace fs = std::filesystem;

// Windows resolves ".." in a path's text before the file system sees it, so a ".."
// after a folder that does not exist still leads somewhere; POSIX resolves it through
// the folders themselves, and there is nothing to climb out of.
#ifdef _WIN32
constexpr bool kClimbsOutOfMissingFolders = true;
#else
constexpr bool kClimbsOutOfMissingFolders = false;
#endif

// A path from a UTF-8 name, whatever the platform's narrow encoding is.
fs::path utf8Path(const std::string& name) {
  return fs::path(std::u8string(name.begin(), name.end()));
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
  writeZip(archive(), {{"a.txt", "a"}});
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
    EXPECT_EQ(extractArchive(row.archive, row.folder), UnpackOutcome::NoArchive);
    EXPECT_EQ(snapshot(temp_.path()), before);
  }
}

TEST_F(ExtractArchiveTest, FilesThatAreNotZipArchivesGiveZero) {
  const std::string rows[] = {
      "",
      "hello",
      "PK",
      std::string("PK\5\6", 4) + std::string(18, '\0'),
      std::string("PK\3\4", 4) + std::string(100, '\x7f'),
  };
  for (const std::string& bytes : rows) {
    SCOPED_TRACE(bytes.size());
    writeFile(archive(), bytes);
    EXPECT_EQ(extractArchive(text(archive()), targetText()), UnpackOutcome::Failed);
    EXPECT_TRUE(snapshot(target()).empty());
  }
}

// Overwrites `size` bytes (little-endian) of an archive at `at`.
void patch(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

TEST_F(ExtractArchiveTest, Zip64SplitArchivesAndBrokenDirectoriesAreRefusedBeforeWriting) {
  const std::string plain = testing::buildZip({{"a.txt", "alpha"}, {"b.txt", "beta"}});
  const std::size_t end = plain.size() - 22;
  const std::size_t central = static_cast<unsigned char>(plain[end + 16]) |
                              static_cast<unsigned char>(plain[end + 17]) << 8;
  writeFile(archive(), plain);  // unchanged, it unpacks
  ASSERT_EQ(extractArchive(text(archive()), text(temp_.path() / "control")),
            UnpackOutcome::Unpacked);
  struct Row {
    const char* label;
    std::function<void(std::string&)> change;
  };
  const Row rows[] = {
      {"zip64 entry count",
       [&](std::string& b) {
         patch(b, end + 8, 0xFFFF, 2);
         patch(b, end + 10, 0xFFFF, 2);
       }},
      {"zip64 size in a central header",
       [&](std::string& b) { patch(b, central + 24, 0xFFFFFFFF, 4); }},
      {"zip64 end locator before the end record",
       [&](std::string& b) { b.insert(end, std::string("PK\6\7", 4) + std::string(16, '\0')); }},
      {"archive split over disks", [&](std::string& b) { patch(b, end + 4, 1, 2); }},
      {"fewer entries on this disk than in all", [&](std::string& b) { patch(b, end + 8, 1, 2); }},
      {"central directory running into the end record",
       [&](std::string& b) {
         patch(b, end + 12, static_cast<std::uint32_t>(end - central + 1), 4);
       }},
      {"second central header without its signature",
       [&](std::string& b) { b[central + 46 + 5] = 'X'; }},
      {"more entries than the central directory holds",
       [&](std::string& b) {
         patch(b, end + 8, 3, 2);
         patch(b, end + 10, 3, 2);
       }},
      {"name running past the central directory",
       [&](std::string& b) { patch(b, central + 28, 0x4000, 2); }},
      {"local header offset past the central directory",
       [&](std::string& b) { patch(b, central + 42, 0x10000, 4); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::string bytes = plain;
    row.change(bytes);
    writeFile(archive(), bytes);
    EXPECT_EQ(extractArchive(text(archive()), targetText()), UnpackOutcome::Failed);
    EXPECT_TRUE(snapshot(target()).empty());
  }
}

TEST_F(ExtractArchiveTest, ReadsCommentsEmptyEntriesAndNamesInUtf8OrGbk) {
  const std::string utf8Name = "\xe8\xae\xbe\xe7\xbd\xae.ini";  // 设置.ini
  const std::string gbkName = "\xc5\xe4\xd6\xc3.ini";           // 配置.ini
  writeFile(archive(), testing::buildZip({{.name = utf8Name, .data = "utf-8", .flags = 1u << 11},
                                          {.name = gbkName, .data = "gbk"},
                                          {"empty-deflated.ini", ""},
                                          {"empty-stored.ini", "", kStoredMethod}},
                                         "an archive comment"));
  EXPECT_EQ(extractArchive(text(archive()), targetText()), UnpackOutcome::Unpacked);
  EXPECT_EQ(readFile(target() / utf8Path(utf8Name)), "utf-8");
  EXPECT_EQ(readFile(target() / utf8Path("\xe9\x85\x8d\xe7\xbd\xae.ini")), "gbk");  // 配置.ini
  EXPECT_TRUE(fs::is_regular_file(target() / "empty-deflated.ini"));
  EXPECT_TRUE(fs::is_regular_file(target() / "empty-stored.ini"));
  EXPECT_EQ(snapshot(target()).size(), 4u);
}

TEST_F(ExtractArchiveTest, CreatesTheMissingFolderChainAndUnpacks) {
  writeZip(archive(), {{"a.txt", "alpha"}, {"b.txt", std::string(100000, 'b'), kStoredMethod}});
  const fs::path deep = target() / "one" / "two";
  // Without a trailing backslash, and with the program's separators.
  const Text folder(target().string() + "\\one\\two");
  EXPECT_EQ(extractArchive(text(archive()), folder), UnpackOutcome::Unpacked);
  EXPECT_EQ(readFile(deep / "a.txt"), "alpha");
  EXPECT_EQ(readFile(deep / "b.txt"), std::string(100000, 'b'));
}

TEST_F(ExtractArchiveTest, FolderThatCannotBeCreatedGivesZero) {
  writeZip(archive(), {{"a.txt", "alpha"}});
  writeFile(temp_.path() / "plain", "a file in the way");
  EXPECT_EQ(extractArchive(text(archive()), text(temp_.path() / "plain" / "sub")),
            UnpackOutcome::Failed);
  EXPECT_EQ(readFile(temp_.path() / "plain"), "a file in the way");
  // Climbing out of a folder that does not exist never creates that folder.
  const Text climb(temp_.path().string() + "\\missing\\..\\other");
  EXPECT_EQ(extractArchive(text(archive()), climb),
            kClimbsOutOfMissingFolders ? UnpackOutcome::Unpacked : UnpackOutcome::Failed);
  EXPECT_FALSE(fs::exists(temp_.path() / "missing"));
  fs::remove_all(temp_.path() / "other");
  // Through a folder that exists, ".." works as the operating system resolves it.
  fs::create_directory(temp_.path() / "present");
  const Text through(temp_.path().string() + "\\present\\..\\other");
  EXPECT_EQ(extractArchive(text(archive()), through), UnpackOutcome::Unpacked);
  EXPECT_EQ(readFile(temp_.path() / "other" / "a.txt"), "alpha");
}

TEST_F(ExtractArchiveTest, FollowsCentralDirectoryOrderAndStampsStoredTimeAsUtc) {
  writeZip(archive(), {{"z.ini", "zz", kDeflatedMethod, {2017, 10, 31, 11, 57, 40}},
                       {"a.ini", "aa", kDeflatedMethod, {2017, 10, 31, 12, 25, 2}}});
  EXPECT_EQ(extractArchive(text(archive()), targetText()), UnpackOutcome::Unpacked);
  EXPECT_EQ(modificationTime(target() / "z.ini"), utcSeconds(2017, 10, 31, 11, 57, 40));
  EXPECT_EQ(modificationTime(target() / "a.ini"), utcSeconds(2017, 10, 31, 12, 25, 2));
  EXPECT_EQ(testing::accessTime(target() / "a.ini"), utcSeconds(2017, 10, 31, 12, 25, 2));
}

TEST_F(ExtractArchiveTest, DirectoryEntriesAndNestedNames) {
  writeZip(archive(), {{"empty/", ""},
                       {"deep/er/file.txt", "nested"},
                       {"a/./b/../c.txt", "resolved inside"},
                       {"win\\style.txt", "backslash separates"}});
  EXPECT_EQ(extractArchive(text(archive()), targetText()), UnpackOutcome::Unpacked);
  EXPECT_TRUE(fs::is_directory(target() / "empty"));
  EXPECT_EQ(readFile(target() / "deep" / "er" / "file.txt"), "nested");
  EXPECT_EQ(readFile(target() / "a" / "c.txt"), "resolved inside");
  EXPECT_EQ(readFile(target() / "win" / "style.txt"), "backslash separates");
}

TEST_F(ExtractArchiveTest, HostileNamesAreRefusedBeforeAnythingIsWritten) {
  const char* names[] = {"..\\x",        "../x",  "/abs", "\\abs", "a/../../x",
                         "a\\..\\..\\x", "C:\\x", "C:x",  "..",    "\\\\host\\share\\x",
                         "./../x"};
  fs::create_directory(target());
  for (const char* name : names) {
    SCOPED_TRACE(name);
    writeZip(archive(), {{"first.txt", "harmless"}, {name, "escaped"}});
    const auto before = snapshot(temp_.path());
    EXPECT_EQ(extractArchive(text(archive()), targetText()), UnpackOutcome::Failed);
    EXPECT_EQ(snapshot(temp_.path()), before);
    EXPECT_FALSE(fs::exists("/abs"));
  }
}

TEST_F(ExtractArchiveTest, UnwritableEntryStopsTheRunAndKeepsEarlierOnes) {
  writeZip(archive(), {{"1.txt", "new"}, {"2.txt", "new"}, {"3.txt", "new"}});
  fs::create_directories(target() / "2.txt");  // cannot be opened as a file
  writeFile(target() / "3.txt", "old");
  EXPECT_EQ(extractArchive(text(archive()), targetText()), UnpackOutcome::Failed);
  EXPECT_EQ(readFile(target() / "1.txt"), "new");
  EXPECT_EQ(readFile(target() / "3.txt"), "old");
}

TEST_F(ExtractArchiveTest, CorruptDataGivesZero) {
  const std::string data(5000, 'q');
  writeZip(archive(), {{"q.txt", data, kStoredMethod}});
  std::string bytes = readFile(archive());
  const std::size_t at = bytes.find(data);
  ASSERT_NE(at, std::string::npos);
  bytes[at + 10] = 'X';  // stored data no longer matches its CRC
  writeFile(archive(), bytes);
  EXPECT_EQ(extractArchive(text(archive()), targetText()), UnpackOutcome::Failed);
}

// An archive unpacked into its own folder, holding an entry of its own name. POSIX
// renames over the name while the open archive goes on being read, so the entry
// replaces it and the later entries follow. Windows does so too where it renames with
// POSIX semantics; where it does not (Wine, older Windows), a name open for reading
// cannot be replaced, so that entry fails, the archive stays and the run ends there.
// Either way no temporary file stays.
TEST_F(ExtractArchiveTest, EntryNamedLikeTheArchiveItself) {
  fs::create_directory(target());
  const fs::path self = target() / "self.zip";
  writeZip(self, {{"before.ini", "b"}, {"self.zip", "not an archive"}, {"after.ini", "a"}});
  const std::string archiveBytes = readFile(self);
  const UnpackResult result = unpackArchive(text(self), targetText());
#ifdef _WIN32
  const bool replaced = result.outcome == UnpackOutcome::Unpacked;
#else
  const bool replaced = true;
#endif
  EXPECT_EQ(readFile(target() / "before.ini"), "b");
  if (replaced) {
    EXPECT_EQ(result.outcome, UnpackOutcome::Unpacked);
    EXPECT_EQ(readFile(self), "not an archive");
    EXPECT_EQ(readFile(target() / "after.ini"), "a");
    EXPECT_EQ(snapshot(target()).size(), 3u);
  } else {
    EXPECT_EQ(result.outcome, UnpackOutcome::Failed);
    EXPECT_EQ(result.failedEntry, Text("self.zip"));
    EXPECT_EQ(readFile(self), archiveBytes);
    EXPECT_EQ(snapshot(target()).size(), 2u);
  }
}

TEST_F(ExtractArchiveTest, ReadOnlyFileIsReplacedAndMadeWritable) {
  writeZip(archive(), {{"ro.ini", "fresh"}});
  fs::create_directory(target());
  writeFile(target() / "ro.ini", "stale");
  testing::makeReadOnly(target() / "ro.ini");
  EXPECT_EQ(extractArchive(text(archive()), targetText()), UnpackOutcome::Unpacked);
  EXPECT_EQ(readFile(target() / "ro.ini"), "fresh");
  EXPECT_FALSE(isReadOnly(target() / "ro.ini"));
}

}  // namespace
}  // namespace larkbox
