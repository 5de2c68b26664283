// What the installer asks Windows: the shell's application-data folders, and whether
// the game runs, against copies of a tiny program of the tests' own started under the
// names the check looks for.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presets/file_ops.h"
#include "presets/presets.h"
#include "presets/system_state.h"
#include "test_files.h"
#include "text/gbk.h"

namespace larkbox {
namespace {

using testing::RunningProgram;
using testing::TempFolder;
namespace fs = std::filesystem;

// An environment variable as a program path, with the trailing backslash the folder
// calls give. Windows (and Wine) set these for the user's processes from the same
// known folders.
Text folderFromEnvironment(const wchar_t* name) {
  wchar_t value[MAX_PATH * 2] = {};
  const DWORD length = ::GetEnvironmentVariableW(name, value, MAX_PATH * 2);
  if (length == 0 || length >= MAX_PATH * 2) return {};
  const std::wstring wide(value, length);
  return concatText({utf16ToGbk(std::u16string(wide.begin(), wide.end())), "\\"});
}

std::wstring fullPath(const Text& path) {
  const std::u16string units = gbkToUtf16(path);
  const std::wstring wide(units.begin(), units.end());
  wchar_t full[MAX_PATH * 2] = {};
  const DWORD length = ::GetFullPathNameW(wide.c_str(), MAX_PATH * 2, full, nullptr);
  return std::wstring(full, length);
}

TEST(KnownFolders, AreTheShellsRoamingAndLocalApplicationDataFolders) {
  const Text roaming = appDataFolder();
  const Text local = userDataFolder();
  EXPECT_EQ(roaming, folderFromEnvironment(L"APPDATA"));
  EXPECT_EQ(local, folderFromEnvironment(L"LOCALAPPDATA"));
  EXPECT_TRUE(isFolder(roaming));
  EXPECT_TRUE(isFolder(local));
  // The game's configuration is reached from the roaming folder with "..\Local": the
  // local folder lies beside it.
  EXPECT_EQ(fullPath(concatText({roaming, "..\\Local\\"})), fullPath(local));
}

TEST(IsProgramRunning, FindsTheGameByItsExecutableName) {
  TempFolder temp;
  {
    RunningProgram running(temp.path(), "TslGame.exe");
    ASSERT_TRUE(running.started());
    EXPECT_TRUE(isProgramRunning("TslGame.exe"));
    EXPECT_TRUE(isProgramRunning("tslgame.EXE"));  // Windows names ignore case
  }
}

// Names no other test or program uses, so that nothing else running on the machine
// (the game itself, or the test above) can make a row true.
TEST(IsProgramRunning, MatchesOnlyTheWholeName) {
  TempFolder temp;
  const std::string unique = "Lb" + std::to_string(::GetCurrentProcessId()) + ".exe";
  struct Row {
    const char* label;
    std::string executable;  // the copy's file name
    std::string sought;
    bool expected;
  };
  const std::vector<Row> rows = {
      {"own name", unique, unique, true},
      {"own name, other case", unique, "lB" + unique.substr(2), true},
      {"a longer name ending alike", "x" + unique, unique, false},
      {"a longer name beginning alike", unique.substr(0, unique.size() - 4) + "x.exe", unique,
       false},
      {"nothing sought", unique, "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_FALSE(isProgramRunning(row.sought));
    {
      RunningProgram running(temp.path(), row.executable);
      ASSERT_TRUE(running.started());
      EXPECT_EQ(isProgramRunning(row.sought), row.expected);
    }
    EXPECT_FALSE(isProgramRunning(row.sought));
  }
}

}  // namespace
}  // namespace larkbox
