#include "presets/ini_merge.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace larkbox {
namespace {

constexpr std::size_t kNoSection = static_cast<std::size_t>(-1);

// One key of the preset's section: its values and its lines as the preset writes them.
struct PresetKey {
  std::string_view key;
  std::vector<std::string_view> values;
  std::vector<std::string_view> lines;
};

struct PresetSection {
  std::string_view name;
  std::string_view header;  // the header line as written
  std::vector<PresetKey> keys;
  std::unordered_map<std::string, std::size_t> keyIndex;  // by foldedName
};

// A name as the engine compares it: ASCII letters in lower case.
std::string foldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return folded;
}

// The index of the named one among a few names; `names.size()` when it is not there.
template <typename Item, typename Name>
std::size_t indexOfName(const std::vector<Item>& items, std::string_view name, Name nameOf) {
  const auto found = std::find_if(items.begin(), items.end(),
                                  [&](const Item& item) { return sameIniName(nameOf(item), name); });
  return static_cast<std::size_t>(found - items.begin());
}

// The preset's settings that pass the filter, by section and key, in the preset's order;
// a section or key that appears again adds to the first.
std::vector<PresetSection> presetSettings(const IniText& preset, const IniSettingFilter& applies) {
  std::vector<PresetSection> sections;
  std::string_view section;
  std::string_view header;
  bool inSection = false;
  for (const IniLine& line : preset.lines) {
    const IniLineParts parts = parseIniLine(line.text);
    if (parts.kind == IniLineKind::section) {
      section = parts.name;
      header = line.text;
      inSection = true;
      continue;
    }
    if (parts.kind != IniLineKind::setting || !inSection) continue;
    if (applies && !applies(section, parts.name)) continue;
    const std::size_t at =
        indexOfName(sections, section, [](const PresetSection& known) { return known.name; });
    if (at == sections.size()) sections.push_back({section, header, {}, {}});
    PresetSection& target = sections[at];
    const auto [index, added] = target.keyIndex.try_emplace(foldedName(parts.name), target.keys.size());
    if (added) target.keys.push_back({parts.name, {}, {}});
    PresetKey& key = target.keys[index->second];
    key.values.push_back(parts.value);
    key.lines.push_back(line.text);
  }
  return sections;
}

// The player's text taken apart: each line's parts, each section's settings by key,
// and where each section's last part ends.
class PlayerLayout {
 public:
  explicit PlayerLayout(const IniText& player) {
    std::size_t current = kNoSection;
    parts_.reserve(player.lines.size());
    for (std::size_t i = 0; i < player.lines.size(); ++i) {
      const IniLineParts parts = parseIniLine(player.lines[i].text);
      parts_.push_back(parts);
      if (parts.kind == IniLineKind::section) {
        current = indexOfName(sections_, parts.name, [](const Section& known) { return known.name; });
        if (current == sections_.size()) sections_.push_back({parts.name, i, {}});
      }
      if (current == kNoSection) continue;
      Section& section = sections_[current];
      if (parts.kind != IniLineKind::blank) section.lastContentLine = i;
      if (parts.kind == IniLineKind::setting) section.keyLines[foldedName(parts.name)].push_back(i);
    }
  }

  std::size_t lineCount() const { return parts_.size(); }
  const IniLineParts& parts(std::size_t line) const { return parts_[line]; }

  // The section's index; kNoSection when the player lacks it.
  std::size_t section(std::string_view name) const {
    const std::size_t at =
        indexOfName(sections_, name, [](const Section& known) { return known.name; });
    return at == sections_.size() ? kNoSection : at;
  }

  // The player's lines for the key in the section, in file order.
  const std::vector<std::size_t>& keyLines(std::size_t section, std::string_view key) const {
    static const std::vector<std::size_t> none;
    const auto found = sections_[section].keyLines.find(foldedName(key));
    return found == sections_[section].keyLines.end() ? none : found->second;
  }

  // The section's last line that is not blank, in its last part (its header at least).
  std::size_t lastContentLine(std::size_t section) const {
    return sections_[section].lastContentLine;
  }

 private:
  struct Section {
    std::string_view name;
    std::size_t lastContentLine = 0;
    std::unordered_map<std::string, std::vector<std::size_t>> keyLines;  // by foldedName
  };
  std::vector<IniLineParts> parts_;
  std::vector<Section> sections_;
};

// What the merge does to the player's lines, put together into the merged text at the
// end, so that the analysis above keeps reading the player's text as it is.
struct Edits {
  explicit Edits(std::size_t lines) : replaced(lines), insertedAfter(lines) {}
  // A line replaced by these lines (none: removed).
  std::vector<std::optional<std::vector<std::string_view>>> replaced;
  std::vector<std::vector<std::string_view>> insertedAfter;
  // Whole sections for the end of the file, each its header first.
  std::vector<std::vector<std::string_view>> appended;
};

bool isBlankLine(const IniLine& line) { return parseIniLine(line.text).kind == IniLineKind::blank; }

// Adds lines after the last of `out`, giving them the file's line end; a last line
// without an end passes that on to the last line added.
void addLines(std::vector<IniLine>& out, const std::vector<std::string_view>& lines,
              const std::string& newLine) {
  if (lines.empty()) return;
  const bool openEnd = !out.empty() && out.back().ending.empty();
  if (openEnd) out.back().ending = newLine;
  for (std::string_view text : lines) out.push_back({std::string(text), newLine});
  if (openEnd) out.back().ending.clear();
}

IniText applyEdits(const IniText& player, const Edits& edits) {
  const std::string newLine = player.newLineEnding();
  IniText merged{player.encoding, {}};
  merged.lines.reserve(player.lines.size() + 16);
  for (std::size_t i = 0; i < player.lines.size(); ++i) {
    const IniLine& line = player.lines[i];
    if (!edits.replaced[i]) {
      merged.lines.push_back(line);
    } else {
      const std::vector<std::string_view>& texts = *edits.replaced[i];
      const std::string& between = line.ending.empty() ? newLine : line.ending;
      for (std::size_t k = 0; k < texts.size(); ++k)
        merged.lines.push_back({std::string(texts[k]), k + 1 == texts.size() ? line.ending : between});
    }
    addLines(merged.lines, edits.insertedAfter[i], newLine);
  }
  for (const std::vector<std::string_view>& section : edits.appended) {
    std::vector<std::string_view> lines;
    if (!merged.lines.empty() && !isBlankLine(merged.lines.back())) lines.push_back({});
    lines.insert(lines.end(), section.begin(), section.end());
    addLines(merged.lines, lines, newLine);
  }
  return merged;
}

std::vector<std::string> copied(const std::vector<std::string_view>& values) {
  return {values.begin(), values.end()};
}

}  // namespace

IniMerge mergeIniSettings(const IniText& player, const IniText& preset,
                          const IniSettingFilter& applies) {
  const std::vector<PresetSection> sections = presetSettings(preset, applies);
  const PlayerLayout layout(player);
  Edits edits(layout.lineCount());
  std::vector<IniSettingChange> changes;

  for (const PresetSection& section : sections) {
    const std::size_t playerSection = layout.section(section.name);
    if (playerSection == kNoSection) {
      std::vector<std::string_view>& added = edits.appended.emplace_back();
      added.push_back(section.header);
      for (const PresetKey& key : section.keys) {
        added.insert(added.end(), key.lines.begin(), key.lines.end());
        changes.push_back({std::string(section.name), std::string(key.key), {}, copied(key.values)});
      }
      continue;
    }
    for (const PresetKey& key : section.keys) {
      const std::vector<std::size_t>& lines = layout.keyLines(playerSection, key.key);
      std::vector<std::string_view> before;
      for (const std::size_t line : lines) before.push_back(layout.parts(line).value);
      if (before == key.values) continue;
      changes.push_back(
          {std::string(section.name), std::string(key.key), copied(before), copied(key.values)});
      if (lines.empty()) {
        std::vector<std::string_view>& after = edits.insertedAfter[layout.lastContentLine(playerSection)];
        after.insert(after.end(), key.lines.begin(), key.lines.end());
        continue;
      }
      edits.replaced[lines.front()] = key.lines;
      for (std::size_t i = 1; i < lines.size(); ++i) edits.replaced[lines[i]].emplace();
    }
  }
  if (changes.empty()) return {player, {}};
  return {applyEdits(player, edits), std::move(changes)};
}

bool hasIniSettings(const IniText& text) {
  bool inSection = false;
  for (const IniLine& line : text.lines) {
    const IniLineKind kind = parseIniLine(line.text).kind;
    if (kind == IniLineKind::section) inSection = true;
    if (kind == IniLineKind::setting && inSection) return true;
  }
  return false;
}

}  // namespace larkbox
