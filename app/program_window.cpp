#include "app/program_window.h"

#include <QApplication>

namespace larkbox::app {

ProgramWindow::ProgramWindow(const ProgramConstants& constants, LookUpSession& session)
    : window_(constants.microblogUrl), bindings_(window_, constants, session) {}

void ProgramWindow::runUntilDestroyed() {
  // The loop ends when the last window has closed.
  QApplication::setQuitOnLastWindowClosed(true);
  QApplication::exec();
}

}  // namespace larkbox::app
