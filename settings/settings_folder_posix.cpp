// The XDG configuration folder. Reading HOME and XDG_CONFIG_HOME is the desktop's way
// of naming the user's folders, as the shell's known-folder call is on Windows.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "settings/settings_folder.h"

namespace larkbox {
namespace {

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return home;
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr)
    return user->pw_dir;
  return {};
}

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string userSettingsFolder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/')
    return withoutTrailingSlashes(config);
  std::string home = withoutTrailingSlashes(homeFolder());
  if (home.empty()) return {};
  if (home == "/") home.clear();
  return home + "/.config";
}

}  // namespace larkbox
