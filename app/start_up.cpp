#include "app/start_up.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <memory>

#include "app/exit_handlers.h"
#include "app/global_objects.h"
#include "app/main_window.h"
#include "web/tls_trust.h"

namespace larkbox {

void exitCleanUp() { destroyGlobalObjects(); }

int startUp(const ProgramConstants& constants) {
  // HTTPS trusts the build's CA bundle when it names one, else the system store.
  setTrustedCaFile(constants.caFile);
  LookUpSession& session = createGlobalObjects();
  exitHandlers().add(&exitCleanUp);

  std::unique_ptr<MainWindow> window;
  try {
    window = std::make_unique<MainWindow>(constants, session);
  } catch (const std::exception& error) {
    QMessageBox::critical(nullptr, QStringLiteral("云雀盒~v1.0"),
                          QStringLiteral("主窗口无法创建，程序将退出。\n%1")
                              .arg(QString::fromLocal8Bit(error.what())));
    return -1;
  }
  // The created event only starts the default avatar's download; the window shows at
  // once and the picture appears when it arrives.
  window->raiseCreated();
  window->show();

  // The loop ends when the last window has closed; the window itself goes before the
  // exit handlers run. Destroying it cancels every running exchange and waits only
  // for the worker threads to notice, so an exit never waits for a silent server.
  QApplication::setQuitOnLastWindowClosed(true);
  QApplication::exec();
  window.reset();

  exitHandlers().runAll();
  return 0;
}

}  // namespace larkbox
