/*
 * Turns a plan into the messages the player reads. The text is put together in UTF-8 and converted
 * to GBK once, at the end, which is why file names, held in GBK, are converted to UTF-8 before
 * they are added. Settings of the personal file are listed one by one with their values, while
 * other files get only a count.
 */
#include "presets/preset_preview.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "presets/ini_text.h"
#include "text/gbk.h"

namespace larkbox {
namespace {

constexpr const char* kStays = "你的按键、灵敏度、分辨率、语言和其他个人设置保持不变。";
constexpr const char* kChoice = "点击“确定”安装（原来的配置会先备份），点击“取消”不做任何修改。";

std::string presetName(int preset) { return "方案" + std::to_string(preset); }

// The whole value has to be a number: "12abc" stops at the "a", short of the end, and gives
// nothing, so the caller shows it as written.
std::optional<double> readNumber(std::string_view value) {
  double number = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, number);
  if (value.empty() || error != std::errc() || stop != end) return std::nullopt;
  return number;
}

// At most two decimals, trailing zeros dropped; independent of the C locale, which the
// window's toolkit may have set.
std::string shownNumber(double number) {
  char digits[64];
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, number, std::chars_format::fixed, 2);
  if (error != std::errc()) return {};
  // Two decimals are always written, so the loop dropping zeros stops at the point at the latest:
  // "100.00" becomes "100." and then "100", while "40.50" becomes "40.5". Without the point it
  // would eat the zeros of 100 itself.
  std::string shown(digits, end);
  while (shown.back() == '0') shown.pop_back();
  if (shown.back() == '.') shown.pop_back();
  // A small negative number rounds to zero but keeps its sign: -0.001 is written as "-0.00",
  // trimmed to "-0" and shown as "0".
  return shown == "-0" ? "0" : shown;
}

std::string joined(const std::vector<std::string>& values, SettingValueKind kind) {
  // No values at all means the setting is absent on that side; the empty value passed on comes
  // back as "默认".
  if (values.empty()) return shownSettingValue(kind, {});
  std::string shown;
  for (const std::string& value : values) {
    if (!shown.empty()) shown += "、";
    shown += shownSettingValue(kind, value);
  }
  return shown;
}

// The lines for the changed settings of the personal file, in the allow-list's order,
// then the keys the list does not name in the preset's order.
void appendSettingLines(std::string& text, const std::vector<IniSettingChange>& changes) {
  // Holds pointers into changes, which stays unmodified until the function returns.
  std::vector<const IniSettingChange*> unnamed;
  for (const IniSettingChange& change : changes) {
    if (findGraphicsSetting(change.section, change.key) == nullptr) unnamed.push_back(&change);
  }
  const auto line = [&text](std::string_view label, SettingValueKind kind,
                            const IniSettingChange& change) {
    text += label;
    text += "：" + joined(change.before, kind) + " → " + joined(change.after, kind) + "\n";
  };
  // Walks the allow-list rather than the changes, so the lines come out in the list's order
  // whatever order the preset uses. A listed setting without a change gets no line.
  for (const GraphicsSetting& setting : graphicsSettings()) {
    const auto found = std::find_if(changes.begin(), changes.end(), [&](const IniSettingChange& c) {
      return sameIniName(c.section, setting.section) && sameIniName(c.key, setting.key);
    });
    if (found != changes.end()) line(setting.label, setting.kind, *found);
  }
  for (const IniSettingChange* change : unnamed)
    line(change->key, SettingValueKind::AsWritten, *change);
}

// Each line closes with a line end, which presetUnchangedText counts on when it cuts the last
// character.
void appendUnreadableLines(std::string& text, const PresetPlan& plan) {
  for (const PlannedFile& file : plan.files) {
    if (file.change == PlannedChange::Unreadable)
      text += gbkToUtf8(file.name) + " 不是可读取的文本，保持不变\n";
  }
}

}  // namespace

// A value that does not fit its kind breaks out of the switch and is returned as it stands: "2" as
// OnOff stays "2".
std::string shownSettingValue(SettingValueKind kind, std::string_view value) {
  if (value.empty()) return "默认";
  switch (kind) {
    case SettingValueKind::Level:
      return value == "0" ? "0（最低）" : std::string(value);
    case SettingValueKind::OnOff:
      if (sameIniName(value, "True")) return "开";
      if (sameIniName(value, "False")) return "关";
      break;
    case SettingValueKind::Number:
      if (const std::optional<double> number = readNumber(value)) return shownNumber(*number);
      break;
    case SettingValueKind::AsWritten:
      break;
  }
  return std::string(value);
}

Text presetPreviewText(int preset, const PresetPlan& plan) {
  std::string text = "安装" + presetName(preset) + "将修改以下设置（当前 → 安装后）：\n";
  const auto written = [](const PlannedFile& file) {
    return file.change == PlannedChange::Created || file.change == PlannedChange::Merged;
  };
  // A pass of its own puts the personal settings ahead of the other files, wherever the archive
  // has them.
  for (const PlannedFile& file : plan.files) {
    if (written(file) && file.presetHasSettings && isPersonalSettingsFile(file.name))
      appendSettingLines(text, file.settings);
  }
  int emptyFilesCreated = 0;
  for (const PlannedFile& file : plan.files) {
    if (!written(file) || isPersonalSettingsFile(file.name)) continue;
    if (!file.presetHasSettings) {
      ++emptyFilesCreated;
      continue;
    }
    // The number is that of settings that change, not of those the preset holds: if it sets 30 and
    // the player already has 28 of them alike, the line says 2.
    text += gbkToUtf8(file.name) +
            (file.change == PlannedChange::Created ? "：新建，含 " : "：修改 ") +
            std::to_string(file.settings.size()) + " 项引擎设置\n";
  }
  if (emptyFilesCreated > 0)
    text += "新建你原来没有的 " + std::to_string(emptyFilesCreated) + " 个空白配置文件\n";
  appendUnreadableLines(text, plan);
  text += std::string("\n") + kStays + "\n" + kChoice;
  return utf8ToGbk(text);
}

Text presetUnchangedText(int preset, const PresetPlan& plan) {
  std::string text = presetName(preset) + "不会改变你的任何设置，没有写入任何文件。";
  std::string unreadable;
  appendUnreadableLines(unreadable, plan);
  // Drops the final line end, so the message does not close with an empty line. The check for
  // empty text also keeps size() - 1 from wrapping round.
  if (!unreadable.empty()) text += "\n" + unreadable.substr(0, unreadable.size() - 1);
  return utf8ToGbk(text);
}

}  // namespace larkbox
