// The user's settings file: the INI rules, the key and platform rules, and the file
// itself on disk (owner-only, atomic, no link followed), in a temporary folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "stats/settings_file.h"
#include "stats/settings_folder.h"
#include "stats/settings_text.h"
#include "stats/user_settings.h"

namespace larkbox {
namespace {

namespace fs = std::filesystem;

// Each row asks for one setting by section and key. The rows pin what the reader forgives: the
// letter case of names, blanks around names and values, CRLF line ends, and double quotes round a
// value. Of two equal keys the first wins, and a key counts only under its own section header.
TEST(SettingsText, ReadsTolerantly) {
  struct Row {
    const char* text;
    const char* section;
    const char* key;
    // nullopt means the setting was not found; an empty string means the key stands there with
    // nothing behind its equals sign.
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

// The whole text is compared, so a lost comment or a changed line end shows. An existing line is
// replaced where it stands; otherwise the key goes at the end of its section, ahead of the blank
// line before the next header; a missing section is added at the end. The new line ends in a bare
// line feed even among CRLF lines, and a last line without an end gets one.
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
    // Reader and writer have to agree: had the writer added a second line below "API_KEY=old"
    // instead of replacing it, the reader would still return "old", because the first of two equal
    // keys wins.
    EXPECT_EQ(iniValue(after, "pubg", "api_key"), "K");
  }
}

TEST(UserSettings, KeyAndPlatformRules) {
  struct KeyRow {
    const char* entered;
    const char* usable;
  };
  // An unusable key comes back as empty text, never as a shortened or repaired one. Blanks at the
  // ends are dropped, the two-byte wide blank of GBK included, but a blank, a line break or a
  // Chinese character inside refuses the whole key.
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
  // The longest key taken is 4096 bytes; one byte more gives empty text rather than the first
  // 4096.
  EXPECT_EQ(usableApiKey(Text(std::string(4096, 'k'))).length(), 4096);
  EXPECT_TRUE(usableApiKey(Text(std::string(4097, 'k'))).empty());

  struct PlatformRow {
    const char* written;
    const char* usable;
  };
  // An unusable platform falls back to "steam" instead of to empty text. Letters are lowered and
  // outer blanks dropped, so "XBOX" gives "xbox"; a slash anywhere refuses the word, while a
  // hyphen and a digit pass.
  const PlatformRow platforms[] = {
      {"steam", "steam"}, {" kakao ", "kakao"},  {"", "steam"},    {"Steam", "steam"},
      {"XBOX", "xbox"},   {"../admin", "steam"}, {"a/b", "steam"}, {"psn-2", "psn-2"},
  };
  for (const PlatformRow& row : platforms) {
    SCOPED_TRACE(row.written);
    EXPECT_EQ(usablePlatform(row.written), Text(row.usable));
  }
}

// Every test gets its own root folder. config_ is only named here, not created, since some tests
// check that the settings code makes it, or that it does not.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/larkbox-settings-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root_ = name;
    config_ = root_ / "config";
  }
  // remove_all deletes a symbolic link itself and leaves its target alone.
  void TearDown() override { fs::remove_all(root_); }

  fs::path file() const { return config_ / "larkbox" / "larkbox.ini"; }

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
  // lstat describes a link itself, not its target. The mask drops the file type: a regular file's
  // 0100600 becomes 0600, which can be compared with the expected mode.
  static mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
  }

  fs::path root_;
  fs::path config_;
};

TEST_F(SettingsFileTest, StoredKeyIsOwnerOnlyAndReadsBack) {
  // A permissive umask must not make the file readable by others.
  const mode_t saved = ::umask(0);
  const bool stored = storePubgApiKey(config_, "  my-personal-key  ");
  ::umask(saved);
  // Checked only now because a failing ASSERT leaves the test at once, and the umask belongs to
  // the whole process: it has to be back in place first.
  ASSERT_TRUE(stored);

  EXPECT_EQ(modeOf(file()), 0600u);
  EXPECT_EQ(modeOf(config_ / "larkbox"), 0700u);
  // The first store also writes the platform line with its default, and the key without its outer
  // blanks.
  EXPECT_EQ(contents(file()), "[pubg]\napi_key = my-personal-key\nplatform = steam\n");
  const PubgSettings settings = readPubgSettings(config_);
  EXPECT_EQ(settings.apiKey, Text("my-personal-key"));
  EXPECT_EQ(settings.platform, Text("steam"));
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(config_ / "larkbox"), fs::directory_iterator()),
            1);
}

TEST_F(SettingsFileTest, HandWrittenFileIsReadTolerantly) {
  write(file(), "; my settings\r\n[pubg]\r\n  api_key =   spaced-key   \r\nplatform = KAKAO\r\n");
  const PubgSettings settings = readPubgSettings(config_);
  EXPECT_EQ(settings.apiKey, Text("spaced-key"));
  EXPECT_EQ(settings.platform, Text("kakao"));

  // Key and platform are judged separately: a blank inside the key empties the key but leaves the
  // platform as written.
  write(file(), "[pubg]\napi_key = has a blank\nplatform = kakao\n");
  EXPECT_TRUE(readPubgSettings(config_).apiKey.empty());
  EXPECT_EQ(readPubgSettings(config_).platform, Text("kakao"));
}

TEST_F(SettingsFileTest, StoringKeepsEverythingElseAndTightensTheMode) {
  write(file(), "# keep me\n[ui]\ntheme = dark\n[pubg]\nplatform = kakao\napi_key = old\n");
  // The file starts as 0644, so the 0600 checked below can only come from storing the key.
  fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
  ASSERT_TRUE(storePubgApiKey(config_, "new-key"));
  EXPECT_EQ(contents(file()),
            "# keep me\n[ui]\ntheme = dark\n[pubg]\nplatform = kakao\napi_key = new-key\n");
  EXPECT_EQ(modeOf(file()), 0600u);
}

TEST_F(SettingsFileTest, NothingIsReadOrWrittenThroughALink) {
  const fs::path elsewhere = root_ / "elsewhere.ini";
  write(elsewhere, "[pubg]\napi_key = planted\n");

  // A link in the file's place: not read, and replaced by the new file rather than
  // written through.
  fs::create_directories(config_ / "larkbox");
  fs::create_symlink(elsewhere, file());
  EXPECT_EQ(readSettingsFile(config_).state, SettingsFileState::Unusable);
  EXPECT_TRUE(readPubgSettings(config_).apiKey.empty());
  EXPECT_FALSE(storePubgApiKey(config_, "mine"));  // the unreadable file is left alone
  fs::remove(file());
  fs::create_symlink(elsewhere, file());
  // Unlike storePubgApiKey, this call is given the complete text and needs nothing from the old
  // file, so the link does not stop it.
  EXPECT_TRUE(writeSettingsFile(config_, "[pubg]\napi_key = mine\n"));
  EXPECT_FALSE(fs::is_symlink(file()));
  EXPECT_EQ(contents(elsewhere), "[pubg]\napi_key = planted\n");
  EXPECT_EQ(readPubgSettings(config_).apiKey, Text("mine"));

  // A link in the folder's place: nothing is written into its target.
  fs::remove_all(config_ / "larkbox");
  const fs::path otherFolder = root_ / "other-folder";
  fs::create_directories(otherFolder);
  fs::create_directory_symlink(otherFolder, config_ / "larkbox");
  EXPECT_FALSE(storePubgApiKey(config_, "mine"));
  EXPECT_TRUE(fs::is_empty(otherFolder));
  EXPECT_EQ(readSettingsFile(config_).state, SettingsFileState::Unusable);
}

TEST_F(SettingsFileTest, MissingUnusableAndOversizedFiles) {
  EXPECT_EQ(readSettingsFile(config_).state, SettingsFileState::Missing);
  EXPECT_EQ(readSettingsFile("").state, SettingsFileState::Missing);
  EXPECT_FALSE(writeSettingsFile("", "x"));
  // The parent of config_ exists, so the folder could have been made; the refusal is due to the
  // key alone, and it comes before anything is created on disk.
  EXPECT_FALSE(storePubgApiKey(config_, "two words"));
  EXPECT_FALSE(fs::exists(config_));

  fs::create_directories(file());  // a folder where the file should be
  EXPECT_EQ(readSettingsFile(config_).state, SettingsFileState::Unusable);
  fs::remove(file());

  // The filler alone has the permitted size, so the 19 bytes before it push the file over the
  // limit. It is one long comment line, which leaves the size as the only reason for refusing the
  // file.
  write(file(), "[pubg]\napi_key = k\n" + std::string(kMaxSettingsFileBytes, '#'));
  EXPECT_EQ(readSettingsFile(config_).state, SettingsFileState::Unusable);
  EXPECT_FALSE(storePubgApiKey(config_, "new"));
  EXPECT_GT(fs::file_size(file()), kMaxSettingsFileBytes);  // left as it was

  // A configuration folder whose parent does not exist is not made.
  EXPECT_FALSE(storePubgApiKey(root_ / "no" / "such" / "config", "key"));
}

// The folder look-up reads the desktop's variables; restored after each row.
TEST(SettingsFolder, FollowsTheXdgRules) {
  struct Row {
    const char* xdg;  // nullptr: unset
    const char* home;
    const char* expected;
  };
  // An absolute XDG_CONFIG_HOME wins, without its trailing slashes. An unset, empty or relative
  // one is passed over for ".config" below HOME, and a HOME of "/" must not give a double slash.
  const Row rows[] = {
      {"/tmp/xdg-config", "/home/someone", "/tmp/xdg-config"},
      {"/tmp/xdg-config///", "/home/someone", "/tmp/xdg-config"},
      {"relative/config", "/home/someone", "/home/someone/.config"},
      {"", "/home/someone/", "/home/someone/.config"},
      {nullptr, "/home/someone", "/home/someone/.config"},
      {nullptr, "/", "/.config"},
  };
  const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
  // Copied, because setenv may invalidate the pointer getenv returned. The optional keeps "unset"
  // apart from "set but empty" for the restoring below.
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
    // EXPECT rather than ASSERT: a failing row must not leave the test before the variables are
    // restored.
    EXPECT_EQ(userSettingsFolder(), row.expected);
  }
  if (xdgBefore) {
    ::setenv("XDG_CONFIG_HOME", xdgBefore->c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
  ::setenv("HOME", homeBefore.c_str(), 1);
}

}  // namespace
}  // namespace larkbox
