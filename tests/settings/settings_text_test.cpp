// The settings text (INI read tolerantly, changed in place) and the rules a key and a
// platform must pass, without a file.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/settings_text.h"
#include "settings/user_settings.h"

namespace larkbox {
namespace {

TEST(SettingsText, ReadsTolerantly) {
  struct Row {
    const char* text;
    const char* section;
    const char* key;
    // nullopt means the text has no such setting, while an empty string means it is there without
    // a value: "api_key =" gives "", a line without an equals sign gives nullopt.
    std::optional<std::string> value;
  };
  // Of two lines with the same key the first wins, so "first" is read and "second" is not. A
  // setting above the first header belongs to no section.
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
  // A new setting goes below the last setting of its section, before the blank line that parts it
  // from the next one; a missing section is added at the end. A replaced line is written anew and
  // ends in a bare \n even among \r\n lines, which keep their own endings. The text after # goes
  // too, as it was part of the old value.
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
    // The reader drops a pair of quotes around a value, as the "abc def" row above shows, so a key
    // that is itself quoted would lose its quotes if it were written bare.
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
  // The bytes are GBK, where \xA1\xA1 is the wide blank. Blanks are trimmed at both ends only; one
  // left inside, or a line break, refuses the whole key, so no part of it is used.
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
  // 4096 characters is the longest key taken; one more gives an empty key, not a shortened one.
  EXPECT_EQ(usableApiKey(Text(std::string(4096, 'k'))).length(), 4096);
  EXPECT_TRUE(usableApiKey(Text(std::string(4097, 'k'))).empty());

  struct PlatformRow {
    const char* written;
    const char* usable;
  };
  // A refused platform becomes "steam", not an empty text. Only the "XBOX" row proves the lowering
  // of letters, since "Steam" would give "steam" by the fallback as well.
  const PlatformRow platforms[] = {
      {"steam", "steam"}, {" kakao ", "kakao"},  {"", "steam"},    {"Steam", "steam"},
      {"XBOX", "xbox"},   {"../admin", "steam"}, {"a/b", "steam"}, {"psn-2", "psn-2"},
  };
  for (const PlatformRow& row : platforms) {
    SCOPED_TRACE(row.written);
    EXPECT_EQ(usablePlatform(row.written), Text(row.usable));
  }
}

}  // namespace
}  // namespace larkbox
