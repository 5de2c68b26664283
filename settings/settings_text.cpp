/*
 * Looks up and changes single settings in INI text without building a model of the file. Both
 * public functions cut the text into lines and classify each with the same line reader, so the
 * writer finds exactly the setting the reader would return. The lines are views into the caller's
 * text, which must outlive them; only the results are copies.
 */
#include "settings/settings_text.h"

#include <vector>

#include "text/ascii.h"

namespace larkbox {
namespace {

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A final "\n" ends the last line rather than starting an empty one: "a\nb\n" gives "a" and "b".
// Empty lines in between are kept, so the text can be rebuilt from the list.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// What one line is.
struct Line {
  enum class Kind { Other, Section, Setting } kind = Kind::Other;
  std::string_view name;   // section or key
  std::string_view value;  // setting only
};

Line readLine(std::string_view raw) {
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  const std::string_view line = trimBlanks(raw);
  Line result;
  if (line.empty() || line.front() == ';' || line.front() == '#') return result;
  if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
    result.kind = Line::Kind::Section;
    result.name = trimBlanks(line.substr(1, line.size() - 2));
    return result;
  }
  // The first "=" divides the line, so a value may itself contain "=".
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return result;
  result.kind = Line::Kind::Setting;
  result.name = trimBlanks(line.substr(0, equals));
  std::string_view value = trimBlanks(line.substr(equals + 1));
  // The size check keeps a lone quote, which is both first and last character, as the value.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  result.value = value;
  return result;
}

}  // namespace

std::optional<std::string> iniValue(std::string_view text, std::string_view section,
                                    std::string_view key) {
  bool inSection = false;
  for (const std::string_view raw : splitLines(text)) {
    const Line line = readLine(raw);
    if (line.kind == Line::Kind::Section) {
      // Each header decides anew, so a section that appears twice is searched in both places.
      inSection = equalsIgnoringAsciiCase(line.name, section);
    } else if (line.kind == Line::Kind::Setting && inSection &&
               equalsIgnoringAsciiCase(line.name, key)) {
      return std::string(line.value);
    }
  }
  return std::nullopt;
}

std::string withIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value) {
  const std::vector<std::string_view> lines = splitLines(text);
  // Reading takes one pair of enclosing quotes away: a value that has such a pair of
  // its own gets another, so that it reads back as it was.
  const bool enclosed = value.size() >= 2 && value.front() == '"' && value.back() == '"';
  const std::string setting =
      std::string(key) + " = " + (enclosed ? "\"" + std::string(value) + "\"" : std::string(value));

  // Where the new line goes: over the first setting of the key, else after the
  // section's last setting or its header.
  std::optional<std::size_t> replaced;
  // For "[pubg]", "a = 1", "", "[x]" this moves from 0 to 1, so a new key lands before the blank
  // line and not after it.
  std::optional<std::size_t> insertAfter;
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size() && !replaced; ++i) {
    const Line line = readLine(lines[i]);
    if (line.kind == Line::Kind::Section) {
      inSection = equalsIgnoringAsciiCase(line.name, section);
      // A repeated header does not move the place already found; only a setting below it does.
      if (inSection && !insertAfter) insertAfter = i;
    } else if (line.kind == Line::Kind::Setting && inSection) {
      if (equalsIgnoringAsciiCase(line.name, key)) {
        replaced = i;
      } else {
        insertAfter = i;
      }
    }
  }

  std::string result;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (replaced && *replaced == i) {
      result += setting;
    } else {
      result += lines[i];
    }
    // Each line gets its "\n" back, so a text whose last line lacked one gains it here.
    result += '\n';
    if (!replaced && insertAfter && *insertAfter == i) result += setting + '\n';
  }
  if (!replaced && !insertAfter) {
    // A blank line sets the new section off from earlier content; an empty text, or one holding a
    // single blank line, needs none.
    if (!result.empty() && result != "\n") result += '\n';
    result += "[" + std::string(section) + "]\n" + setting + '\n';
  }
  return result;
}

}  // namespace larkbox
