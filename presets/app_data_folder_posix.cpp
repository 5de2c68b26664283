// Where the game keeps its per-user files when it runs on Linux: inside a Windows
// prefix, either the one Steam Play made for the game or a plain Wine prefix. The
// roaming folder of that prefix stands in for the Windows shell's CSIDL_APPDATA.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "presets/file_ops.h"
#include "text/gbk.h"

namespace larkbox {
namespace {

constexpr const char* kGameSteamAppId = "578080";

bool folderExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr)
    return user->pw_dir;
  return {};
}

std::string userName() {
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_name != nullptr)
    return user->pw_name;
  return {};
}

// The quoted strings of one line of a Valve KeyValues file, with "\\" unescaped.
std::vector<std::string> quotedTokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '"') {
      ++i;
      continue;
    }
    std::string token;
    for (++i; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      token += line[i];
    }
    ++i;
    tokens.push_back(token);
  }
  return tokens;
}

// Steam libraries: the two usual installation folders and every library that their
// steamapps/libraryfolders.vdf lists ("path" entries).
std::vector<std::string> steamLibraries(const std::string& home) {
  std::vector<std::string> libraries;
  auto add = [&libraries](const std::string& library) {
    for (const std::string& known : libraries) {
      if (known == library) return;
    }
    libraries.push_back(library);
  };
  for (const char* root : {"/.local/share/Steam", "/.steam/steam"}) {
    const std::string steam = home + root;
    add(steam);
    std::ifstream vdf(steam + "/steamapps/libraryfolders.vdf");
    for (std::string line; std::getline(vdf, line);) {
      const std::vector<std::string> tokens = quotedTokens(line);
      if (tokens.size() == 2 && tokens[0] == "path" && !tokens[1].empty()) add(tokens[1]);
    }
  }
  return libraries;
}

std::string roamingFolder() {
  const std::string home = homeFolder();
  if (!home.empty()) {
    for (const std::string& library : steamLibraries(home)) {
      const std::string roaming = library + "/steamapps/compatdata/" + kGameSteamAppId +
                                  "/pfx/drive_c/users/steamuser/AppData/Roaming";
      if (folderExists(roaming)) return roaming;
    }
  }
  std::string prefix;
  if (const char* wine = std::getenv("WINEPREFIX"); wine != nullptr && *wine != '\0') {
    prefix = wine;
  } else if (!home.empty()) {
    prefix = home + "/.wine";
  }
  const std::string user = userName();
  if (!prefix.empty() && !user.empty()) {
    const std::string roaming = prefix + "/drive_c/users/" + user + "/AppData/Roaming";
    if (folderExists(roaming)) return roaming;
  }
  return {};
}

}  // namespace

Text appDataFolder() {
  const std::string roaming = roamingFolder();
  if (roaming.empty()) return {};
  std::string folder = utf8ToGbk(roaming).str();
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return Text(folder);
}

}  // namespace larkbox
