// The click handlers of the tools page: the two install buttons and "还原". Plain C++
// over WindowControls, bound in the window's one binding table, so every front end
// gets the same questions and answers. Each click ends in exactly one answer to the
// player (a question answered 取消 is that answer); the file work is local and quick
// and runs on the window's thread.
#pragma once

#include <optional>
#include <string>

#include "layout/window_controls.h"
#include "text/text.h"

namespace larkbox {

// Where the handlers work. Left out, the player's own folders are looked up at each
// click (the game may have been set up since the window opened); tests and the demo
// hand in throw-away folders instead.
struct PresetPlaces final {
  // The roaming application-data folder ending in a backslash (file_ops.h's
  // appDataFolder()).
  std::optional<Text> appDataFolder;
  // The user's data folder under which larkbox keeps its backup (system_state.h's
  // userDataFolder()).
  std::optional<Text> dataFolder;
  // The game's executable, looked for among the running processes (the program's is
  // ProgramConstants::gameProgram).
  std::string gameProgram;
};

// 按钮EX1 (preset 1) and 按钮EX2 (preset 2). First works out what the preset would
// change (presets.h's previewPreset, nothing written) and:
//   - when it cannot (no configuration folder, a file that cannot be read), says so
//     as the install would (below);
//   - when it changes nothing, says so (preset_preview.h's presetUnchangedText,
//     Information) and ends the click;
//   - otherwise shows the preview (presetPreviewText) as a Question; 取消 ends the
//     click with nothing changed.
// Then, when the game is running, asks "游戏正在运行，退出游戏时会覆盖新的配置。仍然安装？"
// (Question); 取消 ends the click with nothing changed. Then installs (presets.h) and
// says, as Information:
//   installed:      "方案1已安装，原来的配置已备份，可点击“还原”恢复。" (方案2 likewise)
//   unchanged:      presetUnchangedText (the folder changed since the preview)
//   noConfigFolder: "没有找到游戏的配置文件夹，请先运行一次游戏。"
//   busy:           "另一个云雀盒正在修改配置，请稍后再试" (after the short wait of
//                   preset_backup.h's lock, which the window's thread spends)
//   failed:         "安装失败，已恢复原来的配置：" + the file
//   failedAndNotRolledBack: "安装失败，未能全部恢复原来的配置，请点击“还原”：" + the file
//   backupFailed:   "无法备份原来的配置，没有安装。备份文件夹：" + the backup folder
// (folders are shown as the system writes them, "/home/…/larkbox/preset-backup/").
// A preset number other than 1 or 2 does nothing.
void installPresetClicked(WindowControls& window, int preset, const PresetPlaces& places);

// 还原. Without a backup says "没有可恢复的备份。" (Information). Otherwise asks
// "恢复安装方案前的配置？" (Question); 取消 ends the click with nothing changed. Then
// restores (presets.h) and says, as Information:
//   restored:           "已恢复安装方案前的配置。"
//   noConfigFolder:     "没有找到游戏的配置文件夹，请先运行一次游戏。"
//   busy:               "另一个云雀盒正在修改配置，请稍后再试"
//   failed:             "还原失败，备份仍然保留：" + the file (or the piece of the
//                       backup that could not be read: "list.txt", "files\Engine.ini")
//   restoredBackupKept: "已恢复安装方案前的配置，但无法删除备份：" + the backup folder
//   noBackup (gone between the question and the answer): "没有可恢复的备份。"
void restorePresetsClicked(WindowControls& window, const PresetPlaces& places);

}  // namespace larkbox
