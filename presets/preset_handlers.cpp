/*
 * Carries a click on an install or restore button from the first question to the closing message,
 * leaving the file work to the preview, install and restore calls. An install can pass through two
 * questions, a restore through one, and an answer other than Ok ends the click before the player's
 * files are touched. The outcomes come back as enums, which two switches turn into GBK text. The
 * folders are resolved again at each click unless the caller hands them in.
 */
#include "presets/preset_handlers.h"

#include <string>

#include "presets/file_ops.h"
#include "presets/preset_backup.h"
#include "presets/preset_preview.h"
#include "presets/presets.h"
#include "presets/system_state.h"
#include "text/gbk.h"

namespace larkbox {
namespace {

Text gbk(std::string_view utf8) { return utf8ToGbk(utf8); }

// A folder as the system writes it ("/home/me/.local/share/larkbox/preset-backup/"
// on Linux), for the player to find it.
Text shownPath(const Text& path) { return utf8ToGbk(nativePath(path)); }

const char* const kNoConfigFolder = "没有找到游戏的配置文件夹，请先运行一次游戏。";
const char* const kNoBackup = "没有可恢复的备份。";
const char* const kBusy = "另一个云雀盒正在修改配置，请稍后再试";

// Serves the install's result as well as preview.stop, the reason a preview could not be made, so
// the same obstacle is told in the same words at either stage.
Text installMessage(int preset, const InstallResult& result) {
  switch (result.outcome) {
    case InstallOutcome::Installed:
      return gbk(preset == 1 ? "方案1已安装，原来的配置已备份，可点击“还原”恢复。"
                             : "方案2已安装，原来的配置已备份，可点击“还原”恢复。");
    case InstallOutcome::Unchanged:
      // The install's result brings no plan along, so an empty one is passed; the text then has no
      // lines for files that are not text.
      return presetUnchangedText(preset, {});
    case InstallOutcome::NoConfigFolder:
      return gbk(kNoConfigFolder);
    case InstallOutcome::Busy:
      return gbk(kBusy);
    case InstallOutcome::Failed:
      return concatText({gbk("安装失败，已恢复原来的配置："), result.file});
    case InstallOutcome::FailedAndNotRolledBack:
      return concatText({gbk("安装失败，未能全部恢复原来的配置，请点击“还原”："), result.file});
    case InstallOutcome::BackupFailed:
      return concatText(
          {gbk("无法备份原来的配置，没有安装。备份文件夹："), shownPath(result.file)});
    // installPresetClicked lets only 1 and 2 through, so this outcome has no wording: it leaves
    // the switch and gives an empty text.
    case InstallOutcome::NoSuchPreset:
      break;
  }
  return {};
}

Text restoreMessage(const RestoreResult& result) {
  switch (result.outcome) {
    case RestoreOutcome::Restored:
      return gbk("已恢复安装方案前的配置。");
    case RestoreOutcome::NoBackup:
      return gbk(kNoBackup);
    case RestoreOutcome::NoConfigFolder:
      return gbk(kNoConfigFolder);
    case RestoreOutcome::Busy:
      return gbk(kBusy);
    case RestoreOutcome::Failed:
      return concatText({gbk("还原失败，备份仍然保留："), result.file});
    case RestoreOutcome::RestoredBackupKept:
      return concatText({gbk("已恢复安装方案前的配置，但无法删除备份："), shownPath(result.file)});
  }
  return {};
}

// An unset optional means the player's own folder is looked up now; a set one is taken as it is,
// even when its text is empty.
Text appDataFolderOf(const PresetPlaces& places) {
  return places.appDataFolder ? *places.appDataFolder : appDataFolder();
}

Text dataFolderOf(const PresetPlaces& places) {
  return places.dataFolder ? *places.dataFolder : userDataFolder();
}

}  // namespace

void installPresetClicked(WindowControls& window, int preset, const PresetPlaces& places) {
  if (preset != 1 && preset != 2) return;
  // Looked up once, so that the preview and the install below work on the same folder.
  const Text appData = appDataFolderOf(places);
  const PresetPreview preview = previewPreset(preset, appData);
  if (!preview.ready) {
    window.showMessage(installMessage(preset, preview.stop), MessageKind::Information);
    return;
  }
  // Tested before the question, so the player is not asked to confirm a change that writes
  // nothing. The real plan goes into the text here, so files that are not text are named.
  if (!preview.plan.writesAnything()) {
    window.showMessage(presetUnchangedText(preset, preview.plan), MessageKind::Information);
    return;
  }
  if (window.showMessage(presetPreviewText(preset, preview.plan), MessageKind::Question) !=
      MessageAnswer::Ok)
    return;
  // The game writes its settings back when it exits, over whatever was installed.
  if (isProgramRunning(places.gameProgram) &&
      window.showMessage(gbk("游戏正在运行，退出游戏时会覆盖新的配置。仍然安装？"),
                         MessageKind::Question) != MessageAnswer::Ok)
    return;
  // The folder is read again: the game may have written it while the preview was open.
  const InstallResult result = installPreset(preset, appData, dataFolderOf(places));
  window.showMessage(installMessage(preset, result), MessageKind::Information);
}

void restorePresetsClicked(WindowControls& window, const PresetPlaces& places) {
  const Text dataFolder = dataFolderOf(places);
  // Also true for a list.txt that cannot be read: a damaged backup goes on to the restore and is
  // reported as a failure, not as a missing backup.
  if (!hasPresetBackup(dataFolder)) {
    window.showMessage(gbk(kNoBackup), MessageKind::Information);
    return;
  }
  if (window.showMessage(gbk("恢复安装方案前的配置？"), MessageKind::Question) != MessageAnswer::Ok)
    return;
  const RestoreResult result = restorePresetBackup(appDataFolderOf(places), dataFolder);
  window.showMessage(restoreMessage(result), MessageKind::Information);
}

}  // namespace larkbox
