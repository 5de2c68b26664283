// extractArchive against what could lead it astray: links already in the target
// folder, entries that fail after their data has started, and archives that would
// unpack far more than they hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "presets/extract_archive.h"
#include "test_files.h"
#include "zip_builder.h"

namespace larkbox {
namespace {

using namespace testing;  // the tests' own files, servers and builders
namespace fs = std::filesystem;

// A link to a folder standing at a file entry's name: POSIX's rename replaces the link
// itself, Windows' MoveFileExW cannot replace a folder's name (a link to a folder
// included), and the link is not removed to make room, so the entry fails.
#ifdef _WIN32
constexpr bool kFolderLinkAtAFileNameIsReplaced = false;
#else
constexpr bool kFolderLinkAtAFileNameIsReplaced = true;
#endif

// The archive and an "outside" folder sit beside the target, where a followed link
// would lead.
class Layout {
 public:
  Layout() {
    fs::create_directories(target());
    fs::create_directories(outside() / "folder");
    writeFile(outside() / "secret.ini", "outside, never to be written");
    setFileTimes(outside() / "secret.ini", utcSeconds(2001, 2, 3, 4, 5, 6));
  }
  fs::path archive() const { return temp_.path() / "archive.zip"; }
  fs::path target() const { return temp_.path() / "target"; }
  fs::path outside() const { return temp_.path() / "outside"; }
  UnpackOutcome extract() const {
    return extractArchive(Text(archive().string()), Text(target().string() + "\\"));
  }

 private:
  TempFolder temp_;
};

TEST(ExtractArchiveLinks, LinksInTheTargetAreReplacedOrRefusedButNeverFollowed) {
  struct Row {
    const char* label;
    // Plants the row's link; false when this system cannot make one.
    std::function<bool(const Layout&)> plant;
    std::vector<BuiltEntry> entries;
    UnpackOutcome expected;
    std::function<void(const Layout&)> check;
  };
  const Row rows[] = {
      {"file link: the link itself is replaced",
       [](const Layout& l) {
         return plantLink(l.target() / "Engine.ini", l.outside() / "secret.ini", LinkKind::File);
       },
       {{"Engine.ini", "preset engine"}},
       UnpackOutcome::Unpacked,
       [](const Layout& l) {
         EXPECT_FALSE(isLink(l.target() / "Engine.ini"));
         EXPECT_EQ(readFile(l.target() / "Engine.ini"), "preset engine");
       }},
      {"dangling link: replaced, its target never created",
       [](const Layout& l) {
         return plantLink(l.target() / "Game.ini", l.outside() / "new.ini", LinkKind::File);
       },
       {{"Game.ini", "preset game"}},
       UnpackOutcome::Unpacked,
       [](const Layout& l) { EXPECT_EQ(readFile(l.target() / "Game.ini"), "preset game"); }},
      {"hard link to an outside file: the name is replaced, the file kept",
       [](const Layout& l) {
         std::error_code error;
         fs::create_hard_link(l.outside() / "secret.ini", l.target() / "Engine.ini", error);
         return !error;
       },
       {{"Engine.ini", "preset engine"}},
       UnpackOutcome::Unpacked,
       [](const Layout& l) { EXPECT_EQ(readFile(l.target() / "Engine.ini"), "preset engine"); }},
      {"folder link at a file entry's name",
       [](const Layout& l) {
         return plantLink(l.target() / "Engine.ini", l.outside() / "folder", LinkKind::Folder);
       },
       {{"Engine.ini", "preset engine"}},
       kFolderLinkAtAFileNameIsReplaced ? UnpackOutcome::Unpacked : UnpackOutcome::Failed,
       [](const Layout& l) {
         EXPECT_EQ(isLink(l.target() / "Engine.ini"), !kFolderLinkAtAFileNameIsReplaced);
       }},
      {"folder link on a file entry's way stops the run",
       [](const Layout& l) {
         return plantLink(l.target() / "sub", l.outside() / "folder", LinkKind::Folder);
       },
       {{"first.ini", "written"}, {"sub/Game.ini", "escaped"}, {"after.ini", "not reached"}},
       UnpackOutcome::Failed,
       [](const Layout& l) {
         EXPECT_EQ(readFile(l.target() / "first.ini"), "written");
         EXPECT_FALSE(fs::exists(l.target() / "after.ini"));
         EXPECT_TRUE(isLink(l.target() / "sub"));
       }},
      {"folder link under a directory entry",
       [](const Layout& l) {
         return plantLink(l.target() / "sub", l.outside() / "folder", LinkKind::Folder);
       },
       {{"sub/deeper/", ""}},
       UnpackOutcome::Failed,
       [](const Layout&) {}},
      {"folder link deeper down, below a real folder",
       [](const Layout& l) {
         fs::create_directory(l.target() / "real");
         return plantLink(l.target() / "real" / "sub", l.outside() / "folder", LinkKind::Folder);
       },
       {{"real/sub/x/Game.ini", "escaped"}},
       UnpackOutcome::Failed,
       [](const Layout&) {}},
      // Kept on purpose: a link is refused even when it points back inside the target,
      // since telling the two apart would mean following it.
      {"folder link that stays inside the target is refused too",
       [](const Layout& l) {
         fs::create_directory(l.target() / "real");
         return plantLink(l.target() / "alias", l.target() / "real", LinkKind::Folder);
       },
       {{"alias/Game.ini", "through the alias"}},
       UnpackOutcome::Failed,
       [](const Layout& l) { EXPECT_TRUE(fs::is_empty(l.target() / "real")); }},
  };
  std::string notPlanted;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const Layout layout;
    if (!row.plant(layout)) {
      notPlanted += std::string("\n  ") + row.label;
      continue;
    }
    writeZip(layout.archive(), row.entries);
    const auto outsideBefore = detailedSnapshot(layout.outside());
    EXPECT_EQ(layout.extract(), row.expected);
    EXPECT_EQ(detailedSnapshot(layout.outside()), outsideBefore);
    row.check(layout);
  }
  if (!notPlanted.empty()) GTEST_SKIP() << "this system cannot make these links:" << notPlanted;
}

#ifdef _WIN32
// Wine cannot make a Windows link, but it shows a link made on its Linux side to a
// folder as a reparse point, read by path. The Windows test run plants such links
// beforehand (tests/wine/plant_unix_links.sh, LARKBOX_UNIX_LINKS); every entry
// below fails at its link and nothing arrives where the links lead.
TEST(ExtractArchiveLinks, FolderLinksOfWinesLinuxSideAreNeverEntered) {
  const char* planted = std::getenv("LARKBOX_UNIX_LINKS");
  if (planted == nullptr) GTEST_SKIP() << "only the test run under Wine plants these";
  const fs::path root = fs::path(planted) / "extract";
  const std::vector<BuiltEntry> rows[] = {
      {{"sub/Game.ini", "escaped"}},
      {{"sub/deeper/", ""}},
      {{"real/sub/x/Game.ini", "escaped"}},
      {{"alias/Game.ini", "through the alias"}},
  };
  for (const std::vector<BuiltEntry>& entries : rows) {
    SCOPED_TRACE(entries.front().name);
    writeZip(root / "archive.zip", entries);
    const auto before = detailedSnapshot(root / "target");
    EXPECT_EQ(extractArchive(Text((root / "archive.zip").string()),
                             Text((root / "target").string() + "\\")),
              UnpackOutcome::Failed);
    EXPECT_TRUE(fs::is_empty(root / "outside" / "folder"));
    EXPECT_EQ(detailedSnapshot(root / "target"), before);
  }
}
#endif

TEST(ExtractArchiveFailedEntry, LeavesTheOldFileExactlyAsItWasAndNoTemporaryFile) {
  const std::string fresh(300, 'n');
  const std::string bomb(8 * 1024 * 1024, '\0');
  const std::string deflated = deflateRaw(fresh);
  struct Row {
    const char* label;
    BuiltEntry engine;
  };
  const Row rows[] = {
      {"stored size one byte short",
       {.name = "Engine.ini", .data = fresh, .uncompressedSize = 299}},
      {"stored size one byte long", {.name = "Engine.ini", .data = fresh, .uncompressedSize = 301}},
      {"8 MiB of inflated data behind a stored size of 100",
       {.name = "Engine.ini", .data = bomb, .uncompressedSize = 100}},
      {"CRC that does not match, deflated", {.name = "Engine.ini", .data = fresh, .crc = 1234}},
      {"CRC that does not match, stored",
       {.name = "Engine.ini", .data = fresh, .method = kStoredMethod, .crc = 1234}},
      {"deflate stream cut short",
       {.name = "Engine.ini",
        .data = fresh,
        .storedBytes = deflated.substr(0, deflated.size() / 2)}},
      {"not a deflate stream",
       {.name = "Engine.ini", .data = fresh, .storedBytes = "\xff\xff\xff\xff"}},
      {"encrypted", {.name = "Engine.ini", .data = fresh, .flags = 1}},
      {"a method other than stored or deflated",
       {.name = "Engine.ini", .data = fresh, .method = 12}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const Layout layout;
    const fs::path engine = layout.target() / "Engine.ini";
    writeFile(engine, "the player's own engine settings");
    testing::makeReadOnly(engine);
    setFileTimes(engine, utcSeconds(2001, 1, 1, 0, 0, 0));
    writeFile(layout.target() / "Scalability.ini", "old scalability");
    writeZip(layout.archive(), {{"first.ini", "unpacked before the failure"},
                                row.engine,
                                {"Scalability.ini", "not reached"}});
    const auto engineBefore = detailedSnapshot(layout.target())["Engine.ini"];

    EXPECT_EQ(layout.extract(), UnpackOutcome::Failed);
    const auto after = detailedSnapshot(layout.target());
    EXPECT_EQ(after.at("Engine.ini"), engineBefore);  // bytes, mode and time
    EXPECT_EQ(readFile(layout.target() / "first.ini"), "unpacked before the failure");
    EXPECT_EQ(readFile(layout.target() / "Scalability.ini"), "old scalability");
    EXPECT_EQ(after.size(), 3u) << "a temporary file was left behind";
  }
}

// Entries of zero bytes of the given sizes, the last one named keep.ini.
std::vector<BuiltEntry> zeroEntries(std::initializer_list<std::uint64_t> sizes) {
  std::vector<BuiltEntry> entries;
  for (const std::uint64_t size : sizes)
    entries.push_back({"zeros" + std::to_string(entries.size()), std::string(size, '\0')});
  entries.back().name = "keep.ini";
  return entries;
}

// `count` one-byte entries, the last one named keep.ini.
std::vector<BuiltEntry> manyEntries(std::size_t count) {
  std::vector<BuiltEntry> entries;
  for (std::size_t i = 0; i < count; ++i)
    entries.push_back({"f" + std::to_string(i), "x", kStoredMethod});
  entries.back().name = "keep.ini";
  return entries;
}

// `count` names after the first, all pointing at the first entry's data.
std::vector<BuiltEntry> sharedStream(std::string data, std::size_t count) {
  std::vector<BuiltEntry> entries{{"shared.ini", std::move(data)}};
  for (std::size_t i = 0; i < count; ++i)
    entries.push_back({.name = "copy" + std::to_string(i), .sharesDataOf = 0});
  entries.back().name = "keep.ini";
  return entries;
}

TEST(ExtractArchiveBombs, CapsAndSharedDataAreRefusedBeforeAnythingIsWritten) {
  constexpr std::uint64_t half = kMaxUnpackedBytes / 2;
  struct Row {
    const char* label;
    std::function<std::vector<BuiltEntry>()> entries;  // built when the row runs
    UnpackOutcome expected;
  };
  const Row rows[] = {
      {"one entry one byte past the bytes cap", [] { return zeroEntries({kMaxUnpackedBytes + 1}); },
       UnpackOutcome::Failed},
      {"entries that add up to one byte past the bytes cap",
       [] {
         return zeroEntries({half, half + 1});
       },
       UnpackOutcome::Failed},
      {"entries that add up to the bytes cap",
       [] {
         return zeroEntries({half, half});
       },
       UnpackOutcome::Unpacked},
      {"one entry past the entry cap", [] { return manyEntries(kMaxArchiveEntries + 1); },
       UnpackOutcome::Failed},
      {"the entry cap", [] { return manyEntries(kMaxArchiveEntries); }, UnpackOutcome::Unpacked},
      {"twenty names sharing one 1 MiB stream",
       [] { return sharedStream(std::string(1024 * 1024, '\0'), 20); }, UnpackOutcome::Failed},
      {"two names sharing one small stream, well under the caps",
       [] { return sharedStream("tiny", 1); }, UnpackOutcome::Failed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const Layout layout;
    writeFile(layout.target() / "keep.ini", "old");
    const std::vector<BuiltEntry> entries = row.entries();
    writeZip(layout.archive(), entries);
    const auto before = detailedSnapshot(layout.target());
    EXPECT_EQ(layout.extract(), row.expected);
    if (row.expected == UnpackOutcome::Failed) {
      EXPECT_EQ(detailedSnapshot(layout.target()), before);
    } else {
      const auto unpacked = std::distance(fs::directory_iterator(layout.target()), {});
      EXPECT_EQ(static_cast<std::size_t>(unpacked), entries.size());
    }
  }
}

}  // namespace
}  // namespace larkbox
