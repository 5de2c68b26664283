/*
 * Carries out the window's simple clicks by passing fixed page numbers, texts or link targets to
 * the window controls or the URL opener. No state is kept here except two texts converted to GBK
 * once, on first use.
 */
#include "shell/navigation.h"

#include "shell/open_url.h"
#include "text/gbk.h"

namespace larkbox {

Text idHint() {
  static const Text hint = utf8ToGbk("请输入游戏ID点击头像查询...");
  return hint;
}

void showOverviewPage(WindowControls& window) { window.setCurrentPage(ControlId::Pages, 1); }
void showToolsPage(WindowControls& window) { window.setCurrentPage(ControlId::Pages, 2); }
void showAboutPage(WindowControls& window) { window.setCurrentPage(ControlId::Pages, 3); }

// Compares with the same converted bytes that idHint returns, so a name the user has typed is not
// lost.
void clearIdHint(WindowControls& window) {
  const Text content = window.content(ControlId::NameBox);
  if (compareText(content, idHint()) == 0) window.setContent(ControlId::NameBox, Text());
}

void openFullAvatar(LookUpContext& lookUps) {
  openUrl(fullAvatarOfLastOverview(lookUps), lookUps.constants.urlOpener);
}

void openTutorialPage(const ProgramConstants& constants) {
  openUrl(constants.tutorialVideoUrl, constants.urlOpener);
}

void openFeedbackPage(const ProgramConstants& constants) {
  openUrl(constants.feedbackChatUrl, constants.urlOpener);
}

void openProfilePage(const ProgramConstants& constants) {
  openUrl(constants.profilePageUrl, constants.urlOpener);
}

bool confirmExit(WindowControls& window) {
  static const Text question = utf8ToGbk("是否退出本工具！");
  // Any answer other than Ok, not just a cancel, leaves the window open.
  if (window.showMessage(question, MessageKind::ExitQuestion) != MessageAnswer::Ok) return false;
  window.destroyLater();
  return true;
}

}  // namespace larkbox
