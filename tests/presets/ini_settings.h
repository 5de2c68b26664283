// Settings files read back in the tests: what a file sets, and its lines other than
// some settings, to show that a merge changed those settings and no other byte.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "presets/ini_text.h"

namespace larkbox::testing {

// "section/key" in lower case (names as the engine compares them).
inline std::string settingName(std::string_view section, std::string_view key) {
  std::string name = std::string(section) + "/" + std::string(key);
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return name;
}

// Calls `visit(settingName or "", line with its end)` for each line of the file, the
// name given for settings only; nothing when the file is not text.
inline void forEachLine(
    const std::string& bytes,
    const std::function<void(const std::string&, std::string_view, std::string_view)>& visit) {
  const std::optional<IniText> text = readIniText(bytes);
  std::string section;
  for (std::size_t i = 0; text && i < text->lineCount(); ++i) {
    const IniLineParts parts = parseIniLine(text->line(i));
    if (parts.kind == IniLineKind::Section) section = parts.name;
    const std::string name =
        parts.kind == IniLineKind::Setting ? settingName(section, parts.name) : std::string();
    visit(name, parts.value,
          std::string(text->line(i)) + std::string(lineEndText(text->lineEnd(i))));
  }
}

// Each setting of the file by settingName, with its values in file order; empty when
// the file is not text.
inline std::map<std::string, std::vector<std::string>> settingsOf(const std::string& bytes) {
  std::map<std::string, std::vector<std::string>> settings;
  forEachLine(bytes,
              [&settings](const std::string& name, std::string_view value, std::string_view) {
                if (!name.empty()) settings[name].emplace_back(value);
              });
  return settings;
}

// The file's lines, each with its end, leaving out the settings for which `leftOut`
// holds (given their settingName).
inline std::vector<std::string> linesOtherThan(
    const std::string& bytes, const std::function<bool(const std::string&)>& leftOut) {
  std::vector<std::string> kept;
  forEachLine(bytes, [&](const std::string& name, std::string_view, std::string_view line) {
    if (name.empty() || !leftOut(name)) kept.emplace_back(line);
  });
  return kept;
}

}  // namespace larkbox::testing
