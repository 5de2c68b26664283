// Where appDataFolder finds the game's Windows prefix, on a made-up home folder.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "presets/file_ops.h"
#include "test_files.h"

namespace larkbox {
namespace {

using testing::TempFolder;
using testing::writeFile;
namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv final {
 public:
  // A value of nullopt removes the variable altogether, which is not the same as setting it to an
  // empty string.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied into a string before the change below, since setenv or unsetenv may invalidate the
    // pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // A variable that was unset before is unset again, not left behind as an empty one.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would put the old value back a second time, at the end of its own life.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers here pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Asks the user database by uid, not $USER, and gives an empty string when the uid has no entry.
std::string userName() {
  const passwd* user = ::getpwuid(::getuid());
  return user != nullptr ? user->pw_name : "";
}

fs::path steamRoaming(const fs::path& library) {
  return library / "steamapps/compatdata/578080/pfx/drive_c/users/steamuser/AppData/Roaming";
}

TEST(AppDataFolder, FindsTheGamesPrefixInOrder) {
  struct Row {
    const char* label;
    bool localSteam;       // ~/.local/share/Steam has the game's prefix
    bool listedLibrary;    // a library listed in ~/.steam/steam's libraryfolders.vdf has it
    bool homeWine;         // ~/.wine has a roaming folder
    bool wineprefix;       // $WINEPREFIX names a prefix with a roaming folder
    const char* expected;  // relative to the temporary home; "" for none
  };
  // Rows with several flags set pin the precedence: in the fourth, three prefixes exist and the
  // Steam one must win.
  const Row rows[] = {
      {"nothing", false, false, false, false, ""},
      {"home wine prefix", false, false, true, false, ".wine/drive_c/users/<user>/AppData/Roaming"},
      {"WINEPREFIX wins over ~/.wine", false, false, true, true,
       "prefix/drive_c/users/<user>/AppData/Roaming"},
      {"Steam Play wins over Wine", true, false, true, true,
       ".local/share/Steam/steamapps/compatdata/578080/pfx/drive_c/users/steamuser/AppData/"
       "Roaming"},
      {"library listed by Steam", false, true, true, false,
       "games lib/steamapps/compatdata/578080/pfx/drive_c/users/steamuser/AppData/Roaming"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // A new home for each row, so no folders carry over from the row before.
    TempFolder home;
    const fs::path h = home.path();
    if (row.localSteam) fs::create_directories(steamRoaming(h / ".local/share/Steam"));
    if (row.listedLibrary) {
      // Library "0" in the list exists but holds no prefix, so the search has to go on to library
      // "1", whose path contains a blank.
      fs::create_directories(h / ".steam/steam/steamapps");
      fs::create_directories(steamRoaming(h / "games lib"));
      writeFile(h / ".steam/steam/steamapps/libraryfolders.vdf",
                "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" +
                    (h / ".steam/steam").string() + "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" +
                    (h / "games lib").string() +
                    "\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"578080\"\t\t\"1\"\n\t\t}\n\t}\n}\n");
    }
    if (row.homeWine)
      fs::create_directories(h / ".wine/drive_c/users" / userName() / "AppData/Roaming");
    if (row.wineprefix)
      fs::create_directories(h / "prefix/drive_c/users" / userName() / "AppData/Roaming");
    // Declared after home, so the old environment is back before home is destroyed.
    ScopedEnv homeEnv("HOME", h.string());
    // Rows without the flag unset WINEPREFIX, or the value of whoever runs the test could decide
    // the result.
    ScopedEnv wineEnv("WINEPREFIX", row.wineprefix
                                        ? std::optional<std::string>((h / "prefix").string())
                                        : std::nullopt);
    std::string expected = row.expected;
    if (!expected.empty()) {
      const std::size_t user = expected.find("<user>");
      // The 6 is the length of "<user>"; for a user ann, "users/<user>/AppData" becomes
      // "users/ann/AppData". Steam rows have no placeholder and stay as they are.
      if (user != std::string::npos) expected.replace(user, 6, userName());
      // A found folder ends in a backslash, even after forward slashes; the "nothing" row skips
      // this and expects a wholly empty text.
      expected = (h / expected).string() + "\\";
    }
    EXPECT_EQ(appDataFolder().str(), expected);
  }
}

}  // namespace
}  // namespace larkbox
