// The user's settings file: the INI rules, the key and platform rules, and the file
// itself on disk (owner-only, atomic, no link followed), in a temporary folder.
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

namespace larkbox {
namespace {

namespace fs = std::filesystem;

// A path as the settings calls take it: UTF-8.
std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Makes `link` a symbolic link to a file or a folder; false when the system cannot
// (Windows without the privilege, and Wine 8, whose CreateSymbolicLinkW reports
// success and makes nothing).
bool plantLink(const fs::path& link, const fs::path& target, bool folder) {
#ifdef _WIN32
  const DWORD flags = 0x2 /* SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE */ |
                      (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
  ::CreateSymbolicLinkW(link.c_str(), target.c_str(), flags);
  const DWORD attributes = ::GetFileAttributesW(link.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
  std::error_code error;
  if (folder) {
    fs::create_directory_symlink(target, link, error);
  } else {
    fs::create_symlink(target, link, error);
  }
  return !error;
#endif
}

bool isLink(const fs::path& path) {
#ifdef _WIN32
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
  return fs::is_symlink(fs::symlink_status(path));
#endif
}

TEST(SettingsText, ReadsTolerantly) {
  struct Row {
    const char* text;
    const char* section;
    const char* key;
    std::optional<std::string> value;
  };
  const Row rows[] = {
      {"[pubg]\napi_key = abc\n", "pubg", "api_key", "abc"},
      {"[pubg]\n  api_key\t=   abc  \n", "pubg", "api_key", "abc"},
      {"[pubg]\r\napi_key=abc\r\n", "pubg", "api_key", "abc"},
      {"[PUBG]\nAPI_Key = abc", "pubg", "api_key", "abc"},
      {"  [ pubg ]  \napi_key = \"abc def\"\n", "pubg", "api_key", "abc def"},
      {"; comment\n# another\n\n[pubg]\n; api_key = old\napi_key = new\n", "pubg", "api_key",
       "new"},
      {"[pubg]\napi_key = first\napi_key = second\n", "pubg", "api_key", "first"},
      {"[other]\napi_key = abc\n", "pubg", "api_key", std::nullopt},
      {"api_key = before any section\n[pubg]\n", "pubg", "api_key", std::nullopt},
      {"[pubg]\nplatform = kakao\n[other]\napi_key = abc\n", "pubg", "api_key", std::nullopt},
      {"[pubg]\napi_key =\n", "pubg", "api_key", ""},
      {"[pubg]\nno equals sign here\n", "pubg", "no equals sign here", std::nullopt},
      {"", "pubg", "api_key", std::nullopt},
      {"[pubg", "pubg", "api_key", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(iniValue(row.text, row.section, row.key), row.value);
  }
}

TEST(SettingsText, ChangesOnlyTheSetting) {
  struct Row {
    const char* before;
    const char* after;
  };
  const Row rows[] = {
      {"", "[pubg]\napi_key = K\n"},
      {"; mine\n[ui]\ntheme = dark\n", "; mine\n[ui]\ntheme = dark\n\n[pubg]\napi_key = K\n"},
      {"[pubg]\nplatform = kakao\n\n[ui]\ntheme = dark\n",
       "[pubg]\nplatform = kakao\napi_key = K\n\n[ui]\ntheme = dark\n"},
      {"[pubg]\n# old key below\napi_key = old # not a comment\nextra = 1",
       "[pubg]\n# old key below\napi_key = K\nextra = 1\n"},
      {"[pubg]\r\nAPI_KEY=old\r\nplatform = steam\r\n",
       "[pubg]\r\napi_key = K\nplatform = steam\r\n"},
      {"[pubg]\n", "[pubg]\napi_key = K\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.before);
    const std::string after = withIniValue(row.before, "pubg", "api_key", "K");
    EXPECT_EQ(after, row.after);
    EXPECT_EQ(iniValue(after, "pubg", "api_key"), "K");
  }
  // A key in quotes of its own reads back whole (the settings fuzzer found it lost them).
  for (const std::string key : {"\"quoted\"", "\"\"", "\"", "\"open", "a\"b\""}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(iniValue(withIniValue("[pubg]\napi_key = old\n", "pubg", "api_key", key), "pubg",
                       "api_key"),
              key);
  }
}

TEST(UserSettings, KeyAndPlatformRules) {
  struct KeyRow {
    const char* entered;
    const char* usable;
  };
  const KeyRow keys[] = {
      {"eyJhbGciOi.J9-x_y", "eyJhbGciOi.J9-x_y"},
      {"  padded\t", "padded"},
      {"\xA1\xA1wide blanks\xA1\xA1", ""},  // a blank inside is not part of any key
      {"\xA1\xA1wide\xA1\xA1", "wide"},
      {"", ""},
      {"   ", ""},
      {"two words", ""},
      {"line\r\nInjected: yes", ""},
      {"\xD6\xD0", ""},  // a Chinese character
  };
  for (const KeyRow& row : keys) {
    SCOPED_TRACE(row.entered);
    EXPECT_EQ(usableApiKey(row.entered), Text(row.usable));
  }
  EXPECT_EQ(usableApiKey(Text(std::string(4096, 'k'))).length(), 4096);
  EXPECT_TRUE(usableApiKey(Text(std::string(4097, 'k'))).empty());

  struct PlatformRow {
    const char* written;
    const char* usable;
  };
  const PlatformRow platforms[] = {
      {"steam", "steam"}, {" kakao ", "kakao"},  {"", "steam"},    {"Steam", "steam"},
      {"XBOX", "xbox"},   {"../admin", "steam"}, {"a/b", "steam"}, {"psn-2", "psn-2"},
  };
  for (const PlatformRow& row : platforms) {
    SCOPED_TRACE(row.written);
    EXPECT_EQ(usablePlatform(row.written), Text(row.usable));
  }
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
  if (!plantLink(file(), elsewhere, false)) GTEST_SKIP() << "this system cannot make links";
  EXPECT_EQ(readSettingsFile(folder()).state, SettingsFileState::Unusable);
  EXPECT_TRUE(readPubgSettings(folder()).apiKey.empty());
  EXPECT_FALSE(storePubgApiKey(folder(), "mine"));  // the unreadable file is left alone
  fs::remove(file());
  ASSERT_TRUE(plantLink(file(), elsewhere, false));
  EXPECT_TRUE(writeSettingsFile(folder(), "[pubg]\napi_key = mine\n"));
  EXPECT_FALSE(isLink(file()));
  EXPECT_EQ(contents(elsewhere), "[pubg]\napi_key = planted\n");
  EXPECT_EQ(readPubgSettings(folder()).apiKey, Text("mine"));

  // A link in the folder's place: nothing is written into its target.
  fs::remove_all(config_ / "larkbox");
  const fs::path otherFolder = root_ / "other-folder";
  fs::create_directories(otherFolder);
  ASSERT_TRUE(plantLink(config_ / "larkbox", otherFolder, true));
  EXPECT_FALSE(storePubgApiKey(folder(), "mine"));
  EXPECT_TRUE(fs::is_empty(otherFolder));
  EXPECT_EQ(readSettingsFile(folder()).state, SettingsFileState::Unusable);
}

#ifdef _WIN32
// The "larkbox" folder a link made on Wine's Linux side, which Wine shows as a reparse
// point (tests/windows/plant_unix_links.sh plants it for the Windows test run).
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
