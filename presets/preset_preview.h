// What the player reads before a preset is installed: the settings it changes, with
// their current and new values under the names the game's menus give them, the engine
// tuning it changes as a count per file, and what stays the player's own. The window
// shows it as a question (确定 installs, 取消 changes nothing).
#pragma once

#include <string>
#include <string_view>

#include "presets/graphics_settings.h"
#include "presets/preset_plan.h"
#include "text/text.h"

namespace larkbox {

// The preview of a plan that writes something, GBK, one line each:
//   "安装方案1将修改以下设置（当前 → 安装后）："
//   "<name>：<current> → <new>" for each changed setting of GameUserSettings.ini, in the
//     allow-list's order (graphics_settings.h; other [ScalabilityGroups] keys by their
//     own name), the current value "默认" where the player has none
//   "Engine.ini：修改 N 项引擎设置" for each other file with settings ("…：新建，含 N
//     项引擎设置" when the player has none)
//   "新建你原来没有的 N 个空白配置文件" for the files without settings it creates
//   "<file> 不是可读取的文本，保持不变" for each player's file that is not text
// then an empty line, "你的按键、灵敏度、分辨率、语言和其他个人设置保持不变。" and
// "点击“确定”安装（原来的配置会先备份），点击“取消”不做任何修改。"
Text presetPreviewText(int preset, const PresetPlan& plan);

// The answer when the plan writes nothing, GBK: "方案1不会改变你的任何设置，没有写入任何
// 文件。", followed by the lines for files that are not text, as above.
Text presetUnchangedText(int preset, const PresetPlan& plan);

// A setting's value as the preview shows it (UTF-8): a level as its number, "0（最低）"
// for 0; on/off as "开" or "关" (True/False in any case); a number with at most two
// decimals and no trailing zeros ("40.677963" -> "40.68", "100.000000" -> "100");
// anything that does not read as its kind as written. Empty: "默认".
std::string shownSettingValue(SettingValueKind kind, std::string_view value);

}  // namespace larkbox
