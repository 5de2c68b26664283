#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/single_instance.h"
#include "layout/layout.h"

namespace {

// A fatal error of the toolkit before the window exists (no display to connect to,
// no platform plugin) cannot show a message box: it is printed, and the program ends
// with exit code -1 as when the window cannot be built. No exit handler runs.
void reportFatal(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
  std::fprintf(stderr, "%s\n", qPrintable(message));
  if (type == QtFatalMsg) {
    const std::string_view title = larkbox::windowLayout().title;
    std::fprintf(stderr, "%.*s: 无法启动 (cannot start)\n", static_cast<int>(title.size()),
                 title.data());
    std::_Exit(-1);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  // The desktop entry's name without ".desktop": Wayland shells find the program's
  // icon and menu entry by it.
  QGuiApplication::setDesktopFileName(QStringLiteral(LARKBOX_APP_ID));
  const QtMessageHandler previous = qInstallMessageHandler(reportFatal);
  QApplication application(argc, argv);
  qInstallMessageHandler(previous);
  return larkbox::app::runProgramOnce(larkbox::ProgramConstants::fromBuild());
}
