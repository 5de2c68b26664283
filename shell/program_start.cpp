#include "shell/program_start.h"

#include <exception>

#include "settings/secret_memory.h"
#include "shell/exit_handlers.h"
#include "shell/global_objects.h"
#include "web/tls_trust.h"

namespace larkbox {
namespace {

std::string windowFailedMessage(const std::string& reason) {
  return "主窗口无法创建，程序将退出。\n" + reason;
}

}  // namespace

void exitCleanUp() { destroyGlobalObjects(); }

int startUp(const ProgramConstants& constants, const FrontEnd& frontEnd) {
  // Before anything can read the player's key.
  keepSecretsOutOfCoreDumps();
  // HTTPS trusts the build's CA bundle when it names one, else the system store.
  setTrustedCaFile(constants.caFile);
  LookUpSession& session = createGlobalObjects();
  exitHandlers().add(&exitCleanUp);

  std::unique_ptr<StartUpWindow> window;
  try {
    window = frontEnd.buildWindow(constants, session);
  } catch (const std::exception& error) {
    frontEnd.reportFatal(windowFailedMessage(error.what()));
    return -1;
  }
  if (!window) {
    frontEnd.reportFatal(windowFailedMessage(""));
    return -1;
  }
  // The created event only starts the default avatar's download; the window shows at
  // once and the picture appears when it arrives.
  window->raiseCreated();
  window->show();
  window->runUntilDestroyed();
  // The window goes before the exit handlers run. Releasing it cancels every running
  // exchange and waits only for the worker threads to notice, so an exit never waits
  // for a silent server.
  window.reset();

  exitHandlers().runAll();
  return 0;
}

}  // namespace larkbox
