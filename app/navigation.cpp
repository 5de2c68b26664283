/*
 * Click handlers that keep no state of their own: they act on the window through control names, or
 * pass a link and the configured opener on to openUrl.
 */
#include "app/navigation.h"

#include "stats/open_url.h"
#include "text/gbk.h"

namespace larkbox {
namespace {

constexpr std::string_view kPages = "Tab";
constexpr std::string_view kNameBox = "ID";

}  // namespace

Text idHint() {
  // The conversion to GBK runs once, on the first call.
  static const Text hint = utf8ToGbk("请输入游戏ID点击头像查询...");
  return hint;
}

void showOverviewPage(WindowControls& window) { window.setCurrentPage(kPages, 1); }
void showToolsPage(WindowControls& window) { window.setCurrentPage(kPages, 2); }
void showAboutPage(WindowControls& window) { window.setCurrentPage(kPages, 3); }

void clearIdHint(WindowControls& window) {
  const Text content = window.content(kNameBox);
  // An empty box differs from the hint, so a second click writes nothing.
  if (compareText(content, idHint()) == 0) window.setContent(kNameBox, Text());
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

}  // namespace larkbox
