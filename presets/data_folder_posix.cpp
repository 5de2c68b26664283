// The user's data folder on Linux and other XDG desktops: $XDG_DATA_HOME, else
// ~/.local/share. It stands in for Windows' local application-data folder.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "presets/system_state.h"
#include "text/gbk.h"

namespace larkbox {
namespace {

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr)
    return user->pw_dir;
  return {};
}

}  // namespace

Text userDataFolder() {
  std::string folder;
  // The XDG rules make a relative path invalid: it would depend on the current folder.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
    folder = data;
  } else if (const std::string home = homeFolder(); !home.empty()) {
    folder = home + "/.local/share";
  }
  if (folder.empty()) return {};
  Text text = utf8ToGbk(folder);
  if (text.str().back() != '/' && text.str().back() != '\\') text = concatText({text, "\\"});
  return text;
}

}  // namespace larkbox
