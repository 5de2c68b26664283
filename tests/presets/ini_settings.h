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

// Each setting of the file by settingName, with its values in file order; empty when
// the file is not text.
inline std::map<std::string, std::vector<std::string>> settingsOf(const std::string& bytes) {
  std::map<std::string, std::vector<std::string>> settings;
  const std::optional<IniText> text = readIniText(bytes);
  if (!text) return settings;
  std::string section;
  for (std::size_t i = 0; i < text->lineCount(); ++i) {
    const IniLineParts parts = parseIniLine(text->line(i));
    if (parts.kind == IniLineKind::section) section = parts.name;
    if (parts.kind == IniLineKind::setting)
      settings[settingName(section, parts.name)].emplace_back(parts.value);
  }
  return settings;
}

// The file's lines, each with its end, leaving out the settings for which `leftOut`
// holds (given their settingName).
inline std::vector<std::string> linesOtherThan(
    const std::string& bytes, const std::function<bool(const std::string&)>& leftOut) {
  std::vector<std::string> kept;
  const std::optional<IniText> text = readIniText(bytes);
  if (!text) return kept;
  std::string section;
  for (std::size_t i = 0; i < text->lineCount(); ++i) {
    const IniLineParts parts = parseIniLine(text->line(i));
    if (parts.kind == IniLineKind::section) section = parts.name;
    if (parts.kind == IniLineKind::setting && leftOut(settingName(section, parts.name))) continue;
    kept.push_back(std::string(text->line(i)) + std::string(lineEndText(text->lineEnd(i))));
  }
  return kept;
}

}  // namespace larkbox::testing
