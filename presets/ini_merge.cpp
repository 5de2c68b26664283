#include "presets/ini_merge.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace larkbox {
namespace {

template <typename Value>
using NameMap = std::unordered_map<std::string_view, Value, IniNameHash, IniNameEqual>;

// The index of the named one among a few names; `items.size()` when it is not there.
template <typename Item>
std::size_t indexOfName(const std::vector<Item>& items, std::string_view name) {
  const auto found = std::find_if(items.begin(), items.end(),
                                  [&](const Item& item) { return sameIniName(item.name, name); });
  return static_cast<std::size_t>(found - items.begin());
}

// A text's settings by section and key, as the engine groups them: a section whose
// header appears again goes on, and a key that repeats within a section is a list,
// its lines chained in file order. Only settings that pass the filter (none: all) are
// held. The text must outlive the index, which views its lines.
class SettingIndex {
 public:
  struct Key {
    std::string_view name;
    std::size_t first = 0;  // its lines: first, next(first), ... up to last
    std::size_t last = 0;
  };
  struct Section {
    std::string_view name;
    std::string_view header;      // the first header line as written
    std::size_t lastContent = 0;  // the last line that is not blank, in the last part
    std::vector<Key> keys;        // in the order they first appear
    NameMap<std::size_t> keyIndex;
  };

  SettingIndex(const IniText& text, const IniSettingFilter& applies)
      : parts_(text.lineCount()), next_(text.lineCount(), kNone) {
    std::size_t current = kNone;
    for (std::size_t i = 0; i < text.lineCount(); ++i) {
      const IniLineParts parts = parseIniLine(text.line(i));
      parts_[i] = parts;
      if (parts.kind == IniLineKind::Section) {
        current = indexOfName(sections_, parts.name);
        if (current == sections_.size()) sections_.push_back({parts.name, text.line(i), i, {}, {}});
      }
      if (current == kNone) continue;
      Section& section = sections_[current];
      if (parts.kind != IniLineKind::Blank) section.lastContent = i;
      if (parts.kind != IniLineKind::Setting || (applies && !applies(section.name, parts.name)))
        continue;
      const auto [index, added] = section.keyIndex.try_emplace(parts.name, section.keys.size());
      if (added) {
        section.keys.push_back({parts.name, i, i});
      } else {
        Key& key = section.keys[index->second];
        next_[key.last] = i;
        key.last = i;
      }
    }
  }

  const std::vector<Section>& sections() const { return sections_; }
  // The section's index; kNone when the text lacks it.
  std::size_t section(std::string_view name) const {
    const std::size_t at = indexOfName(sections_, name);
    return at == sections_.size() ? kNone : at;
  }
  // The key in the section; nullptr when the section lacks it.
  const Key* key(std::size_t section, std::string_view name) const {
    const auto found = sections_[section].keyIndex.find(name);
    return found == sections_[section].keyIndex.end() ? nullptr
                                                      : &sections_[section].keys[found->second];
  }
  // The key's line after this one; kNone after its last.
  std::size_t next(std::size_t line) const { return next_[line]; }
  std::string_view value(std::size_t line) const { return parts_[line].value; }

  // The key's values, in order.
  std::vector<std::string> values(const Key* key) const {
    std::vector<std::string> all;
    for (std::size_t line = key ? key->first : kNone; line != kNone; line = next(line))
      all.emplace_back(value(line));
    return all;
  }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

 private:
  std::vector<IniLineParts> parts_;
  std::vector<std::size_t> next_;
  std::vector<Section> sections_;
};

// Whether the player's key holds the preset's values, in the same order.
bool sameValues(const SettingIndex& player, const SettingIndex::Key* mine,
                const SettingIndex& preset, const SettingIndex::Key& theirs) {
  std::size_t a = mine ? mine->first : SettingIndex::kNone;
  std::size_t b = theirs.first;
  for (; a != SettingIndex::kNone && b != SettingIndex::kNone;
       a = player.next(a), b = preset.next(b)) {
    if (player.value(a) != preset.value(b)) return false;
  }
  return a == b;
}

// What the merge does to the player's lines, put together into the merged text at the
// end, so that the analysis reads the player's text as it is. Each preset key stands
// for its lines.
struct Edits {
  enum class Line { Kept, Replaced, Removed };
  explicit Edits(std::size_t lines) : line(lines, Line::Kept), replacement(lines, nullptr) {}
  std::vector<Line> line;
  std::vector<const SettingIndex::Key*> replacement;  // for a replaced line
  // Keys to add after a player's line, in the order they were added.
  std::vector<std::pair<std::size_t, const SettingIndex::Key*>> inserted;
  // The preset's sections for the end of the file.
  std::vector<const SettingIndex::Section*> appended;
};

bool endsInBlankLine(const IniText& text) {
  return text.lineCount() > 0 &&
         parseIniLine(text.line(text.lineCount() - 1)).kind == IniLineKind::Blank;
}

// Adds lines at the end of a text, giving them the text's line end; a last line without
// an end passes that on to the last line added.
class LineAdder {
 public:
  LineAdder(IniText& out, const IniText& preset, const SettingIndex& index, LineEnd newLine)
      : out_(out), preset_(preset), index_(index), newLine_(newLine) {}

  void begin() {
    openEnd_ = out_.lineCount() > 0 && out_.lineEnd(out_.lineCount() - 1) == LineEnd::None;
    if (openEnd_) out_.setLineEnd(out_.lineCount() - 1, newLine_);
  }
  void add(std::string_view text) { out_.addLine(text, newLine_); }
  void addKey(const SettingIndex::Key& key) {
    for (std::size_t line = key.first; line != SettingIndex::kNone; line = index_.next(line))
      add(preset_.line(line));
  }
  void end() {
    if (openEnd_) out_.setLineEnd(out_.lineCount() - 1, LineEnd::None);
  }

 private:
  IniText& out_;
  const IniText& preset_;
  const SettingIndex& index_;
  LineEnd newLine_;
  bool openEnd_ = false;
};

IniText applyEdits(const IniText& player, const IniText& preset, const SettingIndex& presetIndex,
                   Edits& edits) {
  const LineEnd newLine = player.newLineEnd();
  IniText merged(player.encoding());
  merged.reserve(2 * player.lineCount() * 32, player.lineCount() + 64);
  LineAdder adder(merged, preset, presetIndex, newLine);
  std::stable_sort(edits.inserted.begin(), edits.inserted.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  auto insert = edits.inserted.begin();
  for (std::size_t i = 0; i < player.lineCount(); ++i) {
    if (edits.line[i] == Edits::Line::Kept) merged.addLine(player.line(i), player.lineEnd(i));
    if (edits.line[i] == Edits::Line::Replaced) {
      // The key's lines in place of the player's line: each takes that line's end.
      const LineEnd own = player.lineEnd(i);
      const LineEnd between = own == LineEnd::None ? newLine : own;
      for (std::size_t k = edits.replacement[i]->first; k != SettingIndex::kNone;
           k = presetIndex.next(k))
        merged.addLine(preset.line(k), presetIndex.next(k) == SettingIndex::kNone ? own : between);
    }
    if (insert == edits.inserted.end() || insert->first != i) continue;
    adder.begin();
    for (; insert != edits.inserted.end() && insert->first == i; ++insert)
      adder.addKey(*insert->second);
    adder.end();
  }
  for (const SettingIndex::Section* section : edits.appended) {
    adder.begin();
    if (merged.lineCount() > 0 && !endsInBlankLine(merged)) adder.add({});
    adder.add(section->header);
    for (const SettingIndex::Key& key : section->keys) adder.addKey(key);
    adder.end();
  }
  return merged;
}

}  // namespace

IniMerge mergeIniSettings(IniText player, const IniText& preset, const IniSettingFilter& applies) {
  const SettingIndex theirs(preset, applies);
  const SettingIndex mine(player, nullptr);
  Edits edits(player.lineCount());
  std::vector<IniSettingChange> changes;
  std::size_t presetKeys = 0;
  for (const SettingIndex::Section& section : theirs.sections()) presetKeys += section.keys.size();
  changes.reserve(presetKeys);

  for (const SettingIndex::Section& section : theirs.sections()) {
    if (section.keys.empty()) continue;
    const std::size_t playerSection = mine.section(section.name);
    if (playerSection == SettingIndex::kNone) edits.appended.push_back(&section);
    for (const SettingIndex::Key& key : section.keys) {
      const SettingIndex::Key* own =
          playerSection == SettingIndex::kNone ? nullptr : mine.key(playerSection, key.name);
      if (playerSection != SettingIndex::kNone && sameValues(mine, own, theirs, key)) continue;
      changes.push_back({std::string(section.name), std::string(key.name), mine.values(own),
                         theirs.values(&key)});
      if (playerSection == SettingIndex::kNone) continue;
      if (own == nullptr) {
        edits.inserted.emplace_back(mine.sections()[playerSection].lastContent, &key);
        continue;
      }
      edits.line[own->first] = Edits::Line::Replaced;
      edits.replacement[own->first] = &key;
      for (std::size_t line = mine.next(own->first); line != SettingIndex::kNone;
           line = mine.next(line))
        edits.line[line] = Edits::Line::Removed;
    }
  }
  if (changes.empty()) return {std::move(player), {}};
  return {applyEdits(player, preset, theirs, edits), std::move(changes)};
}

bool hasIniSettings(const IniText& text) {
  bool inSection = false;
  for (std::size_t i = 0; i < text.lineCount(); ++i) {
    const IniLineKind kind = parseIniLine(text.line(i)).kind;
    if (kind == IniLineKind::Section) inSection = true;
    if (kind == IniLineKind::Setting && inSection) return true;
  }
  return false;
}

}  // namespace larkbox
