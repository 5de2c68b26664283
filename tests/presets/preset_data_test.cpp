// The settings files in presets/data, byte for byte as the archives must carry them.
#include <gtest/gtest.h>

#include <string>

#include "test_files.h"

namespace larkbox {
namespace {

using testing::readFile;
namespace fs = std::filesystem;

// Checks the presets' settings files at the level of bytes. One test compares sizes and line
// counts with a table; the other cuts out the single long key binding line, checks its lists, its
// ends and its brackets, and looks for the same line in the second preset. Both rely on countOf,
// which counts matches that do not overlap and needs a non-empty search text, since an empty one
// would never move on.
int countOf(const std::string& text, const std::string& sought) {
  int count = 0;
  for (std::size_t at = text.find(sought); at != std::string::npos;
       at = text.find(sought, at + sought.size()))
    ++count;
  return count;
}

TEST(PresetData, FilesHaveTheirSizesLinesAndCrLfEnds) {
  struct Row {
    const char* path;
    std::size_t size;
    int lines;
  };
  // The sizes are also in the tables of the archive test, so a changed file means changing both.
  const Row rows[] = {
      {"preset1/Compat.ini", 2, 1},
      {"preset1/DeviceProfiles.ini", 2, 1},
      {"preset1/EditorPerProjectUserSettings.ini", 2, 1},
      {"preset1/Engine.ini", 3997, 159},
      {"preset1/Game.ini", 2, 1},
      {"preset1/GameplayTags.ini", 2, 1},
      {"preset1/GameUserSettings.ini", 12216, 112},
      {"preset1/Hardware.ini", 2, 1},
      {"preset1/Input.ini", 2, 1},
      {"preset1/Lightmass.ini", 2, 1},
      {"preset1/Scalability.ini", 76, 3},
      {"preset2/Engine.ini", 3476, 139},
      {"preset2/GameUserSettings.ini", 12220, 114},
      {"preset2/Scalability.ini", 76, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const std::string bytes = readFile(fs::path(LARKBOX_PRESET_DATA_DIR) / row.path);
    EXPECT_EQ(bytes.size(), row.size);
    // Equal counts of pairs, LFs and CRs leave no single one over: "a\r\nb\n" would give 1, 2 and
    // 1.
    EXPECT_EQ(countOf(bytes, "\r\n"), row.lines);
    EXPECT_EQ(countOf(bytes, "\n"), row.lines);  // no bare LF
    EXPECT_EQ(countOf(bytes, "\r"), row.lines);  // no bare CR
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    for (unsigned char c : bytes) {
      // A tab or a byte order mark fails here too.
      EXPECT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
    }
  }
}

TEST(PresetData, KeyBindingLineHoldsTheThreeListsAndTheFlag) {
  const std::string file =
      readFile(fs::path(LARKBOX_PRESET_DATA_DIR) / "preset1" / "GameUserSettings.ini");
  // The leading line end ties the match to the start of a line; the + 2 below steps over it.
  const std::size_t begin = file.find("\r\nCustomInputSettins=");
  ASSERT_NE(begin, std::string::npos);
  const std::size_t end = file.find("\r\n", begin + 2);
  const std::string line = file.substr(begin + 2, end - begin - 2);
  EXPECT_EQ(line.size(), 9472u);
  // With position 0, rfind tests only the start of the line.
  EXPECT_EQ(line.rfind("CustomInputSettins=(ActionKeyList=((ActionName=\"Walk\",", 0), 0u);
  EXPECT_EQ(countOf(line, "ActionName="), 123);
  EXPECT_EQ(countOf(line, "AxisName="), 19);
  EXPECT_EQ(countOf(line, "SensitiveName="), 8);
  EXPECT_NE(line.find("),AxisKeyList=((AxisName=\"MoveForward\",Scale=1.000000,Keys=((Key=W),()))"),
            std::string::npos);
  EXPECT_NE(line.find("(SensitiveName=\"Normal\",Sensitivity=45.169533,"
                      "LastConvertedSensitivity=0.015992)"),
            std::string::npos);
  EXPECT_EQ(line.substr(line.size() - 20), ",bInvertMouse=False)");
  int depth = 0;
  for (char c : line) {
    depth += (c == '(') - (c == ')');
    // Checked at each step, because ")(" also ends at 0. "((A),())" runs through 1, 2, 1, 2, 1, 0.
    ASSERT_GE(depth, 0);
  }
  EXPECT_EQ(depth, 0);
  // Both presets carry the same line.
  const std::string other =
      readFile(fs::path(LARKBOX_PRESET_DATA_DIR) / "preset2" / "GameUserSettings.ini");
  EXPECT_NE(other.find("\r\n" + line + "\r\n"), std::string::npos);
}

}  // namespace
}  // namespace larkbox
