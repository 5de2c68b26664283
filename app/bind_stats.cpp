#include "app/event_bindings.h"
#include "app/main_window.h"
#include "app/navigation.h"
#include "stats/lookups.h"

namespace larkbox {

// The window owns both the handlers and the look-up context, so the references the
// handlers keep stay valid for as long as any of them can run.
void bindStatsHandlers(MainWindow& window, LookUpContext& lookUps) {
  WindowControls& controls = window;
  const ProgramConstants& constants = lookUps.constants;

  window.onCreated([&lookUps] { loadDefaultAvatar(lookUps); });

  window.onClick("图片框EX2", [&lookUps] { lookUpOverview(lookUps); });
  window.onClick("标签EX22", [&lookUps] { openFullAvatar(lookUps); });
  window.onClick("标签EX11", [&lookUps] { lookUpSquad(lookUps); });

  window.onClick("战绩总览", [&controls] { showOverviewPage(controls); });
  window.onClick("SOLO", [&controls] { showToolsPage(controls); });
  window.onClick("DUO", [&controls] { showAboutPage(controls); });
  window.onClick("ID", [&controls] { clearIdHint(controls); });

  window.onClick("标签EX24", [constants] { openTutorialPage(constants); });
  window.onClick("标签EX23", [constants] { openFeedbackPage(constants); });
  window.onClick("标签EX5", [constants] { openProfilePage(constants); });
  // "SQDUO" and "标签EX17" stay without a handler: the squad look-up sits on the label
  // over the picture, and the microblog address is only shown.
}

}  // namespace larkbox
