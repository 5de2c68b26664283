// The user's settings file on disk (owner-only, atomic, no link followed, leftovers of
// killed writers removed) in a temporary folder, and where the settings folder is.
#ifdef _WIN32
#include <windows.h>

#include <process.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "settings/settings_file.h"
#include "settings/settings_folder.h"
#include "settings/settings_text.h"
#include "settings/user_settings.h"
#include "tests/presets/test_files.h"

namespace larkbox {
namespace {

namespace fs = std::filesystem;

// A path as the settings calls take it: UTF-8.
std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    root_ = fs::temp_directory_path() / ("larkbox-settings-" + std::to_string(::_getpid()));
    fs::remove_all(root_);
    ASSERT_TRUE(fs::create_directory(root_));
#else
    std::string name = (fs::temp_directory_path() / "larkbox-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    root_ = name;
#endif
    config_ = root_ / "config";
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path file() const { return config_ / "larkbox" / "larkbox.ini"; }
  std::string folder() const { return utf8(config_); }

  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  static void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
#ifndef _WIN32
  static mode_t modeOf(const fs::path& path) { struct stat info { };
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
  }
#endif

  fs::path root_;
  fs::path config_;
};

TEST_F(SettingsFileTest, StoredKeyIsOwnerOnlyAndReadsBack) {
#ifdef _WIN32
  // The file is the user's own through the profile folder's ACL (settings_file.h).
  ASSERT_TRUE(storePubgApiKey(folder(), "  my-personal-key  "));
#else
  // A permissive umask must not make the file readable by others.
  const mode_t saved = ::umask(0);
  const bool stored = storePubgApiKey(folder(), "  my-personal-key  ");
  ::umask(saved);
  ASSERT_TRUE(stored);

  EXPECT_EQ(modeOf(file()), 0600u);
  EXPECT_EQ(modeOf(config_ / "larkbox"), 0700u);
#endif
  EXPECT_EQ(contents(file()), "[pubg]\napi_key = my-personal-key\nplatform = steam\n");
  const PubgSettings settings = readPubgSettings(folder());
  EXPECT_EQ(settings.apiKey, Text("my-personal-key"));
  EXPECT_EQ(settings.platform, Text("steam"));
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(config_ / "larkbox"), fs::directory_iterator()),
            1);
}

TEST_F(SettingsFileTest, HandWrittenFileIsReadTolerantly) {
  write(file(), "; my settings\r\n[pubg]\r\n  api_key =   spaced-key   \r\nplatform = KAKAO\r\n");
  const PubgSettings settings = readPubgSettings(folder());
  EXPECT_EQ(settings.apiKey, Text("spaced-key"));
  EXPECT_EQ(settings.platform, Text("kakao"));

  write(file(), "[pubg]\napi_key = has a blank\nplatform = kakao\n");
  EXPECT_TRUE(readPubgSettings(folder()).apiKey.empty());
  EXPECT_EQ(readPubgSettings(folder()).platform, Text("kakao"));
}

TEST_F(SettingsFileTest, StoringKeepsEverythingElseAndTightensTheMode) {
  write(file(), "# keep me\n[ui]\ntheme = dark\n[pubg]\nplatform = kakao\napi_key = old\n");
#ifndef _WIN32
  fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
#endif
#ifndef _WIN32
  // A folder made by hand, or under a loose umask, is the user's alone once it holds the key.
  fs::permissions(config_ / "larkbox", fs::perms::all);
#endif
  ASSERT_TRUE(storePubgApiKey(folder(), "new-key"));
  EXPECT_EQ(contents(file()),
            "# keep me\n[ui]\ntheme = dark\n[pubg]\nplatform = kakao\napi_key = new-key\n");
#ifndef _WIN32
  EXPECT_EQ(modeOf(file()), 0600u);
  EXPECT_EQ(modeOf(config_ / "larkbox"), 0700u);
#endif
}

TEST_F(SettingsFileTest, NothingIsReadOrWrittenThroughALink) {
  const fs::path elsewhere = root_ / "elsewhere.ini";
  write(elsewhere, "[pubg]\napi_key = planted\n");

  // A link in the file's place: not read, and replaced by the new file rather than
  // written through.
  fs::create_directories(config_ / "larkbox");
  if (!testing::plantLink(file(), elsewhere, testing::LinkKind::File))
    GTEST_SKIP() << "this system cannot make links";
  EXPECT_EQ(readSettingsFile(folder()).state, SettingsFileState::Unusable);
  EXPECT_TRUE(readPubgSettings(folder()).apiKey.empty());
  EXPECT_FALSE(storePubgApiKey(folder(), "mine"));  // the unreadable file is left alone
  fs::remove(file());
  ASSERT_TRUE(testing::plantLink(file(), elsewhere, testing::LinkKind::File));
  EXPECT_TRUE(writeSettingsFile(folder(), "[pubg]\napi_key = mine\n"));
  EXPECT_FALSE(testing::isLink(file()));
  EXPECT_EQ(contents(elsewhere), "[pubg]\napi_key = planted\n");
  EXPECT_EQ(readPubgSettings(folder()).apiKey, Text("mine"));

  // A link in the folder's place: nothing is written into its target.
  fs::remove_all(config_ / "larkbox");
  const fs::path otherFolder = root_ / "other-folder";
  fs::create_directories(otherFolder);
  ASSERT_TRUE(testing::plantLink(config_ / "larkbox", otherFolder, testing::LinkKind::Folder));
  EXPECT_FALSE(storePubgApiKey(folder(), "mine"));
  EXPECT_TRUE(fs::is_empty(otherFolder));
  EXPECT_EQ(readSettingsFile(folder()).state, SettingsFileState::Unusable);
}

#ifdef _WIN32
// The "larkbox" folder a link made on Wine's Linux side, which Wine shows as a reparse
// point (tests/wine/plant_unix_links.sh plants it for the Windows test run).
TEST(SettingsFileLinks, FolderLinkOfWinesLinuxSideIsNeverEntered) {
  const char* planted = std::getenv("LARKBOX_UNIX_LINKS");
  if (planted == nullptr) GTEST_SKIP() << "only the test run under Wine plants these";
  const fs::path root = fs::path(planted) / "settings";
  EXPECT_EQ(readSettingsFile(utf8(root / "config")).state, SettingsFileState::Unusable);
  EXPECT_FALSE(storePubgApiKey(utf8(root / "config"), "mine"));
  EXPECT_FALSE(writeSettingsFile(utf8(root / "config"), "[pubg]\napi_key = mine\n"));
  EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
}
#endif

TEST_F(SettingsFileTest, MissingUnusableAndOversizedFiles) {
  EXPECT_EQ(readSettingsFile(folder()).state, SettingsFileState::Missing);
  EXPECT_EQ(readSettingsFile("").state, SettingsFileState::Missing);
  EXPECT_FALSE(writeSettingsFile("", "x"));
  EXPECT_FALSE(storePubgApiKey(folder(), "two words"));
  EXPECT_FALSE(fs::exists(config_));

  fs::create_directories(file());  // a folder where the file should be
  EXPECT_EQ(readSettingsFile(folder()).state, SettingsFileState::Unusable);
  fs::remove(file());

  write(file(), "[pubg]\napi_key = k\n" + std::string(kMaxSettingsFileBytes, '#'));
  EXPECT_EQ(readSettingsFile(folder()).state, SettingsFileState::Unusable);
  EXPECT_FALSE(storePubgApiKey(folder(), "new"));
  EXPECT_GT(fs::file_size(file()), kMaxSettingsFileBytes);  // left as it was

  // A configuration folder whose parent does not exist is not made.
  EXPECT_FALSE(storePubgApiKey(utf8(root_ / "no" / "such" / "config"), "key"));
}

// A process for the temporary files' writers: one that has ended, or one still running
// (ended when the object goes).
class WriterProcess final {
 public:
  enum class State { Ended, Running };
  explicit WriterProcess(State state) {
#ifdef _WIN32
    wchar_t command[] = L"cmd.exe /c exit 0";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const DWORD flags = CREATE_NO_WINDOW | (state == State::Running ? CREATE_SUSPENDED : 0);
    if (!::CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                          &startup, &process_)) {
      return;
    }
    ::CloseHandle(process_.hThread);
    id_ = process_.dwProcessId;
    if (state == State::Ended) ::WaitForSingleObject(process_.hProcess, INFINITE);
#else
    const pid_t child = ::fork();
    if (child == 0) {
      if (state == State::Running) ::pause();
      ::_exit(0);
    }
    child_ = child;
    id_ = static_cast<unsigned long>(child);
    if (state == State::Ended) {
      ::waitpid(child_, nullptr, 0);
      child_ = -1;
    }
#endif
  }
  ~WriterProcess() {
#ifdef _WIN32
    if (process_.hProcess != nullptr) {
      ::TerminateProcess(process_.hProcess, 0);
      ::CloseHandle(process_.hProcess);
    }
#else
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
#endif
  }
  WriterProcess(const WriterProcess&) = delete;
  WriterProcess& operator=(const WriterProcess&) = delete;

  unsigned long id() const { return id_; }

 private:
  unsigned long id_ = 0;
#ifdef _WIN32
  PROCESS_INFORMATION process_{};
#else
  pid_t child_ = -1;
#endif
};

// A writer killed between writing its temporary file and the rename leaves the key
// behind in that file; the next store removes it. A temporary file of a writer still
// running (another larkbox storing at this moment) and names that only look alike stay.
TEST_F(SettingsFileTest, LeftoversOfKilledWritersGoAtTheNextStore) {
  const WriterProcess ended(WriterProcess::State::Ended);
  const WriterProcess running(WriterProcess::State::Running);
  ASSERT_NE(ended.id(), 0UL);
  ASSERT_NE(running.id(), 0UL);
  const fs::path own = config_ / "larkbox";
  const std::string endedName = ".larkbox.ini.tmp-" + std::to_string(ended.id()) + "-0";
  const std::string runningName = ".larkbox.ini.tmp-" + std::to_string(running.id()) + "-0";
  const std::string alike[] = {
      ".larkbox.ini.tmp-" + std::to_string(ended.id()),
      ".larkbox.ini.tmp-" + std::to_string(ended.id()) + "-1x",
      ".larkbox.ini.tmp--1-0",
      "larkbox.ini.tmp-" + std::to_string(ended.id()) + "-0",
  };
  write(own / endedName, "[pubg]\napi_key = leaked-key\n");
  write(own / runningName, "[pubg]\napi_key = in-progress\n");
  for (const std::string& name : alike) write(own / name, "not ours");

  ASSERT_TRUE(storePubgApiKey(folder(), "new-key"));
  EXPECT_FALSE(fs::exists(own / endedName));
  EXPECT_TRUE(fs::exists(own / runningName));
  for (const std::string& name : alike) EXPECT_TRUE(fs::exists(own / name)) << name;
  EXPECT_EQ(readPubgSettings(folder()).apiKey, Text("new-key"));
}

#ifdef _WIN32
// The roaming application-data folder, which Windows (and Wine) also hand every
// process of the user as APPDATA.
TEST(SettingsFolder, IsTheRoamingApplicationDataFolder) {
  wchar_t value[MAX_PATH * 2] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"APPDATA", value, MAX_PATH * 2);
  ASSERT_GT(length, 0u);
  const std::string expected = utf8(fs::path(std::wstring(value, length)));
  EXPECT_EQ(userSettingsFolder(), expected);
  EXPECT_TRUE(fs::is_directory(fs::path(std::u8string(expected.begin(), expected.end()))));
}
#else
// The folder look-up reads the desktop's variables; restored after each row.
TEST(SettingsFolder, FollowsTheXdgRules) {
  struct Row {
    const char* xdg;  // nullptr: unset
    const char* home;
    const char* expected;
  };
  const Row rows[] = {
      {"/tmp/xdg-config", "/home/someone", "/tmp/xdg-config"},
      {"/tmp/xdg-config///", "/home/someone", "/tmp/xdg-config"},
      {"relative/config", "/home/someone", "/home/someone/.config"},
      {"", "/home/someone/", "/home/someone/.config"},
      {nullptr, "/home/someone", "/home/someone/.config"},
      {nullptr, "/", "/.config"},
  };
  const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
  const std::optional<std::string> xdgBefore =
      savedXdg ? std::optional<std::string>(savedXdg) : std::nullopt;
  const std::string homeBefore = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    if (row.xdg != nullptr) {
      ::setenv("XDG_CONFIG_HOME", row.xdg, 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    ::setenv("HOME", row.home, 1);
    EXPECT_EQ(userSettingsFolder(), row.expected);
  }
  if (xdgBefore) {
    ::setenv("XDG_CONFIG_HOME", xdgBefore->c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
  ::setenv("HOME", homeBefore.c_str(), 1);
}
#endif

}  // namespace
}  // namespace larkbox
