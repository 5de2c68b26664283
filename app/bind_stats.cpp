#include "app/event_bindings.h"
#include "app/main_window.h"
#include "app/navigation.h"
#include "stats/lookups.h"

namespace larkbox {

// Every handler keeps its own copy of the constants, so the bindings do not depend on
// the lifetime of the struct the window was built from. The window owns the handlers,
// so the reference to it stays valid for as long as any of them can run.
void bindStatsHandlers(MainWindow& window, const ProgramConstants& constants) {
  WindowControls& controls = window;

  window.onCreated([&controls, constants] { loadDefaultAvatar(controls, constants); });

  window.onClick("图片框EX2", [&controls, constants] { lookUpOverview(controls, constants); });
  window.onClick("标签EX22", [constants] { openFullAvatar(constants); });
  window.onClick("标签EX11", [&controls, constants] { lookUpSquad(controls, constants); });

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
